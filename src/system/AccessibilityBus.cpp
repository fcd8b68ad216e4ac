#include "system/AccessibilityBus.h"

#if defined(Q_OS_LINUX) && defined(TAVIMORA_DBUS)
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

namespace {

// A desktop that does not answer within this is taken to say nothing.
constexpr int answerMs = 1000;

QDBusMessage ask(QDBusConnection bus, const QString &service, const QString &path, const QString &interface,
                 const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    return bus.call(call, QDBus::Block, answerMs);
}

bool answered(const QDBusMessage &reply)
{
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
}

// Whether the desktop's accessibility bus runs: asked first, so that a call never starts it.
bool running()
{
    QDBusConnection session = QDBusConnection::sessionBus();
    return session.isConnected() && session.interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus"));
}

} // namespace

std::optional<bool> AccessibilityBus::screenReaderEnabled()
{
    if (!running())
        return std::nullopt;
    const QDBusMessage reply =
        ask(QDBusConnection::sessionBus(), QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
            {QStringLiteral("org.a11y.Status"), QStringLiteral("ScreenReaderEnabled")});
    if (!answered(reply))
        return std::nullopt;
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

QString AccessibilityBus::address()
{
    if (!running())
        return {};
    const QDBusMessage reply = ask(QDBusConnection::sessionBus(), QStringLiteral("org.a11y.Bus"),
                                   QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
                                   QStringLiteral("GetAddress"));
    return answered(reply) ? reply.arguments().constFirst().toString() : QString();
}

bool AccessibilityBus::toolListening()
{
    const QString where = address();
    if (where.isEmpty())
        return false;
    const QString name = QStringLiteral("tavimora-accessibility-probe");
    bool listening = false;
    {
        const QDBusMessage reply = ask(QDBusConnection::connectToBus(where, name),
                                       QStringLiteral("org.a11y.atspi.Registry"),
                                       QStringLiteral("/org/a11y/atspi/registry"),
                                       QStringLiteral("org.a11y.atspi.Registry"),
                                       QStringLiteral("GetRegisteredEvents"));
        if (answered(reply)) {
            // An array of (listener, event): any entry is a tool listening.
            const QDBusArgument events = reply.arguments().constFirst().value<QDBusArgument>();
            events.beginArray();
            listening = !events.atEnd();
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return listening;
}

#else

std::optional<bool> AccessibilityBus::screenReaderEnabled()
{
    return std::nullopt;
}

bool AccessibilityBus::toolListening()
{
    return false;
}

QString AccessibilityBus::address()
{
    return {};
}

#endif
