#include "browser/HangWatch.h"

#include "browser/PageNotice.h"
#include "browser/PageSight.h"
#include "system/PageProcesses.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <algorithm>

namespace {

// A user typing asks a page no more often than this.
constexpr int askAtMostEveryMs = 250;

} // namespace

HangWatch::HangWatch(QWebEngineView *view, QWebEnginePage *page, PageProcesses *processes)
    : QObject(view), m_view(view), m_page(page), m_processes(processes)
{
    m_tick.setInterval(500);
    connect(&m_tick, &QTimer::timeout, this, &HangWatch::check);
    // A question may be lost with the document it was put to: it is put again to the new one.
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        if (m_asking)
            ask();
    });
    connect(page, &QWebEnginePage::urlChanged, this, [this] {
        if (m_asking)
            ask();
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this, &HangWatch::forget);
    // Coming into sight (its tab brought to the front, its window restored) is a moment to ask;
    // so is the user's hand anywhere in the page's window.
    connect(PageSight::of(view), &PageSight::changed, this, [this](bool seen) {
        if (seen)
            userActed();
    });
    qApp->installEventFilter(this);
}

bool HangWatch::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        if (watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            // On the page itself the user is told at once if it hangs; elsewhere in its window
            // it is only asked.
            if (m_view->isAncestorOf(widget))
                userActed();
            else if (widget->window() == m_view->window())
                askNow();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void HangWatch::userActed()
{
    if (m_hung && !m_waiting && PageSight::inSight(m_view))
        showNotice();
    askNow();
}

void HangWatch::askNow()
{
    if (m_asking) {
        // The answer on its way may be from before what the user just did, which may be what
        // hangs the page: that is asked once the answer is in.
        m_askAgain = true;
        return;
    }
    if (!m_askedAt.isValid() || m_askedAt.elapsed() >= askAtMostEveryMs)
        ask();
}

void HangWatch::ask()
{
    m_asking = true;
    m_askAgain = false;
    m_askedAt.start();
    const quint64 question = ++m_question;
    QPointer<HangWatch> self(this);
    // A number, in the page's own world: nothing a page can hook, nothing it can see.
    m_page->runJavaScript(QStringLiteral("0"), QWebEngineScript::MainWorld, [self, question](const QVariant &) {
        if (self)
            self->answered(question);
    });
    m_tick.start();
}

void HangWatch::answered(quint64 question)
{
    if (question != m_question)
        return;
    m_asking = false;
    m_tick.stop();
    m_waiting = false;
    setHung(false);
    if (m_askAgain) {
        m_askAgain = false;
        // Not sooner than askNow() would ask; a question out by then was asked after the action.
        QTimer::singleShot(std::max<qint64>(0, askAtMostEveryMs - m_askedAt.elapsed()), this, [this] {
            if (!m_asking)
                ask();
        });
    }
}

void HangWatch::forget()
{
    ++m_question;
    m_asking = false;
    m_askAgain = false;
    m_tick.stop();
    m_waiting = false;
    setHung(false);
}

void HangWatch::check()
{
    if (!m_asking || m_askedAt.elapsed() < hungAfterMs)
        return;
    setHung(true);
    if (m_waiting && m_askedAt.elapsed() >= 2 * hungAfterMs) {
        // Waited for as long again: asked anew, and the user is told again.
        m_waiting = false;
        ask();
        return;
    }
    if (!m_waiting && PageSight::inSight(m_view) && (!m_notice || m_notice->isHidden()))
        showNotice();
}

void HangWatch::setHung(bool hung)
{
    if (hung == m_hung)
        return;
    m_hung = hung;
    if (!hung && m_notice)
        m_notice->hide();
    emit hungChanged(hung);
}

void HangWatch::showNotice()
{
    if (!m_notice) {
        m_notice = new PageNotice(m_view, QStringLiteral("hangNotice"));
        connect(m_notice, &PageNotice::actionClicked, this, [this] {
            m_waiting = true;
            m_notice->hide();
            m_view->setFocus(Qt::OtherFocusReason);
        });
        connect(m_notice, &PageNotice::otherActionClicked, this, &HangWatch::endPage);
        // The reload keys reach the page through the notice too: they end the hung page.
        auto *reload = new QAction(m_notice);
        reload->setShortcuts({Qt::Key_F5, Qt::CTRL | Qt::Key_R});
        reload->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(reload, &QAction::triggered, this, &HangWatch::endPage);
        m_notice->addAction(reload);
    }
    m_notice->showChoice(tr("此网页无响应。你可以等待它恢复，或结束此网页后重新加载。"), tr("等待"), tr("结束网页"));
    m_notice->focusAction();
}

void HangWatch::endPage()
{
    const qint64 pid = m_page->renderProcessPid();
    if (m_notice)
        m_notice->hide();
    if (!m_processes->end(pid))
        qWarning("The page's process %lld could not be ended.", static_cast<long long>(pid));
}
