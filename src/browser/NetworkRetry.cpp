#include "browser/NetworkRetry.h"

#include "browser/PageNotice.h"
#include "browser/PageSight.h"

#include <QEvent>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <array>

namespace {

// The engine's network error codes (net/base/net_error_list.h) that a working network ends.
constexpr std::array<int, 9> networkErrors = {
    -7,   // timed out
    -21,  // network changed
    -102, // connection refused
    -104, // connection failed
    -105, // name not resolved
    -106, // internet disconnected
    -109, // address unreachable
    -118, // connection timed out
    -137, // name resolution failed
};

constexpr std::array<int, 4> firstPauses = {2, 5, 10, 30};
constexpr int laterPause = 60;
// How long the network must have been down before its coming back counts.
constexpr qint64 settledMs = 1000;

} // namespace

bool NetworkRetry::isNetworkFailure(QWebEngineLoadingInfo::ErrorDomain domain, int code)
{
    switch (domain) {
    case QWebEngineLoadingInfo::DnsErrorDomain:
        return true;
    case QWebEngineLoadingInfo::InternalErrorDomain:
    case QWebEngineLoadingInfo::ConnectionErrorDomain:
        return std::find(networkErrors.begin(), networkErrors.end(), -qAbs(code)) != networkErrors.end();
    default:
        return false; // a server's answer, a certificate, ...
    }
}

int NetworkRetry::pauseBefore(int attempt)
{
    return attempt >= 1 && attempt <= int(firstPauses.size()) ? firstPauses[attempt - 1] : laterPause;
}

NetworkRetry::NetworkRetry(QWebEngineView *view, QWebEnginePage *page)
    : QObject(view), m_view(view), m_page(page)
{
    // Never sooner than the pace says.
    m_retry.setSingleShot(true);
    m_retry.setTimerType(Qt::PreciseTimer);
    connect(&m_retry, &QTimer::timeout, this, &NetworkRetry::retryNow);
    m_countdown.setInterval(1000);
    connect(&m_countdown, &QTimer::timeout, this, &NetworkRetry::showCountdown);
    connect(page, &QWebEnginePage::loadingChanged, this, &NetworkRetry::loadingChanged);
    connect(PageSight::of(view), &PageSight::changed, this, &NetworkRetry::sightChanged);
}

void NetworkRetry::sightChanged(bool seen)
{
    // The countdown runs only where it can be seen: a tab out of view or a minimised window
    // neither wakes the program every second nor talks to screen readers, and shows the time
    // left when it comes back into sight.
    if (!m_waiting)
        return;
    if (seen) {
        showCountdown();
        m_countdown.start();
    } else {
        m_countdown.stop();
    }
}

void NetworkRetry::loadingChanged(const QWebEngineLoadingInfo &info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        // A load of the user's (a link, a reload, an address) starts the pace again.
        if (!m_retrying) {
            m_attempts = 0;
            stopWaiting();
        }
        m_retrying = false;
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        if (isNetworkFailure(info.errorDomain(), info.errorCode())) {
            m_failed = info.url();
            ++m_attempts;
            waitToRetry();
            break;
        }
        [[fallthrough]];
    default:
        m_attempts = 0;
        stopWaiting();
        break;
    }
}

void NetworkRetry::waitToRetry()
{
    watchTheNetwork();
    if (!m_notice) {
        m_notice = new PageNotice(m_view, QStringLiteral("networkNotice"));
        connect(m_notice, &PageNotice::actionClicked, this, &NetworkRetry::retryNow);
    }
    m_waiting = true;
    m_retry.start(pauseBefore(m_attempts) * 1000);
    if (PageSight::inSight(m_view))
        m_countdown.start();
    showCountdown();
}

void NetworkRetry::showCountdown()
{
    const int seconds = (m_retry.remainingTime() + 999) / 1000;
    m_notice->showText(tr("无法连接到 %1。%2 秒后自动重试。").arg(m_failed.host()).arg(qMax(seconds, 1)),
                       tr("立即重试"));
}

void NetworkRetry::retryNow()
{
    if (!m_waiting)
        return; // an attempt is on its way already, or none is needed
    m_waiting = false;
    m_retry.stop();
    m_countdown.stop();
    m_notice->showText(tr("正在连接 %1……").arg(m_failed.host()));
    m_retrying = true;
    m_page->load(m_failed);
}

void NetworkRetry::stopWaiting()
{
    m_waiting = false;
    m_retry.stop();
    m_countdown.stop();
    if (m_notice)
        m_notice->hide();
}

void NetworkRetry::watchTheNetwork()
{
    // Where the system tells (NetworkManager, say), a network that comes back ends the wait.
    static const bool watching = QNetworkInformation::instance() || QNetworkInformation::loadDefaultBackend();
    if (!watching || !QNetworkInformation::instance()->supports(QNetworkInformation::Feature::Reachability))
        return;
    if (connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
                &NetworkRetry::networkChanged, Qt::UniqueConnection))
        followReachability(QNetworkInformation::instance()->reachability());
}

void NetworkRetry::networkChanged(QNetworkInformation::Reachability reachability)
{
    using Reachability = QNetworkInformation::Reachability;
    // Down for a while: a backend that has only just started may say "disconnected" for a
    // moment before it knows (GLib's does), which is no network coming back.
    const bool cameBack = reachability == Reachability::Online && m_reachability != Reachability::Online
        && m_reachability != Reachability::Unknown && m_reachabilitySince.elapsed() >= settledMs;
    followReachability(reachability);
    if (cameBack)
        retryNow();
}

void NetworkRetry::followReachability(QNetworkInformation::Reachability reachability)
{
    if (reachability != m_reachability)
        m_reachabilitySince.start();
    m_reachability = reachability;
}
