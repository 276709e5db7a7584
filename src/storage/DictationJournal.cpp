#include "storage/DictationJournal.h"

#include "storage/DataFolder.h"
#include "storage/History.h"
#include "storage/JsonFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>

namespace DictationJournal {

namespace {

const QString fileName = QStringLiteral("pending_dictations.jsonl");

QSet<QString>& onTheirWay()
{
    static QSet<QString> ids;
    return ids;
}

// The first place that takes the line.
bool appendLine(const QJsonObject& object, bool sync)
{
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    for (const QString& place : places()) {
        if (DataFolder::ensurePrivate(QFileInfo(place).absolutePath()).isEmpty()
            && JsonFile::appendLine(place, line, sync))
            return true;
    }
    return false;
}

void readInto(const QString& place, QList<Pending>& out, QSet<QString>& logged)
{
    QFile file(place);
    if (!file.open(QIODevice::ReadOnly))
        return;
    while (!file.atEnd()) {
        const QJsonObject line = QJsonDocument::fromJson(file.readLine()).object();
        if (const QString id = line.value(QLatin1String("logged")).toString(); !id.isEmpty()) {
            logged.insert(id);
            continue;
        }
        Pending p;
        p.id = line.value(QLatin1String("id")).toString();
        if (p.id.isEmpty() || std::any_of(out.cbegin(), out.cend(), [&](const Pending& o) { return o.id == p.id; }))
            continue;
        if (line.value(QLatin1String("entry")).isObject())
            p.entry = History::decode(line.value(QLatin1String("entry")).toObject());
        if (line.value(QLatin1String("record")).isObject())
            p.record = line.value(QLatin1String("record")).toObject();
        out.append(p);
    }
}

} // namespace

QString path()
{
    return DataFolder::file(fileName);
}

QStringList places()
{
    QStringList list {path(), DataFolder::cachePath() + u'/' + fileName};
    if (const QString runtime = DataFolder::runtimePath(); !runtime.isEmpty())
        list.append(runtime + QStringLiteral("/pending_dictations-") + DataFolder::runtimeTag() + QStringLiteral(".jsonl"));
    return list;
}

bool record(const QString& id, const std::optional<HistoryEntry>& entry, const std::optional<QJsonObject>& record)
{
    QJsonObject line {{QStringLiteral("id"), id}};
    if (entry)
        line.insert(QStringLiteral("entry"), History::encode(*entry));
    if (record)
        line.insert(QStringLiteral("record"), *record);
    if (!appendLine(line, true))
        return false;
    onTheirWay().insert(id);
    return true;
}

void noteLogged(const QString& id)
{
    // A process that dies now still has this on its way to the disk.
    appendLine({{QStringLiteral("logged"), id}}, false);
}

void adopt(const QStringList& ids)
{
    onTheirWay() = QSet<QString>(ids.cbegin(), ids.cend());
}

void settle(const QString& id)
{
    QSet<QString>& ids = onTheirWay();
    if (!ids.remove(id) || !ids.isEmpty())
        return;
    clear();
}

QList<Pending> pending()
{
    QList<Pending> out;
    QSet<QString> logged;
    for (const QString& place : places())
        readInto(place, out, logged);
    for (Pending& p : out)
        p.logged = logged.contains(p.id);
    return out;
}

void clear()
{
    onTheirWay().clear();
    for (const QString& place : places())
        QFile::remove(place);
}

} // namespace DictationJournal
