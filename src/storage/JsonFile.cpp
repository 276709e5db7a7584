#include "storage/JsonFile.h"

#include "storage/DataFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <mutex>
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

// The files whose last read failed, by absolute path, and those moved aside.
std::mutex failuresLock;
std::map<QString, QString>& failures()
{
    static std::map<QString, QString> map;
    return map;
}

QList<SetAside>& movedAside()
{
    static QList<SetAside> list;
    return list;
}

std::mutex handlerLock;
std::function<void()>& problemsChanged()
{
    static std::function<void()> handler;
    return handler;
}

void tellProblemsChanged()
{
    std::function<void()> handler;
    {
        std::lock_guard lock(handlerLock);
        handler = problemsChanged();
    }
    if (handler)
        handler();
}

QString key(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

// Records the outcome of a read; true when it is news (a failure not known yet).
bool noteRead(const QString& path, const QString& error)
{
    bool news = false;
    bool cleared = false;
    {
        std::lock_guard lock(failuresLock);
        if (error.isEmpty()) {
            cleared = failures().erase(key(path)) > 0;
        } else {
            QString& known = failures()[key(path)];
            news = known != error;
            known = error;
        }
    }
    if (news || cleared)
        tellProblemsChanged();
    return news;
}

std::optional<QString> failedBefore(const QString& path)
{
    std::lock_guard lock(failuresLock);
    const auto it = failures().find(key(path));
    if (it == failures().end())
        return std::nullopt;
    return it->second;
}

enum class Outcome { Missing, Read, Failed };

// The file's bytes; `error` says why a file that is there could not be read.
Outcome readAll(const QString& path, QByteArray& bytes, QString& error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return Outcome::Missing;
        error = QString::fromLocal8Bit(std::strerror(errno));
        return Outcome::Failed;
    }
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            return Outcome::Failed;
        }
        if (n == 0)
            break;
        bytes.append(chunk, n);
    }
    ::close(fd);
    return Outcome::Read;
}

// Reads and parses the file. Missing: nullopt. Read but unparsable: an
// invalid document and `unusable`. Not readable: nullopt and `error`.
std::optional<QJsonDocument> load(const QString& path, bool& unusable, QString& error)
{
    unusable = false;
    QByteArray bytes;
    const Outcome outcome = readAll(path, bytes, error);
    if (outcome == Outcome::Failed) {
        if (noteRead(path, error))
            qWarning("[Vocelle] Could not read %s: %s", qPrintable(path), qPrintable(error));
        return std::nullopt;
    }
    noteRead(path, QString());
    if (outcome == Outcome::Missing)
        return std::nullopt;
    QJsonParseError err {};
    QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError) {
        unusable = true;
        return QJsonDocument();
    }
    return doc;
}

thread_local QString writeError;

bool failedFor(const QString& path, const QString& why)
{
    writeError = why;
    qWarning("[Vocelle] Could not save %s: %s", qPrintable(path), qPrintable(why));
    return false;
}

bool failed(const QString& path, int error)
{
    return failedFor(path, QString::fromLocal8Bit(std::strerror(error)));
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

namespace {

QString movedAsideTo(const QString& path, const QString& copy)
{
    if (copy.isEmpty())
        return copy;
    {
        std::lock_guard lock(failuresLock);
        movedAside().append({key(path), copy});
    }
    tellProblemsChanged();
    return copy;
}

QString moveAsideOnce(const QString& path);

} // namespace

QString moveAside(const QString& path)
{
    return movedAsideTo(path, moveAsideOnce(path));
}

namespace {

QString moveAsideOnce(const QString& path)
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

} // namespace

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

namespace {

// Fills a result from one read; `usable` tells the right kind of document.
template<typename Result, typename Take>
Result readDocument(const QString& path, bool (QJsonDocument::*usable)() const, Take take)
{
    Result r;
    bool unusable = false;
    const auto doc = load(path, unusable, r.error);
    if (!doc) {
        if (!r.error.isEmpty())
            r.status = ReadStatus::Failed;
        return r;
    }
    if (unusable || !((*doc).*usable)()) {
        moveAside(path);
        r.status = ReadStatus::Unreadable;
        return r;
    }
    r.status = ReadStatus::Ok;
    take(r, *doc);
    return r;
}

} // namespace

ObjectResult readObject(const QString& path)
{
    return readDocument<ObjectResult>(path, &QJsonDocument::isObject,
        [](ObjectResult& r, const QJsonDocument& doc) { r.object = doc.object(); });
}

ArrayResult readArray(const QString& path)
{
    return readDocument<ArrayResult>(path, &QJsonDocument::isArray,
        [](ArrayResult& r, const QJsonDocument& doc) { r.array = doc.array(); });
}

QList<ReadFailure> readFailures()
{
    std::lock_guard lock(failuresLock);
    QList<ReadFailure> list;
    for (const auto& [path, error] : failures())
        list.append({path, error});
    return list;
}

QList<SetAside> setAside()
{
    std::lock_guard lock(failuresLock);
    // A copy the user has removed is dealt with.
    movedAside().removeIf([](const SetAside& s) { return !QFileInfo::exists(s.copy); });
    return movedAside();
}

void onProblemsChanged(std::function<void()> handler)
{
    std::lock_guard lock(handlerLock);
    problemsChanged() = std::move(handler);
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    writeError.clear();
    // What could not be read is unknown, not empty: replacing it would
    // lose it.
    if (const auto error = failedBefore(path)) {
        qWarning("[Vocelle] Not saving %s: it could not be read (%s)", qPrintable(path), qPrintable(*error));
        return false;
    }
    const QString dir = QFileInfo(path).absolutePath();
    const QString why = dir == QDir(DataFolder::path()).absolutePath() ? DataFolder::problem()
                                                                       : DataFolder::ensurePrivate(dir);
    if (!why.isEmpty())
        return failedFor(path, why);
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
    writeError.clear();
    const QByteArray file = QFile::encodeName(path);
    const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        writeError = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // A line a crash cut short is ended first: the new one stays whole.
    struct stat st {};
    const bool sized = ::fstat(fd, &st) == 0;
    char last = '\n';
    if (sized && st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) != 1)
        last = '\n';
    const QByteArray bytes = last == '\n' ? line : '\n' + line;
    int error = writeAll(fd, bytes);
    if (error == 0 && sync && ::fdatasync(fd) != 0)
        error = errno;
    // A full disk takes part of a line: what it took goes again, so the
    // file never holds half a record (nor is left empty by this append).
    if (error != 0 && sized) {
        // Where that fails too, the next append ends the cut line first.
        [[maybe_unused]] const bool undone
            = st.st_size == 0 ? ::unlink(file.constData()) == 0 : ::ftruncate(fd, st.st_size) == 0;
    }
    ::close(fd);
    if (error != 0)
        writeError = QString::fromLocal8Bit(std::strerror(error));
    return error == 0;
}

QString lastWriteError()
{
    return writeError;
}

} // namespace JsonFile
