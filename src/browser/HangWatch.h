#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class PageNotice;
class QWebEnginePage;
class QWebEngineView;

// Tells when a page's process stops answering (a script that never returns) and offers the user
// a way out: a notice over the page, "等待" or "结束网页", which ends the page's process so that
// the page loads again. The engine says nothing of a hung page, so the watch asks the page
// something harmless and times the answer, only while it matters: as the user acts on the page
// or brings it into sight, and, out of sight, while its process keeps a processor busy. A page
// that answers again takes the notice away.
class HangWatch : public QObject
{
    Q_OBJECT

public:
    // A page that has not answered for this long is taken as hung.
    static constexpr int hungAfterMs = 5000;

    HangWatch(QWebEngineView *view, QWebEnginePage *page);

    bool hung() const { return m_hung; }

    // The user pressed a key, a button or turned the wheel over the page.
    void userActed();
    // Ends the page's process now (the user chose to, or reloads a hung page); the engine then
    // reports the process as killed and the page loads again.
    void endPage();

signals:
    void hungChanged(bool hung);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ask();
    void answered(quint64 question);
    void forget();
    void check();
    void checkLoad();
    void setHung(bool hung);
    void showNotice();

    QWebEngineView *m_view;
    QWebEnginePage *m_page;
    PageNotice *m_notice = nullptr;
    bool m_hung = false;
    // The user chose to wait: the notice comes back only after another while without an answer.
    bool m_waiting = false;
    // The question out, numbered so that a late answer to an older one is told apart.
    quint64 m_question = 0;
    bool m_asking = false;
    QElapsedTimer m_askedAt;
    // Ticks while a question is out.
    QTimer m_tick;
    // How busy the page's process is, looked at now and then while the page is out of sight.
    QTimer m_load;
    double m_lastCpu = -1;
};
