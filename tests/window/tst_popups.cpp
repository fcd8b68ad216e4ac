/*
 * Qt Test cases for windows that pages open, full screen, and the profile lock. The program starts
 * once for the whole class, and each case gets a fresh host window that is closed afterwards.
 * Cases drive fixture pages by clicks. They read the pages' own reports back from RequestLog:
 * requests with their cookies and queries, and results posted under a name such as "popupsize" or
 * "fullscreen". Those reports stand beside widget checks on windows, geometry and painted colour.
 */
#include "PageFixture.h"
#include "webservices/WebProfile.h"

// Windows that pages open, full screen, and the one profile they share.
class TestPopups : public PageFixture
{
    Q_OBJECT

private slots:
    // One program for every case; init and cleanup give each case its own host window, so windows
    // left by one case do not count in the next.
    void initTestCase() { startProgram(); }
    void init() { openHost(); }
    void cleanup() { closeHost(); }

    void popupsOpenAsWindowsOnTheSameProfile_data();
    void popupsOpenAsWindowsOnTheSameProfile();
    void unrequestedPopupsAreBlocked();
    void fullScreenInAndOutRestoresTheLayout_data();
    void fullScreenInAndOutRestoresTheLayout();
    void aSecondCopyNeverSharesTheProfile();
};

void TestPopups::popupsOpenAsWindowsOnTheSameProfile_data()
{
    // click is where the fixture page is clicked; via is the value the popup's request carries as
    // its query, "via=<via>"; client is the expected client size of the popup window.
    QTest::addColumn<QPoint>("click");
    QTest::addColumn<QString>("via");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<bool>("fromMenu"); // the right-click menu's "open link in new window"
    // The first and third rows click the same link, so they expect the same 910x665 window and
    // differ only in going through the context menu.
    QTest::newRow("target=_blank link") << QPoint(120, 60) << "link" << QSize(910, 665) << false;
    QTest::newRow("window.open") << QPoint(120, 180) << "script" << QSize(420, 300) << false;
    QTest::newRow("open link in new window") << QPoint(120, 60) << "link" << QSize(910, 665) << true;
}

void TestPopups::popupsOpenAsWindowsOnTheSameProfile()
{
    QFETCH(QPoint, click);
    QFETCH(QString, via);
    QFETCH(QSize, client);
    QFETCH(bool, fromMenu);
    TWebBrowser *browser = m_host->browser();
    QVERIFY(loadAndWait(browser, fixture(QStringLiteral("popups.html"))));

    if (fromMenu) {
        QVERIFY(clickInPage(browser, click, Qt::RightButton));
        // The menu shows asynchronously as a top-level widget, so it is waited for before it is
        // fetched.
        QTRY_VERIFY(visibleTopLevel<QMenu>());
        QMenu *menu = visibleTopLevel<QMenu>();
        QAction *open = browser->pageAction(QWebEnginePage::OpenLinkInNewWindow);
        QVERIFY(menu->actions().contains(open));
        QVERIFY(open->isEnabled() && open->isVisible());
        QVERIFY2(isChinese(open->text()), qPrintable(open->text()));
        menu->close();
        open->trigger();
    } else {
        QVERIFY(clickInPage(browser, click));
    }
    // Exactly one window must appear; a second one would fail the comparison.
    QTRY_COMPARE(openedWindows(m_host.get()).size(), 1);
    // A QPointer becomes null once the window is deleted, which is how the close is checked at the
    // end.
    QPointer<TBrowserWindow> popup = openedWindows(m_host.get()).first();
    QTRY_COMPARE(popup->Caption(), QStringLiteral("弹出窗口"));
    QTRY_COMPARE(popup->clientRect().size(), client);

    // The cookie the page set in its tab goes with the popup's request: one profile.
    const auto requests = RequestLog::requestsFor(QStringLiteral("/fixture/popup-target.html"));
    // Picks this row's request out of the log, e.g. "via=script" for the window.open row.
    const auto ours = std::find_if(requests.begin(), requests.end(), [&](const PageRequest &r) {
        return r.query == QStringLiteral("via=") + via;
    });
    QVERIFY(ours != requests.end());
    QVERIFY2(ours->cookie.contains(QStringLiteral("fromtab=yes")), qPrintable(ours->cookie));
    // Its first script ran at the size it is shown at.
    QSize firstScript;
    // Reruns on each retry; a later report with the same via overwrites an earlier one, and the
    // default QSize stays invalid until one is found.
    QTRY_VERIFY([&] {
        for (const QUrlQuery &report : RequestLog::results(QStringLiteral("popupsize"))) {
            if (report.queryItemValue(QStringLiteral("via")) == via)
                firstScript = QSize(report.queryItemValue(QStringLiteral("w")).toInt(), report.queryItemValue(QStringLiteral("h")).toInt());
        }
        return firstScript.isValid();
    }());
    QCOMPARE(firstScript, popup->browser()->size());

    // The page's own window.close() closes and frees the window.
    QVERIFY(QTest::qWaitForWindowExposed(popup.data()));
    // The same point in the popup's page is where its window.close() runs.
    QVERIFY(clickInPage(popup->browser(), QPoint(120, 60)));
    QTRY_VERIFY(popup.isNull());
}

