#include "MessageBoxWatcher.h"
#include "TestMain.h"
#include "components/Exception.h"
#include "components/TApplication.h"
#include "components/TForm.h"
#include "system/Rendering.h"

#include <QQuickWindow>
#include <QtTest>

#include <stdexcept>

class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    void title_data();
    void title();
    void errorText_data();
    void errorText();
    void errorBox();
    void handlerFailuresAreReportedAndTheLoopGoesOn_data();
    void handlerFailuresAreReportedAndTheLoopGoesOn();
    void centring_data();
    void centring();
    void centredAtFirstShowingOnly();
    void closingTheMainFormEndsTheLoop();
    void openGlOnTheCpu_data();
    void openGlOnTheCpu();
    void renderingChoice();
};

void TestApplication::title_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("several dots") << "C:/Program Files/WebShell.Main.exe" << "Webshell";
    QTest::newRow("first letter as it is") << "/usr/bin/tavimora" << "tavimora";
    QTest::newRow("upper case") << "/opt/TAVIMORA" << "Tavimora";
    QTest::newRow("first letter kept") << "/opt/webShell.exe" << "webshell";
    QTest::newRow("Chinese") << "/opt/浏览器.exe" << "浏览器";
    QTest::newRow("leading dot") << "/opt/.hidden" << "";
}

void TestApplication::title()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(TApplication::titleFromProgramPath(path), title);
}

void TestApplication::errorText_data()
{
    QTest::addColumn<QStringList>("chain"); // outermost first
    QTest::addColumn<QString>("text");
    QTest::newRow("letter gets a dot") << QStringList{"Out of resources"} << "Out of resources.";
    QTest::newRow("dot kept") << QStringList{"Done."} << "Done.";
    QTest::newRow("bang below dot") << QStringList{"Stop!"} << "Stop!";
    QTest::newRow("space below dot") << QStringList{"Trailing "} << "Trailing ";
    QTest::newRow("hyphen below dot") << QStringList{"a-"} << "a-";
    QTest::newRow("slash above dot") << QStringList{"a/"} << "a/.";
    QTest::newRow("Chinese") << QStringList{"无法打开网址"} << "无法打开网址.";
    QTest::newRow("empty") << QStringList{""} << "";
    QTest::newRow("inner wins") << QStringList{"outer", "inner"} << "inner.";
    QTest::newRow("empty inner skipped") << QStringList{"outer", "middle", ""} << "middle.";
    QTest::newRow("only outer has text") << QStringList{"outer", "", ""} << "outer.";
    QTest::newRow("no text at all") << QStringList{"", ""} << "";
}

static Exception chainOf(QStringList messages)
{
    Exception e(messages.takeLast());
    while (!messages.isEmpty())
        e = Exception(messages.takeLast(), e);
    return e;
}

void TestApplication::errorText()
{
    QFETCH(QStringList, chain);
    QFETCH(QString, text);
    QCOMPARE(TApplication::errorText(chainOf(chain)), text);
}

void TestApplication::errorBox()
{
    auto *app = TApplication::current();
    MessageBoxWatcher watcher;
    app->ShowException(Exception(QStringLiteral("outer"), Exception(QStringLiteral("磁盘已满"))));
    QCOMPARE(watcher.seen.size(), 1);
    const auto box = watcher.seen.first();
    QCOMPARE(box.caption, QStringLiteral("tst_application"));
    QCOMPARE(box.text, QStringLiteral("磁盘已满."));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
}

void TestApplication::handlerFailuresAreReportedAndTheLoopGoesOn_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    const QString unexpected = TApplication::failureText(false);
    QTest::newRow("program's exception") << 0 << "Page control failed.";
    // A failure with nothing to say still tells the user what happened, in their language.
    QTest::newRow("program's, no message") << 1 << unexpected;
    QTest::newRow("standard exception") << 2 << unexpected;
    QTest::newRow("out of memory") << 3 << TApplication::failureText(true);
    QTest::newRow("not an exception") << 4 << unexpected;
}

void TestApplication::handlerFailuresAreReportedAndTheLoopGoesOn()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    MessageBoxWatcher watcher;
    QObject context;
    bool laterEventHandled = false;
    QTimer::singleShot(0, &context, [kind] {
        switch (kind) {
        case 0: throw Exception(QStringLiteral("Page control failed"));
        case 1: throw Exception();
        case 2: throw std::runtime_error("not ours");
        case 3: throw std::bad_alloc();
        default: throw 42;
        }
    });
    if (kind >= 2)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("while handling an event")));
    QTimer::singleShot(50, &context, [&] { laterEventHandled = true; });
    QTRY_VERIFY(laterEventHandled);
    QCOMPARE(watcher.seen.size(), 1);
    QCOMPARE(watcher.seen.first().text, text);
    QVERIFY(!text.isEmpty());
    QCOMPARE(watcher.seen.first().icon, QMessageBox::Critical);
}

