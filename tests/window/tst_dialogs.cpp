#include "PageFixture.h"

// What pages ask: permissions, script dialogs and questions in and out of sight, leaving a page,
// links for other programs.
class TestDialogs : public PageFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { startProgram(); }
    void init() { openHost(); }
    void cleanup() { closeHost(); }

    void permissionsAreAnsweredAtOnce();
    void aDialogLoopCanBeStopped();
    void aQuestionInSightGetsTheUsersAnswer_data();
    void aQuestionInSightGetsTheUsersAnswer();
    void aQuestionOutOfSightHoldsNothingUp_data();
    void aQuestionOutOfSightHoldsNothingUp();
    void aQuestionEndsWhenItsPageLeavesSight_data();
    void aQuestionEndsWhenItsPageLeavesSight();
    void aPageOutOfSightCannotFloodTheUser();
    void aMinimisedWindowKeepsNoPageWaiting();
    void aPageOutOfSightCannotLeaveUnasked();
    void leavingAPageAsksClosingDoesNot();
    void linksForOtherProgramsAsk_data();
    void linksForOtherProgramsAsk();
};

void TestDialogs::permissionsAreAnsweredAtOnce()
{
    // (feature, answer): an answer may be several, split by "|".
    using Answers = QList<QPair<QString, QString>>;
    const auto expectAnswers = [](const Answers &answers) {
        for (const auto &[feature, answer] : answers) {
            QTRY_VERIFY2(!RequestLog::results(feature).isEmpty(), qPrintable(feature));
            const QUrlQuery result = RequestLog::results(feature).first();
            const QString got = result.queryItemValue(QStringLiteral("value"));
            QVERIFY2(answer.split(QLatin1Char('|')).contains(got),
                     qPrintable(QStringLiteral("%1: %2, not %3").arg(feature, got, answer)));
            // Answered by the program, not left for a user: a question that waited for one
            // would not be answered at all.
            QVERIFY2(result.queryItemValue(QStringLiteral("ms")).toInt() < 10000, qPrintable(feature));
        }
    };
    TWebBrowser *browser = m_host->browser();
    // localhost is a secure origin, so the page may ask for powerful features at all.
    QVERIFY(loadAndWait(browser, QUrl(QStringLiteral("http://localhost/fixture/permissions.html"))));
    expectAnswers({
        {QStringLiteral("geolocation"), QStringLiteral("denied")},
        {QStringLiteral("notifications"), QStringLiteral("denied")},
        // Qt answers a refused capture "invalid state", which the engine reports as
        // NotAllowedError up to Chromium 122 and as AbortError from 134 on: refused either way.
        {QStringLiteral("camera"), QStringLiteral("NotAllowedError|AbortError")},
        {QStringLiteral("microphone"), QStringLiteral("NotAllowedError|AbortError")},
    });
    if (QTest::currentTestFailed())
        return;
    // After a click: games may lock the pointer; the screen is not for pages to capture.
    QVERIFY(clickInPage(browser, QPoint(120, 60)));
    expectAnswers({
        {QStringLiteral("pointerlock"), QStringLiteral("granted")},
        {QStringLiteral("screen"), QStringLiteral("NotAllowedError|AbortError")}, // as the camera
        {QStringLiteral("clipboard"), QStringLiteral("NotAllowedError")},
    });
    // The local fonts are not the page's either, on an engine that lets a page ask.
    QTRY_VERIFY(!RequestLog::results(QStringLiteral("fonts")).isEmpty());
    const QString fonts = RequestLog::results(QStringLiteral("fonts")).first().queryItemValue(QStringLiteral("value"));
    QVERIFY2(fonts != QLatin1String("granted"), qPrintable(fonts));
    QTest::keyClick(browser->focusProxy(), Qt::Key_Escape);
}

