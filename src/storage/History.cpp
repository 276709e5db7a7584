#include "storage/History.h"

#include "storage/DataFolder.h"
#include "storage/JsonFile.h"
#include "storage/JsonNumbers.h"
#include "storage/SerialQueue.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPromise>

#include <algorithm>
#include <cmath>
#include <memory>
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

void sortNewestFirst(QList<HistoryEntry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(),
        [](const HistoryEntry& a, const HistoryEntry& b) { return a.at > b.at; });
}

Loaded loadChecked(const QString& file)
{
    Loaded result;
    const JsonFile::ArrayResult read = JsonFile::readArray(file);
    for (const QJsonValue& element : read.array) {
        const auto entry = element.isObject() ? decode(element.toObject()) : std::nullopt;
        if (entry)
            result.entries.append(*entry);
        else
            result.skippedMalformed = true;
    }
    sortNewestFirst(result.entries);
    return result;
}

// A rewrite drops elements that could not be read; keep a copy of the
// original file beside it first so nothing hand-written is lost (and no
// rewrite without that copy).
bool writeEntries(const QString& file, const QList<HistoryEntry>& entries)
{
    QJsonArray array;
    for (const HistoryEntry& e : entries)
        array.append(encode(e));
    return JsonFile::write(file, array);
}

bool saveReplacing(const QString& file, const Loaded& loaded, const QList<HistoryEntry>& entries)
{
    if (loaded.skippedMalformed && JsonFile::keepCopy(file).isEmpty()) {
        qWarning("[Vocelle] Not saving the history: entries it cannot read would be lost");
        return false;
    }
    return writeEntries(file, entries);
}

// What the file holds after a write of `entries` that succeeded or not. A
// written list reads back as itself, sorted.
Written outcome(bool saved, QList<HistoryEntry> entries, const Loaded& before)
{
    if (!saved)
        return {false, false, before.entries, JsonFile::lastWriteError()};
    sortNewestFirst(entries);
    return {true, false, std::move(entries)};
}

Written appendTo(const QString& file, const QList<HistoryEntry>& added)
{
    const Loaded loaded = loadChecked(file);
    QList<HistoryEntry> entries = added + loaded.entries;
    if (entries.size() > maxEntries)
        entries.resize(maxEntries);
    return outcome(saveReplacing(file, loaded, entries), entries, loaded);
}

Written updateIn(const QString& file, const QString& id, const QString& text, qint64 words)
{
    const Loaded loaded = loadChecked(file);
    QList<HistoryEntry> entries = loaded.entries;
    const auto it = std::find_if(entries.begin(), entries.end(),
        [&](const HistoryEntry& e) { return e.id == id; });
    if (it == entries.end())
        return {false, false, loaded.entries};
    it->text = text;
    it->words = words;
    return outcome(saveReplacing(file, loaded, entries), entries, loaded);
}

Written removeFrom(const QString& file, const QString& id)
{
    const Loaded loaded = loadChecked(file);
    QList<HistoryEntry> entries = loaded.entries;
    entries.removeIf([&](const HistoryEntry& e) { return e.id == id; });
    return outcome(saveReplacing(file, loaded, entries), entries, loaded);
}

Written saveTo(const QString& file, const QList<HistoryEntry>& entries)
{
    if (writeEntries(file, entries))
        return outcome(true, entries, {});
    const QString why = JsonFile::lastWriteError();
    return {false, false, loadChecked(file).entries, why};
}

// The one writer of the history file.
SerialQueue& writer()
{
    static SerialQueue queue;
    return queue;
}

// Runs `job` on the writer in its turn and hands its result to the future,
// compared there with what the caller expects, so a long list is neither
// compared nor freed on the caller's thread.
template<typename Job>
QFuture<Written> queued(Job job, const QList<HistoryEntry>& expected)
{
    auto promise = std::make_shared<QPromise<Written>>();
    QFuture<Written> future = promise->future();
    promise->start();
    writer().post([promise, job = std::move(job), expect = QList<HistoryEntry>(expected)]() mutable {
        Written written = job();
        written.asExpected = written.stored == expect;
        if (written.saved && written.asExpected)
            written.stored.clear();
        expect.clear();
        promise->addResult(std::move(written));
        promise->finish();
    });
    return future;
}

// Runs `job` on the writer in its turn and waits for it.
template<typename Job>
auto waitedFor(Job job) -> decltype(job())
{
    if (writer().onWorker())
        return job();
    std::optional<decltype(job())> result;
    writer().post([&] { result = job(); });
    writer().wait();
    return std::move(*result);
}

} // namespace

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
    return waitedFor([file = path()] { return loadChecked(file).entries; });
}

bool append(const HistoryEntry& entry)
{
    return append(QList<HistoryEntry> {entry}).saved;
}

Written append(const QList<HistoryEntry>& entries)
{
    return waitedFor([file = path(), &entries] { return appendTo(file, entries); });
}

bool update(const QString& id, const QString& text, qint64 words)
{
    return waitedFor([file = path(), &id, &text, words] { return updateIn(file, id, text, words); }).saved;
}

void remove(const QString& id)
{
    waitedFor([file = path(), &id] { return removeFrom(file, id); });
}

void save(const QList<HistoryEntry>& entries)
{
    waitedFor([file = path(), &entries] { return saveTo(file, entries); });
}

QFuture<Written> queueAppend(const HistoryEntry& entry, const QList<HistoryEntry>& expected)
{
    return queueAppend(QList<HistoryEntry> {entry}, expected);
}

QFuture<Written> queueAppend(const QList<HistoryEntry>& entries, const QList<HistoryEntry>& expected)
{
    return queued([file = path(), entries] { return appendTo(file, entries); }, expected);
}

QFuture<Written> queueUpdate(const QString& id, const QString& text, qint64 words,
    const QList<HistoryEntry>& expected)
{
    return queued([file = path(), id, text, words] { return updateIn(file, id, text, words); }, expected);
}

QFuture<Written> queueRemove(const QString& id, const QList<HistoryEntry>& expected)
{
    return queued([file = path(), id] { return removeFrom(file, id); }, expected);
}

QFuture<Written> queueSave(const QList<HistoryEntry>& entries, const QList<HistoryEntry>& expected)
{
    return queued([file = path(), entries] { return saveTo(file, entries); }, expected);
}

void flush()
{
    writer().wait();
}

} // namespace History
