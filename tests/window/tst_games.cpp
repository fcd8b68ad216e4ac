#include "RequestLog.h"
#include "ShownMainWindow.h"
#include "TestMain.h"
#include "components/TWebBrowser.h"
#include "components/TcxPageControl.h"

#include <QDateTime>
#include <QHash>
#include <QWebEnginePage>
#include <QtTest>

#include <algorithm>

namespace {

const QUrl onlineGame(QStringLiteral("http://www.zorvane.com/fixture/online-game.html?every=5"));

double now()
{
    return QDateTime::currentMSecsSinceEpoch() / 1000.0;
}

// The pings the server sent after a time that were not answered within a grace, as "ping N".
QStringList unansweredPings(double after, double grace)
{
    const QList<SocketEvent> events = RequestLog::socketEvents();
    QHash<QString, double> answered;
    for (const SocketEvent &e : events) {
        if (e.received.startsWith(QLatin1String("pong ")))
            answered.insert(e.received.mid(5), e.time);
    }
    QStringList late;
    for (const SocketEvent &e : events) {
        if (!e.sent.startsWith(QLatin1String("ping ")) || e.time < after || e.time > now() - grace)
            continue;
        const auto it = answered.constFind(e.sent.mid(5));
        if (it == answered.cend() || *it - e.time > grace)
            late.append(e.sent);
    }
    return late;
}

bool socketClosed()
{
    const QList<SocketEvent> events = RequestLog::socketEvents();
    return std::any_of(events.cbegin(), events.cend(), [](const SocketEvent &e) { return e.closed; });
}

} // namespace

// Web games in the tabs: an online game keeps its server while its tab is out of view.
class TestGames : public QObject
{
    Q_OBJECT

private slots:
    void anOnlineGameOutOfViewKeepsItsServer();
};

void TestGames::anOnlineGameOutOfViewKeepsItsServer()
{
    const auto main = shownMainWindow();
    QVERIFY(main);
    QCOMPARE(main->pageControl->currentIndex(), 0);

    // The mini-games tab, never in front, opens a game that holds a WebSocket to its server.
    main->wb2->load(onlineGame);
    QTRY_VERIFY_WITH_TIMEOUT(!RequestLog::socketEvents().isEmpty(), 20000);
    const double hidden = now();

    // For two minutes out of view, each of the server's pings is answered, as Chromium's pages
    // out of view answer: a server that pings its players keeps one that answers. The page's own
    // timers may be slowed meanwhile. Answered means within 10 s, the least a game server waits
    // for a pong: on a busy machine an answer may take seconds, while a page put to sleep out of
    // view answers a minute late or never.
    constexpr int minutes = 2;
    for (int i = 0; i < minutes * 60; ++i) {
        QTest::qWait(1000);
        QVERIFY2(!socketClosed(), "the game's connection closed");
    }
    const QList<SocketEvent> events = RequestLog::socketEvents();
    const auto pings = std::count_if(events.cbegin(), events.cend(), [](const SocketEvent &e) { return !e.sent.isEmpty(); });
    QVERIFY2(pings >= minutes * 60 / 5 - 1, qPrintable(QString::number(pings)));
    const QStringList late = unansweredPings(hidden, 10.0);
    QVERIFY2(late.isEmpty(), qPrintable(QStringLiteral("unanswered: ") + late.join(QLatin1String(", "))));

    // Brought to the front, the game is where it was: not loaded again, still connected.
    const int requests = RequestLog::requestsFor(onlineGame.path()).size();
    main->pageControl->setCurrentIndex(1);
    QString state;
    main->wb2->page()->runJavaScript(QStringLiteral("document.getElementById('state').textContent"),
                                     [&state](const QVariant &v) { state = v.toString(); });
    QTRY_COMPARE(state, QStringLiteral("已连接"));
    QCOMPARE(RequestLog::requestsFor(onlineGame.path()).size(), requests);
}

TAVIMORA_TEST_MAIN(TestGames)
#include "tst_games.moc"
