#include "DialogAnswerer.h"
#include "MessageBoxWatcher.h"
#include "PageActions.h"
#include "RequestLog.h"
#include "ShownMainWindow.h"
#include "TestMain.h"
#include "Unit12.h"
#include "browser/FindBar.h"
#include "browser/PageDialog.h"
#include "browser/PageMessages.h"
#include "browser/PageNotice.h"
#include "components/TApplication.h"
#include "components/TBrowserWindow.h"
#include "components/TWebBrowser.h"
#include "components/TcxPageControl.h"
#include "components/TcxTabSheet.h"
#include "webservices/WebProfile.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTabBar>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QtTest>

#include <arpa/inet.h>
#include <csignal>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One host refuses every connection; a fake camera and microphone let pages ask for them. Set
// before main(), so before the engine reads them.
// A site that comes back later: nothing answers at later.test until a test starts a page server
// on its port.
const quint16 laterPort = [] {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr *>(&address), length);
    ::getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}();

const bool pageTestFlags = [] {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags.replace("--host-resolver-rules=\"MAP * ",
                  "--host-resolver-rules=\"MAP refused.test 127.0.0.1:9, MAP later.test 127.0.0.1:"
                      + QByteArray::number(laterPort) + ", MAP * ");
    flags += " --use-fake-device-for-media-stream";
    return qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}();

const QString site = QStringLiteral("http://www.zorvane.com");
const QColor pageGreen(0x2a, 0x8f, 0x4a);

QUrl fixture(const QString &name)
{
    return QUrl(site + QStringLiteral("/fixture/") + name);
}

QList<TBrowserWindow *> openedWindows(const TBrowserWindow *except)
{
    QList<TBrowserWindow *> result;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        auto *window = qobject_cast<TBrowserWindow *>(w);
        if (window && window != except && window->isVisible())
            result.append(window);
    }
    return result;
}

QString accessibleText(QWidget *widget, QAccessible::Text kind)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(kind) : QString();
}

QString accessibleName(QWidget *widget)
{
    return accessibleText(widget, QAccessible::Name);
}

// The names a screen reader can reach in a window: its accessibility tree walked from the window
// down, as the desktop's accessibility bridge walks it.
QStringList accessibleTree(QWidget *window)
{
    QStringList names;
    QList<QAccessibleInterface *> todo = {QAccessible::queryAccessibleInterface(window)};
    while (!todo.isEmpty() && names.size() < 5000) {
        QAccessibleInterface *node = todo.takeLast();
        if (!node || !node->isValid())
            continue;
        names.append(node->text(QAccessible::Name));
        for (int i = 0; i < node->childCount(); ++i)
            todo.append(node->child(i));
    }
    return names;
}

// Whether a text reads as Chinese: its letters are Han characters, beside digits and punctuation.
bool isChinese(const QString &text)
{
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]{3,}"));
    return text.contains(han) && !text.contains(latin);
}

// A folder for one test inside the harness's scratch folder, which goes when the test ends.
QString scratchFolder(const QString &name)
{
    const QString path = qEnvironmentVariable("TAVIMORA_TEST_DIR") + QLatin1Char('/') + name;
    QDir().mkpath(path);
    return path;
}

// A file system of its own mounted on a folder while the object lives, with mount options
// such as "ro" or "size=64k". Only root may mount.
class ScratchFileSystem
{
public:
    ScratchFileSystem(const QString &folder, const QString &options)
        : m_folder(folder)
    {
        m_mounted = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                                QStringLiteral("-o"), options,
                                                                QStringLiteral("tavimora-test"), folder})
            == 0;
    }
    ~ScratchFileSystem()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_folder});
    }
    bool mounted() const { return m_mounted; }

private:
    QString m_folder;
    bool m_mounted = false;
};

// Steps of a test that run from a timer, one after the other: each does its deed once, then
// waits (10 s at most) until its check holds. For what must happen while some code further
// down the stack runs a loop of its own, a page's question say.
class Steps
{
public:
    struct Step {
        const char *what;
        std::function<void()> deed;
        std::function<bool()> check; // must not run an event loop
    };

    // giveUp runs when a step times out: it must end whatever loop holds the test's code.
    Steps(QList<Step> steps, std::function<void()> giveUp)
        : m_steps(std::move(steps)), m_giveUp(std::move(giveUp))
    {
        m_tick.setInterval(20);
        QObject::connect(&m_tick, &QTimer::timeout, &m_tick, [this] { next(); });
        m_tick.start();
    }

