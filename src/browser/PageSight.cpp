#include "browser/PageSight.h"

#include <QEvent>
#include <QWidget>

PageSight *PageSight::of(QWidget *view)
{
    if (auto *sight = view->findChild<PageSight *>(QString(), Qt::FindDirectChildrenOnly))
        return sight;
    return new PageSight(view);
}

bool PageSight::inSight(const QWidget *view)
{
    return view && view->isVisible() && !view->window()->isMinimized();
}

PageSight::PageSight(QWidget *view)
    : QObject(view), m_view(view), m_seen(inSight(view))
{
    view->installEventFilter(this);
    followWindow();
}

void PageSight::followWindow()
{
    QWidget *window = m_view->window();
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (window != m_view)
        window->installEventFilter(this);
}

bool PageSight::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        if (watched == m_view)
            followWindow();
        break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        if (watched == m_view)
            followWindow();
        // Told at once where the state is already settled, and once more after the event:
        // a window system may settle the window's state only after its event.
        check();
        QMetaObject::invokeMethod(this, &PageSight::check, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void PageSight::check()
{
    const bool seen = inSight(m_view);
    if (seen == m_seen)
        return;
    m_seen = seen;
    emit changed(seen);
}
