#include "PageFixture.h"

#include "browser/HangWatch.h"

#include <algorithm>

// What a tab does beside its page: a way out of a page that stopped answering, a line while a
// page loads, its page's sound told and muted.
class TestTabs : public PageFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { startProgram(); }
    void init() { openHost(); }
    void cleanup() { closeHost(); }

    void aHungPageHasAWayOut_data();
    void aHungPageHasAWayOut();
    void aPageSharingTheHungProcessComesBackToo_data();
    void aPageSharingTheHungProcessComesBackToo();
    void aHungTabOutOfViewIsMarked();
    void aClosedHungPageLeavesNoProcessBusy();
    void aLoadingPageShowsALine();
    void soundIsToldAndMutedFromTheTab();

private:
    static QList<QUrlQuery> reports(const QString &value)
    {
        QList<QUrlQuery> found;
        for (const QUrlQuery &report : RequestLog::results(QStringLiteral("hang"))) {
            if (report.queryItemValue(QStringLiteral("value")) == value)
                found.append(report);
        }
        return found;
    }
    static QWidget *notice(TWebBrowser *browser, const QString &name)
    {
        auto *notice = browser->parentWidget()->findChild<QWidget *>(name);
        return notice && notice->isVisible() ? notice : nullptr;
    }
    static QPushButton *button(QWidget *notice, const QString &text)
    {
        const auto buttons = notice->findChildren<QPushButton *>();
        for (QPushButton *b : buttons) {
            if (b->isVisible() && b->text() == text)
                return b;
        }
        return nullptr;
    }
    // Waits until done() holds; false if a crash notice showed over any of browsers meanwhile.
    template<typename Done>
    static bool untilWithNoCrashTold(const QList<TWebBrowser *> &browsers, Done done)
    {
        bool told = false;
        const bool ended = QTest::qWaitFor([&] {
            for (TWebBrowser *b : browsers)
                told = told || notice(b, QStringLiteral("crashNotice"));
            return done();
        }, 30000);
        if (told)
            qWarning("A crash was told.");
        return ended && !told;
    }
    // Clicks a button of the page, then acts on it once more, as a user who gets no answer does.
    static bool hang(TWebBrowser *browser, const QPoint &button)
    {
        const int before = reports(QStringLiteral("hanging")).size();
        if (!clickInPage(browser, button))
            return false;
        if (!QTest::qWaitFor([before] { return reports(QStringLiteral("hanging")).size() > before; }, 30000))
            return false;
        QTest::qWait(500);
        QTest::mouseClick(browser->focusProxy(), Qt::LeftButton, {}, QPoint(400, 300));
        return true;
    }
    static constexpr QPoint hangButton{120, 50};
    static constexpr QPoint hangForAWhileButton{120, 130};
    static constexpr QPoint soundButton{120, 210};
    static constexpr QPoint popupButton{120, 290};
    static constexpr QPoint stalledPopupButton{340, 50};
};

void TestTabs::aHungPageHasAWayOut_data()
{
    QTest::addColumn<QString>("way"); // what the user does: end, F5, wait, nothing (it comes back)
    QTest::newRow("end the page") << "end";
    QTest::newRow("end the page, reloaded after a crash") << "end after a crash";
    QTest::newRow("F5") << "F5";
    QTest::newRow("wait") << "wait";
    QTest::newRow("it answers again") << "nothing";
}

