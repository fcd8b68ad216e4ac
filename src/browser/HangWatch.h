#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class PageNotice;
class PageProcesses;
class QWebEnginePage;
class QWebEngineView;

// Tells when a page's process stops answering (a script that never returns) and offers the user
// a way out: a notice over the page, "等待" or "结束网页", which ends the page's process so that
// the page loads again. The engine says nothing of a hung page, so the watch asks the page
// something harmless and times the answer, only while it matters: as the user acts on the page,
// or anywhere in its window (so that a tab out of view that hung is marked by the time the user
// turns to it), and as the page comes into sight. A program left alone asks nothing. A page that
// answers again takes the notice away.
class HangWatch : public QObject
{
    Q_OBJECT

public:
    // A page that has not answered for this long is taken as hung.
    static constexpr int hungAfterMs = 5000;

    // processes are those page runs in, one of which endPage() ends.
    HangWatch(QWebEngineView *view, QWebEnginePage *page, PageProcesses *processes);

    bool hung() const { return m_hung; }

    // Ends the page's process now (the user chose to, or reloads a hung page); the engine then
    // reports the process as killed and the page loads again.
    void endPage();

signals:
    void hungChanged(bool hung);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The user acted on the page, or it came into sight.
    void userActed();
    void ask();
    // Asks, unless one was asked a moment ago; with a question out, asks again once it is answered.
    void askNow();
    void answered(quint64 question);
    void forget();
    void check();
    void setHung(bool hung);
    void showNotice();

    QWebEngineView *m_view;
    QWebEnginePage *m_page;
    PageProcesses *m_processes;
    PageNotice *m_notice = nullptr;
    bool m_hung = false;
    // The user chose to wait: the notice comes back only after another while without an answer.
    bool m_waiting = false;
    // The question out, numbered so that a late answer to an older one is told apart.
    quint64 m_question = 0;
    bool m_asking = false;
    // The user acted while a question was out: its answer may have left the page before that.
    bool m_askAgain = false;
    QElapsedTimer m_askedAt;
    // Ticks while a question is out.
    QTimer m_tick;
};
