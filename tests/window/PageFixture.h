#pragma once

// What the page tests share: the program's application object with a stand-in for its main window
// (never shown: the windows pages open are adopted beside it and freed when closed), the system's
// opener of other programs' links replaced by one that notes what it is given, a window of its own
// for each test where the fixtures are loaded, and the helpers below. Each feature's tests are a
// program of their own (tst_popups, tst_downloads, tst_dialogs, tst_recovery, tst_keys, tst_print, tst_tabs), so each
// runs on a profile of its own: cookies, storage and answers cannot leak from one into another.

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
#include "components/WebSession.h"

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

inline QUrl fixture(const QString &name)
{
    return QUrl(site + QStringLiteral("/fixture/") + name);
}

inline QList<TBrowserWindow *> openedWindows(const TBrowserWindow *except)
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

inline QString accessibleText(QWidget *widget, QAccessible::Text kind)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(kind) : QString();
}

inline QString accessibleName(QWidget *widget)
{
    return accessibleText(widget, QAccessible::Name);
}

// The names a screen reader can reach in a window: its accessibility tree walked from the window
// down, as the desktop's accessibility bridge walks it.
inline QStringList accessibleTree(QWidget *window)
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
inline bool isChinese(const QString &text)
{
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]{3,}"));
    return text.contains(han) && !text.contains(latin);
}

// A folder for one test inside the harness's scratch folder, which goes when the test ends.
inline QString scratchFolder(const QString &name)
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
        } else if (m_clock.elapsed() > 30000) {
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
inline T *visibleTopLevel()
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
inline QColor onScreen(QWidget *widget, const QPoint &at)
{
    const QPoint global = widget->mapToGlobal(at);
    return widget->screen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage().pixelColor(0, 0);
}

inline bool processAlive(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

} // namespace

using namespace PageActions;

class PageFixture : public QObject
{
protected:
    void startProgram()
    {
            TApplication *app = TApplication::current();
            // Stands for the program's main window, never shown: the windows pages open are adopted
            // beside it and freed when closed.
            TForm *mainForm = nullptr;
            app->CreateForm(mainForm);
            QVERIFY(app->webSession()->isPersistent());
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

    // A window of its own for each test.
    void openHost()
    {
            // In a corner, beside where a main window centres, so that each can be seen on the screen.
            m_host = std::make_unique<TBrowserWindow>(TApplication::current()->webSession());
            m_host->setPosition(TForm::poDesigned);
            m_host->setGeometry(0, 0, 460, 360);
            m_host->Show();
            QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    }

    void closeHost()
    {
            m_host.reset();
            // The downloads window is the profile's and outlives a test; the next one opens it anew.
            if (QWidget *downloads = topLevelNamed(QStringLiteral("downloadsWindow")))
                downloads->close();
    }

    std::unique_ptr<TBrowserWindow> m_host;
    QTemporaryDir m_downloads;
};
