#include "system/OpenFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

// Whether this process holds a descriptor on the file at path.
bool isOpen(const QString &path)
{
#ifdef Q_OS_LINUX
    const QString target = QFileInfo(path).absoluteFilePath();
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    const QStringList names = descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (QFile::symLinkTarget(descriptors.filePath(name)) == target)
            return true;
    }
#else
    Q_UNUSED(path);
#endif
    return false;
}

} // namespace

bool OpenFiles::waitUntilClosed(const QString &path, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    while (isOpen(path)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}