void TestDialogs::aDialogLoopCanBeStopped()
{
    struct Seen {
        QString caption;
        bool offeredBlocking;
        bool overItsWindow;
    };
    QList<Seen> seen;
    const DialogAnswerer<PageDialog> answerer([&](PageDialog *dialog) {
        auto *block = dialog->findChild<QCheckBox *>(QStringLiteral("blockDialogs"));
        seen.append({dialog->windowTitle(), block != nullptr,
                     dialog->parentWidget() && dialog->parentWidget()->window() == m_host.get()});
        if (block)
            block->setChecked(true);
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    m_host->browser()->load(fixture(QStringLiteral("dialogs.html")));
    QTRY_COMPARE_WITH_TIMEOUT(RequestLog::results(QStringLiteral("dialogs")).size(), 1, 20000);
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[0].caption, QStringLiteral("来自 www.zorvane.com 的消息"));
    // Over the window of the page that asks (here one a page opened), not the main window.
    QVERIFY(seen[0].overItsWindow);
    QVERIFY(!seen[0].offeredBlocking);
    QVERIFY(seen[1].offeredBlocking);
}

void TestDialogs::aQuestionInSightGetsTheUsersAnswer_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("ok");      // the user's button
    QTest::addColumn<QString>("typed"); // what the user types into a prompt; null: nothing
    QTest::addColumn<QString>("answer"); // what the page gets
    QTest::newRow("confirm, OK") << "confirm" << true << QString() << "true";
    QTest::newRow("confirm, cancel") << "confirm" << false << QString() << "false";
    QTest::newRow("prompt, typed") << "prompt" << true << QStringLiteral("你好 42") << "你好 42";
    QTest::newRow("prompt, default kept") << "prompt" << true << QString() << "默认";
    QTest::newRow("prompt, emptied") << "prompt" << true << QStringLiteral("") << "";
    QTest::newRow("prompt, cancel") << "prompt" << false << QStringLiteral("丢掉") << "null";
}

void TestDialogs::aQuestionInSightGetsTheUsersAnswer()
{
    QFETCH(QString, kind);
    QFETCH(bool, ok);
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    TWebBrowser *browser = m_host->browser();
    QVERIFY(loadAndWait(browser, fixture(QStringLiteral("away.html?on=click&kind=") + kind)));
    const int answers = RequestLog::results(QStringLiteral("away")).size();
    QString shownValue;
    const DialogAnswerer<PageDialog> user([&](PageDialog *dialog) {
        if (auto *field = dialog->findChild<QLineEdit *>()) {
            shownValue = field->text();
            if (!typed.isNull())
                field->setText(typed);
        }
        if (ok)
            dialog->accept();
        else
            dialog->reject();
    });
    QVERIFY(clickInPage(browser, QPoint(120, 60)));
    QTRY_COMPARE_WITH_TIMEOUT(RequestLog::results(QStringLiteral("away")).size(), answers + 1, 30000);
    QCOMPARE(RequestLog::results(QStringLiteral("away")).last().queryItemValue(QStringLiteral("value"),
                                                                               QUrl::FullyDecoded),
             answer);
    // The prompt offers the page's default value.
    QCOMPARE(shownValue, kind == QLatin1String("prompt") ? QStringLiteral("默认") : QString());
}

void TestDialogs::aQuestionOutOfSightHoldsNothingUp_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("answer"); // what the page got
    QTest::addColumn<QString>("told");   // what the user reads besides the page's words
    QTest::newRow("alert") << "alert" << "went on" << "来自 www.zorvane.com 的消息";
    QTest::newRow("confirm") << "confirm" << "false" << "已回答“取消”";
    QTest::newRow("prompt") << "prompt" << "null" << "已回答“取消”";
}

