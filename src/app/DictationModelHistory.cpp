// The session's copy of the history and the changes it asks of the file.
#include "app/DictationModel.h"

#include "storage/DictationJournal.h"
#include "storage/History.h"

#include <QFutureWatcher>

#include <algorithm>

QFuture<History::Written> DictationModel::changeHistory(const QList<HistoryEntry>& next,
    QFuture<History::Written> write)
{
    ++historyWrites_;
    auto* watcher = new QFutureWatcher<History::Written>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        --historyWrites_;
        // A later change is still on its way; its answer will tell.
        if (historyWrites_ > 0 || watcher->future().resultCount() == 0)
            return;
        const History::Written written = watcher->result();
        if (!written.asExpected)
            setHistory(written.stored);
    });
    watcher->setFuture(write);
    setHistory(next);
    return write;
}

void DictationModel::foldJournal()
{
    const QList<DictationJournal::Pending> pending = DictationJournal::pending();
    bool kept = true;
    if (!pending.isEmpty()) {
        const QList<HistoryEntry> stored = History::load();
        for (const DictationJournal::Pending& p : pending) {
            const auto has = [&](const HistoryEntry& e) { return e.id == p.id; };
            if (p.entry && std::none_of(stored.cbegin(), stored.cend(), has))
                kept = History::append(*p.entry) && kept;
            if (p.record && !p.logged) {
                services_.vocabulary->writeTrainingLog(*p.record);
                DictationJournal::noteLogged(p.id);
            }
        }
    }
    // A history that cannot be written now (one that could not be read is
    // never written) gets the entries at a later start.
    if (kept)
        DictationJournal::clear();
    else
        DictationJournal::holdOver();
}

void DictationModel::reloadHistory()
{
    setHistory(History::load());
}

QFuture<History::Written> DictationModel::addToHistory(const HistoryEntry& entry)
{
    // As the file will read back: first, at most the limit, newest first.
    QList<HistoryEntry> next = history_;
    next.prepend(entry);
    if (next.size() > History::maxEntries)
        next.resize(History::maxEntries);
    std::stable_sort(next.begin(), next.end(),
        [](const HistoryEntry& a, const HistoryEntry& b) { return a.at > b.at; });
    return changeHistory(next, History::queueAppend(entry, next));
}

QList<HistoryEntry> DictationModel::historyUpdated(const QString& id, const QString& text, qint64 words) const
{
    QList<HistoryEntry> next = history_;
    const auto it = std::find_if(next.begin(), next.end(), [&](const HistoryEntry& e) { return e.id == id; });
    if (it != next.end()) {
        it->text = text;
        it->words = words;
    }
    return next;
}

void DictationModel::removeFromHistory(const QString& id)
{
    QList<HistoryEntry> next = history_;
    next.removeIf([&](const HistoryEntry& e) { return e.id == id; });
    changeHistory(next, History::queueRemove(id, next));
}

void DictationModel::clearHistory()
{
    changeHistory({}, History::queueSave({}, {}));
}
