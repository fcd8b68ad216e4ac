#pragma once

#include <QByteArray>
#include <QLoggingCategory>

// The program's own lines on standard error (the sandbox turned off as root, a private
// profile, a missing skin or translation) are logged in this category.
Q_DECLARE_LOGGING_CATEGORY(lcProgram)

// Keeps standard error for the program's own lines. The engine's processes and Qt write their
// chatter there (GPU errors, fontconfig, page consoles, Qt's warnings), which only alarms a user.
// Unless TAVIMORA_DEBUG is set, the engine gets /dev/null as its standard error and only the
// program's lines reach the real one; with it set, everything is printed as Qt and the engine
// print it.
namespace ProgramOutput {

// Before anything else, and before the engine starts its processes: from then on every message
// of Qt's is handled here, and nowhere else.
void begin();
bool debugging();
// One line to the real standard error, whatever Qt's logging is doing.
void writeLine(const QByteArray &line);

// Sees each of Qt's messages first while it is set; returns whether it took the message (to hold
// it back, say), so that it goes no further.
using MessageTaker = bool (*)(QtMsgType type, const QMessageLogContext &context, const QString &text);
// One at a time; nullptr for none.
void setMessageTaker(MessageTaker taker);
// A message handled as one of Qt's own is, the taker left out: for one it held back.
void handle(QtMsgType type, const QMessageLogContext &context, const QString &text);

} // namespace ProgramOutput
