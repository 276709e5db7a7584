#include "storage/History.h"

#include "storage/DataFolder.h"
#include "storage/JsonFile.h"
#include "storage/JsonNumbers.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <optional>

namespace History {

namespace {

struct Loaded {
    QList<HistoryEntry> entries;
    bool skippedMalformed = false; // some element could not be read
};

double numberOrZero(const QJsonObject& o, const char* key)
{
    return JsonNumbers::finiteDouble(o.value(QLatin1String(key))).value_or(0.0);
}

std::optional<HistoryEntry> decode(const QJsonObject& o)
{
    const QJsonValue text = o.value(QLatin1String("text"));
    if (!text.isString())
        return std::nullopt;
    HistoryEntry e;
    e.text = text.toString();
    e.at = numberOrZero(o, "at");
    const QJsonValue id = o.value(QLatin1String("id"));
    if (id.isString()) {
        e.id = id.toString();
    } else {
        // Hand-edited times beyond the 64-bit range have no legacy id.
        if (!JsonNumbers::truncationFits(e.at))
            return std::nullopt;
        e.id = QStringLiteral("legacy-") + QString::number(static_cast<qint64>(std::trunc(e.at)))
            + QLatin1Char('-') + QString::number(fnv1a(e.text));
    }
    const QJsonValue raw = o.value(QLatin1String("raw"));
    e.raw = raw.isString() ? raw.toString() : QString();
    e.words = JsonNumbers::exactInteger(o.value(QLatin1String("words"))).value_or(0);
    e.speakMs = numberOrZero(o, "speakMs");
    e.procMs = numberOrZero(o, "procMs");
    e.activeMs = numberOrZero(o, "activeMs");
    const QJsonValue app = o.value(QLatin1String("app"));
    e.app = app.isString() ? app.toString() : QString();
    return e;
}

Loaded loadChecked()
{
    Loaded result;
    const JsonFile::ArrayResult file = JsonFile::readArray(path());
    for (const QJsonValue& element : file.array) {
        const auto entry = element.isObject() ? decode(element.toObject()) : std::nullopt;
        if (entry)
            result.entries.append(*entry);
        else
            result.skippedMalformed = true;
    }
    std::stable_sort(result.entries.begin(), result.entries.end(),
        [](const HistoryEntry& a, const HistoryEntry& b) { return a.at > b.at; });
    return result;
}

// A rewrite drops elements that could not be read; keep a copy of the
// original file beside it first so nothing hand-written is lost (and no
// rewrite without that copy).
bool writeEntries(const QList<HistoryEntry>& entries)
{
    QJsonArray array;
    for (const HistoryEntry& e : entries)
        array.append(encode(e));
    return JsonFile::write(path(), array);
}

bool saveReplacing(const Loaded& loaded, const QList<HistoryEntry>& entries)
{
    if (loaded.skippedMalformed && JsonFile::keepCopy(path()).isEmpty()) {
        qWarning("[Vocelle] Not saving the history: entries it cannot read would be lost");
        return false;
    }
    return writeEntries(entries);
}

} // namespace

QJsonObject encode(const HistoryEntry& e)
{
    return QJsonObject {
        {QStringLiteral("id"), e.id},
        {QStringLiteral("at"), e.at},
        {QStringLiteral("raw"), e.raw},
        {QStringLiteral("text"), e.text},
        {QStringLiteral("words"), e.words},
        {QStringLiteral("speakMs"), e.speakMs},
        {QStringLiteral("procMs"), e.procMs},
        {QStringLiteral("activeMs"), e.activeMs},
        {QStringLiteral("app"), e.app},
    };
}

QString path()
{
    return DataFolder::file(QStringLiteral("history.json"));
}

quint64 fnv1a(const QString& text)
{
    quint64 hash = 14695981039346656037ULL;
    for (const char byte : text.toUtf8()) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ULL;
    }
    return hash;
}

QList<HistoryEntry> load()
{
    return loadChecked().entries;
}

void append(const HistoryEntry& entry)
{
    const Loaded loaded = loadChecked();
    QList<HistoryEntry> entries = loaded.entries;
    entries.prepend(entry);
    if (entries.size() > maxEntries)
        entries.resize(maxEntries);
    saveReplacing(loaded, entries);
}

bool update(const QString& id, const QString& text, qint64 words)
{
    const Loaded loaded = loadChecked();
    QList<HistoryEntry> entries = loaded.entries;
    const auto it = std::find_if(entries.begin(), entries.end(),
        [&](const HistoryEntry& e) { return e.id == id; });
    if (it == entries.end())
        return false;
    it->text = text;
    it->words = words;
    return saveReplacing(loaded, entries);
}

void remove(const QString& id)
{
    const Loaded loaded = loadChecked();
    QList<HistoryEntry> entries = loaded.entries;
    entries.removeIf([&](const HistoryEntry& e) { return e.id == id; });
    saveReplacing(loaded, entries);
}

void save(const QList<HistoryEntry>& entries)
{
    writeEntries(entries);
}

} // namespace History
