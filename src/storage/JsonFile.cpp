#include "storage/JsonFile.h"

#include "storage/DataFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes every byte; 0, or the error that stopped it.
int writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        data += n;
        left -= n;
    }
    return 0;
}

} // namespace

namespace JsonFile {

namespace {

// Reads and parses the file; nullopt when it is missing, an invalid document
// (after moving it aside) when it cannot be parsed.
std::optional<QJsonDocument> load(const QString& path, bool& unreadable)
{
    unreadable = false;
    QFile f(path);
    if (!f.exists())
        return std::nullopt;
    if (!f.open(QIODevice::ReadOnly)) {
        unreadable = true;
        return QJsonDocument();
    }
    const QByteArray bytes = f.readAll();
    f.close();
    QJsonParseError err {};
    QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError) {
        unreadable = true;
        return QJsonDocument();
    }
    return doc;
}

bool failed(const QString& path, int error)
{
    qWarning("[Vocelle] Could not save %s: %s", qPrintable(path), std::strerror(error));
    return false;
}

const QString copyMark = QStringLiteral(".bad-");

// The copies kept of `path`, oldest first.
QStringList copiesOf(const QString& path)
{
    const QFileInfo info(path);
    const QString prefix = info.fileName() + copyMark;
    QList<std::pair<qint64, QString>> found;
    for (const QString& name : QDir(info.absolutePath()).entryList({prefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System)) {
        bool ok = false;
        const qint64 stamp = name.mid(prefix.size()).toLongLong(&ok);
        found.append({ok ? stamp : 0, info.absolutePath() + u'/' + name});
    }
    std::sort(found.begin(), found.end());
    QStringList out;
    for (const auto& f : found)
        out.append(f.second);
    return out;
}

QString newestCopy(const QString& path)
{
    const QStringList copies = copiesOf(path);
    return copies.isEmpty() ? QString() : copies.last();
}

void pruneCopies(const QString& path)
{
    QStringList copies = copiesOf(path);
    while (copies.size() > keptCopies)
        QFile::remove(copies.takeFirst());
}

bool sameContent(const QString& a, const QString& b)
{
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    return fa.readAll() == fb.readAll() && fa.error() == QFileDevice::NoError && fb.error() == QFileDevice::NoError;
}

// A copy name not taken yet: "<path>.bad-<epoch ms>", after every copy there
// is so the names keep their order.
QString freeCopyName(const QString& path)
{
    qint64 stamp = QDateTime::currentMSecsSinceEpoch();
    const QString newest = newestCopy(path);
    if (!newest.isEmpty())
        stamp = std::max(stamp, newest.mid(newest.lastIndexOf(copyMark) + copyMark.size()).toLongLong() + 1);
    for (int tries = 0; tries < 1000; ++tries, ++stamp) {
        const QString name = path + copyMark + QString::number(stamp);
        struct stat st {};
        if (::lstat(QFile::encodeName(name).constData(), &st) != 0 && errno == ENOENT)
            return name;
    }
    return {};
}

// A second name for the file (no space needed); empty when links fail here.
QString linkCopy(const QString& path)
{
    const QByteArray from = QFile::encodeName(path);
    for (int tries = 0; tries < 1000; ++tries) {
        const QString target = freeCopyName(path);
        if (target.isEmpty())
            return {};
        if (::link(from.constData(), QFile::encodeName(target).constData()) == 0)
            return target;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

} // namespace

QString moveAside(const QString& path)
{
    const QByteArray from = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(from.constData(), &st) != 0)
        return {};
    const QString newest = newestCopy(path);
    if (!newest.isEmpty() && sameContent(path, newest)) {
        // Already kept: keeping it again would only fill the folder.
        return ::unlink(from.constData()) == 0 ? newest : QString();
    }
    const QString target = linkCopy(path);
    if (target.isEmpty()) {
        const QString fallback = freeCopyName(path);
        if (fallback.isEmpty() || ::rename(from.constData(), QFile::encodeName(fallback).constData()) != 0)
            return {};
        pruneCopies(path);
        return fallback;
    }
    ::unlink(from.constData());
    pruneCopies(path);
    return target;
}

QString keepCopy(const QString& path)
{
    const QString newest = newestCopy(path);
    if (!newest.isEmpty() && sameContent(path, newest))
        return newest;
    // A real copy, not a link: an editor that writes the file in place must
    // not change the copy as well.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    const QString target = freeCopyName(path);
    if (target.isEmpty() || f.error() != QFileDevice::NoError || !writeBytes(target, bytes))
        return {};
    pruneCopies(path);
    return target;
}

bool keepBeforeDropping(const QString& path, qsizetype (*usable)(const QJsonArray&))
{
    const ArrayResult file = readArray(path);
    if (file.status != ReadStatus::Ok || usable(file.array) >= file.array.size())
        return true;
    if (!keepCopy(path).isEmpty())
        return true;
    qWarning("[Vocelle] Not saving %s: entries it cannot read would be lost, and no copy could be kept", qPrintable(path));
    return false;
}

ObjectResult readObject(const QString& path)
{
    ObjectResult r;
    bool unreadable = false;
    const auto doc = load(path, unreadable);
    if (!doc)
        return r;
    if (unreadable || !doc->isObject()) {
        moveAside(path);
        r.status = ReadStatus::Unreadable;
        return r;
    }
    r.status = ReadStatus::Ok;
    r.object = doc->object();
    return r;
}

ArrayResult readArray(const QString& path)
{
    ArrayResult r;
    bool unreadable = false;
    const auto doc = load(path, unreadable);
    if (!doc)
        return r;
    if (unreadable || !doc->isArray()) {
        moveAside(path);
        r.status = ReadStatus::Unreadable;
        return r;
    }
    r.status = ReadStatus::Ok;
    r.array = doc->array();
    return r;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    const QString dir = QFileInfo(path).absolutePath();
    const QString why = dir == QDir(DataFolder::path()).absolutePath() ? DataFolder::problem()
                                                                       : DataFolder::ensurePrivate(dir);
    if (!why.isEmpty()) {
        qWarning("[Vocelle] Could not save %s: %s", qPrintable(path), qPrintable(why));
        return false;
    }
    QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return failed(path, errno);
    const auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(temporary.constData());
        return failed(path, error);
    };
    if (::fchmod(fd, 0600) != 0)
        return abandon(errno);
    if (const int error = writeAll(fd, bytes))
        return abandon(error);
    // On disk before the rename, or a crash could leave an empty file behind it.
    if (::fsync(fd) != 0)
        return abandon(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return failed(path, error);
    }
    // rename() replaces a symlink at `path` itself, never its target.
    if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return failed(path, error);
    }
    const int dirFd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool write(const QString& path, const QJsonDocument& doc, bool compact)
{
    return writeBytes(path, doc.toJson(compact ? QJsonDocument::Compact : QJsonDocument::Indented));
}

bool appendLine(const QString& path, const QByteArray& line, bool sync)
{
    const QByteArray file = QFile::encodeName(path);
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    const bool ok = writeAll(fd, line) == 0 && (!sync || ::fdatasync(fd) == 0);
    ::close(fd);
    return ok;
}

} // namespace JsonFile