    bool over() const { return !m_tick.isActive(); }
    QString failure() const { return m_failure; }

private:
    void next()
    {
        if (m_busy)
            return; // a deed or check of ours is running a loop itself
        m_busy = true;
        if (!m_started) {
            m_started = true;
            m_clock.start();
            m_steps[m_current].deed();
        }
        if (m_steps[m_current].check()) {
            m_started = false;
            if (++m_current == m_steps.size())
                m_tick.stop();
        } else if (m_clock.elapsed() > 10000) {
            m_failure = QStringLiteral("timed out: ") + QLatin1String(m_steps[m_current].what);
            m_tick.stop();
            m_giveUp();
        }
        m_busy = false;
    }

    QList<Step> m_steps;
    std::function<void()> m_giveUp;
    qsizetype m_current = 0;
    bool m_started = false;
    bool m_busy = false;
    QElapsedTimer m_clock;
    QTimer m_tick;
    QString m_failure;
};

// Ends every page question left open after a while: a build whose questions wait would hold the
// test's code in their loop for ever, and must fail instead.
class QuestionWatchdog
{
public:
    QuestionWatchdog()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { m_ended = endQuestions(); });
        m_timer.start(30000);
    }

    // Whether a question was still waiting when the watchdog looked.
    bool endedAny() const { return m_ended; }

    static bool endQuestions()
    {
        bool ended = false;
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows) {
            if (auto *dialog = qobject_cast<PageDialog *>(w)) {
                dialog->reject();
                ended = true;
            }
        }
        return ended;
    }

private:
    QTimer m_timer;
    bool m_ended = false;
};

// The page server of later.test, started by a test when the site is to come back.
class LaterSite
{
public:
    LaterSite()
    {
        const QString scratch = qEnvironmentVariable("TAVIMORA_TEST_DIR");
        m_log = scratch + QStringLiteral("/later.log");
        m_portFile = scratch + QStringLiteral("/later.port");
        QFile::remove(m_portFile);
        m_server.start(QStringLiteral("python3"),
                       {QStringLiteral(TAVIMORA_TEST_HARNESS "/pageserver.py"), QStringLiteral("--port"),
                        QString::number(laterPort), QStringLiteral("--port-file"), m_portFile,
                        QStringLiteral("--log"), m_log});
    }
    ~LaterSite()
    {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }
    // Listening: the server writes its port once it is.
    bool ready() const { return QFile::exists(m_portFile); }
    // How often a path was asked for.
    int requests(const QString &path) const
    {
        QFile log(m_log);
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        return int(QString::fromUtf8(log.readAll()).count(QStringLiteral("\"path\": \"") + path + QLatin1Char('"')));
    }

private:
    QString m_log;
    QString m_portFile;
    QProcess m_server;
};

template <class T>
T *visibleTopLevel()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (auto *found = qobject_cast<T *>(w); found && found->isVisible())
            return found;
    }
    return nullptr;
}

QWidget *topLevelNamed(const QString &name)
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w->objectName() == name && w->isVisible())
            return w;
    }
    return nullptr;
}

// What is on the screen at a point of a widget: proof that the page was really painted.
QColor onScreen(QWidget *widget, const QPoint &at)
{
    const QPoint global = widget->mapToGlobal(at);
    return widget->screen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage().pixelColor(0, 0);
}

bool processAlive(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

} // namespace

using namespace PageActions;

class TestPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void popupsOpenAsWindowsOnTheSameProfile_data();
    void popupsOpenAsWindowsOnTheSameProfile();
    void unrequestedPopupsAreBlocked();
    void downloads_data();
    void downloads();
    void downloadFolderOffered_data();
    void downloadFolderOffered();
    void unwritableFolderIsRefusedBeforeSaving();
    void fullScreenInAndOutRestoresTheLayout_data();
    void fullScreenInAndOutRestoresTheLayout();
    void permissionsAreAnsweredAtOnce();
    void aDialogLoopCanBeStopped();
    void aSiteThatComesBackLoadsAgain();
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
    void anInvalidCertificateIsRefusedWithNoWayPast();
    void loadErrorsShowAnErrorPage_data();
    void loadErrorsShowAnErrorPage();
    void findInPage();
    void browserKeys();
    void contextMenuHasNoDeveloperTools();
    void crashedTabRecoversAlone();
    void aSecondCopyNeverSharesTheProfile();

