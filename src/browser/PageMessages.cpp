#include "browser/PageMessages.h"

#include "browser/PageNotice.h"
#include "browser/PageSight.h"

#include <QApplication>

PageMessages::PageMessages(QWidget *view)
    : QObject(view), m_view(view)
{
    // After the change has been handled: the notice may take the keys as the page comes back.
    connect(PageSight::of(view), &PageSight::changed, this, &PageMessages::follow, Qt::QueuedConnection);
}

void PageMessages::add(const QString &text, bool offerBlocking)
{
    if (m_messages.size() >= kept) {
        ++m_dropped;
        return;
    }
    m_messages.append({text, offerBlocking});
    if (m_messages.size() == 1)
        showFirst();
    m_unseen = m_unseen || !PageSight::inSight(m_view);
    follow();
    // The window's own entry asks for attention too, when the user is in another program.
    QApplication::alert(m_view->window());
}

void PageMessages::showFirst()
{
    if (!m_notice) {
        m_notice = new PageNotice(m_view, QStringLiteral("messageNotice"));
        connect(m_notice, &PageNotice::actionClicked, this, &PageMessages::answered);
    }
    const Message &first = m_messages.constFirst();
    QString text = first.text;
    if (m_messages.size() == 1 && m_dropped > 0)
        text += QLatin1String("\n\n") + tr("此网页另有 %1 条消息未显示。").arg(m_dropped);
    m_notice->showText(text, tr("确定"), first.offerBlocking ? tr("禁止此网页再显示对话框") : QString());
}

void PageMessages::answered()
{
    if (m_notice->choiceTicked()) {
        m_messages.clear();
        emit blockRequested();
    } else if (!m_messages.isEmpty()) {
        m_messages.removeFirst();
    }
    if (m_messages.isEmpty()) {
        m_dropped = 0;
        m_notice->hide();
        follow();
        return;
    }
    showFirst();
}

void PageMessages::follow()
{
    // Seen once in sight: the notice stays over the page until answered, but the mark goes
    // until something new comes while the page is away.
    if (PageSight::inSight(m_view)) {
        // Coming into sight with something unseen, the notice takes the keys as a dialog would:
        // Enter puts it away, and a screen reader reads it.
        if (m_unseen && !m_messages.isEmpty())
            m_notice->focusAction();
        m_unseen = false;
    }
    setWaiting(m_unseen && !m_messages.isEmpty());
}

void PageMessages::setWaiting(bool waiting)
{
    if (waiting == m_waiting)
        return;
    m_waiting = waiting;
    emit waitingChanged(waiting);
}
