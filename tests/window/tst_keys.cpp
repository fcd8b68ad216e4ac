/*
 * Tests the find bar, the browser's keys and the page's context menu on a TWebBrowser in a host
 * window from PageFixture. The program starts once for the class, and each test function gets a
 * host opened before it and closed after it. Search progress is read from the find bar's count
 * label. Whether a key really reached the server is judged by RequestLog's request counts, and how
 * a load ended is judged by the page's loadingChanged signal.
 */
#include "PageFixture.h"

#include <QWebEngineLoadingInfo>

// Finding in a page, the browser's keys and its context menu.
class TestKeys : public PageFixture
{
    Q_OBJECT

private slots:
    // Started once for all three tests; the host window is made per test by init and taken down by
    // cleanup.
    void initTestCase() { startProgram(); }
    void init() { openHost(); }
    void cleanup() { closeHost(); }

    void findInPage();
    void browserKeys();
    void contextMenuHasNoDeveloperTools();
};

void TestKeys::findInPage()
{
    TWebBrowser *browser = m_host->browser();
    QVERIFY(loadAndWait(browser, fixture(QStringLiteral("color.html"))));
    // The key goes to the focus proxy, the widget that takes keyboard input for the page, as a
    // user's key would.
    QTest::keyClick(browser->focusProxy(), Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(browser->findBar() && browser->findBar()->isVisible());
    // A screen reader finds the field and its buttons, and says what the field is for.
    QCOMPARE(accessibleName(QApplication::focusWidget()), QStringLiteral("在网页中查找"));
    const QStringList tree = accessibleTree(m_host.get());
    for (const char *name : {"在网页中查找", "上一个", "下一个", "关闭"})
        QVERIFY2(tree.contains(QString::fromUtf8(name)), name);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("apple"));
    auto *count = browser->findBar()->findChild<QLabel *>(QStringLiteral("findCount"));
    // The label reads current/total: "apple" occurs three times in the fixture page and the first
    // match is selected.
    QTRY_COMPARE(count->text(), QStringLiteral("1/3"));
    // Enter goes forward, Shift+Enter back, both round the ends.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(count->text(), QStringLiteral("2/3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
    QTRY_COMPARE(count->text(), QStringLiteral("1/3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
    // Shift+Enter from the first match wraps round to the last one, 3/3.
    QTRY_COMPARE(count->text(), QStringLiteral("3/3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!browser->findBar()->isVisible());
}

void TestKeys::browserKeys()
{
    TWebBrowser *browser = m_host->browser();
    const QUrl first = fixture(QStringLiteral("color.html"));
    const QUrl second = QUrl(site + QStringLiteral("/second.html"));
    QVERIFY(loadAndWait(browser, first));
    QVERIFY(loadAndWait(browser, second));
    QWidget *surface = browser->focusProxy();

    // Alt+Left goes back to the first page in history and Alt+Right forward again to the second.
    QTest::keyClick(surface, Qt::Key_Left, Qt::AltModifier);
    QTRY_COMPARE(browser->url(), first);
    QTest::keyClick(surface, Qt::Key_Right, Qt::AltModifier);
    QTRY_COMPARE(browser->url(), second);

    // Counting the server's requests shows that F5 and Ctrl+R each fetched the page again: each
    // adds exactly one.
    const int before = RequestLog::requestsFor(QStringLiteral("/second.html")).size();
    QTest::keyClick(surface, Qt::Key_F5);
    QTRY_COMPARE(RequestLog::requestsFor(QStringLiteral("/second.html")).size(), before + 1);
    QTest::keyClick(surface, Qt::Key_R, Qt::ControlModifier);
    QTRY_COMPARE(RequestLog::requestsFor(QStringLiteral("/second.html")).size(), before + 2);
    // Reloaded to the end, so that its end is not taken for the end of a later load.
    QTRY_VERIFY(!browser->page()->isLoading());

    QTest::keyClick(surface, Qt::Key_Plus, Qt::ControlModifier);
    // The zoom is read with no wait, so each key must change it at once. It climbs 1.0 to 1.1 to
    // 1.25, three Ctrl+- steps go 1.1, 1.0, 0.9, and Ctrl+0 gives 1.0.
    QCOMPARE(browser->zoomFactor(), 1.1);
    // The key marked "+" and "=", without Shift.
    QTest::keyClick(surface, Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(browser->zoomFactor(), 1.25);
    QTest::keyClick(surface, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(surface, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(surface, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(browser->zoomFactor(), 0.9);
    QTest::keyClick(surface, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(browser->zoomFactor(), 1.0);
    // One notch up (angle delta 120) with Ctrl held zooms in one step, from 1.0 to 1.1.
    QWheelEvent wheel(QPointF(50, 50), surface->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(surface, &wheel);
    QCOMPARE(browser->zoomFactor(), 1.1);
    browser->resetZoom();

    // Esc stops a load that hangs (the server would hold it for a minute). Only that load's end
    // counts: a late end of an earlier load must not pass for it.
    QObject watching;
    QList<QWebEngineLoadingInfo::LoadStatus> hangEnds;
    connect(browser->page(), &QWebEnginePage::loadingChanged, &watching, [&](const QWebEngineLoadingInfo &info) {
        if (info.url().path() == QLatin1String("/hang") && info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
            hangEnds.append(info.status());
    });
    const auto hangs = RequestLog::requestsFor(QStringLiteral("/hang")).size();
    browser->load(QUrl(site + QStringLiteral("/hang")));
    // Esc is pressed only once the server has seen the request, so it stops a load that is in
    // flight.
    QTRY_VERIFY(RequestLog::requestsFor(QStringLiteral("/hang")).size() > hangs);
    QVERIFY(hangEnds.isEmpty());
    QTest::keyClick(browser->focusProxy(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!hangEnds.isEmpty(), 10000);
    // A load stopped by Esc must end as stopped or failed, never as succeeded.
    QVERIFY(hangEnds.first() != QWebEngineLoadingInfo::LoadSucceededStatus);
    QVERIFY(!browser->page()->isLoading());
}

void TestKeys::contextMenuHasNoDeveloperTools()
{
    TWebBrowser *browser = m_host->browser();
    QVERIFY(loadAndWait(browser, fixture(QStringLiteral("color.html"))));
    QVERIFY(clickInPage(browser, QPoint(300, 300), Qt::RightButton));
    QTRY_VERIFY(visibleTopLevel<QMenu>());
    QMenu *menu = visibleTopLevel<QMenu>();
    const auto actions = menu->actions();
    for (const QAction *action : actions)
        QVERIFY2(action->isSeparator() || isChinese(action->text()), qPrintable(action->text()));
    // Reload shows that this is the page's own menu; inspect and view source must not be offered.
    QVERIFY(actions.contains(browser->pageAction(QWebEnginePage::Reload)));
    QVERIFY(!actions.contains(browser->pageAction(QWebEnginePage::InspectElement)));
    QVERIFY(!actions.contains(browser->pageAction(QWebEnginePage::ViewSource)));
    // Closed so that no visible menu is left over for another test's visibleTopLevel lookup.
    menu->close();
}

TAVIMORA_TEST_MAIN(TestKeys)

#include "tst_keys.moc"
