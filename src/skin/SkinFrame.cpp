#include "skin/SkinFrame.h"

#include "skin/SkinCaptionBar.h"
#include "system/WindowMoves.h"

#include <QMouseEvent>
#include <QWindow>

namespace {

// Along a side, this much next to a corner resizes both ways.
constexpr int cornerReach = 16;

Qt::CursorShape cursorFor(Qt::Edges edges)
{
    if (edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge))
        return Qt::SizeFDiagCursor;
    if (edges == (Qt::TopEdge | Qt::RightEdge) || edges == (Qt::BottomEdge | Qt::LeftEdge))
        return Qt::SizeBDiagCursor;
    if (edges & (Qt::LeftEdge | Qt::RightEdge))
        return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

} // namespace

SkinFrame::SkinFrame(QWidget *form)
    : QObject(form), m_form(form), m_caption(new SkinCaptionBar(form))
{
    m_form->setWindowFlag(Qt::FramelessWindowHint, true);
    m_form->setAttribute(Qt::WA_StyledBackground);
    m_form->setMouseTracking(true);
    const QMargins frame = margins();
    const QSize client = m_form->size();
    m_form->setContentsMargins(frame);
    m_form->resize(client.grownBy(frame));
    m_form->installEventFilter(this);
    layOut();
}

QMargins SkinFrame::margins() const
{
    if (m_form->isFullScreen())
        return {};
    const int border = m_form->isMaximized() ? 0 : borderWidth;
    return {border, border + captionHeight, border, border};
}

void SkinFrame::layOut()
{
    const QMargins frame = margins();
    m_form->setContentsMargins(frame);
    m_caption->setVisible(!m_form->isFullScreen());
    m_caption->setGeometry(frame.left(), frame.top() - captionHeight,
                           m_form->width() - frame.left() - frame.right(), captionHeight);
}

Qt::Edges SkinFrame::edgesAt(const QPoint &pos) const
{
    const int border = margins().left();
    if (border == 0)
        return {};
    const int w = m_form->width();
    const int h = m_form->height();
    Qt::Edges edges;
    if (pos.x() < border)
        edges |= Qt::LeftEdge;
    if (pos.x() >= w - border)
        edges |= Qt::RightEdge;
    if (pos.y() < border)
        edges |= Qt::TopEdge;
    if (pos.y() >= h - border)
        edges |= Qt::BottomEdge;
    if (edges & (Qt::LeftEdge | Qt::RightEdge)) {
        if (pos.y() < cornerReach)
            edges |= Qt::TopEdge;
        else if (pos.y() >= h - cornerReach)
            edges |= Qt::BottomEdge;
    } else if (edges & (Qt::TopEdge | Qt::BottomEdge)) {
        if (pos.x() < cornerReach)
            edges |= Qt::LeftEdge;
        else if (pos.x() >= w - cornerReach)
            edges |= Qt::RightEdge;
    }
    return edges;
}

void SkinFrame::dragResize(const QPoint &globalPos)
{
    const QPoint delta = globalPos - m_pressGlobal;
    QRect g = m_pressGeometry;
    const QSize least = m_form->minimumSizeHint().expandedTo(m_form->minimumSize());
    if (m_resizing & Qt::LeftEdge)
        g.setLeft(qMin(g.left() + delta.x(), g.right() - least.width() + 1));
    if (m_resizing & Qt::RightEdge)
        g.setRight(qMax(g.right() + delta.x(), g.left() + least.width() - 1));
    if (m_resizing & Qt::TopEdge)
        g.setTop(qMin(g.top() + delta.y(), g.bottom() - least.height() + 1));
    if (m_resizing & Qt::BottomEdge)
        g.setBottom(qMax(g.bottom() + delta.y(), g.top() + least.height() - 1));
    m_form->setGeometry(g);
}

bool SkinFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_form)
        return false;
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::WindowStateChange:
        layOut();
        m_caption->follow(event->type());
        break;
    case QEvent::WindowTitleChange:
    case QEvent::WindowIconChange:
        m_caption->follow(event->type());
        break;
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_resizing) {
            dragResize(mouse->globalPosition().toPoint());
            return true;
        }
        // Set on the window, not the form: the form's children would inherit a form cursor
        // and keep the resize arrow after the pointer moves on from the border.
        const Qt::Edges edges = edgesAt(mouse->position().toPoint());
        if (edges)
            m_form->windowHandle()->setCursor(cursorFor(edges));
        else
            m_form->windowHandle()->unsetCursor();
        break;
    }
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const Qt::Edges edges = edgesAt(mouse->position().toPoint());
        if (mouse->button() != Qt::LeftButton || !edges)
            break;
        const bool bySystem = WindowMoves::byWindowSystem()
            && m_form->windowHandle()->startSystemResize(edges);
        if (!bySystem) {
            m_resizing = edges;
            m_pressGlobal = mouse->globalPosition().toPoint();
            m_pressGeometry = m_form->geometry();
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (m_resizing) {
            m_resizing = {};
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}