void TestTabs::aHungPageHasAWayOut()
{
    QFETCH(QString, way);
    m_host->resize(640, 480);
    TWebBrowser *browser = m_host->browser();
    QVERIFY(loadAndWait(browser, fixture(QStringLiteral("hang.html"))));
    QVERIFY(waitUntilPainted(browser));
    if (way == QLatin1String("end after a crash")) {
        // The page came back by itself in a process of its own, the one the user then ends.
        const int before = reports(QStringLiteral("loaded")).size();
        QVERIFY(::kill(pid_t(browser->page()->renderProcessPid()), SIGKILL) == 0);
        QTRY_VERIFY(notice(browser, QStringLiteral("crashNotice")));
        QTRY_COMPARE_WITH_TIMEOUT(reports(QStringLiteral("loaded")).size(), before + 1, 30000);
        QVERIFY(waitUntilPainted(browser));
        QVERIFY(!notice(browser, QStringLiteral("crashNotice")));
    }
    const int loaded = reports(QStringLiteral("loaded")).size();
    QVERIFY(hang(browser, way == QLatin1String("nothing") ? hangForAWhileButton : hangButton));

    // A notice over the page says so, in Chinese, with the two ways out; screen readers read it.
    QTRY_VERIFY_WITH_TIMEOUT(notice(browser, QStringLiteral("hangNotice")), 30000);
    QWidget *hung = notice(browser, QStringLiteral("hangNotice"));
    QVERIFY2(accessibleName(hung).contains(QStringLiteral("无响应")), qPrintable(accessibleName(hung)));
    QVERIFY(accessibleTree(m_host.get()).join(QLatin1Char('\n')).contains(QStringLiteral("此网页无响应")));
    QVERIFY(button(hung, QStringLiteral("等待")) && button(hung, QStringLiteral("结束网页")));

    // Other pages are not held up meanwhile.
    {
        TBrowserWindow other(TApplication::current()->webSession());
        other.setGeometry(480, 0, 400, 300);
        other.Show();
        QVERIFY(loadAndWait(other.browser(), fixture(QStringLiteral("color.html"))));
    }

    if (way.startsWith(QLatin1String("end"))) {
        button(hung, QStringLiteral("结束网页"))->click();
    } else if (way == QLatin1String("F5")) {
        // Wherever the keys are in the window: on the notice, or on the page.
        m_host->activateWindow();
        QTRY_VERIFY(m_host->isActiveWindow());
        QTest::keyClick(m_host->focusWidget(), Qt::Key_F5);
    } else if (way == QLatin1String("wait")) {
        button(hung, QStringLiteral("等待"))->click();
        QVERIFY(!notice(browser, QStringLiteral("hangNotice")));
        // Still not answering: it says so again, a while later.
        QTRY_VERIFY_WITH_TIMEOUT(notice(browser, QStringLiteral("hangNotice")), 30000);
        button(notice(browser, QStringLiteral("hangNotice")), QStringLiteral("结束网页"))->click();
    }
    if (way == QLatin1String("nothing")) {
        // The page answers again by itself: the notice goes, and the page was not reloaded.
        QTRY_COMPARE_WITH_TIMEOUT(reports(QStringLiteral("back")).size(), 1, 30000);
        QTRY_VERIFY(!notice(browser, QStringLiteral("hangNotice")));
        QCOMPARE(reports(QStringLiteral("loaded")).size(), loaded);
    } else {
        // Loaded again at once, as no crash: no crash notice at any moment, and the page works.
        QVERIFY(untilWithNoCrashTold({browser}, [loaded] { return reports(QStringLiteral("loaded")).size() == loaded + 1; }));
        QVERIFY(!notice(browser, QStringLiteral("hangNotice")));
        QVERIFY(waitUntilPainted(browser));
    }
}

void TestTabs::aPageSharingTheHungProcessComesBackToo_data()
{
    QTest::addColumn<bool>("stalled"); // the popup's first page has not come when the process ends
    QTest::newRow("its page loaded") << false;
    QTest::newRow("its first page still coming") << true;
}

