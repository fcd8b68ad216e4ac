// Long use, compressed: the program's own main window driven as a user would for a few minutes
// (popup windows opened and closed by clicks, page processes that die and come back, one tab
// navigated again and again), with the process tree's memory and process count taken after a
// warm-up and after each part. Prints one JSON object a line; bench/run_soak.py makes the table.
//
// Run on a virtual desktop with the page server (tests/harness/virtual-desktop.sh).
#include "PageActions.h"
#include "Unit12.h"
#include "components/TApplication.h"
#include "components/TBrowserWindow.h"
#include "components/TWebBrowser.h"
#include "system/ProcessSetup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>

#include <csignal>
#include <cstdio>
#include <map>
#include <set>

using namespace PageActions;

namespace {

const QString site = QStringLiteral("http://www.zorvane.com");

QUrl fixture(const QString &name)
{
    return QUrl(site + QStringLiteral("/fixture/") + name);
}

// This process and all its descendants (the engine's page, GPU and zygote processes).
QList<qint64> processTree()
{
    std::map<qint64, QList<qint64>> children;
    const auto entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children[fields[1].toLongLong()].append(pid);
    }
    QList<qint64> tree = {QCoreApplication::applicationPid()};
    for (qsizetype i = 0; i < tree.size(); ++i)
        tree += children[tree[i]];
    return tree;
}

