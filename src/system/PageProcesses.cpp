#include "system/PageProcesses.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

bool PageProcesses::end(qint64 pid)
{
    if (pid <= 0)
        return false;
    emit aboutToEnd(pid);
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
