/*
 * Tests the main window TForm12: its caption and client size, its five tabs and their browsers,
 * the start page each browser requests and the size it is laid out at, its layout on resize, and
 * the checks on navigation. One window is built in initTestCase and shared by the test functions,
 * which run in the order declared, so layoutFollowsTheWindow resizes it only after the earlier
 * tests have measured it. The start pages report back to the test server, and RequestLog reads
 * those reports. NavigationCheck::run is defined here, so every browser's navigation goes through
 * the `refusing` hook, which is set only while refusedNavigationStopsConstruction runs.
 */
#include "RequestLog.h"
#include "TestMain.h"
#include "Unit12.h"
#include "components/Exception.h"
#include "components/NavigationCheck.h"
#include "components/TApplication.h"
#include "components/TWebBrowser.h"
#include "components/TcxPageControl.h"
#include "components/TcxTabSheet.h"
#include "components/TdxStatusBar.h"
#include "components/WebSession.h"

#include <QLabel>
#include <QTabBar>
#include <QWebEnginePage>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The expected title, checked both on the widget and on its native window.
const QString caption = QStringLiteral("Tavimora--官网：http://www.zorvane.com");

// One tab: its index, its label with the padding spaces, and the request its browser makes first.
struct Site {
    int tab;
    QString text;
    PageRequest start;
};

// Listed in tab order, so sites[i].tab == i; tabs_data and the loops below rely on it.
const QList<Site> sites = {
    {0, QStringLiteral("   Tavimora   "), {"tavimora.zorvane.com", "/", "from=soft"}},
    {1, QStringLiteral("   Zorvane小游戏   "), {"www.zorvane.com", "/ogame_list/0_1.html", "from=soft"}},
    {2, QStringLiteral("   Google稳定版   "), {"zorvane.com", "/url/g.htm", ""}},
    {3, QStringLiteral("   baidu搜索   "), {"www.baidu.com", "/s", "wd=zorvane.com"}},
    {4, QStringLiteral("   360搜索   "), {"www.so.com", "/s", "q=zorvane.com"}},
};

// What this test's browsers refuse, while a test sets it.
std::function<void(const QUrl &)> refusing;

} // namespace

// In place of the library's, which refuses nothing.
void NavigationCheck::run(const QUrl &url)
{
    // An empty hook accepts every address. A set hook refuses by throwing, and the test below
    // catches that throw from the form's constructor.
    if (refusing)
        refusing(url);
}

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void tabOneInFront();
    void captionAndClientArea();
    void tabs_data();
    void tabs();
    void startPagesRequestedOnce();
    void pagesRunAtTheirShownSize();
    void switchingTabsMakesNoRequest();
    void statusStripStaysEmpty();
    void layoutFollowsTheWindow_data();
    void layoutFollowsTheWindow();
    void refusedNavigationStopsConstruction();
    void navigateAcceptsOnlyAbsoluteWebAddresses_data();
    void navigateAcceptsOnlyAbsoluteWebAddresses();
    void aBrowserNotYetHandedItsSessionLoadsNothing();

private:
    // Maps tab 0–4 to wb1–wb5; there is no range check, so tab must lie in 0..4.
    TWebBrowser *browser(int tab) const;
    // The viewport a start page last reported (at its first script, at each stage, on resize).
    static QSize reportedSize(const Site &site, const QString &when = QString());

    // The one window shared by the test functions, built in initTestCase and destroyed in
    // cleanupTestCase.
    std::unique_ptr<TForm12> m_form;
    // Read before Show, so tabOneInFront checks the tab chosen while the form was built, not one
    // chosen by showing it.
    int m_frontTabBeforeShowing = -1;
    QSize m_clientBeforeShowing;
};

void TestMainWindow::initTestCase()
{
    m_form = std::make_unique<TForm12>();
    m_frontTabBeforeShowing = m_form->pageControl->currentIndex();
    m_clientBeforeShowing = m_form->clientRect().size();
    m_form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestMainWindow::cleanupTestCase()
{
    m_form.reset();
}

TWebBrowser *TestMainWindow::browser(int tab) const
{
    const TWebBrowser *all[] = {m_form->wb1, m_form->wb2, m_form->wb3, m_form->wb4, m_form->wb5};
    return const_cast<TWebBrowser *>(all[tab]);
}

void TestMainWindow::tabOneInFront()
{
    QCOMPARE(m_frontTabBeforeShowing, 0);
    QCOMPARE(m_form->pageControl->ActivePage(), m_form->cxTabSheet1);
    QVERIFY(m_form->wb1->isVisible());
    QVERIFY(!m_form->wb2->isVisible());
}

void TestMainWindow::captionAndClientArea()
{
    // The client area must already be 910×665 before showing and stay that size once shown.
    QCOMPARE(m_clientBeforeShowing, QSize(910, 665));
    QCOMPARE(m_form->clientRect().size(), QSize(910, 665));
    QCOMPARE(m_form->windowTitle(), caption);
    QCOMPARE(m_form->windowHandle()->title(), caption);
}

void TestMainWindow::tabs_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("text");
    for (const Site &site : sites)
        QTest::addRow("tab %d", site.tab + 1) << site.tab << site.text;
}

