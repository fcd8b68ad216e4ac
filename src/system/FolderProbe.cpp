#include "system/FolderProbe.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>

#include <unistd.h>

int FolderProbe::writeError(const QString &folder)
{
    QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.tavimora-XXXXXX.probe"));
    const int descriptor = ::mkstemps(probe.data(), 6);
    if (descriptor < 0)
        return errno;
    ::close(descriptor);
    ::unlink(probe.constData());
    return 0;
}