void TestDialogs::aQuestionOutOfSightHoldsNothingUp()
{
    QFETCH(QString, kind);
    QFETCH(QString, answer);
    QFETCH(QString, told);
    const QuestionWatchdog watchdog;
    const auto main = shownMainWindow();
    QVERIFY(main);

    // The third tab's page asks while the first is in front: it is answered at once and goes on.
    const int answers = RequestLog::results(QStringLiteral("away")).size();
    main->wb3->load(fixture(QStringLiteral("away.html?kind=") + kind));
    QTRY_COMPARE_WITH_TIMEOUT(RequestLog::results(QStringLiteral("away")).size(), answers + 1, 30000);
    QVERIFY2(!watchdog.endedAny(), "a question out of sight waited for an answer");
    QCOMPARE(RequestLog::results(QStringLiteral("away")).last().queryItemValue(QStringLiteral("value"),
                                                                               QUrl::FullyDecoded),
             answer);
    QVERIFY(!visibleTopLevel<PageDialog>());
    QTRY_VERIFY(main->cxTabSheet3->Highlighted());
    QVERIFY(!main->pageControl->tabIcon(2).isNull());

    // Meanwhile the tab in front does at once whatever the user asks of it.
    QStringList asked;
    int saveDialogs = 0;
    const DialogAnswerer<QMessageBox> boxes([&](QMessageBox *box) {
        asked.append(box->text());
        box->button(QMessageBox::No)->click();
    });
    const DialogAnswerer<QFileDialog> saves([&](QFileDialog *dialog) {
        ++saveDialogs;
        dialog->reject();
    });
    TWebBrowser *front = main->wb1;
    QVERIFY(loadAndWait(front, fixture(QStringLiteral("actions.html"))));
    QVERIFY(clickInPage(front, QPoint(120, 160)));
    QTRY_COMPARE_WITH_TIMEOUT(openedWindows(m_host.get()).size(), 1, 30000);
    openedWindows(m_host.get()).constFirst()->close();
    QVERIFY(clickInPage(front, QPoint(120, 260)));
    QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, 30000);
    QVERIFY2(asked[0].contains(QStringLiteral("tencent:")), qPrintable(asked[0]));
    QVERIFY(clickInPage(front, QPoint(120, 360)));
    QTRY_COMPARE_WITH_TIMEOUT(saveDialogs, 1, 30000);
    const auto followed = [] {
        const auto requests = RequestLog::requestsFor(QStringLiteral("/next.html"));
        return std::count_if(requests.begin(), requests.end(),
                             [](const PageRequest &r) { return r.query == QLatin1String("from=actions"); });
    };
    const auto before = followed();
    QVERIFY(clickInPage(front, QPoint(120, 60)));
    QTRY_COMPARE_WITH_TIMEOUT(followed(), before + 1, 30000);
    QVERIFY(main->cxTabSheet3->Highlighted());

    // With its tab in front the user reads what the page said, over the page, and puts it away.
    main->pageControl->setCurrentIndex(2);
    auto *notice = main->wb3->parentWidget()->findChild<PageNotice *>(QStringLiteral("messageNotice"));
    QVERIFY(notice);
    QTRY_VERIFY(notice->isVisible());
    QCOMPARE(notice->geometry(), main->wb3->geometry());
    const QString text = notice->findChild<QLabel *>(QStringLiteral("noticeText"))->text();
    QVERIFY2(text.contains(QStringLiteral("后台标签页的")) && text.contains(told), qPrintable(text));
    QCOMPARE(accessibleName(notice), text);
    QVERIFY(accessibleTree(main.get()).contains(text));
    QVERIFY(accessibleTree(main.get()).contains(QStringLiteral("确定")));
    QTRY_VERIFY(!main->cxTabSheet3->Highlighted());
    QVERIFY(main->pageControl->tabIcon(2).isNull());
    // The notice has the keys, as a dialog would: Enter puts it away.
    auto *ok = notice->findChild<QPushButton *>(QStringLiteral("noticeAction"));
    QCOMPARE(ok->text(), QStringLiteral("确定"));
    QTRY_COMPARE(QApplication::focusWidget(), ok);
    QTest::keyClick(ok, Qt::Key_Return);
    QVERIFY(!notice->isVisible());
    QVERIFY(!visibleTopLevel<PageDialog>());
}

void TestDialogs::aQuestionEndsWhenItsPageLeavesSight_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("answer");
    QTest::newRow("alert") << "alert" << "went on";
    QTest::newRow("confirm") << "confirm" << "false";
}

