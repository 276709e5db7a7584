#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <optional>

// Whole-file JSON reading and writing for the stores in the data folder.
//
// Reading never loses data: a file that exists but cannot be parsed (or holds
// the wrong kind of JSON value) is moved aside to "<name>.bad-<epoch ms>" so
// the next write cannot overwrite it. Writing is atomic (QSaveFile) and
// creates the data folder when needed.
namespace JsonFile {

enum class ReadStatus { Ok, Missing, Unreadable };

struct ObjectResult {
    ReadStatus status = ReadStatus::Missing;
    QJsonObject object;
};

struct ArrayResult {
    ReadStatus status = ReadStatus::Missing;
    QJsonArray array;
};

ObjectResult readObject(const QString& path);
ArrayResult readArray(const QString& path);

// Moves an unreadable file out of the way; returns the new path, or empty
// when nothing was moved.
QString moveAside(const QString& path);

// Writes the document atomically; pretty-printed unless `compact`.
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
