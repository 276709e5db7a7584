#include "storage/DataFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace DataFolder {

QString path()
{
    return QDir::homePath() + QStringLiteral("/.vocelle");
}

QString file(const QString& name)
{
    return path() + QLatin1Char('/') + name;
}

QString cachePath()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/vocelle");
}

QString runtimePath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() || !QDir::isAbsolutePath(runtime) ? QString() : runtime + QStringLiteral("/vocelle");
}

QString runtimeTag()
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(path()), QCryptographicHash::Sha256).toHex().left(12));
}

std::optional<qint64> freeBytes(const QString& folder)
{
    QString dir = folder;
    struct statvfs fs {};
    while (::statvfs(QFile::encodeName(dir).constData(), &fs) != 0) {
        const QString up = QFileInfo(dir).path();
        if (up == dir)
            return std::nullopt;
        dir = up;
    }
    return qint64(fs.f_bavail) * qint64(fs.f_frsize);
}

QString ensurePrivate(const QString& folder)
{
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    const QByteArray p = QFile::encodeName(clean);
    int made = ::mkdir(p.constData(), 0700) == 0 ? 0 : errno;
    if (made == ENOENT) {
        // Missing parents are private as well (mkpath would use the umask).
        const QString parent = QFileInfo(clean).path();
        if (parent != clean) {
            const QByteArray pp = QFile::encodeName(parent);
            struct stat ps {};
            if (::stat(pp.constData(), &ps) != 0) {
                const QString why = ensurePrivate(parent);
                if (!why.isEmpty())
                    return why;
            }
        }
        made = ::mkdir(p.constData(), 0700) == 0 ? 0 : errno;
    }
    struct stat st {};
    if (::lstat(p.constData(), &st) != 0) {
        // What stopped mkdir, not the missing folder lstat then finds.
        const int why = made != 0 && made != EEXIST ? made : errno;
        return clean + QStringLiteral(" cannot be created: ") + QString::fromLocal8Bit(std::strerror(why));
    }
    if (S_ISLNK(st.st_mode))
        return clean + QStringLiteral(" is a symbolic link");
    if (!S_ISDIR(st.st_mode))
        return clean + QStringLiteral(" is not a folder");
    if (st.st_uid != ::getuid())
        return clean + QStringLiteral(" belongs to another user");
    if ((st.st_mode & 07777) != 0700 && ::chmod(p.constData(), 0700) != 0)
        return clean + QStringLiteral(" cannot be made private: ") + QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

QString problem()
{
    return ensurePrivate(path());
}

bool ensure()
{
    return problem().isEmpty();
}

void removeStaleTemporaries()
{
    static const QRegularExpression pattern(QStringLiteral("^.+\\.json\\.[A-Za-z0-9]{6}$"));
    QDir dir(path());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!pattern.match(name).hasMatch())
            continue;
        const QByteArray p = QFile::encodeName(dir.filePath(name));
        struct stat st {};
        if (::lstat(p.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid())
            ::unlink(p.constData());
    }
}

} // namespace DataFolder