// Files in /proc have no size: they are read whole rather than up to an end.
QByteArray procFile(qint64 pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 pssKiB(qint64 pid)
{
    const QList<QByteArray> lines = procFile(pid, "smaps_rollup").split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// The engine's name for a process of the tree: its --type switch; the program itself is the
// browser process.
QString processKind(qint64 pid)
{
    const QList<QByteArray> arguments = procFile(pid, "cmdline").split('\0');
    for (const QByteArray &argument : arguments) {
        if (argument.startsWith("--type="))
            return QString::fromLatin1(argument.mid(7));
    }
    return pid == QCoreApplication::applicationPid() ? QStringLiteral("browser") : QStringLiteral("other");
}

// Waits as a user pauses: long enough for the program to hand freed memory back (10 s after the
// last page load or closed window) and until the tree's process count has held still for a few
// seconds (closed windows' page processes take a moment to go). Then reports.
void report(const char *phase, int done, qint64 ms)
{
    QTest::qWait(12000);
    int stableFor = 0;
    qsizetype last = -1;
    for (int i = 0; i < 60 && stableFor < 3; ++i) {
        QTest::qWait(1000);
        const qsizetype count = processTree().size();
        stableFor = count == last ? stableFor + 1 : 0;
        last = count;
    }
    const QList<qint64> tree = processTree();
    qint64 total = 0;
    QJsonObject byKind;
    for (qint64 pid : tree) {
        const qint64 pss = pssKiB(pid);
        const QString kind = processKind(pid);
        total += pss;
        byKind[kind] = byKind[kind].toInteger() + pss;
    }
    const QJsonObject figures{{QStringLiteral("phase"), QLatin1String(phase)},
                              {QStringLiteral("done"), done},
                              {QStringLiteral("seconds"), ms / 1000.0},
                              {QStringLiteral("pss_kib"), total},
                              {QStringLiteral("pss_kib_by_kind"), byKind},
                              {QStringLiteral("processes"), tree.size()}};
    std::printf("%s\n", QJsonDocument(figures).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

TBrowserWindow *newPopup(const QSet<QWidget *> &before)
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        auto *popup = qobject_cast<TBrowserWindow *>(w);
        if (popup && popup->isVisible() && !before.contains(popup))
            return popup;
    }
    return nullptr;
}

// A click on the page's window.open button, then one on the popup's own close button.
bool popupOpenedAndClosed(TWebBrowser *tab)
{
    const auto windows = QApplication::topLevelWidgets();
    const QSet<QWidget *> before(windows.begin(), windows.end());
    if (!clickInPage(tab, QPoint(120, 180)))
        return false;
    QPointer<TBrowserWindow> popup;
    if (!QTest::qWaitFor([&] { return (popup = newPopup(before)); }, 10000))
        return false;
    if (!QTest::qWaitForWindowExposed(popup.data()) || !clickInPage(popup->browser(), QPoint(120, 60)))
        return false;
    return QTest::qWaitFor([&] { return popup.isNull(); }, 10000);
}

// Kills the tab's page process and waits for the page to be back, pressing Reload when the
// tab stops reloading by itself.
bool crashedAndRecovered(TWebBrowser *tab)
{
    QSignalSpy died(tab->page(), &QWebEnginePage::renderProcessTerminated);
    QSignalSpy loaded(tab, &QWebEngineView::loadFinished);
    ::kill(pid_t(tab->page()->renderProcessPid()), SIGKILL);
    if (!died.wait(10000))
        return false;
    QElapsedTimer clock;
    clock.start();
    while (loaded.isEmpty() && clock.elapsed() < 20000) {
        auto *notice = tab->parentWidget()->findChild<QWidget *>(QStringLiteral("crashNotice"));
        auto *reload = notice ? notice->findChild<QPushButton *>(QStringLiteral("noticeAction")) : nullptr;
        if (reload && reload->isVisible())
            reload->click();
        QTest::qWait(50);
    }
    return !loaded.isEmpty() && loaded.last().first().toBool();
}

bool navigated(TWebBrowser *tab, int n)
{
    return loadAndWait(tab, QUrl(site + QStringLiteral("/soak/page-%1.html").arg(n)));
}

// Runs one part count times; returns how many went through.
template <class Step>
int repeat(int count, Step step)
{
    for (int i = 0; i < count; ++i) {
        if (!step(i)) {
            qWarning("step %d failed", i);
            return i;
        }
    }
    return count;
}

// A part's size: the variable's value if set, else the full run's.
int count(const char *variable, int full)
{
    bool set = false;
    const int value = qEnvironmentVariableIntValue(variable, &set);
    return set ? value : full;
}

} // namespace

int main(int argc, char **argv)
{
    ProcessSetup::prepare();
    TApplication app(argc, argv);
    app.Initialize();
    app.CreateForm(Form12);
    Form12->Show();
    if (!QTest::qWaitForWindowExposed(Form12))
        return 1;
    TWebBrowser *tab = Form12->wb1;
    const QUrl opener = fixture(QStringLiteral("popups.html"));
    const QUrl crashing = fixture(QStringLiteral("color.html"));
    const int popups = count("SOAK_POPUPS", 200);
    const int crashes = count("SOAK_CRASHES", 20);
    const int navigations = count("SOAK_NAVIGATIONS", 500);
    const int warmNavigations = count("SOAK_WARM_NAVIGATIONS", 200);

    QElapsedTimer clock;
    clock.start();
    // Everything a while, so that the engine's caches and pools are as large as use makes them
    // (a page process's grow over its first hundred or so documents, then hold).
    if (!loadAndWait(tab, opener) || repeat(10, [&](int) { return popupOpenedAndClosed(tab); }) < 10
        || !loadAndWait(tab, crashing) || repeat(3, [&](int) { return crashedAndRecovered(tab); }) < 3
        || repeat(warmNavigations, [&](int i) { return navigated(tab, 100000 + i); }) < warmNavigations) {
        qWarning("the warm-up failed");
        return 1;
    }
    report("warm", 0, clock.restart());

    loadAndWait(tab, opener);
    int done = repeat(popups, [&](int) { return popupOpenedAndClosed(tab); });
    report("popups", done, clock.restart());
    loadAndWait(tab, crashing);
    done = repeat(crashes, [&](int) { return crashedAndRecovered(tab); });
    report("crashes", done, clock.restart());
    done = repeat(navigations, [&](int i) { return navigated(tab, i); });
    report("navigations", done, clock.restart());
    Form12->close();
    return 0;
}
