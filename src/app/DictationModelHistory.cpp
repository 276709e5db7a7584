// The session's copy of the history and the changes it asks of the file.
#include "app/DictationModel.h"

#include "storage/DictationJournal.h"
#include "storage/History.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFutureWatcher>
#include <QPointer>

#include <algorithm>

QFuture<History::Written> DictationModel::changeHistory(const QList<HistoryEntry>& next,
    QFuture<History::Written> write, bool showNow)
{
    ++historyWrites_;
    auto* watcher = new QFutureWatcher<History::Written>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, next, showNow] {
        watcher->deleteLater();
        --historyWrites_;
        // A later change is still on its way; its answer will tell.
        if (historyWrites_ > 0 || watcher->future().resultCount() == 0)
            return;
        const History::Written written = watcher->result();
        if (!written.asExpected)
            setHistory(written.stored);
        else if (!showNow)
            setHistory(next);
    });
    watcher->setFuture(write);
    if (showNow)
        setHistory(next);
    return write;
}

void DictationModel::keepForHistory(const HistoryEntry& entry, QFuture<History::Written> written, bool journaled)
{
    written.then(this, [this, entry, journaled](const History::Written& w) {
        if (!w.saved) {
            unsavedHistory_.append({entry, journaled});
            retryHistory();
        } else if (journaled) {
            DictationJournal::settle(entry.id);
        }
    });
}

void DictationModel::retryHistory()
{
    if (retryingHistory_)
        return;
    retryingHistory_ = true;
    [](QPointer<DictationModel> self) -> QCoro::Task<> {
        // Sooner at first; a file that stays unwritable is tried less often.
        int retryMs = 15'000;
        while (self && !self->unsavedHistory_.isEmpty()) {
            QCoro::Task<> wait = self->services_.sleep(retryMs);
            co_await std::move(wait);
            if (!self || self->unsavedHistory_.isEmpty())
                break;
            const Unsaved next = self->unsavedHistory_.first();
            // Shown once it is in the file: a full disk would show it and
            // take it back at every try.
            QFuture<History::Written> writing = self->addToHistory(next.entry, false);
            History::Written written;
            written = co_await writing;
            if (!self)
                co_return;
            if (!written.saved) {
                retryMs = std::min(retryMs * 2, 300'000);
                continue;
            }
            retryMs = 15'000;
            self->unsavedHistory_.removeIf([&](const Unsaved& u) { return u.entry.id == next.entry.id; });
            if (next.journaled)
                DictationJournal::settle(next.entry.id);
        }
        if (self)
            self->retryingHistory_ = false;
    }(QPointer<DictationModel>(this));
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
            // A run that ended between the log's write and its note in the
            // journal has written the record already.
            if (p.record && !p.logged) {
                if (!services_.vocabulary->trainingLogHolds(*p.record))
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

QFuture<History::Written> DictationModel::addToHistory(const HistoryEntry& entry, bool showNow)
{
    // As the file will read back: first, at most the limit, newest first.
    QList<HistoryEntry> next = history_;
    next.prepend(entry);
    if (next.size() > History::maxEntries)
        next.resize(History::maxEntries);
    std::stable_sort(next.begin(), next.end(),
        [](const HistoryEntry& a, const HistoryEntry& b) { return a.at > b.at; });
    return changeHistory(next, History::queueAppend(entry, next), showNow);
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
    unsavedHistory_.clear();
    changeHistory({}, History::queueSave({}, {}));
}
