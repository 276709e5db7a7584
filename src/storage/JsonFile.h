#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Whole-file JSON reading and writing for the stores in the data folder.
//
// Reading never loses data: a file that was read but cannot be parsed (or
// holds the wrong kind of JSON value) is moved aside to
// "<name>.bad-<epoch ms>" so the next write cannot overwrite it. At most
// `keptCopies` such copies are kept per file, and a file identical to the
// newest copy is not kept twice. A file that exists but cannot be read at all
// (no permission, an I/O error) is left where it is, and it is not replaced
// until a later read of it succeeds: its content is unknown, not invalid.
//
// Writing is atomic: a private (0600) temporary file beside the target is
// written, synced and renamed over it, replacing a symlink rather than
// writing through it. Any failure keeps the old file and is logged.
namespace JsonFile {

// Unreadable: read, found unusable and moved aside. Failed: could not be
// read; left in place, `error` says why.
enum class ReadStatus { Ok, Missing, Unreadable, Failed };

struct ObjectResult {
    ReadStatus status = ReadStatus::Missing;
    QJsonObject object;
    QString error;
};

struct ArrayResult {
    ReadStatus status = ReadStatus::Missing;
    QJsonArray array;
    QString error;
};

ObjectResult readObject(const QString& path);
ArrayResult readArray(const QString& path);

constexpr int keptCopies = 5;

// A file whose last read failed, and why.
struct ReadFailure {
    QString path;
    QString error;
    bool operator==(const ReadFailure&) const = default;
};

// The files whose last read failed, in path order. Each read of a file
// updates its entry; a write to a file listed here is refused.
QList<ReadFailure> readFailures();

// A file that was read but could not be used, and the copy that keeps its
// content now.
struct SetAside {
    QString path;
    QString copy;
    bool operator==(const SetAside&) const = default;
};

// The files moved aside in this run whose copies are still there, oldest
// first.
QList<SetAside> setAside();

// Called, on the thread that read or moved the file, whenever readFailures()
// or setAside() change; one handler at a time, none to stop.
void onProblemsChanged(std::function<void()> handler);

// Moves an unreadable file out of the way; returns the path of the copy that
// now holds its content, or empty when nothing was moved.
QString moveAside(const QString& path);

// Keeps the file's current content beside it (as moveAside names it) while
// leaving it in place, before a rewrite that drops parts it could not read.
// Returns the copy's path, or empty when no copy could be kept.
QString keepCopy(const QString& path);

// Before a store rewrites `path` whole from what it could read of it: when
// `usable` (the number of elements the store reads from an array) says some
// elements of the stored list would be dropped, keeps the file beside it
// first. False when a copy was needed and could not be kept; the rewrite must
// not happen then.
bool keepBeforeDropping(const QString& path, qsizetype (*usable)(const QJsonArray&));

// Writes the bytes atomically (see above); false, with a log line, when
// anything fails, and then the old file is unchanged. Refused for a file
// whose last read failed.
bool writeBytes(const QString& path, const QByteArray& bytes);

// Appends the bytes to the file (created 0600, never through a symlink), and
// with `sync` waits until they are on disk; false when that failed, and then
// the file is as it was.
bool appendLine(const QString& path, const QByteArray& line, bool sync);

// Why the last write or append on this thread failed ("No space left on
// device", or why the folder cannot be used); empty after one that worked,
// and for a write refused because the file could not be read.
QString lastWriteError();

// Writes the document atomically; pretty-printed unless `compact`. False when
// it did not reach the disk.
// QJsonDocument already writes object keys in sorted order.
bool write(const QString& path, const QJsonDocument& doc, bool compact = false);
inline bool write(const QString& path, const QJsonObject& object, bool compact = false)
{
    return write(path, QJsonDocument(object), compact);
}
inline bool write(const QString& path, const QJsonArray& array, bool compact = false)
{
    return write(path, QJsonDocument(array), compact);
}

} // namespace JsonFile
