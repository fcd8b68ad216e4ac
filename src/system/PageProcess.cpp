#include "system/PageProcess.h"

#include <QFile>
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

double PageProcess::cpuSeconds(qint64 pid)
{
#ifdef Q_OS_LINUX
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold anything.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // utime and stime, the 14th and 15th fields of the whole line.
    if (fields.size() < 13)
        return -1;
    static const long ticks = ::sysconf(_SC_CLK_TCK);
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(ticks > 0 ? ticks : 100);
#else
    Q_UNUSED(pid);
    return -1;
#endif
}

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