private:
    // A window of its own for each test, where the fixtures are loaded.
    std::unique_ptr<TBrowserWindow> m_host;
    QTemporaryDir m_downloads;
};

void TestPages::initTestCase()
{
    TApplication *app = TApplication::current();
    // Stands for the program's main window, never shown: the windows pages open are adopted
    // beside it and freed when closed.
    TForm *mainForm = nullptr;
    app->CreateForm(mainForm);
    QVERIFY(!app->webProfile()->profile()->isOffTheRecord());
    QVERIFY(m_downloads.isValid());

    // A stand-in for the system's opener of other programs' links: it notes what it is given.
    const QString bin = scratchFolder(QStringLiteral("bin"));
    QFile opener(bin + QStringLiteral("/xdg-open"));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$TAVIMORA_TEST_DIR/opened.log\"\n");
    opener.close();
    QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
}

void TestPages::init()
{
    // In a corner, beside where a main window centres, so that each can be seen on the screen.
    m_host = std::make_unique<TBrowserWindow>();
    m_host->setPosition(TForm::poDesigned);
    m_host->setGeometry(0, 0, 460, 360);
    m_host->Show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
}

void TestPages::cleanup()
{
    m_host.reset();
    // The downloads window is the profile's and outlives a test; the next one opens it anew.
    if (QWidget *downloads = topLevelNamed(QStringLiteral("downloadsWindow")))
        downloads->close();
}

void TestPages::popupsOpenAsWindowsOnTheSameProfile_data()
{
    QTest::addColumn<QPoint>("click");
    QTest::addColumn<QString>("via");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<bool>("fromMenu"); // the right-click menu's "open link in new window"
    QTest::newRow("target=_blank link") << QPoint(120, 60) << "link" << QSize(910, 665) << false;
    QTest::newRow("window.open") << QPoint(120, 180) << "script" << QSize(420, 300) << false;
    QTest::newRow("open link in new window") << QPoint(120, 60) << "link" << QSize(910, 665) << true;
}

void TestPages::popupsOpenAsWindowsOnTheSameProfile()
{
    QFETCH(QPoint, click);
    QFETCH(QString, via);
    QFETCH(QSize, client);
    QFETCH(bool, fromMenu);
    TWebBrowser *browser = m_host->browser();
    QVERIFY(loadAndWait(browser, fixture(QStringLiteral("popups.html"))));

    if (fromMenu) {
        QVERIFY(clickInPage(browser, click, Qt::RightButton));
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
    QTRY_COMPARE(openedWindows(m_host.get()).size(), 1);
    QPointer<TBrowserWindow> popup = openedWindows(m_host.get()).first();
    QTRY_COMPARE(popup->Caption(), QStringLiteral("弹出窗口"));
    QTRY_COMPARE(popup->clientRect().size(), client);

    // The cookie the page set in its tab goes with the popup's request: one profile.
    const auto requests = RequestLog::requestsFor(QStringLiteral("/fixture/popup-target.html"));
    const auto ours = std::find_if(requests.begin(), requests.end(), [&](const PageRequest &r) {
        return r.query == QStringLiteral("via=") + via;
    });
    QVERIFY(ours != requests.end());
    QVERIFY2(ours->cookie.contains(QStringLiteral("fromtab=yes")), qPrintable(ours->cookie));

    // The page's own window.close() closes and frees the window.
    QVERIFY(QTest::qWaitForWindowExposed(popup.data()));
    QVERIFY(clickInPage(popup->browser(), QPoint(120, 60)));
    QTRY_VERIFY(popup.isNull());
}

void TestPages::unrequestedPopupsAreBlocked()
{
    QVERIFY(loadAndWait(m_host->browser(), fixture(QStringLiteral("popup-storm.html"))));
    QTRY_COMPARE(RequestLog::results(QStringLiteral("storm")).size(), 1);
    QCOMPARE(RequestLog::results(QStringLiteral("storm")).first().queryItemValue(QStringLiteral("opened")),
             QStringLiteral("0"));
    QTest::qWait(500);
    QCOMPARE(openedWindows(m_host.get()).size(), 0);
}

void TestPages::downloads_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("smallDisk");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QString>("status");
    QTest::newRow("complete") << "/download/300000/a-rather-long-name-for-a-download-from-a-game-site.bin"
                              << 300000 << false << false << true << "已完成";
    QTest::newRow("dropped mid-body") << "/broken/300000/broken.bin" << 300000 << false << false << false
                                      << "下载失败：网络连接中断";
    QTest::newRow("cancelled") << "/slow/3000000/slow.bin" << 3000000 << true << false << false << "已取消";
    QTest::newRow("disk fills") << "/download/300000/big.bin" << 300000 << false << true << false
                                << "下载失败：磁盘空间不足";
}

