#include "webservices/EngineQuirks.h"

#include "system/OpenFiles.h"

#include <QCoreApplication>

bool EngineQuirks::isLeavePageQuestion(const QString &confirmText)
{
    // The engine's text, in the language the engine's translations give it.
    return confirmText == QCoreApplication::translate(
               "QWebEnginePage", "Are you sure you want to leave this page? Changes that you made may not be saved.");
}

QString EngineQuirks::interruptedDownloadFile(const QString &target)
{
    return target + QStringLiteral(".download");
}

bool EngineQuirks::waitUntilCookiesWritten(const QString &persistentStoragePath, std::chrono::milliseconds limit)
{
    return OpenFiles::waitUntilClosed(persistentStoragePath + QStringLiteral("/Cookies"), limit);
}
