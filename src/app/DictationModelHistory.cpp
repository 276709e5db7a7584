// The session's copy of the history, the changes it asks of the file, and
// finished dictations the data folder did not take yet.
#include "app/DictationModel.h"

#include "app/A11yAnnounce.h"

#include "storage/DataFolder.h"
#include "storage/DictationJournal.h"
#include "storage/History.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFile>
#include <QFutureWatcher>
#include <QPointer>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// While dictations wait, the disk is looked at this often: they are written
// as soon as it has room again.
constexpr int spaceCheckMs = 2'000;
// Failures that room on the disk does not mend are tried again after this
// long, then less and less often.
constexpr int firstRetryMs = 15'000;
constexpr int longestRetryMs = 300'000;
// What a take still being processed when the process ends may take to be
// transcribed.
constexpr auto leavingBudget = std::chrono::seconds(20);

bool diskFull(const QString& error)
{
    for (const int code : {ENOSPC, EDQUOT}) {
        if (error.contains(QString::fromLocal8Bit(std::strerror(code))))
            return true;
    }
    return false;
}

QString dictations(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 dictation") : QStringLiteral("%1 dictations").arg(count);
}

} // namespace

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

void DictationModel::keepDictation(const QString& id, const std::optional<HistoryEntry>& entry,
                                   const std::optional<QJsonObject>& record, bool journaled)
{
    if (record) {
        if (services_.vocabulary->writeTrainingLog(*record)) {
            if (journaled)
                DictationJournal::noteLogged(id);
        } else {
            unsaved_.append({id, std::nullopt, record, journaled});
            saveError_ = JsonFile::lastWriteError();
            sayNotSaved();
            retryUnsaved();
        }
    }
    if (!entry) {
        if (journaled && std::none_of(unsaved_.cbegin(), unsaved_.cend(), [&](const Unsaved& u) { return u.id == id; }))
            DictationJournal::settle(id);
        return;
    }
    const QList<HistoryEntry> entries {*entry};
    addToHistory(entries).then(this, [this, entries, journaled](const History::Written& written) {
        historyTook(entries, written, journaled);
    });
}

void DictationModel::historyTook(const QList<HistoryEntry>& entries, const History::Written& written, bool journaled)
{
    bool news = false;
    for (const HistoryEntry& e : entries) {
        auto it = std::find_if(unsaved_.begin(), unsaved_.end(), [&](const Unsaved& u) { return u.id == e.id; });
        if (written.saved) {
            if (it != unsaved_.end())
                it->entry.reset();
            else if (journaled)
                DictationJournal::settle(e.id);
            continue;
        }
        news = news || it == unsaved_.end() || !it->entry;
        if (it != unsaved_.end())
            it->entry = e;
        else
            unsaved_.append({e.id, e, std::nullopt, journaled});
    }
    if (!written.saved)
        saveError_ = written.error;
    dropSaved();
    if (news)
        sayNotSaved();
    retryUnsaved();
}

void DictationModel::sayNotSaved()
{
    refreshSaveProblem();
    // In the status line too, once the dictation has said how its text
    // landed, where nothing else is being said; the home screen and the tray
    // menu keep saying it.
    post([this] {
        if (leaving_ || saveProblem_.isEmpty() || (status_ != restingStatus() && status_ != savedFlash_))
            return;
        savedFlash_ = saveProblemShort();
        flashStatus(savedFlash_);
    });
}

bool DictationModel::writeWaitingRecords()
{
    bool all = true;
    for (Unsaved& u : unsaved_) {
        if (!u.record)
            continue;
        if (!services_.vocabulary->writeTrainingLog(*u.record)) {
            saveError_ = JsonFile::lastWriteError();
            all = false;
            break;
        }
        if (u.journaled)
            DictationJournal::noteLogged(u.id);
        u.record.reset();
    }
    dropSaved();
    return all;
}

QList<HistoryEntry> DictationModel::waitingEntries() const
{
    QList<HistoryEntry> entries;
    for (const Unsaved& u : unsaved_) {
        if (u.entry)
            entries.append(*u.entry);
    }
    return entries;
}

void DictationModel::dropSaved()
{
    for (auto it = unsaved_.begin(); it != unsaved_.end();) {
        if (it->entry || it->record) {
            ++it;
            continue;
        }
        if (it->journaled)
            DictationJournal::settle(it->id);
        it = unsaved_.erase(it);
    }
    if (unsaved_.isEmpty())
        saveError_.clear();
    refreshSaveProblem();
}