void TestPages::downloads()
{
    QFETCH(QString, path);
    QFETCH(int, size);
    QFETCH(bool, cancel);
    QFETCH(bool, smallDisk);
    QFETCH(bool, complete);
    QFETCH(QString, status);
    // A folder of each case's own, so that what a case leaves behind shows.
    QString folder = QDir(m_downloads.path()).filePath(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    QVERIFY(QDir().mkpath(folder));
    std::unique_ptr<ScratchFileSystem> disk;
    if (smallDisk && qEnvironmentVariableIsSet("TAVIMORA_TEST_SMALL_DISK")) {
        // An ordinary user's run is given one by the harness, empty.
        folder = qEnvironmentVariable("TAVIMORA_TEST_SMALL_DISK");
    } else if (smallDisk) {
        folder = scratchFolder(QStringLiteral("small-disk"));
        disk = std::make_unique<ScratchFileSystem>(folder, QStringLiteral("size=64k"));
        if (!disk->mounted())
            QSKIP("a small disk takes mounting a file system, which only root may do");
    }
    const QString target = QDir(folder).filePath(QFileInfo(path).fileName());

    // Answer the save dialog as a user would: the suggested name, in a folder of our own.
    QString suggested;
    const DialogAnswerer<QFileDialog> answerer([&](QFileDialog *dialog) {
        suggested = dialog->selectedFiles().value(0);
        dialog->selectFile(target);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    m_host->browser()->load(QUrl(site + path));

    QTRY_VERIFY(topLevelNamed(QStringLiteral("downloadsWindow")));
    QWidget *downloads = topLevelNamed(QStringLiteral("downloadsWindow"));
    QCOMPARE(QFileInfo(suggested).fileName(), QFileInfo(path).fileName());
    const auto items = downloads->findChildren<QFrame *>(QStringLiteral("downloadItem"));
    QWidget *item = items.last();
    auto *statusLabel = item->findChild<QLabel *>(QStringLiteral("downloadStatus"));
    if (cancel) {
        QTRY_VERIFY(statusLabel->text().contains(QLatin1Char('%')));
        item->findChild<QPushButton *>(QStringLiteral("cancelDownload"))->click();
    }
    QTRY_VERIFY2_WITH_TIMEOUT(statusLabel->text().startsWith(status), qPrintable(statusLabel->text()), 30000);
    // A screen reader finds the row, named by its file, and reads the outcome.
    QCOMPARE(accessibleName(item), QFileInfo(path).fileName());
    QVERIFY(accessibleTree(downloads).contains(QFileInfo(path).fileName()));
    QVERIFY2(accessibleText(item, QAccessible::Description).startsWith(status),
             qPrintable(accessibleText(item, QAccessible::Description)));

    // The file, whole, or nothing at all: no partial file under any name.
    QTRY_COMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), complete ? QStringList{QFileInfo(target).fileName()} : QStringList());
    if (complete) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        QCOMPARE(data.size(), size);
        for (int i = 0; i < size; ++i) {
            if (quint8(data[i]) != quint8((i * 7 + 3) % 251))
                QFAIL(qPrintable(QStringLiteral("byte %1 differs").arg(i)));
        }
        QVERIFY(item->findChild<QPushButton *>(QStringLiteral("openFolder"))->isVisible());
    }

    // In a narrow window every line wraps: nothing is cut off or hidden to the right.
    downloads->resize(280, downloads->height());
    auto *scroll = downloads->findChild<QScrollArea *>();
    const auto labels = item->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (!label->isVisible())
            continue;
        const auto rightEdge = [&] { return label->mapTo(scroll->viewport(), QPoint(label->width(), 0)).x(); };
        QTRY_VERIFY2(rightEdge() <= scroll->viewport()->width(), qPrintable(label->text()));
        QTRY_VERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(label->text()));
    }
}

void TestPages::downloadFolderOffered_data()
{
    QTest::addColumn<QString>("named"); // the desktop's Downloads folder, under home; empty: none
    QTest::addColumn<QStringList>("present"); // folders under home
    QTest::addColumn<QString>("offered"); // under home
    QTest::newRow("named and there") << "Saved" << QStringList{"Saved"} << "Saved";
    QTest::newRow("named and missing: made") << "Saved" << QStringList{} << "Saved";
    QTest::newRow("not named, Downloads there") << "" << QStringList{"Downloads"} << "Downloads";
    QTest::newRow("not named, none there: home") << "" << QStringList{} << "";
}