void TestMainWindow::tabs()
{
    QFETCH(int, tab);
    QFETCH(QString, text);
    TcxPageControl *pages = m_form->pageControl;
    QCOMPARE(pages->count(), 5);
    QCOMPARE(pages->tabText(tab), text);
    // Tabs are 18 px high with a 10 pt font, while the form itself keeps an 8 pt font.
    QCOMPARE(pages->tabBar()->tabRect(tab).height(), 18);
    QCOMPARE(pages->tabBar()->font().pointSize(), 10);
    QCOMPARE(m_form->font().pointSize(), 8);
    QCOMPARE(browser(tab)->parentWidget(), pages->widget(tab));
    // A browser asked to show brings its sheet to the front; then the first one goes back.
    browser(tab)->Show();
    QCOMPARE(pages->currentIndex(), tab);
    browser(0)->Show();
    QCOMPARE(pages->currentIndex(), 0);
}

void TestMainWindow::startPagesRequestedOnce()
{
    // Waits for all five start pages; the count of 1 below means no start page was requested
    // twice.
    QTRY_COMPARE_WITH_TIMEOUT(RequestLog::pages().size(), 5, 30000);
    const QList<PageRequest> requested = RequestLog::pages();
    for (const Site &site : sites) {
        QVERIFY2(requested.count(site.start) == 1, qPrintable(site.start.address()));
        // Asked for in Chinese, whatever the system's language.
        const PageRequest &asked = requested[requested.indexOf(site.start)];
        QVERIFY2(asked.language.startsWith(QLatin1String("zh-CN,zh")), qPrintable(asked.language));
        // As a Chrome of the engine's version, with no word of the engine beside it.
        QVERIFY2(asked.agent.contains(QLatin1String(" Chrome/")) && !asked.agent.contains(QLatin1String("QtWebEngine")),
                 qPrintable(asked.agent));
        // The browser's own address must match, not only the server's log.
        QTRY_COMPARE(browser(site.tab)->url().toString(), site.start.address());
    }
    // Scripts read the same user agent as the header says.
    QTRY_COMPARE_WITH_TIMEOUT(RequestLog::loadedBeacons(), 5, 30000);
    for (const PageRequest &loaded : RequestLog::requestsFor(QStringLiteral("/__loaded")))
        QCOMPARE(QUrlQuery(loaded.query).queryItemValue(QStringLiteral("agent"), QUrl::FullyDecoded), requested.first().agent);
}

QSize TestMainWindow::reportedSize(const Site &site, const QString &when)
{
    QSize size;
    // Later reports overwrite earlier ones, so the last matching report wins; when none matches,
    // the default QSize is returned, which is invalid.
    for (const QUrlQuery &report : RequestLog::results(QStringLiteral("size"))) {
        if (QUrl(report.queryItemValue(QStringLiteral("page"), QUrl::FullyDecoded)) != QUrl(site.start.address()))
            continue;
        // An empty `when` takes reports from any stage.
        if (!when.isEmpty() && report.queryItemValue(QStringLiteral("when")) != when)
            continue;
        size = QSize(report.queryItemValue(QStringLiteral("w")).toInt(), report.queryItemValue(QStringLiteral("h")).toInt());
    }
    return size;
}

void TestMainWindow::pagesRunAtTheirShownSize()
{
    // Every start page, in front or not, runs its first script at the size its tab shows it
    // at, and keeps it: a page that sizes itself once at load is right from the start.
    const QSize shown = browser(0)->size();
    // The shown size is close to the 910×665 client area, so a page laid out at a small default
    // size would not match it.
    QVERIFY(shown.width() > 850 && shown.height() > 600);
    for (const Site &site : sites) {
        // The "load" report comes last of a page's first reports; once it is in, the "script" one
        // is in too.
        QTRY_VERIFY_WITH_TIMEOUT(reportedSize(site, QStringLiteral("load")).isValid(), 30000);
        QVERIFY2(reportedSize(site, QStringLiteral("script")) == shown, qPrintable(site.start.address()));
        QVERIFY2(reportedSize(site) == shown, qPrintable(site.start.address()));
    }
}

void TestMainWindow::switchingTabsMakesNoRequest()
{
    // All five pages must have loaded first, so that a late first load is not taken for a request
    // caused by switching.
    QTRY_COMPARE_WITH_TIMEOUT(RequestLog::loadedBeacons(), 5, 30000);
    const int before = RequestLog::pages().size();
    QTabBar *bar = m_form->pageControl->tabBar();
    for (int tab : {3, 1, 4, 2, 0, 3}) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        QCOMPARE(m_form->pageControl->currentIndex(), tab);
        QTRY_VERIFY(browser(tab)->isVisible());
    }
    // Gives a switch one second to start any request it would make.
    QTest::qWait(1000);
    QCOMPARE(RequestLog::pages().size(), before);
}