void TestDialogs::aQuestionEndsWhenItsPageLeavesSight()
{
    QFETCH(QString, kind);
    QFETCH(QString, answer);
    const auto main = shownMainWindow();
    QVERIFY(main);
    QVERIFY(loadAndWait(main->wb1, fixture(QStringLiteral("away.html?on=click&kind=") + kind)));
    QVERIFY(waitUntilPainted(main->wb1));
    const auto asking = [] { return visibleTopLevel<PageDialog>(); };
    const int answers = RequestLog::results(QStringLiteral("away")).size();
    bool otherLoaded = false;
    QObject::connect(main->wb2, &QWebEngineView::loadFinished, main.get(), [&otherLoaded] { otherLoaded = true; });
    PageNotice *notice = nullptr;

    // The question holds a loop of its own under the test's code while it is asked, so what the
    // user does runs step by step from a timer.
    const Steps steps({
        {"the user's click asks, over the page",
         [&] { QTest::mouseClick(main->wb1->focusProxy(), Qt::LeftButton, {}, QPoint(120, 60)); },
         [&] { return asking() != nullptr; }},
        {"another tab in front: the question goes, the page goes on and its tab is marked",
         [&] { main->pageControl->setCurrentIndex(1); },
         [&] {
             return !asking() && RequestLog::results(QStringLiteral("away")).size() == answers + 1
                 && main->cxTabSheet1->Highlighted();
         }},
        {"the tab in front loads", [&] { main->wb2->load(fixture(QStringLiteral("color.html"))); },
         [&] { return otherLoaded; }},
        {"back on its tab, the page's words are there", [&] { main->pageControl->setCurrentIndex(0); },
         [&] {
             notice = main->wb1->parentWidget()->findChild<PageNotice *>(QStringLiteral("messageNotice"));
             return notice && notice->isVisible() && !main->cxTabSheet1->Highlighted();
         }},
    },
                      [] { QuestionWatchdog::endQuestions(); });
    QTRY_VERIFY_WITH_TIMEOUT(steps.over(), 60000);
    QVERIFY2(steps.failure().isEmpty(), qPrintable(steps.failure()));
    QCOMPARE(RequestLog::results(QStringLiteral("away")).last().queryItemValue(QStringLiteral("value"),
                                                                               QUrl::FullyDecoded),
             answer);
    const QString text = notice->findChild<QLabel *>(QStringLiteral("noticeText"))->text();
    QVERIFY2(text.contains(QStringLiteral("后台标签页的")), qPrintable(text));
}

void TestDialogs::aPageOutOfSightCannotFloodTheUser()
{
    const QuestionWatchdog watchdog;
    const auto main = shownMainWindow();
    QVERIFY(main);
    const auto flood = [&main, &watchdog] {
        const int before = RequestLog::results(QStringLiteral("dialogs")).size();
        main->pageControl->setCurrentIndex(0);
        main->wb3->load(fixture(QStringLiteral("dialogs.html")));
        return QTest::qWaitFor([before] { return RequestLog::results(QStringLiteral("dialogs")).size() > before; },
                               10000)
            && !watchdog.endedAny();
    };
    const auto notice = [&main] { return main->wb3->parentWidget()->findChild<PageNotice *>(QStringLiteral("messageNotice")); };
    const auto text = [&notice] { return notice()->findChild<QLabel *>(QStringLiteral("noticeText"))->text(); };
    const auto ok = [&notice] { notice()->findChild<QPushButton *>(QStringLiteral("noticeAction"))->click(); };
    const auto offersBlocking = [&notice] {
        return notice()->findChild<QCheckBox *>(QStringLiteral("noticeChoice"))->isVisible();
    };

    // Fifty alerts while away: the page went on at once; the user reads the first ones in turn,
    // and is told of the rest.
    QVERIFY(flood());
    main->pageControl->setCurrentIndex(2);
    QTRY_VERIFY(notice() && notice()->isVisible());
    QVERIFY2(text().contains(QStringLiteral("第 0 个对话框")), qPrintable(text()));
    QVERIFY(!offersBlocking());
    for (int i = 1; i < PageMessages::kept; ++i) {
        ok();
        QVERIFY2(text().contains(QStringLiteral("第 %1 个对话框").arg(i)), qPrintable(text()));
        QVERIFY(offersBlocking());
    }
    QVERIFY2(text().contains(QStringLiteral("另有 %1 条消息未显示").arg(50 - PageMessages::kept)), qPrintable(text()));
    ok();
    QVERIFY(!notice()->isVisible());

    // The second message offers to stop the page; stopped, it says nothing more.
    QVERIFY(flood());
    main->pageControl->setCurrentIndex(2);
    QTRY_VERIFY(notice()->isVisible());
    ok();
    notice()->findChild<QCheckBox *>(QStringLiteral("noticeChoice"))->setChecked(true);
    ok();
    QVERIFY(!notice()->isVisible());
    QVariant said;
    main->wb3->page()->runJavaScript(QStringLiteral("alert('again'); 'went on'"),
                                     [&said](const QVariant &result) { said = result; });
    QTRY_COMPARE(said.toString(), QStringLiteral("went on"));
    QVERIFY(!notice()->isVisible());
    QVERIFY(!visibleTopLevel<PageDialog>());
    QVERIFY(!main->cxTabSheet3->Highlighted());
}