void TestTabs::aPageSharingTheHungProcessComesBackToo()
{
    // A window the page opened, of the same site, shares its process, so it hangs with it and
    // comes back with it, with the address it was opened with; neither counts as a crash.
    QFETCH(bool, stalled);
    TWebBrowser *browser = m_host->browser();
    QVERIFY(loadAndWait(browser, fixture(QStringLiteral("hang.html"))));
    QVERIFY(waitUntilPainted(browser));
    const int beforePopup = reports(QStringLiteral("loaded")).size();
    const auto stalledRequests = [] {
        const auto requests = RequestLog::requestsFor(QStringLiteral("/hang"));
        return std::count_if(requests.begin(), requests.end(),
                             [](const PageRequest &r) { return r.query == QStringLiteral("popup"); });
    };
    const auto stalledBefore = stalledRequests();
    QVERIFY(clickInPage(browser, stalled ? stalledPopupButton : popupButton));
    QTRY_COMPARE(openedWindows(m_host.get()).size(), 1);
    QPointer<TBrowserWindow> popup = openedWindows(m_host.get()).first();
    TWebBrowser *shared = popup->browser();
    // The popup's own page loaded (the reports of earlier cases count too), or was asked for.
    if (stalled)
        QTRY_COMPARE_WITH_TIMEOUT(stalledRequests(), stalledBefore + 1, 30000);
    else
        QTRY_COMPARE_WITH_TIMEOUT(reports(QStringLiteral("loaded")).size() > beforePopup, true, 30000);
    QTRY_VERIFY(shared->page()->renderProcessPid() > 0);
    QCOMPARE(shared->page()->renderProcessPid(), browser->page()->renderProcessPid());
    const int loaded = reports(QStringLiteral("loaded")).size();

    m_host->activateWindow();
    QVERIFY(hang(browser, hangButton));
    QTRY_VERIFY_WITH_TIMEOUT(notice(browser, QStringLiteral("hangNotice")), 30000);
    button(notice(browser, QStringLiteral("hangNotice")), QStringLiteral("结束网页"))->click();
    QVERIFY(untilWithNoCrashTold({browser, shared}, [&] {
        const int reloaded = reports(QStringLiteral("loaded")).size() - loaded;
        return stalled ? reloaded == 1 && stalledRequests() == stalledBefore + 2 : reloaded == 2;
    }));
    QVERIFY(!notice(shared, QStringLiteral("hangNotice")));
    popup->close();
}

void TestTabs::aHungTabOutOfViewIsMarked()
{
    // A tab out of view whose page hangs by itself while the user works in another: its tab
    // says so, and the notice is there as the tab comes to the front.
    const auto main = shownMainWindow();
    QVERIFY(main);
    TcxPageControl *pages = main->pageControl;
    QVERIFY(loadAndWait(main->wb3, fixture(QStringLiteral("hang.html"))));
    QCOMPARE(pages->currentIndex(), 0);
    const int hanging = reports(QStringLiteral("hanging")).size();
    main->wb3->page()->runJavaScript(QStringLiteral("hang()"));
    QTRY_COMPARE_WITH_TIMEOUT(reports(QStringLiteral("hanging")).size(), hanging + 1, 30000);
    // The user goes on in the tab in front: the pages out of view are asked too.
    QTest::mouseClick(main->wb1->focusProxy(), Qt::LeftButton, {}, QPoint(400, 300));
    QTRY_VERIFY_WITH_TIMEOUT(pages->tabToolTip(2).contains(QStringLiteral("网页无响应")), 30000);
    QAccessibleInterface *tabs = QAccessible::queryAccessibleInterface(pages->tabBar());
    QVERIFY2(tabs->child(2)->text(QAccessible::Description).contains(QStringLiteral("网页无响应")),
             qPrintable(tabs->child(2)->text(QAccessible::Description)));
    QCOMPARE(pages->tabText(2), QStringLiteral("   Google稳定版   "));
    QVERIFY(pages->tabIcon(2).isNull());
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(2).center());
    QTRY_VERIFY(notice(main->wb3, QStringLiteral("hangNotice")));
    button(notice(main->wb3, QStringLiteral("hangNotice")), QStringLiteral("结束网页"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!pages->tabToolTip(2).contains(QStringLiteral("网页无响应")), 30000);
}

