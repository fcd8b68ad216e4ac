#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

class TImageList;

// An icon in the notification area for the window that owns it. It only reports: OnMinimize when
// that window is minimised, OnRestore when the icon is pressed; the window decides what follows.
class TCTrayIcon : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool Visible READ Visible WRITE setVisible)
    Q_PROPERTY(bool Hide READ Hide WRITE setHide)
    Q_PROPERTY(TMouseTrigger RestoreOn READ RestoreOn WRITE setRestoreOn)
    Q_PROPERTY(TMouseTrigger PopupMenuOn READ PopupMenuOn WRITE setPopupMenuOn)
    Q_PROPERTY(bool Animate READ Animate WRITE setAnimate)
    Q_PROPERTY(int AnimateInterval READ AnimateInterval WRITE setAnimateInterval)
    Q_PROPERTY(QString Hint READ Hint WRITE setHint)

public:
    enum TMouseTrigger { imNone, imMouseDown };
    Q_ENUM(TMouseTrigger)

    // owner is the window the icon stands for.
    explicit TCTrayIcon(QWidget *owner);

    bool Visible() const { return m_tray.isVisible(); }
    void setVisible(bool visible);
    // Set by the form; whether a minimised window leaves the task bar is the form's own choice
    // (its OnMinimize handler), so nothing here reads it.
    bool Hide() const { return m_hide; }
    void setHide(bool hide) { m_hide = hide; }
    TMouseTrigger RestoreOn() const { return m_restoreOn; }
    void setRestoreOn(TMouseTrigger trigger) { m_restoreOn = trigger; }
    // There is no menu to pop up; imNone is the only trigger that means anything.
    TMouseTrigger PopupMenuOn() const { return m_popupMenuOn; }
    void setPopupMenuOn(TMouseTrigger trigger) { m_popupMenuOn = trigger; }
    TImageList *Icons() const { return m_icons; }
    void setIcons(TImageList *icons) { m_icons = icons; }
    bool Animate() const { return m_animate; }
    void setAnimate(bool animate);
    int AnimateInterval() const { return m_animation.interval(); }
    void setAnimateInterval(int ms) { m_animation.setInterval(ms); }
    QString Hint() const { return m_tray.toolTip(); }
    void setHint(const QString &hint) { m_tray.setToolTip(hint); }

    // Called once the settings are in place: shows the first image, starts the animation.
    void Loaded();

    // The animation's tick: the next image of the icon list becomes the icon.
    void AnimateStep();
    int IconIndex() const { return m_iconIndex; }
    QIcon Icon() const { return m_tray.icon(); }

signals:
    void OnMinimize(QObject *Sender);
    void OnRestore(QObject *Sender);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pressed(QSystemTrayIcon::ActivationReason reason);
    void updateAnimation();

    QWidget *m_owner;
    QSystemTrayIcon m_tray;
    QTimer m_animation;
    QPointer<TImageList> m_icons;
    bool m_hide = false;
    bool m_animate = false;
    bool m_loaded = false;
    TMouseTrigger m_restoreOn = imNone;
    TMouseTrigger m_popupMenuOn = imNone;
    int m_iconIndex = 0;
};
