#include "system/ProcessSetup.h"

#include "system/PageAccessibility.h"
#include "system/ProgramOutput.h"
#include "system/Rendering.h"
#include "system/WindowSystemStart.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>

#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

bool sandboxTurnedOff = false;

void loadTranslations()
{
    // Qt's own dialogs and buttons, and the texts of the page actions and menus.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QString &catalogue : {QStringLiteral("qtbase_zh_CN"), QStringLiteral("qtwebengine_zh_CN")}) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(catalogue, folder)) {
            translator->setParent(QCoreApplication::instance());
            QCoreApplication::installTranslator(translator.release());
        } else {
            qCWarning(lcProgram, "Qt's Chinese translation %s is missing in %s: Qt's own dialogs and "
                      "menus keep Qt's language.", qPrintable(catalogue), qPrintable(folder));
        }
    }
}

} // namespace

void ProcessSetup::prepare()
{
    ProgramOutput::begin();
    // The engine lists its whole configuration at start; that is for debugging it, not for users.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    // One language whatever the system's: the engine's menus and error pages in Chinese too.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China));
    QByteArray engineFlags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!engineFlags.contains("--lang="))
        engineFlags += " --lang=zh-CN";
    // Pages out of view keep their process's priority: a game left running in another tab goes
    // on as in the tab in front. The engine lowers it only where it may raise it again (as root,
    // or with a nice limit most users do not have), so this gives everyone what most users get.
    if (!engineFlags.contains("--disable-renderer-backgrounding"))
        engineFlags += " --disable-renderer-backgrounding";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", engineFlags.trimmed());
#ifdef Q_OS_UNIX
    // Chromium refuses to start its sandbox as root and the whole process dies. As any other
    // user the sandbox stays on.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        sandboxTurnedOff = true;
    }
#endif
    WindowSystemStart::begin();
}

void ProcessSetup::complete()
{
    // Said once the program is sure to start: without a display the one line is about that.
    WindowSystemStart::end();
    // Before the engine starts: it reads these choices when its first view is made.
    Rendering::choose();
    if (const QByteArray accessibility = PageAccessibility::chooseSwitch(); !accessibility.isEmpty())
        qputenv(PageAccessibility::engineSwitch, accessibility);
    if (sandboxTurnedOff)
        qCWarning(lcProgram, "Running as root: the web page sandbox is turned off.");
    loadTranslations();
}
