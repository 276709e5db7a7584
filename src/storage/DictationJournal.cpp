#include "storage/DictationJournal.h"

#include "storage/DataFolder.h"
#include "storage/History.h"
#include "storage/JsonFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QSet>

namespace DictationJournal {

namespace {

QSet<QString>& onTheirWay()
{
    static QSet<QString> ids;
    return ids;
}

// The journal holds dictations of an earlier run that are not folded in yet.
bool& heldOver()
{
    static bool held = false;
    return held;
}

bool appendLine(const QJsonObject& object, bool sync)
{
    return DataFolder::ensure()
        && JsonFile::appendLine(path(), QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n', sync);
}

} // namespace

QString path()
{
    return DataFolder::file(QStringLiteral("pending_dictations.jsonl"));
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

void settle(const QString& id)
{
    QSet<QString>& ids = onTheirWay();
    if (!ids.remove(id) || !ids.isEmpty() || heldOver())
        return;
    clear();
}

QList<Pending> pending()
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Pending> out;
    while (!file.atEnd()) {
        const QJsonObject line = QJsonDocument::fromJson(file.readLine()).object();
        const QString logged = line.value(QLatin1String("logged")).toString();
        if (!logged.isEmpty()) {
            for (Pending& p : out) {
                if (p.id == logged)
                    p.logged = true;
            }
            continue;
        }
        Pending p;
        p.id = line.value(QLatin1String("id")).toString();
        if (p.id.isEmpty())
            continue;
        if (line.value(QLatin1String("entry")).isObject())
            p.entry = History::decode(line.value(QLatin1String("entry")).toObject());
        if (line.value(QLatin1String("record")).isObject())
            p.record = line.value(QLatin1String("record")).toObject();
        out.append(p);
    }
    return out;
}

void holdOver()
{
    heldOver() = true;
}

void clear()
{
    heldOver() = false;
    onTheirWay().clear();
    QFile::remove(path());
}

} // namespace DictationJournal
