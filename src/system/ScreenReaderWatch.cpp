#include "system/ScreenReaderWatch.h"

#include "system/AccessibilityBus.h"

#if defined(Q_OS_LINUX) && defined(TAVIMORA_DBUS)
#include <QDBusConnection>
#endif

ScreenReaderWatch::ScreenReaderWatch(QObject *parent)
    : QObject(parent)
{
#if defined(Q_OS_LINUX) && defined(TAVIMORA_DBUS)
    // D-Bus names its signal handlers by their signature: the old connect syntax is D-Bus's own.
    if (AccessibilityBus::screenReaderEnabled()) {
        QDBusConnection::sessionBus().connect(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                              QStringLiteral("org.freedesktop.DBus.Properties"),
                                              QStringLiteral("PropertiesChanged"), this,
                                              SLOT(statusChanged(QString, QVariantMap, QStringList)));
        return;
    }
    const QString bus = AccessibilityBus::address();
    if (bus.isEmpty())
        return;
    // The registry's signal carries the listener and its event, and in newer versions the event's
    // properties too; a handler is called only for the arguments it takes in full.
    QDBusConnection registry = QDBusConnection::connectToBus(bus, QStringLiteral("tavimora-accessibility-watch"));
    for (const char *handler : {SLOT(listenerRegistered(QString, QString)),
                                SLOT(listenerRegistered(QString, QString, QStringList))}) {
        registry.connect(QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
                         QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("EventListenerRegistered"),
                         this, handler);
    }
#endif
}

void ScreenReaderWatch::listenerRegistered(const QString &, const QString &)
{
    emit started();
}

void ScreenReaderWatch::listenerRegistered(const QString &, const QString &, const QStringList &)
{
    emit started();
}

void ScreenReaderWatch::statusChanged(const QString &interface, const QVariantMap &changed, const QStringList &)
{
    if (interface == QLatin1String("org.a11y.Status") && changed.value(QStringLiteral("ScreenReaderEnabled")).toBool())
        emit started();
}
