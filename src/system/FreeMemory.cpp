#include "system/FreeMemory.h"

#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// How long the program must be quiet before the memory it freed goes back to the system.
constexpr int quietForMs = 10 * 1000;

} // namespace

FreeMemory::FreeMemory(QObject *parent)
    : QObject(parent), m_quiet(new QTimer(this))
{
    m_quiet->setSingleShot(true);
    m_quiet->setInterval(quietForMs);
    connect(m_quiet, &QTimer::timeout, this, &FreeMemory::releaseToSystem);
}

void FreeMemory::releaseSoon()
{
    m_quiet->start();
}

void FreeMemory::releaseToSystem()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
