#include "browser/PageQuestion.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>

namespace {

// Ends the question when its page's view leaves sight or its window closes.
class SightWatch : public QObject
{
public:
    SightWatch(QDialog &dialog, QWidget *view)
        : m_dialog(dialog), m_view(view), m_window(view->window())
    {
        m_view->installEventFilter(this);
        m_window->installEventFilter(this);
    }

    bool leftSight() const { return m_leftSight; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_leftSight || !m_dialog.isVisible())
            return false;
        // A window closed by the user or the program hides for good; a minimised one is hidden
        // by the window system (a spontaneous event) and its page merely leaves sight.
        if (watched == m_window && event->type() == QEvent::Hide && !event->spontaneous()) {
            m_dialog.reject();
        } else if (event->type() == QEvent::Hide || event->type() == QEvent::WindowStateChange) {
            // Visibility and window state settle after their events.
            QMetaObject::invokeMethod(this, &SightWatch::check, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void check()
    {
        if (m_leftSight || !m_dialog.isVisible() || PageQuestion::inSight(m_view))
            return;
        m_leftSight = true;
        m_dialog.reject();
    }

    QDialog &m_dialog;
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_window;
    bool m_leftSight = false;
};

} // namespace

bool PageQuestion::inSight(const QWidget *view)
{
    return view && view->isVisible() && !view->window()->isMinimized();
}

std::optional<int> PageQuestion::ask(QDialog &dialog, QWidget *view)
{
    if (!inSight(view))
        return std::nullopt;
    dialog.setWindowModality(Qt::NonModal);
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    bool leftSight = false;
    {
        const SightWatch watch(dialog, view);
        dialog.show();
        // Ends with the answer, when the page leaves sight or its window closes, or when the
        // program quits.
        loop.exec();
        leftSight = watch.leftSight();
    }
    dialog.hide();
    if (leftSight)
        return std::nullopt;
    return dialog.result();
}