void TestPopups::unrequestedPopupsAreBlocked()
{
    QVERIFY(loadAndWait(m_host->browser(), fixture(QStringLiteral("popup-storm.html"))));
    // The storm page reports once, with opened=0 when none of its window.open calls got a window.
    QTRY_COMPARE(RequestLog::results(QStringLiteral("storm")).size(), 1);
    QCOMPARE(RequestLog::results(QStringLiteral("storm")).first().queryItemValue(QStringLiteral("opened")),
             QStringLiteral("0"));
    // The pause gives any late window time to appear before none are counted.
    QTest::qWait(500);
    QCOMPARE(openedWindows(m_host.get()).size(), 0);
}

void TestPopups::fullScreenInAndOutRestoresTheLayout_data()
{
    QTest::addColumn<bool>("pageLeaves"); // the page leaves full screen itself; else the user's Esc
    QTest::newRow("Esc") << false;
    QTest::newRow("the page leaves") << true;
}

void TestPopups::fullScreenInAndOutRestoresTheLayout()
{
    QFETCH(bool, pageLeaves);
    const auto main = shownMainWindow();
    QVERIFY(main);
    TWebBrowser *browser = main->wb1;
    // Counted before loading, so the check after entering sees only this row's report: after the
    // Esc row, before is 1 and 2 is expected.
    const int before = RequestLog::results(QStringLiteral("fullscreen")).size();
    QVERIFY(loadAndWait(browser, fixture(pageLeaves ? QStringLiteral("fullscreen.html?leave") : QStringLiteral("fullscreen.html"))));
    // Held here: while full screen the page lives in another view.
    QWebEnginePage *page = browser->page();
    // Saved before entering, to compare with the layout after leaving.
    const QRect window = main->geometry();
    const QRect view = browser->geometry();

    QVERIFY(clickInPage(browser, QPoint(120, 60)));
    QTRY_VERIFY(topLevelNamed(QStringLiteral("fullScreenWindow")));
    QWidget *full = topLevelNamed(QStringLiteral("fullScreenWindow"));
    QTRY_COMPARE(page->title(), QStringLiteral("fullscreen"));
    QTRY_COMPARE(full->geometry(), full->screen()->geometry());
    QTRY_COMPARE(RequestLog::results(QStringLiteral("fullscreen")).size(), before + 1);
    QCOMPARE(RequestLog::results(QStringLiteral("fullscreen")).last().queryItemValue(QStringLiteral("value")),
             QStringLiteral("granted"));
    if (!pageLeaves) {
        // In the Esc row, the page must first be painted in the full-screen window, so the key
        // reaches a shown window.
        QTRY_COMPARE(onScreen(full, full->rect().center()), pageGreen);
        QTest::keyClick(full, Qt::Key_Escape);
    }
    QTRY_COMPARE(page->title(), QStringLiteral("windowed"));
    QTRY_VERIFY(!topLevelNamed(QStringLiteral("fullScreenWindow")));
    QCOMPARE(browser->page(), page);
    QCOMPARE(main->geometry(), window);
    QCOMPARE(browser->geometry(), view);
    QCOMPARE(main->pageControl->currentIndex(), 0);
    QTRY_COMPARE(onScreen(browser, browser->rect().center()), pageGreen);
}

void TestPopups::aSecondCopyNeverSharesTheProfile()
{
    // This process holds the profile's lock, taken an hour ago as far as the file shows.
    const QString lock = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/QtWebEngine/Default/tavimora.lock");
    QFile file(lock);
    // The file already exists because this process took the lock at start.
    QVERIFY(file.exists());
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    file.close();

    // Must be set before the WebProfile is built; the test fails if this exact warning never
    // comes.
    QTest::ignoreMessage(QtWarningMsg, "Another copy of the program is using the browser profile: "
                                       "this copy keeps no cookies or storage after it ends.");
    WebProfile second;
    QVERIFY(!second.isPersistent());
    // The program's own session stays persistent: only the second copy gives up storage.
    QVERIFY(TApplication::current()->webSession()->isPersistent());
}

TAVIMORA_TEST_MAIN(TestPopups)

#include "tst_popups.moc"
