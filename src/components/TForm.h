#pragma once

#include <QWidget>

class SkinFrame;

// A top-level window of the program. Adds the caption and the placement at first showing;
// the rest is QWidget.
class TForm : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(TPosition Position READ Position WRITE setPosition)
    Q_PROPERTY(bool FreeOnClose READ FreeOnClose WRITE setFreeOnClose)

public:
    enum TPosition {
        poDesigned,      // where the form was laid out
        poDesktopCenter, // centred on the bounding rectangle of all screens
        poScreenCenter,  // centred on the free area of the one screen the form is on
    };
    Q_ENUM(TPosition)

    explicit TForm(QWidget *parent = nullptr);

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString &caption) { setWindowTitle(caption); }

    TPosition Position() const { return m_position; }
    void setPosition(TPosition position) { m_position = position; }

    // A form that is freed once the user closes it, rather than kept hidden. The main form's
    // close ends the program either way.
    bool FreeOnClose() const { return m_freeOnClose; }
    void setFreeOnClose(bool free) { m_freeOnClose = free; }

    // True when the skin draws the window frame (see SkinFrame) rather than the window manager.
    bool SkinFrameActive() const { return m_skinFrame != nullptr; }
    // The part of the form inside its frame.
    QRect clientRect() const { return contentsRect(); }

    // Makes the form visible and brings it to the top of the window order.
    void Show();

    // The bounding rectangle of all screens.
    static QRect desktopRect();
    // Top-left corner that centres a window of the given outer size on the desktop. Divisions
    // truncate; a corner left of or above the desktop is moved onto its edge.
    static QPoint desktopCentred(const QRect &desktop, const QSize &window);

    void setVisible(bool visible) override;

signals:
    // The user closed the form (close button, window menu, Alt+F4, the window manager).
    void closed();

protected:
    // Places the form by its Position, as at its first showing: after a change of size, say.
    void placeByPosition();
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    // Takes the look of the application's skin controller, if it has a skin, frame included.
    // Once, as the form is first polished: before it is shown, or laid out for pages out of view.
    void applySkin();

    TPosition m_position = poDesigned;
    bool m_freeOnClose = false;
    SkinFrame *m_skinFrame = nullptr;
    bool m_shownOnce = false;
    // The window frame is unknown until the window manager has framed the window, so the first
    // centring counts only the client area; it is redone once when the frame becomes known.
    bool m_frameCounted = false;
};
