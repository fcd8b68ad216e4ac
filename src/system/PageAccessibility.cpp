#include "system/PageAccessibility.h"

#include <QVersionNumber>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

#if defined(Q_OS_LINUX) && defined(TAVIMORA_DBUS)
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#endif

namespace {

constexpr char engineSwitch[] = "QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY";

// Up to 6.5 the engine builds the tree only when its switch is set at all; from 6.6 on always,
// unless the switch says "0". The engine may be newer than the Qt the program was built with.
bool treeByDefault()
{
    return QVersionNumber::fromString(QLatin1String(qWebEngineVersion())) >= QVersionNumber(6, 6);
}

} // namespace

bool PageAccessibility::screenReaderRunning()
{
#if defined(Q_OS_LINUX) && defined(TAVIMORA_DBUS)
    // Asked as Qt asks: only of a desktop whose accessibility bus already runs, never starting one.
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected() || !session.interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus")))
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.a11y.Status") << QStringLiteral("ScreenReaderEnabled");
    const QDBusMessage reply = session.call(get, QDBus::Block, 1000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
#else
    return false;
#endif
}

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

void PageAccessibility::choose()
{
#ifdef Q_OS_LINUX
    if (qEnvironmentVariableIsSet(engineSwitch))
        return;
    // Qt's own switch for desktops whose assistive tools do not say they run.
    if (qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") || screenReaderRunning())
        qputenv(engineSwitch, "1");
    else if (treeByDefault())
        qputenv(engineSwitch, "0");
#endif
}
