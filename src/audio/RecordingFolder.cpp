#include "audio/RecordingFolder.h"

#include "storage/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <sys/stat.h>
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

} // namespace RecordingFolder
