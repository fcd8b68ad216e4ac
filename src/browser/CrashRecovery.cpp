#include "browser/CrashRecovery.h"

#include "browser/PageNotice.h"
#include "system/PageProcesses.h"

#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Seconds before reloading after the first and the second recent crash; a third waits.
constexpr std::array<int, 2> reloadDelays = {1, 5};

} // namespace

CrashRecovery::Verdict CrashRecovery::verdict(const QList<qint64> &crashes, qint64 now)
{
    const auto recent = std::count_if(crashes.begin(), crashes.end(),
                                      [now](qint64 t) { return now - t < recentMs; });
    if (recent > qsizetype(reloadDelays.size()))
        return std::nullopt;
    // The crash at now is one of them; a caller that left it out still gets the first pause.
    return reloadDelays[std::max<qsizetype>(recent, 1) - 1];
}

CrashRecovery::CrashRecovery(QWebEngineView *view, QWebEnginePage *page, PageProcesses *processes)
    : QObject(view), m_view(view), m_page(page)
{
    m_clock.start();
    m_reload.setSingleShot(true);
    // Never reload from inside the engine's own signal: the reload waits for the timer.
    connect(&m_reload, &QTimer::timeout, this, &CrashRecovery::reload);
    // Asked now: once the process has gone, the engine no longer names it.
    connect(processes, &PageProcesses::aboutToEnd, this, [this](qint64 pid) {
        if (m_page->renderProcessPid() == pid)
            m_endedOnRequest = true;
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status) {
                // Ended at the user's word (a page that stopped answering, or one that shares
                // its process): loaded again at once, and no crash.
                if (std::exchange(m_endedOnRequest, false)) {
                    if (m_notice)
                        m_notice->hide();
                    m_reload.start(0);
                } else if (status != QWebEnginePage::NormalTerminationStatus) {
                    crashed();
                }
            });
    connect(page, &QWebEnginePage::loadFinished, this, &CrashRecovery::loadFinished);
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &load) {
        if (load.status() == QWebEngineLoadingInfo::LoadStartedStatus && !m_page->history()->currentItem().isValid())
            m_firstAddress = load.url();
    });
}

void CrashRecovery::crashed()
{
    const qint64 now = m_clock.elapsed();
    m_crashes.removeIf([now](qint64 t) { return now - t >= recentMs; });
    m_crashes.append(now);
    if (!m_notice) {
        m_notice = new PageNotice(m_view, QStringLiteral("crashNotice"));
        connect(m_notice, &PageNotice::actionClicked, this, [this] {
            m_crashes.clear();
            reload();
        });
    }
    const Verdict pause = verdict(m_crashes, now);
    if (!pause) {
        m_notice->showText(tr("此页面多次意外停止，已不再自动重新加载。"), tr("重新加载"));
        return;
    }
    m_notice->showText(tr("此页面已意外停止，%1 秒后重新加载。").arg(*pause));
    m_reload.start(*pause * 1000);
}

void CrashRecovery::reload()
{
    m_repaintAfterLoad = true;
    if (m_notice)
        m_notice->hide();
    // A page whose first load was cut short has nothing to reload (the engine forgets the
    // address it went to with the process): it goes there again.
    if (!m_page->history()->currentItem().isValid() && m_firstAddress.isValid())
        m_page->load(m_firstAddress);
    else
        m_page->triggerAction(QWebEnginePage::Reload);
}

void CrashRecovery::loadFinished()
{
    if (!m_repaintAfterLoad)
        return;
    m_repaintAfterLoad = false;
    // After a crash the engine may not paint the reloaded page until asked to.
    m_view->update();
    if (QWidget *surface = m_view->focusProxy())
        surface->update();
}