void TestPages::downloadFolderOffered()
{
    QFETCH(QString, named);
    QFETCH(QStringList, present);
    QFETCH(QString, offered);
    // A home and desktop settings of the test's own.
    const QTemporaryDir homeFolder, configFolder;
    const QDir home(homeFolder.path()), config(configFolder.path());
    for (const QString &folder : present)
        QVERIFY(home.mkpath(folder));
    if (!named.isEmpty()) {
        QFile dirs(config.filePath(QStringLiteral("user-dirs.dirs")));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOWNLOAD_DIR=\"$HOME/" + named.toUtf8() + "\"\n");
    }
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
    });

    QString suggested;
    QStringList buttons;
    const DialogAnswerer<QFileDialog> answerer([&](QFileDialog *dialog) {
        suggested = dialog->selectedFiles().value(0);
        for (const QAbstractButton *button : dialog->findChild<QDialogButtonBox *>()->buttons())
            buttons.append(button->text());
        dialog->reject();
    });
    m_host->browser()->load(QUrl(site + QStringLiteral("/download/1000/offered.bin")));
    QTRY_VERIFY(!suggested.isEmpty());
    QCOMPARE(suggested, QDir(home.filePath(offered)).filePath(QStringLiteral("offered.bin")));
    QVERIFY(QFileInfo(QFileInfo(suggested).path()).isDir());
    // Qt's own dialog speaks Chinese too.
    QCOMPARE(buttons.size(), 2);
    for (const QString &button : std::as_const(buttons))
        QVERIFY2(isChinese(button), qPrintable(button));
}

