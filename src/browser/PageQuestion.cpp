#include "browser/PageQuestion.h"

#include "browser/PageSight.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>

namespace {

// Ends the question when its page leaves sight or its window closes.
class SightWatch : public QObject
{
public:
    SightWatch(QDialog &dialog, QWidget *view)
        : m_dialog(dialog), m_window(view->window())
    {
        m_window->installEventFilter(this);
        connect(PageSight::of(view), &PageSight::changed, this, [this](bool seen) {
            if (seen || m_leftSight || !m_dialog.isVisible())
                return;
            m_leftSight = true;
            m_dialog.reject();
        });
    }

    bool leftSight() const { return m_leftSight; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A window closed by the user or the program hides for good; a minimised one is hidden
        // by the window system (a spontaneous event) and its page merely leaves sight.
        if (watched == m_window && event->type() == QEvent::Hide && !event->spontaneous()
            && !m_leftSight && m_dialog.isVisible()) {
            m_dialog.reject();
        }
        return false;
    }

private:
    QDialog &m_dialog;
    QPointer<QWidget> m_window;
    bool m_leftSight = false;
};

} // namespace

std::optional<int> PageQuestion::ask(QDialog &dialog, QWidget *view)
{
    if (!PageSight::inSight(view))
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