void TestTabs::aClosedHungPageLeavesNoProcessBusy()
{
    // Closing the window of a page caught in a loop ends the loop with it.
    TWebBrowser *browser = m_host->browser();
    QVERIFY(loadAndWait(browser, fixture(QStringLiteral("hang.html"))));
    QVERIFY(waitUntilPainted(browser));
    const qint64 pid = browser->page()->renderProcessPid();
    QVERIFY(pid > 0);
    QVERIFY(hang(browser, hangButton));
    QTRY_VERIFY_WITH_TIMEOUT(notice(browser, QStringLiteral("hangNotice")), 30000);
    m_host->close();
    m_host.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!processAlive(pid), 20000);
}

void TestTabs::aLoadingPageShowsALine()
{
    // A page whose server keeps it waiting: a thin line along the top of the page, gone once
    // the load ends.
    TWebBrowser *browser = m_host->browser();
    QVERIFY(loadAndWait(browser, fixture(QStringLiteral("color.html"))));
    const auto line = [browser] { return browser->parentWidget()->findChild<QWidget *>(QStringLiteral("loadingLine")); };
    QVERIFY(!line() || !line()->isVisible());
    browser->load(QUrl(site + QStringLiteral("/hang")));
    QTRY_VERIFY(line() && line()->isVisible());
    QCOMPARE(line()->geometry().top(), browser->geometry().top());
    QVERIFY(line()->height() <= 4 && line()->width() > 0);
    browser->triggerPageAction(QWebEnginePage::Stop);
    QTRY_VERIFY(!line()->isVisible());
}

void TestTabs::soundIsToldAndMutedFromTheTab()
{
    const auto main = shownMainWindow();
    QVERIFY(main);
    TcxPageControl *pages = main->pageControl;
    QVERIFY(loadAndWait(main->wb1, fixture(QStringLiteral("hang.html"))));
    QVERIFY(waitUntilPainted(main->wb1));
    QVERIFY(clickInPage(main->wb1, soundButton));
    QTRY_COMPARE(reports(QStringLiteral("sound")).size() > 0, true);
    QTRY_VERIFY_WITH_TIMEOUT(pages->tabToolTip(0).contains(QStringLiteral("正在播放声音")), 20000);
    QAccessibleInterface *tabs = QAccessible::queryAccessibleInterface(pages->tabBar());
    QVERIFY(tabs->child(0)->text(QAccessible::Description).contains(QStringLiteral("正在播放声音")));

    // The tab's right-click menu mutes it, and unmutes it.
    const auto fromMenu = [pages](const QString &expected) {
        QTabBar *bar = pages->tabBar();
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, bar->tabRect(0).center(), bar->mapToGlobal(bar->tabRect(0).center()));
        QCoreApplication::sendEvent(bar, &menuEvent);
        if (!QTest::qWaitFor([] { return visibleTopLevel<QMenu>() != nullptr; }, 10000))
            return false;
        QMenu *menu = visibleTopLevel<QMenu>();
        const QList<QAction *> actions = menu->actions();
        const auto found = std::find_if(actions.begin(), actions.end(),
                                        [](QAction *a) { return a->objectName() == QLatin1String("muteTab"); });
        QAction *sound = found != actions.end() ? *found : nullptr;
        const bool right = sound && sound->text() == expected;
        if (sound)
            sound->trigger();
        menu->close();
        return right;
    };
    QVERIFY(fromMenu(QStringLiteral("静音此标签页")));
    QTRY_VERIFY(main->wb1->page()->isAudioMuted());
    QTRY_VERIFY(pages->tabToolTip(0).contains(QStringLiteral("已静音")));
    QVERIFY(!pages->tabToolTip(0).contains(QStringLiteral("正在播放声音")));
    QVERIFY(fromMenu(QStringLiteral("取消静音")));
    QTRY_VERIFY(!main->wb1->page()->isAudioMuted());
    QTRY_VERIFY(pages->tabToolTip(0).contains(QStringLiteral("正在播放声音")));
    QCOMPARE(pages->tabText(0), QStringLiteral("   Tavimora   "));
    QVERIFY(pages->tabIcon(0).isNull());
}

TAVIMORA_TEST_MAIN(TestTabs)

#include "tst_tabs.moc"
