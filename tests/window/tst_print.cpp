#include "PageFixture.h"

#include <QComboBox>
#include <QPrintDialog>

// Printing a page: window.print() and Ctrl+P open Qt's print dialog over the page's window, a
// PDF file comes out with the page's text, a print that fails is told, and a page cannot keep
// the dialog coming.
class TestPrint : public PageFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { startProgram(); }
    void init() { openHost(); }
    void cleanup() { closeHost(); }

    void printsThePageToAPdf_data();
    void printsThePageToAPdf();
    void aFailedPrintIsToldOverItsWindow();
    void aPrintLoopCanBeStopped();
    void aPageOutOfSightDoesNotPrint();
    void closingTheWindowWhilePrinting();
    void endingWhileAPdfIsWritten();

private:
    // Answers the print dialog: to the PDF file at path.
    static void printToFile(QPrintDialog *dialog, const QString &path);
    // The page's reports that its print() returned (or its loop of them did).
    static int printsReturned() { return RequestLog::results(QStringLiteral("print")).size(); }
    // Clicks a button of the fixture (print or loop).
    bool click(const QPoint &at) { return clickInPage(m_host->browser(), at); }
    static constexpr QPoint printButton{120, 60};
    static constexpr QPoint loopButton{120, 160};
};

namespace {

// The text of a PDF, as a reader extracts it.
QString pdfText(const QString &path)
{
    QProcess extract;
    extract.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!extract.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(extract.readAllStandardOutput());
}

int visiblePrintDialogs()
{
    int count = 0;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        count += qobject_cast<QPrintDialog *>(w) && w->isVisible();
    return count;
}

} // namespace

void TestPrint::printsThePageToAPdf_data()
{
    QTest::addColumn<bool>("byKey"); // Ctrl+P rather than the page's window.print()
    QTest::newRow("window.print()") << false;
    QTest::newRow("Ctrl+P") << true;
}

void TestPrint::printsThePageToAPdf()
{
    QFETCH(bool, byKey);
    const QString pdf = m_downloads.filePath(QStringLiteral("page-%1.pdf").arg(byKey));
    struct Seen {
        QString title;
        bool overItsWindow = false;
        int dialogs = 0;
    } seen;
    const DialogAnswerer<QPrintDialog> answerer([&](QPrintDialog *dialog) {
        seen = {dialog->windowTitle(), dialog->parentWidget() && dialog->parentWidget()->window() == m_host.get(),
                visiblePrintDialogs()};
        printToFile(dialog, pdf);
    });
    TWebBrowser *browser = m_host->browser();
    QVERIFY(loadAndWait(browser, fixture(QStringLiteral("print.html"))));
    QVERIFY(waitUntilPainted(browser));
    const int returned = printsReturned();
    if (byKey) {
        QVERIFY(click(QPoint(300, 300)));
        QTest::keyClick(browser->focusProxy(), Qt::Key_P, Qt::ControlModifier);
    } else {
        QVERIFY(click(printButton));
    }
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pdf).size() > 0, 30000);
    QVERIFY2(isChinese(seen.title), qPrintable(seen.title));
    QVERIFY(seen.overItsWindow);
    QCOMPARE(seen.dialogs, 1);
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("PRINT-TEST-42")) && text.contains(QStringLiteral("打印测试页")),
             qPrintable(text));
    if (!byKey)
        QTRY_COMPARE(printsReturned(), returned + 1);
}

void TestPrint::aFailedPrintIsToldOverItsWindow()
{
    // The folder the user chose goes before the engine writes there (a stick pulled out): the
    // user is told, in Chinese, over the page's window, and the program goes on.
    const QString folder = m_downloads.filePath(QStringLiteral("pulled-out"));
    QVERIFY(QDir().mkpath(folder));
    const QString pdf = QDir(folder).filePath(QStringLiteral("page.pdf"));
    const DialogAnswerer<QPrintDialog> answerer([&](QPrintDialog *dialog) {
        printToFile(dialog, pdf);
        QVERIFY(QDir(folder).removeRecursively());
    });
    MessageBoxWatcher boxes;
    QVERIFY(loadAndWait(m_host->browser(), fixture(QStringLiteral("print.html"))));
    QVERIFY(waitUntilPainted(m_host->browser()));
    m_host->browser()->printPage();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.seen.size(), 1, 30000);
    QCOMPARE(boxes.seen[0].caption, QStringLiteral("打印"));
    QCOMPARE(boxes.seen[0].text, QStringLiteral("无法打印此网页到“%1”。").arg(pdf));
    QCOMPARE(boxes.seen[0].over, m_host.get());
    QVERIFY(!QFileInfo::exists(pdf));
    QVERIFY(loadAndWait(m_host->browser(), fixture(QStringLiteral("color.html"))));
}