void TestDialogs::aMinimisedWindowKeepsNoPageWaiting()
{
    const QuestionWatchdog watchdog;
    const auto main = shownMainWindow();
    QVERIFY(main);
    QVERIFY(loadAndWait(main->wb1, fixture(QStringLiteral("away.html?on=click&kind=alert"))));
    QVERIFY(waitUntilPainted(main->wb1));
    main->showMinimized();
    QTRY_VERIFY(main->isMinimized());

    // The page in front of a minimised window goes on, and says its piece once the window is back.
    const int answers = RequestLog::results(QStringLiteral("away")).size();
    main->wb1->page()->runJavaScript(QStringLiteral("ask()"));
    QTRY_COMPARE_WITH_TIMEOUT(RequestLog::results(QStringLiteral("away")).size(), answers + 1, 30000);
    QVERIFY2(!watchdog.endedAny(), "a question out of sight waited for an answer");
    QVERIFY(!visibleTopLevel<PageDialog>());
    QVERIFY(main->cxTabSheet1->Highlighted());
    main->showNormal();
    auto *notice = main->wb1->parentWidget()->findChild<PageNotice *>(QStringLiteral("messageNotice"));
    QVERIFY(notice);
    QTRY_VERIFY(notice->isVisible() && !main->cxTabSheet1->Highlighted());
}

void TestDialogs::aPageOutOfSightCannotLeaveUnasked()
{
    const QuestionWatchdog watchdog;
    const auto main = shownMainWindow();
    QVERIFY(main);
    TWebBrowser *browser = main->wb1;
    // A page that asks before it is left, once the user has done something in it.
    const int edits = RequestLog::results(QStringLiteral("edited")).size();
    QVERIFY(loadAndWait(browser, fixture(QStringLiteral("leave.html"))));
    QVERIFY(clickInPage(browser, QPoint(120, 60)));
    QTRY_VERIFY(RequestLog::results(QStringLiteral("edited")).size() > edits);

    // Out of sight it tries to go elsewhere: it stays, and the user is told on its tab.
    main->pageControl->setCurrentIndex(1);
    browser->page()->runJavaScript(QStringLiteral("location.href = '/next.html?from=leave'"));
    const auto notice = [browser] { return browser->parentWidget()->findChild<PageNotice *>(QStringLiteral("messageNotice")); };
    QTRY_VERIFY_WITH_TIMEOUT(notice() && !notice()->isHidden(), 30000);
    QVERIFY2(!watchdog.endedAny(), "a question out of sight waited for an answer");
    QVERIFY(main->cxTabSheet1->Highlighted());
    QTest::qWait(500);
    const auto requests = RequestLog::requestsFor(QStringLiteral("/next.html"));
    QVERIFY(std::none_of(requests.begin(), requests.end(),
                         [](const PageRequest &r) { return r.query == QLatin1String("from=leave"); }));
    QCOMPARE(browser->url().path(), QStringLiteral("/fixture/leave.html"));
    main->pageControl->setCurrentIndex(0);
    const QString text = notice()->findChild<QLabel *>(QStringLiteral("noticeText"))->text();
    QVERIFY2(text.contains(QStringLiteral("已留在此页")), qPrintable(text));
}

