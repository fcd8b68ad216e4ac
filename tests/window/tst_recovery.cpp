#include "PageFixture.h"

// Pages that fail: a site that comes back, an invalid certificate, load errors, a crashed page.
class TestRecovery : public PageFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { startProgram(); }
    void init() { openHost(); }
    void cleanup() { closeHost(); }

    void aSiteThatComesBackLoadsAgain();
    void anInvalidCertificateIsRefusedWithNoWayPast();
    void loadErrorsShowAnErrorPage_data();
    void loadErrorsShowAnErrorPage();
    void crashedTabRecoversAlone();
};

void TestRecovery::aSiteThatComesBackLoadsAgain()
{
    TWebBrowser *browser = m_host->browser();
    // Where the user had gone, away from the page the window started with.
    const QUrl elsewhere(QStringLiteral("http://later.test/elsewhere.html"));
    QElapsedTimer clock;
    clock.start();
    QList<qint64> attempts;
    connect(browser->page(), &QWebEnginePage::loadStarted, this, [&] { attempts.append(clock.elapsed()); });
    browser->load(elsewhere);

    // The notice says it tries again, counts down and offers to try now.
    const auto notice = [browser] { return browser->parentWidget()->findChild<QWidget *>(QStringLiteral("networkNotice")); };
    QTRY_VERIFY(notice() && notice()->isVisible());
    const QString said = accessibleName(notice());
    auto *now = notice()->findChild<QPushButton *>(QStringLiteral("noticeAction"));
    QVERIFY2(said.contains(QStringLiteral("later.test")) && said.contains(QStringLiteral("秒后自动重试")),
             qPrintable(said));
    QVERIFY(now->isVisible());
    QCOMPARE(now->text(), QStringLiteral("立即重试"));
    QTRY_VERIFY(accessibleName(notice()) != said);

    // While the site stays away, attempts keep to the pace: 2 s, then 5 s apart.
    QTRY_VERIFY_WITH_TIMEOUT(attempts.size() >= 3, 30000);
    QVERIFY2(attempts[1] - attempts[0] >= 2000 && attempts[2] - attempts[1] >= 5000,
             qPrintable(QStringLiteral("attempts at %1, %2, %3 ms").arg(attempts[0]).arg(attempts[1]).arg(attempts[2])));

    // Out of view the countdown stands still (a tab out of view says nothing to screen
    // readers); back in view it shows the time left at once, 10 s at most at this attempt.
    QTRY_VERIFY(notice()->isVisible() && now->isVisible());
    browser->hide();
    const QString hidden = accessibleName(notice());
    QTest::qWait(2200);
    QCOMPARE(accessibleName(notice()), hidden);
    browser->show();
    const QString shown = accessibleName(notice());
    QVERIFY2(shown != hidden && shown.contains(QStringLiteral("秒后自动重试")), qPrintable(shown));
    // The same in a minimised window, which a window system need not hide.
    QWidget *window = browser->window();
    window->setWindowState(window->windowState() | Qt::WindowMinimized);
    QTRY_VERIFY(window->isMinimized());
    const QString minimised = accessibleName(notice());
    QTest::qWait(2200);
    QCOMPARE(accessibleName(notice()), minimised);
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    QTRY_VERIFY(accessibleName(notice()) != minimised);

    // The user's own load starts the pace again: the next attempt 2 s after it, not 10.
    QTRY_VERIFY(notice()->isVisible() && now->isVisible());
    browser->load(elsewhere);
    QTRY_VERIFY_WITH_TIMEOUT(attempts.size() >= 5, 20000);
    QVERIFY2(attempts[4] - attempts[3] >= 2000 && attempts[4] - attempts[3] < 8000,
             qPrintable(QStringLiteral("the user at %1, the next attempt at %2 ms").arg(attempts[3]).arg(attempts[4])));

    // Back: trying now loads the same address at once, and the notice goes.
    const LaterSite later;
    QTRY_VERIFY(later.ready());
    QTRY_VERIFY(notice()->isVisible() && now->isVisible());
    now->click();
    QTRY_COMPARE_WITH_TIMEOUT(later.requests(QStringLiteral("/elsewhere.html")), 1, 30000);
    QTRY_VERIFY(!notice()->isVisible());
    QCOMPARE(browser->url(), elsewhere);
}