void TestPrint::aPrintLoopCanBeStopped()
{
    // The page asks twenty times at once: one dialog, cancelled.
    QList<bool> offeredBlocking;
    int printDialogs = 0;
    const DialogAnswerer<QPrintDialog> printAnswerer([&](QPrintDialog *dialog) {
        ++printDialogs;
        dialog->reject();
    });
    // Asked about its next request first, the user stops its dialogs.
    const DialogAnswerer<PageDialog> pageAnswerer([&](PageDialog *dialog) {
        auto *block = dialog->findChild<QCheckBox *>(QStringLiteral("blockDialogs"));
        offeredBlocking.append(block != nullptr);
        if (block)
            block->setChecked(true);
        dialog->reject();
    });
    TWebBrowser *browser = m_host->browser();
    QVERIFY(loadAndWait(browser, fixture(QStringLiteral("print.html"))));
    QVERIFY(waitUntilPainted(browser));
    const int returned = printsReturned();
    QVERIFY(click(loopButton));
    QTRY_COMPARE(printsReturned(), returned + 1);
    QTRY_COMPARE(printDialogs, 1);
    QVERIFY(click(loopButton));
    QTRY_COMPARE(printsReturned(), returned + 2);
    QTRY_COMPARE(offeredBlocking, QList<bool>{true});
    // Stopped: the page's requests no longer reach the user.
    QVERIFY(click(printButton));
    QTRY_COMPARE(printsReturned(), returned + 3);
    QTest::qWait(1000);
    QCOMPARE(printDialogs, 1);
    QCOMPARE(offeredBlocking.size(), 1);
}

void TestPrint::aPageOutOfSightDoesNotPrint()
{
    // A page in a minimised window asks: no dialog, and the user reads of it later.
    int printDialogs = 0;
    const DialogAnswerer<QPrintDialog> answerer([&](QPrintDialog *dialog) {
        ++printDialogs;
        dialog->reject();
    });
    TWebBrowser *browser = m_host->browser();
    QVERIFY(loadAndWait(browser, fixture(QStringLiteral("print.html"))));
    QVERIFY(waitUntilPainted(browser));
    m_host->showMinimized();
    QTRY_VERIFY(m_host->isMinimized());
    const int returned = printsReturned();
    browser->page()->runJavaScript(QStringLiteral("printOnce()"));
    QTRY_COMPARE(printsReturned(), returned + 1);
    m_host->showNormal();
    QTRY_VERIFY(!m_host->isMinimized());
    auto *notice = m_host->findChild<PageNotice *>();
    QTRY_VERIFY(notice && notice->isVisible());
    QVERIFY2(accessibleName(notice).contains(QStringLiteral("要打印，没有打印")), qPrintable(accessibleName(notice)));
    QCOMPARE(printDialogs, 0);
}

void TestPrint::closingTheWindowWhilePrinting()
{
    // The user prints and closes the window at once: the program goes on, and the page is printed.
    const QString pdf = m_downloads.filePath(QStringLiteral("closed.pdf"));
    const DialogAnswerer<QPrintDialog> answerer([&](QPrintDialog *dialog) {
        printToFile(dialog, pdf);
        // Closed, and freed as the program frees a closed window: once back in the event loop.
        QTimer::singleShot(0, qApp, [this] {
            m_host->close();
            m_host.release()->deleteLater();
        });
    });
    QVERIFY(loadAndWait(m_host->browser(), fixture(QStringLiteral("print.html"))));
    QVERIFY(waitUntilPainted(m_host->browser()));
    m_host->browser()->printPage();
    QTRY_VERIFY(!m_host);
    QTRY_VERIFY_WITH_TIMEOUT(pdfText(pdf).contains(QStringLiteral("PRINT-TEST-42")), 30000);
}

void TestPrint::endingWhileAPdfIsWritten()
{
    // The program ends (its session goes, with the window) just after the user chose a PDF file:
    // the file is written whole before the page goes.
    const QString pdf = m_downloads.filePath(QStringLiteral("ending.pdf"));
    auto session = std::make_unique<WebSession>();
    auto window = std::make_unique<TBrowserWindow>(session.get());
    window->setPosition(TForm::poDesigned);
    window->setGeometry(0, 0, 460, 360);
    window->Show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(loadAndWait(window->browser(), fixture(QStringLiteral("print.html"))));
    QVERIFY(waitUntilPainted(window->browser()));
    bool asked = false;
    const DialogAnswerer<QPrintDialog> answerer([&](QPrintDialog *dialog) {
        asked = true;
        printToFile(dialog, pdf);
    });
    window->browser()->printPage();
    QVERIFY(asked);
    window.reset();
    session.reset();
    QVERIFY2(pdfText(pdf).contains(QStringLiteral("PRINT-TEST-42")), qPrintable(pdf));
}

void TestPrint::printToFile(QPrintDialog *dialog, const QString &path)
{
    // The last printer Qt lists is "print to file (PDF)".
    auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
    auto *file = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
    if (!printers || !file) {
        dialog->reject();
        return;
    }
    printers->setCurrentIndex(printers->count() - 1);
    file->setText(path);
    dialog->accept();
}

TAVIMORA_TEST_MAIN(TestPrint)

#include "tst_print.moc"
