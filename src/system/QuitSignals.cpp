#include "system/QuitSignals.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> quitSignals = {SIGTERM, SIGINT, SIGHUP};

// The handler only writes to this pair; the event loop reads the other end.
int signalPair[2] = {-1, -1};
// Two signals sent at once may be handled by two threads at the same time: only one of them
// may take the first.
std::atomic<int> signalsSeen{0};
static_assert(std::atomic<int>::is_always_lock_free, "used in a signal handler");

void onQuitSignal(int signal)
{
    if (signalsSeen.fetch_add(1) > 0) {
        // Already closing and asked again: end now, as the default would.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalPair[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

QuitSignals::QuitSignals(QObject *parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPair) != 0) {
        qWarning("Cannot watch for SIGTERM, SIGINT and SIGHUP: %s", strerror(errno));
        return;
    }
    m_notifier = new QSocketNotifier(signalPair[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readSignal);

    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    // While a thread handles one of them, the others wait for it in that thread.
    for (int signal : quitSignals)
        sigaddset(&action.sa_mask, signal);
    for (int signal : quitSignals)
        sigaction(signal, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    if (!m_notifier)
        return;
    for (int signal : quitSignals)
        ::signal(signal, SIG_DFL);
    ::close(signalPair[0]);
    ::close(signalPair[1]);
    signalPair[0] = signalPair[1] = -1;
}

void QuitSignals::readSignal()
{
    unsigned char byte = 0;
    if (::read(signalPair[1], &byte, 1) == 1)
        emit received(byte);
}

#else

QuitSignals::QuitSignals(QObject *parent)
    : QObject(parent)
{
}

QuitSignals::~QuitSignals() = default;

void QuitSignals::readSignal()
{
}

#endif
