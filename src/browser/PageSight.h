#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Whether the user can see a page: its view shown (its tab in front, its window open) and its
// window not minimised. One watch per view, owned by the view; it follows the view into another
// window and tells when the page comes into sight or leaves it, so that what only matters on
// screen (a countdown, a question, a notice) starts and stops with it.
class PageSight : public QObject
{
    Q_OBJECT

public:
    // The view's watch, made on first use.
    static PageSight *of(QWidget *view);
    // Whether the view can be seen now.
    static bool inSight(const QWidget *view);

    bool seen() const { return m_seen; }

signals:
    void changed(bool seen);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit PageSight(QWidget *view);
    void followWindow();
    void check();

    QWidget *m_view;
    QPointer<QWidget> m_window;
    bool m_seen;
};