void TestMainWindow::statusStripStaysEmpty()
{
    TdxStatusBar *strip = m_form->dxStatusBar1;
    QTRY_COMPARE_WITH_TIMEOUT(RequestLog::loadedBeacons(), 5, 30000);
    QVERIFY(strip->currentMessage().isEmpty());
    QVERIFY(strip->findChildren<QLabel *>().isEmpty());
    // The strip shows no message and holds no labels, yet keeps its 14 px height.
    QCOMPARE(strip->height(), 14);
}

void TestMainWindow::layoutFollowsTheWindow_data()
{
    QTest::addColumn<QSize>("client");
    QTest::newRow("as designed") << QSize(910, 665);
    QTest::newRow("larger") << QSize(1300, 900);
    QTest::newRow("smaller") << QSize(640, 420);
}

void TestMainWindow::layoutFollowsTheWindow()
{
    QFETCH(QSize, client);
    // The window is sized from the wanted client size plus its margins. For 640×420, the status
    // bar sits at origin+(0, 406) and is 640×14, and the page control is 640×406.
    m_form->resize(client.grownBy(m_form->contentsMargins()));
    QTRY_COMPARE(m_form->clientRect().size(), client);
    const QPoint origin = m_form->clientRect().topLeft();
    QTRY_COMPARE(m_form->dxStatusBar1->geometry(),
                 QRect(origin + QPoint(0, client.height() - 14), QSize(client.width(), 14)));
    QCOMPARE(m_form->pageControl->geometry(),
             QRect(origin, QSize(client.width(), client.height() - 14)));
    for (const Site &site : sites) {
        m_form->pageControl->setCurrentIndex(site.tab);
        QWidget *sheet = m_form->pageControl->widget(site.tab);
        QTRY_COMPARE(browser(site.tab)->geometry(), sheet->rect());
        // A sheet may lose at most 20 px of the client width to the page control's frame.
        QVERIFY(sheet->width() > client.width() - 20);
    }
    // Puts tab 1 back in front for the tests that follow.
    m_form->pageControl->setCurrentIndex(0);
}

void TestMainWindow::refusedNavigationStopsConstruction()
{
    QStringList asked;
    // Records each address checked and throws for the fourth site's host, so the list shows how
    // far construction got.
    refusing = [&asked](const QUrl &url) {
        asked.append(url.toString());
        if (url.host() == QLatin1String("www.baidu.com"))
            throw Exception(QStringLiteral("The control refused %1").arg(url.toString()));
    };
    QString message;
    try {
        // A second window, local to this block; its constructor must throw, so the QFAIL line is
        // never reached.
        TForm12 form;
        QFAIL("the window was built although a start page was refused");
    } catch (const Exception &e) {
        message = e.Message();
    }
    // Cleared before any check, because a failing QCOMPARE returns at once and would leave the
    // hook set for later tests.
    refusing = {};

    QCOMPARE(message, QStringLiteral("The control refused http://www.baidu.com/s?wd=zorvane.com"));
    // The browsers go in the order of tabs 2, 3, 4, 5, 1; the refusal at tab 4 stops the rest.
    QCOMPARE(asked, (QStringList{sites[1].start.address(), sites[2].start.address(),
                                 sites[3].start.address()}));
}

void TestMainWindow::navigateAcceptsOnlyAbsoluteWebAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("http") << "http://www.zorvane.com/next.html" << true;
    QTest::newRow("https") << "https://www.zorvane.com/" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("no scheme") << "www.zorvane.com/s" << false;
    QTest::newRow("no host") << "http:///s" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("ftp") << "ftp://zorvane.com/" << false;
    QTest::newRow("space in host") << "http://www zorvane.com/" << false;
}

void TestMainWindow::navigateAcceptsOnlyAbsoluteWebAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, accepted);
    // Handed the application's session and no parent. An accepted address must be requested
    // exactly as given, and a refused one must throw with the address in its message.
    TWebBrowser view(TApplication::current()->webSession(), nullptr);
    try {
        view.Navigate(address);
        QVERIFY2(accepted, "an address the control cannot load was accepted");
        QCOMPARE(view.page()->requestedUrl().toString(), address);
    } catch (const Exception &e) {
        QVERIFY2(!accepted, qPrintable(e.Message()));
        QVERIFY2(e.Message().contains(address), qPrintable(e.Message()));
    }
}

void TestMainWindow::aBrowserNotYetHandedItsSessionLoadsNothing()
{
    // As a form's designer makes it: the form must hand it the session first. Loading on a
    // profile of the engine's own would keep nothing and share nothing with the other browsers.
    TWebBrowser view;
    QVERIFY_THROWS_EXCEPTION(Exception, view.Navigate(QStringLiteral("http://www.zorvane.com/")));
    view.setSession(TApplication::current()->webSession());
    // The address refused above loads once the session is set, so the refusal came from the
    // missing session alone.
    view.Navigate(QStringLiteral("http://www.zorvane.com/"));
    QCOMPARE(view.page()->profile(), TApplication::current()->webSession()->profile());
}

TAVIMORA_TEST_MAIN(TestMainWindow)

#include "tst_mainwindow.moc"