void TestRecovery::anInvalidCertificateIsRefusedWithNoWayPast()
{
    // The test server speaks HTTPS on its port too, with a certificate of its own making.
    TWebBrowser *browser = m_host->browser();
    const QString path = QStringLiteral("/fixture/color.html");
    const auto reached = [&path] {
        const auto requests = RequestLog::requestsFor(path);
        return std::count_if(requests.begin(), requests.end(),
                             [](const PageRequest &r) { return r.host == QLatin1String("secure.test"); });
    };
    const int handshakes = RequestLog::tlsHandshakes().size();
    QSignalSpy finished(browser, &QWebEngineView::loadFinished);
    browser->load(QUrl(QStringLiteral("https://secure.test") + path));
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(RequestLog::tlsHandshakes().size() > handshakes);
    QVERIFY(!RequestLog::tlsHandshakes().mid(handshakes).contains(QStringLiteral("accepted")));

    // Whatever the error page offers, nothing gets past: every link and button on it pressed.
    bool pressed = false;
    browser->page()->runJavaScript(QStringLiteral(
        "document.querySelectorAll('a, button, input').forEach(function (e) { e.click(); }); true"),
                                   [&pressed](const QVariant &) { pressed = true; });
    QTRY_VERIFY(pressed);
    // Longer than the first pause before a retry: the program does not try again either.
    const int tried = RequestLog::tlsHandshakes().size();
    QTest::qWait(3000);
    QCOMPARE(reached(), 0);
    QCOMPARE(RequestLog::tlsHandshakes().size(), tried);
    QVERIFY(!RequestLog::tlsHandshakes().mid(handshakes).contains(QStringLiteral("accepted")));
    QCOMPARE(browser->url().host(), QStringLiteral("secure.test"));
    const QWidget *retry = browser->parentWidget()->findChild<QWidget *>(QStringLiteral("networkNotice"));
    QVERIFY(!retry || !retry->isVisible());
}

void TestRecovery::loadErrorsShowAnErrorPage_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("finishes");
    QTest::addColumn<bool>("enginePage"); // the engine's own error page, rather than the server's
    QTest::addColumn<bool>("retried"); // by itself, once the network lets it
    QTest::newRow("server error") << site + "/status/500" << true << false << false;
    QTest::newRow("refused") << "http://refused.test/" << true << true << true;
    QTest::newRow("reset mid-body") << site + "/reset" << true << false << false; // shows what arrived
    QTest::newRow("redirect loop") << site + "/loop" << true << true << false;
    QTest::newRow("hangs") << site + "/hang" << false << false << false;
}

void TestRecovery::loadErrorsShowAnErrorPage()
{
    QFETCH(QString, address);
    QFETCH(bool, finishes);
    QFETCH(bool, enginePage);
    QFETCH(bool, retried);
    TBrowserWindow window(TApplication::current()->webSession());
    window.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy finished(window.browser(), &QWebEngineView::loadFinished);
    window.browser()->Navigate(address);
    if (finishes) {
        QVERIFY(finished.wait(20000));
        // An error page stands in the tab, with its own title rather than none.
        QTRY_VERIFY(!window.browser()->title().isEmpty());
        if (enginePage) {
            // In Chinese, as the rest of the program, whatever the system's language.
            QString text;
            window.browser()->page()->runJavaScript(QStringLiteral("document.body.innerText"),
                                                    [&text](const QVariant &v) { text = v.toString(); });
            QTRY_VERIFY(!text.isEmpty());
            QVERIFY2(isChinese(text.left(text.indexOf(QLatin1Char('\n')))), qPrintable(text));
        }
        // A network failure says it will try again; a server's answer and the rest stay as
        // they are, beyond the first pause.
        const auto retrying = [&window] {
            auto *notice = window.browser()->parentWidget()->findChild<QWidget *>(QStringLiteral("networkNotice"));
            return notice && notice->isVisible();
        };
        if (retried) {
            QTRY_VERIFY(retrying());
        } else {
            const QString path = QUrl(address).path();
            const int requests = RequestLog::requestsFor(path).size();
            QTest::qWait(2500);
            QVERIFY(!retrying());
            QCOMPARE(RequestLog::requestsFor(path).size(), requests);
        }
    } else {
        QVERIFY(!finished.wait(2000));
    }
    // The window closes at once, whatever the page is doing: nothing waits for the page.
    window.close();
    QVERIFY(!window.isVisible());
}

