#pragma once

#include <QPointer>
#include <QWidget>

class TcxPageControl;

// One page of a TcxPageControl; its caption is the text on its tab.
class TcxTabSheet : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(bool Highlighted READ Highlighted WRITE setHighlighted)

public:
    explicit TcxTabSheet(QWidget *parent = nullptr);

    QString Caption() const;
    void setCaption(const QString &caption);

    // The page control that holds the sheet (which tells the sheet as it adds it), if any.
    TcxPageControl *PageControl() const;

    // Brings this sheet to the front of its page control.
    void Show();

    // A highlighted sheet's tab calls for attention (a question waits on the sheet).
    bool Highlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    // What the sheet's content is doing, one line each ("正在播放声音"), told by its tab's
    // tooltip and to screen readers as the tab's description; the tab itself looks the same.
    QString Hint() const { return m_hint; }
    void setHint(const QString &hint);

private:
    friend class TcxPageControl;

    void updateTabTip();

    bool m_highlighted = false;
    QString m_hint;
    QPointer<TcxPageControl> m_pageControl;
};
