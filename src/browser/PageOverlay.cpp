/*
 * Keeps a frame over its view as a sibling. It filters the view's events from the start, is
 * placed, shown and raised by showOver(), and follows the view's moves and resizes.
 */
#include "browser/PageOverlay.h"

#include <QEvent>

PageOverlay::PageOverlay(QWidget *view)
    : QFrame(view->parentWidget()), m_view(view)
{
    m_view->installEventFilter(this);
    hide();
}

void PageOverlay::showOver()
{
    place();
    show();
    raise();
}

QRect PageOverlay::placeOver(const QRect &view) const
{
    return view;
}

void PageOverlay::place()
{
    setGeometry(placeOver(m_view->geometry()));
}

bool PageOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // Only while shown: a hidden overlay is placed again by showOver() before it appears.
    if (watched == m_view && (event->type() == QEvent::Resize || event->type() == QEvent::Move) && !isHidden())
        place();
    return QFrame::eventFilter(watched, event);
}
