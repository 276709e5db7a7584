#include "audio/RecordingFolder.h"

#include "storage/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace RecordingFolder {

QString path()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/vocelle/recordings");
}

QString ensure()
{
    const QString dir = path();
    return DataFolder::ensurePrivate(dir).isEmpty() ? dir : QString();
}

QString newRecordingPath()
{
    return path() + QStringLiteral("/vocelle-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".caf");
}

bool outOfSpace()
{
    // The folder, or the nearest folder above it that is there.
    QString dir = path();
    struct statvfs fs {};
    while (::statvfs(QFile::encodeName(dir).constData(), &fs) != 0) {
        const QString up = QFileInfo(dir).path();
        if (up == dir)
            return false;
        dir = up;
    }
    return double(fs.f_bavail) * double(fs.f_frsize) < 1024.0 * 1024.0;
}

} // namespace RecordingFolder
