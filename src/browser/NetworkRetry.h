#pragma once

#include <QElapsedTimer>
#include <QNetworkInformation>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QWebEngineLoadingInfo>

class PageNotice;
class QWebEnginePage;
class QWebEngineView;

// Loads a page again by itself when it failed for a network reason (the site refused or could
// not be reached, its name not resolved, the connection timed out, the network changed or went
// away): at once when the system says the network is back, otherwise after a pause that grows
// with each attempt. A notice over the page says so, counts down and offers to try now. Server
// errors, certificate errors, a load the user stopped and downloads are left as they are.
class NetworkRetry : public QObject
{
    Q_OBJECT

public:
    // Whether a load that failed with this error failed for a reason that passes once the
    // network is back.
    static bool isNetworkFailure(QWebEngineLoadingInfo::ErrorDomain domain, int code);
    // Seconds before the given attempt (1, 2, ...): 2, 5, 10, 30, then every 60.
    static int pauseBefore(int attempt);

    // Watches page, which view shows; the notice goes over view.
    NetworkRetry(QWebEngineView *view, QWebEnginePage *page);

private:
    void sightChanged(bool seen);
    void loadingChanged(const QWebEngineLoadingInfo &info);
    void waitToRetry();
    void showCountdown();
    void retryNow();
    void stopWaiting();
    void watchTheNetwork();
    void networkChanged(QNetworkInformation::Reachability reachability);
    void followReachability(QNetworkInformation::Reachability reachability);

    QWebEngineView *m_view;
    QWebEnginePage *m_page;
    PageNotice *m_notice = nullptr;
    // The address whose load failed, and how many attempts at it failed in a row.
    QUrl m_failed;
    int m_attempts = 0;
    // Waiting for the next attempt; and set while a load started here is on its way, so that
    // it is told from the user's own.
    bool m_waiting = false;
    bool m_retrying = false;
    // What the system last said of the network, and since when: only a network that was down
    // for a while and is up again ends the wait.
    QNetworkInformation::Reachability m_reachability = QNetworkInformation::Reachability::Unknown;
    QElapsedTimer m_reachabilitySince;
    // The next attempt, and the notice's countdown to it (while the page is in sight).
    QTimer m_retry;
    QTimer m_countdown;
};