void TestPages::unwritableFolderIsRefusedBeforeSaving()
{
    const QString locked = scratchFolder(QStringLiteral("read-only"));
    std::unique_ptr<ScratchFileSystem> readOnly;
    if (::geteuid() == 0) {
        // Permissions do not stop root: a read-only file system does.
        readOnly = std::make_unique<ScratchFileSystem>(locked, QStringLiteral("ro"));
        if (!readOnly->mounted())
            QSKIP("a read-only folder for root takes mounting a file system, which failed here");
    } else {
        QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    const auto unlock = qScopeGuard([&] {
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    // The reason as Qt words it, in Chinese where its translations have it.
    const QString reason =
        ::geteuid() == 0 ? QStringLiteral("Read-only file system") : QStringLiteral("权限被拒绝");

    // The user first picks the folder that cannot be written, then, told so, one that can; the
    // name stays the one offered (a dialog whose name field has the focus keeps its text).
    QStringList offeredFolders;
    const QString writable = scratchFolder(QStringLiteral("writable"));
    const QStringList picks = {QDir(locked).filePath(QStringLiteral("data.bin")),
                               QDir(writable).filePath(QStringLiteral("data.bin"))};
    const DialogAnswerer<QFileDialog> answerer([&](QFileDialog *dialog) {
        offeredFolders.append(QFileInfo(dialog->selectedFiles().value(0)).path());
        dialog->selectFile(picks.value(offeredFolders.size() - 1));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    MessageBoxWatcher boxes;
    m_host->browser()->load(QUrl(site + QStringLiteral("/download/300000/data.bin")));

    QTRY_VERIFY(topLevelNamed(QStringLiteral("downloadsWindow")));
    QWidget *downloads = topLevelNamed(QStringLiteral("downloadsWindow"));
    QCOMPARE(offeredFolders.size(), 2);
    // Asked again where it was refused.
    QCOMPARE(offeredFolders[1], locked);
    QCOMPARE(boxes.seen.size(), 1);
    QCOMPARE(boxes.seen[0].caption, QStringLiteral("无法保存"));
    const QString told = boxes.seen[0].text;
    QVERIFY2(told.contains(locked) && told.contains(reason), qPrintable(told));
    QCOMPARE(QDir(locked).entryList(QDir::Files), QStringList());

    QWidget *item = downloads->findChildren<QFrame *>(QStringLiteral("downloadItem")).last();
    auto *status = item->findChild<QLabel *>(QStringLiteral("downloadStatus"));
    QTRY_VERIFY2_WITH_TIMEOUT(status->text().startsWith(QStringLiteral("已完成")), qPrintable(status->text()),
                              30000);
    QVERIFY(QFile::exists(picks[1]));
}

void TestPages::fullScreenInAndOutRestoresTheLayout_data()
{
    QTest::addColumn<bool>("pageLeaves"); // the page leaves full screen itself; else the user's Esc
    QTest::newRow("Esc") << false;
    QTest::newRow("the page leaves") << true;
}

void TestPages::fullScreenInAndOutRestoresTheLayout()
{
    QFETCH(bool, pageLeaves);
    const auto main = shownMainWindow();
    QVERIFY(main);
    TWebBrowser *browser = main->wb1;
    const int before = RequestLog::results(QStringLiteral("fullscreen")).size();
    QVERIFY(loadAndWait(browser, fixture(pageLeaves ? QStringLiteral("fullscreen.html?leave") : QStringLiteral("fullscreen.html"))));
    // Held here: while full screen the page lives in another view.
    QWebEnginePage *page = browser->page();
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

void TestPages::permissionsAreAnsweredAtOnce()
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

void TestPages::aDialogLoopCanBeStopped()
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

void TestPages::aQuestionInSightGetsTheUsersAnswer_data()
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

void TestPages::aQuestionInSightGetsTheUsersAnswer()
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
    QTRY_COMPARE_WITH_TIMEOUT(RequestLog::results(QStringLiteral("away")).size(), answers + 1, 10000);
    QCOMPARE(RequestLog::results(QStringLiteral("away")).last().queryItemValue(QStringLiteral("value"),
                                                                               QUrl::FullyDecoded),
             answer);
    // The prompt offers the page's default value.
    QCOMPARE(shownValue, kind == QLatin1String("prompt") ? QStringLiteral("默认") : QString());
}

void TestPages::aQuestionOutOfSightHoldsNothingUp_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("answer"); // what the page got
    QTest::addColumn<QString>("told");   // what the user reads besides the page's words
    QTest::newRow("alert") << "alert" << "went on" << "来自 www.zorvane.com 的消息";
    QTest::newRow("confirm") << "confirm" << "false" << "已回答“取消”";
    QTest::newRow("prompt") << "prompt" << "null" << "已回答“取消”";
}

void TestPages::aQuestionOutOfSightHoldsNothingUp()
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
    QTRY_COMPARE_WITH_TIMEOUT(RequestLog::results(QStringLiteral("away")).size(), answers + 1, 10000);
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
    QTRY_COMPARE_WITH_TIMEOUT(openedWindows(m_host.get()).size(), 1, 5000);
    openedWindows(m_host.get()).constFirst()->close();
    QVERIFY(clickInPage(front, QPoint(120, 260)));
    QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, 5000);
    QVERIFY2(asked[0].contains(QStringLiteral("tencent:")), qPrintable(asked[0]));
    QVERIFY(clickInPage(front, QPoint(120, 360)));
    QTRY_COMPARE_WITH_TIMEOUT(saveDialogs, 1, 5000);
    const auto followed = [] {
        const auto requests = RequestLog::requestsFor(QStringLiteral("/next.html"));
        return std::count_if(requests.begin(), requests.end(),
                             [](const PageRequest &r) { return r.query == QLatin1String("from=actions"); });
    };
    const auto before = followed();
    QVERIFY(clickInPage(front, QPoint(120, 60)));
    QTRY_COMPARE_WITH_TIMEOUT(followed(), before + 1, 5000);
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

void TestPages::aQuestionEndsWhenItsPageLeavesSight_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("answer");
    QTest::newRow("alert") << "alert" << "went on";
    QTest::newRow("confirm") << "confirm" << "false";
}

void TestPages::aQuestionEndsWhenItsPageLeavesSight()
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

void TestPages::aPageOutOfSightCannotFloodTheUser()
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

void TestPages::aMinimisedWindowKeepsNoPageWaiting()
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
    QTRY_COMPARE_WITH_TIMEOUT(RequestLog::results(QStringLiteral("away")).size(), answers + 1, 10000);
    QVERIFY2(!watchdog.endedAny(), "a question out of sight waited for an answer");
    QVERIFY(!visibleTopLevel<PageDialog>());
    QVERIFY(main->cxTabSheet1->Highlighted());
    main->showNormal();
    auto *notice = main->wb1->parentWidget()->findChild<PageNotice *>(QStringLiteral("messageNotice"));
    QVERIFY(notice);
    QTRY_VERIFY(notice->isVisible() && !main->cxTabSheet1->Highlighted());
}

void TestPages::aPageOutOfSightCannotLeaveUnasked()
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
    QTRY_VERIFY_WITH_TIMEOUT(notice() && !notice()->isHidden(), 10000);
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

void TestPages::leavingAPageAsksClosingDoesNot()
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

void TestPages::linksForOtherProgramsAsk_data()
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

void TestPages::linksForOtherProgramsAsk()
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

void TestPages::aSiteThatComesBackLoadsAgain()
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
    QTRY_VERIFY_WITH_TIMEOUT(attempts.size() >= 3, 15000);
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

    // The user's own load starts the pace again: the next attempt 2 s after it, not 10.
    QTRY_VERIFY(notice()->isVisible() && now->isVisible());
    browser->load(elsewhere);
    QTRY_VERIFY_WITH_TIMEOUT(attempts.size() >= 5, 9000);
    QVERIFY2(attempts[4] - attempts[3] >= 2000 && attempts[4] - attempts[3] < 8000,
             qPrintable(QStringLiteral("the user at %1, the next attempt at %2 ms").arg(attempts[3]).arg(attempts[4])));

    // Back: trying now loads the same address at once, and the notice goes.
    const LaterSite later;
    QTRY_VERIFY(later.ready());
    QTRY_VERIFY(notice()->isVisible() && now->isVisible());
    now->click();
    QTRY_COMPARE_WITH_TIMEOUT(later.requests(QStringLiteral("/elsewhere.html")), 1, 5000);
    QTRY_VERIFY(!notice()->isVisible());
    QCOMPARE(browser->url(), elsewhere);
}

