#include "system/PageAccessibility.h"

#include "system/AccessibilityBus.h"

#include <QVersionNumber>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

#ifdef Q_OS_LINUX
namespace {

// Up to 6.5 the engine builds the tree only when its switch is set at all; from 6.6 on always,
// unless the switch says "0". The engine may be newer than the Qt the program was built with.
bool treeByDefault()
{
    return QVersionNumber::fromString(QLatin1String(qWebEngineVersion())) >= QVersionNumber(6, 6);
}

// Whether the desktop says a screen reader runs; where it no longer says, a screen reader is
// known by its listening.
bool screenReaderRunning()
{
    const std::optional<bool> said = AccessibilityBus::screenReaderEnabled();
    return said ? *said : AccessibilityBus::toolListening();
}

} // namespace
#endif

bool PageAccessibility::pagesReadable()
{
#ifdef Q_OS_LINUX
    if (!qEnvironmentVariableIsSet(engineSwitch))
        return treeByDefault();
    return !treeByDefault() || qgetenv(engineSwitch) == "1";
#else
    return true;
#endif
}

QByteArray PageAccessibility::chooseSwitch()
{
#ifdef Q_OS_LINUX
    if (qEnvironmentVariableIsSet(engineSwitch))
        return {};
    // Qt's own switch for desktops whose assistive tools do not say they run.
    if (qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") || screenReaderRunning())
        return "1";
    if (treeByDefault())
        return "0";
#endif
    return {};
}
