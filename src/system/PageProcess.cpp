#include "system/PageProcess.h"

#include <QSet>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace {

QSet<qint64> &ended()
{
    static QSet<qint64> pids;
    return pids;
}

} // namespace

bool PageProcess::end(qint64 pid)
{
    if (pid <= 0)
        return false;
    ended().insert(pid);
#ifdef Q_OS_WIN
    HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid));
    if (!process)
        return false;
    const bool done = ::TerminateProcess(process, 1);
    ::CloseHandle(process);
    return done;
#else
    return ::kill(pid_t(pid), SIGKILL) == 0;
#endif
}

bool PageProcess::endedOnRequest(qint64 pid)
{
    return pid > 0 && ended().contains(pid);
}