void DictationModel::refreshSaveProblem()
{
    const bool forHistory = std::any_of(unsaved_.cbegin(), unsaved_.cend(), [](const Unsaved& u) { return bool(u.entry); });
    const QString text = saveProblemText(unsaved_.size(), forHistory, saveError_, countOnlyInMemory());
    if (text == saveProblem_)
        return;
    saveProblem_ = text;
    // Nothing is shown any more once the process is ending.
    if (!leaving_)
        Q_EMIT saveProblemChanged();
}

QString DictationModel::saveProblemText(qsizetype count, bool forHistory, const QString& error, qsizetype inMemory)
{
    // A file that could not be read is refused without an error of its own:
    // that is said on its own.
    if (count == 0 || error.isEmpty())
        return {};
    const QString what = count == 1 ? QStringLiteral("One dictation could not") : dictations(count) + QStringLiteral(" could not");
    const QString where = forHistory ? QStringLiteral("History") : QStringLiteral("the training log");
    const QString them = count == 1 ? QStringLiteral("it") : QStringLiteral("them");
    if (inMemory > 0) {
        const QString held = inMemory == count ? them
            : inMemory == 1 ? QStringLiteral("1 of them") : QStringLiteral("%1 of them").arg(inMemory);
        const QString lost = inMemory == 1 ? QStringLiteral("it is") : QStringLiteral("they are");
        return QStringLiteral("%1 be saved to %2, and no other place on disk took %3 either (%4). Vocelle holds %5 "
                              "only in memory: %6 lost if Vocelle ends before there is room. Copy the words to keep "
                              "them, and free up some space on the disk that holds ~/.vocelle.")
            .arg(what, where, them, error, held, lost);
    }
    if (diskFull(error))
        return QStringLiteral("%1 be saved to %2: the disk that holds ~/.vocelle is full (%3). Vocelle keeps %4 "
                              "safe and saves %4 as soon as there is room again, so free up some space on that disk.")
            .arg(what, where, error, them);
    return QStringLiteral("%1 be saved to %2 (%3). Vocelle keeps %4 safe and saves %4 as soon as ~/.vocelle can be "
                          "written to again.")
        .arg(what, where, error, them);
}

QString DictationModel::saveProblemShort() const
{
    if (saveProblem_.isEmpty())
        return {};
    const qsizetype inMemory = countOnlyInMemory();
    const QString waiting = inMemory > 0 ? dictations(inMemory) + QStringLiteral(" held only in memory")
        : dictations(unsaved_.size())
            + (unsaved_.size() == 1 ? QStringLiteral(" waits to be saved") : QStringLiteral(" wait to be saved"));
    return diskFull(saveError_) ? QStringLiteral("Disk full \u2014 ") + waiting : waiting;
}

qsizetype DictationModel::countOnlyInMemory() const
{
    return std::count_if(unsaved_.cbegin(), unsaved_.cend(), [](const Unsaved& u) { return !u.journaled; });
}

bool DictationModel::heldOnlyInMemory() const
{
    return !saveProblem_.isEmpty() && countOnlyInMemory() > 0;
}

void DictationModel::copyHeldDictations()
{
    QStringList texts;
    for (const Unsaved& u : unsaved_) {
        if (u.journaled)
            continue;
        const QString text = u.entry ? u.entry->text : u.record->value(QLatin1String("final")).toString();
        if (!text.isEmpty())
            texts.append(text);
    }
    if (!texts.isEmpty() && services_.desktop->copy(texts.join(QStringLiteral("\n\n"))))
        A11yAnnounce::say(QStringLiteral("Copied"), false);
}

void DictationModel::journalWhatOnlyMemoryHolds()
{
    for (Unsaved& u : unsaved_) {
        if (!u.journaled)
            u.journaled = DictationJournal::record(u.id, u.entry, u.record);
    }
    refreshSaveProblem();
}

void DictationModel::retryUnsaved()
{
    if (retryingSaves_ || leaving_ || unsaved_.isEmpty())
        return;
    retryingSaves_ = true;
    [](QPointer<DictationModel> self) -> QCoro::Task<> {
        std::optional<qint64> freeBefore = DataFolder::freeBytes();
        int waitedMs = 0;
        int patienceMs = firstRetryMs;
        while (self && !self->leaving_ && !self->unsaved_.isEmpty()) {
            QCoro::Task<> wait = self->services_.sleep(spaceCheckMs);
            co_await std::move(wait);
            if (!self || self->leaving_ || self->unsaved_.isEmpty())
                break;
            waitedMs += spaceCheckMs;
            self->journalWhatOnlyMemoryHolds();
            const std::optional<qint64> free = DataFolder::freeBytes();
            const bool roomMade = free && freeBefore && *free > *freeBefore;
            if (!roomMade && waitedMs < patienceMs)
                continue;
            // Everything that waits, in one go.
            self->writeWaitingRecords();
            if (const QList<HistoryEntry> entries = self->waitingEntries(); !entries.isEmpty()) {
                // Shown once it is in the file: a full disk would show it and
                // take it back at every try.
                QFuture<History::Written> writing = self->addToHistory(entries, false);
                History::Written written;
                written = co_await writing;
                if (!self)
                    co_return;
                self->historyTook(entries, written, false);
            }
            freeBefore = DataFolder::freeBytes();
            if (waitedMs >= patienceMs)
                patienceMs = std::min(patienceMs * 2, longestRetryMs);
            waitedMs = 0;
        }
        if (self)
            self->retryingSaves_ = false;
    }(QPointer<DictationModel>(this));
}