void TestApplication::centring_data()
{
    QTest::addColumn<QRect>("desktop");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPoint>("corner");
    QTest::newRow("one screen") << QRect(0, 0, 1920, 1080) << QSize(912, 690) << QPoint(504, 195);
    QTest::newRow("odd sizes truncate") << QRect(0, 0, 1025, 769) << QSize(911, 667) << QPoint(57, 51);
    QTest::newRow("two side by side") << QRect(0, 0, 3840, 1080) << QSize(912, 690) << QPoint(1464, 195);
    QTest::newRow("origin left of zero") << QRect(-1920, 0, 3840, 1080) << QSize(912, 690) << QPoint(-456, 195);
    QTest::newRow("origin not at zero") << QRect(100, 50, 1280, 1024) << QSize(910, 665) << QPoint(285, 230);
    QTest::newRow("larger than desktop") << QRect(0, 0, 800, 600) << QSize(912, 690) << QPoint(0, 0);
    QTest::newRow("larger, shifted desktop") << QRect(-200, 30, 800, 600) << QSize(1000, 700) << QPoint(-200, 30);
    QTest::newRow("only taller") << QRect(0, 0, 1920, 600) << QSize(912, 690) << QPoint(504, 0);
}

void TestApplication::centring()
{
    QFETCH(QRect, desktop);
    QFETCH(QSize, window);
    QFETCH(QPoint, corner);
    QCOMPARE(TForm::desktopCentred(desktop, window), corner);
}

void TestApplication::centredAtFirstShowingOnly()
{
    TForm form;
    form.resize(400, 300);
    form.setPosition(TForm::poDesktopCenter);
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The window manager frames the window after it maps; the centre counts the frame.
    QTRY_VERIFY(form.frameGeometry().size() != form.size());
    QTRY_COMPARE(form.frameGeometry().topLeft(),
                 TForm::desktopCentred(TForm::desktopRect(), form.frameGeometry().size()));

    form.move(10, 40);
    QTRY_COMPARE(form.frameGeometry().topLeft(), QPoint(10, 40));
    const QPoint client = form.geometry().topLeft();
    form.hide();
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Qt may forget the frame's size across a hide and show; the client area's place is what
    // the window system reports.
    QTest::qWait(200);
    QTRY_COMPARE(form.geometry().topLeft(), client);
}

void TestApplication::closingTheMainFormEndsTheLoop()
{
    auto *app = TApplication::current();
    TForm *form = nullptr;
    app->CreateForm(form);
    QCOMPARE(app->MainForm(), form);
    // The form is closed whatever it looked like, so a failure cannot leave the loop running;
    // what it looked like is checked once the loop is over.
    bool shownWhileRunning = false;
    QTimer::singleShot(300, form, [form, &shownWhileRunning] {
        shownWhileRunning = form->isVisible();
        form->close();
    });
    QCOMPARE(app->Run(), 0);
    QVERIFY(shownWhileRunning);
    QVERIFY(!form->isVisible());
}

void TestApplication::openGlOnTheCpu_data()
{
    QTest::addColumn<QByteArray>("renderer");
    QTest::addColumn<bool>("onTheCpu");
    QTest::newRow("llvmpipe") << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << true;
    QTest::newRow("softpipe") << QByteArray("softpipe") << true;
    QTest::newRow("SwiftShader") << QByteArray("Google SwiftShader") << true;
    QTest::newRow("Windows without a driver") << QByteArray("D3D12 (Microsoft Basic Render Driver)") << true;
    QTest::newRow("no OpenGL at all") << QByteArray() << true;
    QTest::newRow("Intel") << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << false;
    // Mesa names its compiler for real cards too: that is no software renderer.
    QTest::newRow("AMD, compiled with LLVM") << QByteArray("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)") << false;
    QTest::newRow("NVIDIA") << QByteArray("NVIDIA GeForce GTX 1660/PCIe/SSE2") << false;
    QTest::newRow("a virtual machine's card, drawn by the host") << QByteArray("virgl (AMD Radeon RX 6600)") << false;
}

void TestApplication::openGlOnTheCpu()
{
    QFETCH(QByteArray, renderer);
    QFETCH(bool, onTheCpu);
    QCOMPARE(Rendering::drawsOnTheCpu(renderer), onTheCpu);
}

void TestApplication::renderingChoice()
{
    // The test desktop's X server offers OpenGL only through Mesa's llvmpipe, on the CPU: the
    // application object chose the software renderer as it started.
    QVERIFY(Rendering::usesSoftware());

    // A choice the user or a packager made in the environment stands.
    QQuickWindow::setSceneGraphBackend(QString());
    qputenv("QSG_RHI_BACKEND", "opengl");
    Rendering::choose();
    QVERIFY(!Rendering::usesSoftware());
    qunsetenv("QSG_RHI_BACKEND");
    Rendering::choose();
    QVERIFY(Rendering::usesSoftware());
}

TAVIMORA_TEST_MAIN(TestApplication)

#include "tst_application.moc"