void TestDialogs::leavingAPageAsksClosingDoesNot()
{
    struct Seen {
        QString caption;
        QString text;
        QStringList buttons;
    };
    QList<Seen> seen;
    QDialogButtonBox::StandardButton answer = QDialogButtonBox::Cancel;
    const DialogAnswerer<PageDialog> answerer([&](PageDialog *dialog) {
        auto *box = dialog->findChild<QDialogButtonBox *>();
        QStringList buttons;
        for (const QAbstractButton *button : box->buttons())
            buttons.append(button->text());
        seen.append({dialog->windowTitle(), dialog->findChild<QLabel *>()->text(), buttons});
        box->button(answer)->click();
    });
    TWebBrowser *browser = m_host->browser();
    const QUrl leave = fixture(QStringLiteral("leave.html"));
    // The page asks only once the user has done something in it.
    const auto edited = [&browser, &leave] {
        const int before = RequestLog::results(QStringLiteral("edited")).size();
        return loadAndWait(browser, leave) && clickInPage(browser, QPoint(120, 60))
            && QTest::qWaitFor([before] { return RequestLog::results(QStringLiteral("edited")).size() > before; });
    };
    QVERIFY(edited());
    const int loads = RequestLog::requestsFor(leave.path()).size();

    // Reloading asks, in Chinese, naming the site; staying keeps the page.
    browser->triggerPageAction(QWebEnginePage::Reload);
    QTRY_COMPARE(seen.size(), 1);
    QCOMPARE(seen[0].caption, QStringLiteral("来自 www.zorvane.com 的消息"));
    QVERIFY2(isChinese(seen[0].text), qPrintable(seen[0].text));
    QCOMPARE(seen[0].buttons.size(), 2);
    QVERIFY(seen[0].buttons.contains(QStringLiteral("离开")) && seen[0].buttons.contains(QStringLiteral("留下")));
    QTest::qWait(500);
    QCOMPARE(RequestLog::requestsFor(leave.path()).size(), loads);
    answer = QDialogButtonBox::Ok;
    // Until the new document is in, the old one still stands and would ask again for another load.
    QSignalSpy reloaded(browser, &QWebEngineView::loadFinished);
    browser->triggerPageAction(QWebEnginePage::Reload);
    QVERIFY(reloaded.wait(20000));
    QCOMPARE(RequestLog::requestsFor(leave.path()).size(), loads + 1);
    QCOMPARE(seen.size(), 2);

    // Closing the window does not ask.
    QVERIFY(edited());
    m_host->close();
    QVERIFY(!m_host->isVisible());
    QTest::qWait(500);
    QCOMPARE(seen.size(), 2);
}

void TestDialogs::linksForOtherProgramsAsk_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QPoint>("click"); // none: the page tries by itself
    QTest::addColumn<QString>("scheme"); // asked about; empty: nobody is asked
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("opened"); // what the system's opener is given
    QTest::newRow("mail, yes") << "schemes.html" << QPoint(120, 60) << "mailto" << true
                               << "mailto:someone@zorvane.com";
    QTest::newRow("chat, no") << "schemes.html" << QPoint(120, 180) << "tencent" << false << "";
    QTest::newRow("local file") << "schemes.html" << QPoint(120, 300) << "" << false << "";
    QTest::newRow("without a click") << "schemes.html?unasked" << QPoint() << "" << false << "";
}

void TestDialogs::linksForOtherProgramsAsk()
{
    QFETCH(QString, page);
    QFETCH(QPoint, click);
    QFETCH(QString, scheme);
    QFETCH(bool, yes);
    QFETCH(QString, opened);
    const QString log = qEnvironmentVariable("TAVIMORA_TEST_DIR") + QStringLiteral("/opened.log");
    QFile::remove(log);
    QStringList asked;
    const DialogAnswerer<QMessageBox> answerer([&](QMessageBox *box) {
        asked.append(box->windowTitle() + QLatin1Char('|') + box->text());
        box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    TWebBrowser *browser = m_host->browser();
    QSignalSpy loaded(browser, &QWebEngineView::loadFinished);
    browser->load(QUrl(site + QStringLiteral("/fixture/") + page));
    // A page that tries to start a program by itself has its own load end as the engine likes.
    QVERIFY(loaded.wait(20000));
    if (!click.isNull())
        QVERIFY(clickInPage(browser, click));

    const auto openedNow = [&log] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    };
    if (scheme.isEmpty()) {
        QTest::qWait(1000);
        QCOMPARE(asked, QStringList());
    } else {
        QTRY_COMPARE(asked.size(), 1);
        QVERIFY2(isChinese(asked[0].section(QLatin1Char('|'), 0, 0)), qPrintable(asked[0]));
        QVERIFY2(asked[0].contains(scheme + QLatin1Char(':')), qPrintable(asked[0]));
    }
    if (opened.isEmpty()) {
        QTest::qWait(500);
        QCOMPARE(openedNow(), QString());
    } else {
        QTRY_COMPARE(openedNow(), opened);
    }
    // The page is still there.
    QCOMPARE(browser->url().path(), QStringLiteral("/fixture/schemes.html"));
}

TAVIMORA_TEST_MAIN(TestDialogs)

#include "tst_dialogs.moc"
