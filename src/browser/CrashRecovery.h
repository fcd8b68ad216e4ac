#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <optional>

class PageNotice;
class PageProcesses;
class QWebEnginePage;
class QWebEngineView;

// Brings a page back after its process died: a notice over the view, then a reload after a
// pause that grows with each recent crash. A page that keeps crashing waits for the user's
// Reload instead, so that it cannot take the machine with it. A process the program ended at the
// user's word is no crash: its pages load again at once.
class CrashRecovery : public QObject
{
    Q_OBJECT

public:
    // A crash counts as recent for this long.
    static constexpr qint64 recentMs = 60 * 1000;

    // Seconds to wait before reloading, or std::nullopt: wait for the user's Reload.
    using Verdict = std::optional<int>;
    // The pace. crashes are the page's crash times in milliseconds on one clock, the latest at
    // now; only those less than recentMs before now count.
    static Verdict verdict(const QList<qint64> &crashes, qint64 now);

    // Watches page, which view shows and which runs in one of processes; the notice goes over view.
    CrashRecovery(QWebEngineView *view, QWebEnginePage *page, PageProcesses *processes);

private:
    void crashed();
    void reload();
    void loadFinished();

    QWebEngineView *m_view;
    QWebEnginePage *m_page;
    PageNotice *m_notice = nullptr;
    QElapsedTimer m_clock;
    // Recent crash times only; a Reload by the user clears them.
    QList<qint64> m_crashes;
    QTimer m_reload;
    bool m_repaintAfterLoad = false;
    // The page's process is being ended at the user's word: its end is no crash.
    bool m_endedOnRequest = false;
    // Where the page went before anything of it was shown.
    QUrl m_firstAddress;
};