void DictationModel::foldJournal()
{
    const QList<DictationJournal::Pending> pending = DictationJournal::pending();
    const QList<HistoryEntry> stored = pending.isEmpty() ? QList<HistoryEntry>() : History::load();
    QStringList waiting;
    for (const DictationJournal::Pending& p : pending) {
        Unsaved u {p.id, std::nullopt, std::nullopt, true};
        if (p.entry && std::none_of(stored.cbegin(), stored.cend(), [&](const HistoryEntry& e) { return e.id == p.id; }))
            u.entry = p.entry;
        // A run that ended between the log's write and its note in the
        // journal has written the record already.
        if (p.record && !p.logged && !services_.vocabulary->trainingLogHolds(*p.record))
            u.record = p.record;
        if (u.entry || u.record) {
            waiting.append(p.id);
            unsaved_.append(u);
        }
    }
    DictationJournal::adopt(waiting);
    if (unsaved_.isEmpty()) {
        DictationJournal::clear();
        return;
    }
    // What the data folder does not take now (a full disk; a history that
    // cannot be read is never written) waits, in the journal, and goes in
    // as soon as it can.
    writeWaitingRecords();
    if (const QList<HistoryEntry> entries = waitingEntries(); !entries.isEmpty())
        historyTook(entries, History::append(entries), true);
}

DictationModel::Leaving DictationModel::keepBeforeLeaving()
{
    if (std::exchange(leaving_, true))
        return {};
    Leaving left;
    endQuietingAtExit();
    const auto deadline = std::chrono::steady_clock::now() + leavingBudget;
    keepTakesInFlight(deadline, left);
    keepBrainstormAtExit(deadline);
    endRecordingAtExit();
    // One more try of everything that waits.
    if (!unsaved_.isEmpty()) {
        writeWaitingRecords();
        if (const QList<HistoryEntry> entries = waitingEntries(); !entries.isEmpty())
            historyTook(entries, History::append(entries), true);
    }
    // What still waits is in the journal for the next start, or nowhere.
    for (Unsaved& u : unsaved_) {
        if (!u.journaled)
            u.journaled = DictationJournal::record(u.id, u.entry, u.record);
        ++(u.journaled ? left.keptForLater : left.lost);
    }
    left.error = saveError_;
    for (const QString& place : DictationJournal::places()) {
        if (QFile::exists(place)) {
            left.journal = place;
            break;
        }
    }
    services_.recorder->sweepOrphanRecordings();
    return left;
}

QString DictationModel::leavingText(const Leaving& left)
{
    QStringList said;
    const QString why = left.error.isEmpty() ? QString() : QStringLiteral(" (") + left.error + u')';
    if (left.keptForLater > 0) {
        said.append(QStringLiteral("%1 could not be saved yet%2: kept in %3, %4 into History at the next start.")
                        .arg(dictations(left.keptForLater), why, left.journal,
                             left.keptForLater == 1 ? QStringLiteral("it goes") : QStringLiteral("they go")));
    }
    if (left.lost > 0) {
        said.append(QStringLiteral("%1 could not be kept and %2 lost.")
                        .arg(dictations(left.lost), left.lost == 1 ? QStringLiteral("is") : QStringLiteral("are")));
    }
    return said.join(u' ');
}

void DictationModel::reloadHistory()
{
    setHistory(History::load());
}

QFuture<History::Written> DictationModel::addToHistory(const QList<HistoryEntry>& entries, bool showNow)
{
    // As the file will read back: first, at most the limit, newest first.
    QList<HistoryEntry> next = entries + history_;
    if (next.size() > History::maxEntries)
        next.resize(History::maxEntries);
    std::stable_sort(next.begin(), next.end(),
        [](const HistoryEntry& a, const HistoryEntry& b) { return a.at > b.at; });
    return changeHistory(next, History::queueAppend(entries, next), showNow);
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
    // Entries still waiting for the file go with the rest.
    for (Unsaved& u : unsaved_)
        u.entry.reset();
    dropSaved();
    changeHistory({}, History::queueSave({}, {}));
}
