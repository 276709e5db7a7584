#include "storage/JsonFile.h"

#include "storage/DataFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

} // namespace

QString moveAside(const QString& path)
{
    if (!QFile::exists(path))
        return {};
    const QString target = path + QStringLiteral(".bad-") + QString::number(QDateTime::currentMSecsSinceEpoch());
    if (QFile::rename(path, target))
        return target;
    return {};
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

bool write(const QString& path, const QJsonDocument& doc, bool compact)
{
    const QString dir = QFileInfo(path).absolutePath();
    if (dir == QDir(DataFolder::path()).absolutePath())
        DataFolder::ensure();
    else
        QDir().mkpath(dir);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(doc.toJson(compact ? QJsonDocument::Compact : QJsonDocument::Indented));
    return f.commit();
}

} // namespace JsonFile
