#include "audio/RecordingFolder.h"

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
    QDir().mkpath(QFileInfo(dir).absolutePath());
    const QByteArray p = QFile::encodeName(dir);
    ::mkdir(p.constData(), 0700);
    struct stat st {};
    if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return {};
    if ((st.st_mode & 0777) != 0700 && ::chmod(p.constData(), 0700) != 0)
        return {};
    return dir;
}

QString newRecordingPath()
{
    return path() + QStringLiteral("/vocelle-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".caf");
}

} // namespace RecordingFolder
