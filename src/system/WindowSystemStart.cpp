#include "system/WindowSystemStart.h"

#include "system/ProgramOutput.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstdlib>

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

bool starting = false;
QList<HeldMessage> held;

QByteArray variable(const char *name)
{
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? QByteArray(name) + " is not set" : QByteArray(name) + "=\"" + value + '"';
}

[[noreturn]] void failedToStart()
{
    // Qt's platform plugin says no more than that the display could not be opened ("could not
    // connect to display"), in words of its own. Checked on Qt 6.4.2, 6.8.2, 6.10.2 and 6.11.2
    // (e2e_program: the start without a display and with one that is not there).
    bool displayRefused = false;
    for (const HeldMessage &m : held)
        displayRefused = displayRefused || m.text.contains(QLatin1String("display"), Qt::CaseInsensitive);
    const bool noneNamed =
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (displayRefused || noneNamed) {
        QByteArray looked = variable("DISPLAY") + ", " + variable("WAYLAND_DISPLAY");
        if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            looked += ", " + variable("QT_QPA_PLATFORM");
        ProgramOutput::writeLine("No display could be opened (" + looked + ").");
    } else {
        // Something else stopped the window system, a missing library say: Qt's lines name it.
        for (const HeldMessage &m : held)
            ProgramOutput::writeLine(m.category + ": " + m.text.toLocal8Bit());
        ProgramOutput::writeLine("The window system could not be started.");
    }
    // Nothing has been made that needs tearing down, and Qt is half way through its start.
    std::_Exit(1);
}

// Qt's window-system lines are held back until the start is known to have worked or not.
bool take(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg)
        failedToStart();
    const QByteArray category(context.category ? context.category : "");
    if (!category.startsWith("qt.qpa"))
        return false;
    held.append({type, category, text});
    return true;
}

} // namespace

void WindowSystemStart::begin()
{
    if (starting)
        return;
    starting = true;
    ProgramOutput::setMessageTaker(take);
}

void WindowSystemStart::end()
{
    if (!starting)
        return;
    starting = false;
    ProgramOutput::setMessageTaker(nullptr);
    for (const HeldMessage &m : std::as_const(held)) {
        const QMessageLogContext context(nullptr, 0, nullptr, m.category.constData());
        ProgramOutput::handle(m.type, context, m.text);
    }
    held.clear();
}