void TestRecovery::crashedTabRecoversAlone()
{
    const auto main = shownMainWindow();
    QVERIFY(main);
    main->pageControl->setCurrentIndex(2);
    TWebBrowser *crashing = main->wb3;
    QVERIFY(loadAndWait(crashing, fixture(QStringLiteral("color.html"))));
    const QList<TWebBrowser *> others = {main->wb1, main->wb2, main->wb4, main->wb5};
    QList<qint64> otherPids;
    QList<QUrl> otherUrls;
    for (TWebBrowser *b : others) {
        otherPids.append(b->page()->renderProcessPid());
        otherUrls.append(b->url());
    }
    const QPoint middle = crashing->rect().center();
    QTRY_COMPARE(onScreen(crashing, middle), pageGreen);

    // Whether the page has loaded well since it last started a load or crashed.
    bool loaded = false;
    QObject loads;
    QObject::connect(crashing->page(), &QWebEnginePage::loadStarted, &loads, [&loaded] { loaded = false; });
    QObject::connect(crashing->page(), &QWebEnginePage::loadFinished, &loads, [&loaded](bool ok) { loaded = ok; });

    // Kills the page's process once it runs; returns when the program has heard of it, with the
    // time since.
    QElapsedTimer sinceCrash;
    const auto crash = [crashing, &sinceCrash, &loaded] {
        if (!QTest::qWaitFor([crashing] { return processAlive(crashing->page()->renderProcessPid()); }, 30000)) {
            qWarning("The page has no process running.");
            return false;
        }
        const qint64 pid = crashing->page()->renderProcessPid();
        QSignalSpy died(crashing->page(), &QWebEnginePage::renderProcessTerminated);
        ::kill(pid_t(pid), SIGKILL);
        const bool heard = died.wait(30000);
        sinceCrash.start();
        loaded = false;
        if (!heard)
            qWarning("The end of the page's process (%lld) was not told.", pid);
        return heard;
    };
    auto notice = [crashing] { return crashing->parentWidget()->findChild<QWidget *>(QStringLiteral("crashNotice")); };
    QSignalSpy reloads(crashing->page(), &QWebEnginePage::loadStarted);

    // First death: a notice, then the page loads and is painted again by itself.
    QVERIFY(crash());
    QTRY_VERIFY(notice() && notice()->isVisible());
    QCOMPARE(accessibleName(notice()), QStringLiteral("此页面已意外停止，1 秒后重新加载。"));
    QTRY_VERIFY_WITH_TIMEOUT(!notice()->isVisible(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(loaded, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(onScreen(crashing, middle), pageGreen, 30000);
    for (int i = 0; i < others.size(); ++i) {
        QCOMPARE(others[i]->page()->renderProcessPid(), otherPids[i]);
        QVERIFY(processAlive(otherPids[i]));
        QCOMPARE(others[i]->url(), otherUrls[i]);
    }

    // Second death within the minute: the notice says five seconds, and nothing reloads before
    // (the pause's timer may run a little early, never by a second).
    reloads.clear();
    QVERIFY(crash());
    QTRY_COMPARE(accessibleName(notice()), QStringLiteral("此页面已意外停止，5 秒后重新加载。"));
    QVERIFY(notice()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!reloads.isEmpty(), 30000);
    QVERIFY2(sinceCrash.elapsed() >= 4500, qPrintable(QString::number(sinceCrash.elapsed())));
    QTRY_VERIFY_WITH_TIMEOUT(!notice()->isVisible(), 30000);
    // Loaded again is enough here (that it is painted again was seen after the first death):
    // the third death must come within the minute of the first, however busy the machine.
    QTRY_VERIFY_WITH_TIMEOUT(loaded, 30000);

    // Third death within the minute: the user decides. Nothing reloads by itself, for longer
    // than the longest pause.
    reloads.clear();
    QVERIFY(crash());
    auto *reload = notice()->findChild<QPushButton *>(QStringLiteral("noticeAction"));
    QTRY_VERIFY(notice()->isVisible() && reload->isVisible());
    QCOMPARE(accessibleName(notice()), QStringLiteral("此页面多次意外停止，已不再自动重新加载。"));
    QTest::qWait(7000);
    QVERIFY(reloads.isEmpty());
    QVERIFY(notice()->isVisible());
    reload->click();
    QTRY_VERIFY_WITH_TIMEOUT(!notice()->isVisible(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(loaded, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(onScreen(crashing, middle), pageGreen, 30000);

    // The user's Reload starts the pace again: the next death is reloaded by itself.
    QVERIFY(crash());
    QTRY_VERIFY(notice()->isVisible());
    QVERIFY(!reload->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!notice()->isVisible(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(loaded, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(onScreen(crashing, middle), pageGreen, 30000);
}

TAVIMORA_TEST_MAIN(TestRecovery)

#include "tst_recovery.moc"