void TestPages::anInvalidCertificateIsRefusedWithNoWayPast()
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

void TestPages::loadErrorsShowAnErrorPage_data()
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

void TestPages::loadErrorsShowAnErrorPage()
{
    QFETCH(QString, address);
    QFETCH(bool, finishes);
    QFETCH(bool, enginePage);
    QFETCH(bool, retried);
    TBrowserWindow window;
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

void TestPages::findInPage()
{
    TWebBrowser *browser = m_host->browser();
    QVERIFY(loadAndWait(browser, fixture(QStringLiteral("color.html"))));
    QTest::keyClick(browser->focusProxy(), Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(browser->findBar() && browser->findBar()->isVisible());
    // A screen reader finds the field and its buttons, and says what the field is for.
    QCOMPARE(accessibleName(QApplication::focusWidget()), QStringLiteral("在网页中查找"));
    const QStringList tree = accessibleTree(m_host.get());
    for (const char *name : {"在网页中查找", "上一个", "下一个", "关闭"})
        QVERIFY2(tree.contains(QString::fromUtf8(name)), name);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("apple"));
    auto *count = browser->findBar()->findChild<QLabel *>(QStringLiteral("findCount"));
    QTRY_COMPARE(count->text(), QStringLiteral("1/3"));
    // Enter goes forward, Shift+Enter back, both round the ends.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(count->text(), QStringLiteral("2/3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
    QTRY_COMPARE(count->text(), QStringLiteral("1/3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
    QTRY_COMPARE(count->text(), QStringLiteral("3/3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!browser->findBar()->isVisible());
}

void TestPages::browserKeys()
{
    TWebBrowser *browser = m_host->browser();
    const QUrl first = fixture(QStringLiteral("color.html"));
    const QUrl second = QUrl(site + QStringLiteral("/second.html"));
    QVERIFY(loadAndWait(browser, first));
    QVERIFY(loadAndWait(browser, second));
    QWidget *surface = browser->focusProxy();

    QTest::keyClick(surface, Qt::Key_Left, Qt::AltModifier);
    QTRY_COMPARE(browser->url(), first);
    QTest::keyClick(surface, Qt::Key_Right, Qt::AltModifier);
    QTRY_COMPARE(browser->url(), second);

    const int before = RequestLog::requestsFor(QStringLiteral("/second.html")).size();
    QTest::keyClick(surface, Qt::Key_F5);
    QTRY_COMPARE(RequestLog::requestsFor(QStringLiteral("/second.html")).size(), before + 1);
    QTest::keyClick(surface, Qt::Key_R, Qt::ControlModifier);
    QTRY_COMPARE(RequestLog::requestsFor(QStringLiteral("/second.html")).size(), before + 2);

    QTest::keyClick(surface, Qt::Key_Plus, Qt::ControlModifier);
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
    QWheelEvent wheel(QPointF(50, 50), surface->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(surface, &wheel);
    QCOMPARE(browser->zoomFactor(), 1.1);
    browser->resetZoom();

    // Esc stops a load that hangs (the server would hold it for a minute).
    QSignalSpy finished(browser, &QWebEngineView::loadFinished);
    const auto hangs = RequestLog::requestsFor(QStringLiteral("/hang")).size();
    browser->load(QUrl(site + QStringLiteral("/hang")));
    QTRY_VERIFY(RequestLog::requestsFor(QStringLiteral("/hang")).size() > hangs);
    QVERIFY(finished.isEmpty());
    QTest::keyClick(browser->focusProxy(), Qt::Key_Escape);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().first().toBool(), false);
}

void TestPages::contextMenuHasNoDeveloperTools()
{
    TWebBrowser *browser = m_host->browser();
    QVERIFY(loadAndWait(browser, fixture(QStringLiteral("color.html"))));
    QVERIFY(clickInPage(browser, QPoint(300, 300), Qt::RightButton));
    QTRY_VERIFY(visibleTopLevel<QMenu>());
    QMenu *menu = visibleTopLevel<QMenu>();
    const auto actions = menu->actions();
    for (const QAction *action : actions)
        QVERIFY2(action->isSeparator() || isChinese(action->text()), qPrintable(action->text()));
    QVERIFY(actions.contains(browser->pageAction(QWebEnginePage::Reload)));
    QVERIFY(!actions.contains(browser->pageAction(QWebEnginePage::InspectElement)));
    QVERIFY(!actions.contains(browser->pageAction(QWebEnginePage::ViewSource)));
    menu->close();
}

void TestPages::crashedTabRecoversAlone()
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

    // Kills the page's process; returns when the program has heard of it, with the time since.
    QElapsedTimer sinceCrash;
    const auto crash = [crashing, &sinceCrash] {
        const qint64 pid = crashing->page()->renderProcessPid();
        if (!processAlive(pid))
            return false;
        QSignalSpy died(crashing->page(), &QWebEnginePage::renderProcessTerminated);
        ::kill(pid_t(pid), SIGKILL);
        const bool heard = died.wait(10000);
        sinceCrash.start();
        return heard;
    };
    auto notice = [crashing] { return crashing->parentWidget()->findChild<QWidget *>(QStringLiteral("crashNotice")); };
    QSignalSpy reloads(crashing->page(), &QWebEnginePage::loadStarted);

    // First death: a notice, then the page loads and is painted again by itself.
    QVERIFY(crash());
    QTRY_VERIFY(notice() && notice()->isVisible());
    QCOMPARE(accessibleName(notice()), QStringLiteral("此页面已意外停止，1 秒后重新加载。"));
    QTRY_VERIFY_WITH_TIMEOUT(!notice()->isVisible(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(onScreen(crashing, middle), pageGreen, 10000);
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
    QTRY_VERIFY_WITH_TIMEOUT(!reloads.isEmpty(), 15000);
    QVERIFY2(sinceCrash.elapsed() >= 4500, qPrintable(QString::number(sinceCrash.elapsed())));
    QTRY_VERIFY_WITH_TIMEOUT(!notice()->isVisible(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(onScreen(crashing, middle), pageGreen, 10000);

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
    QTRY_VERIFY_WITH_TIMEOUT(!notice()->isVisible(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(onScreen(crashing, middle), pageGreen, 10000);

    // The user's Reload starts the pace again: the next death is reloaded by itself.
    QVERIFY(crash());
    QTRY_VERIFY(notice()->isVisible());
    QVERIFY(!reload->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!notice()->isVisible(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(onScreen(crashing, middle), pageGreen, 10000);
}

void TestPages::aSecondCopyNeverSharesTheProfile()
{
    // This process holds the profile's lock, taken an hour ago as far as the file shows.
    const QString lock = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/QtWebEngine/Default/tavimora.lock");
    QFile file(lock);
    QVERIFY(file.exists());
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    file.close();

    QTest::ignoreMessage(QtWarningMsg, "Another copy of the program is using the browser profile: "
                                       "this copy keeps no cookies or storage after it ends.");
    WebProfile second;
    QVERIFY(!second.isPersistent());
    QVERIFY(TApplication::current()->webProfile()->isPersistent());
}

TAVIMORA_TEST_MAIN(TestPages)

#include "tst_pages.moc"
