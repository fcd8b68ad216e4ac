#include "system/ProgramOutput.h"

#include <QString>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcProgram, "tavimora")

namespace {

bool debugOutput = false;
int realStderr = -1;
QtMessageHandler qtHandler = nullptr;
ProgramOutput::MessageTaker messageTaker = nullptr;

void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (messageTaker && messageTaker(type, context, text))
        return;
    ProgramOutput::handle(type, context, text);
}

} // namespace

void ProgramOutput::handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (debugOutput) {
        if (qtHandler)
            qtHandler(type, context, text);
        else
            ProgramOutput::writeLine(text.toLocal8Bit());
        return;
    }
    const bool ours = context.category && qstrcmp(context.category, lcProgram().categoryName()) == 0;
    if (ours || type == QtFatalMsg)
        ProgramOutput::writeLine(text.toLocal8Bit());
}

void ProgramOutput::setMessageTaker(MessageTaker taker)
{
    messageTaker = taker;
}

void ProgramOutput::begin()
{
    if (qtHandler)
        return;
    debugOutput = qEnvironmentVariableIsSet("TAVIMORA_DEBUG");
    qtHandler = qInstallMessageHandler(onMessage);
#ifdef Q_OS_UNIX
    if (debugOutput)
        return;
    // The engine's processes inherit standard error: they get /dev/null, the program keeps the
    // real one for itself, not inherited by anyone.
    const int kept = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (kept >= 0 && null >= 0 && ::dup2(null, STDERR_FILENO) >= 0)
        realStderr = kept;
    else if (kept >= 0)
        ::close(kept);
    if (null >= 0)
        ::close(null);
#endif
}

bool ProgramOutput::debugging()
{
    return debugOutput;
}

void ProgramOutput::writeLine(const QByteArray &line)
{
    const QByteArray text = line + '\n';
#ifdef Q_OS_UNIX
    if (realStderr >= 0) {
        for (qsizetype done = 0; done < text.size();) {
            const ssize_t written =
                ::write(realStderr, text.constData() + done, size_t(text.size() - done));
            if (written <= 0)
                return;
            done += written;
        }
        return;
    }
#endif
    std::fputs(text.constData(), stderr);
    std::fflush(stderr);
}
