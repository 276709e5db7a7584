#include "ui/screens/history/HistoryScreenModel.h"

#include "app/DictationModel.h"
#include "llm/CleanupStyles.h"
#include "llm/ModelAvailability.h"
#include "platform/Desktop.h"
#include "storage/History.h"
#include "ui/kit/RowChanges.h"
#include "vocabulary/TrainingLog.h"

#include <QLocale>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

bool putOnClipboard(const QString& text)
{
    return Desktop::copyText(text);
}

} // namespace

HistoryScreenModel::HistoryScreenModel(QObject* parent)
    : QAbstractListModel(parent)
    , clock_([] { return QDateTime::currentDateTime(); })
    , styleChoices_(this)
{
    // The on-device model finished downloading (or went away) meanwhile.
    connect(ModelAvailability::shared(), &ModelAvailability::changed, this, &HistoryScreenModel::recheckModel);
}

void HistoryScreenModel::setSession(DictationModel* session)
{
    if (session_ == session)
        return;
    if (session_)
        disconnect(session_, nullptr, this, nullptr);
    session_ = session;
    if (session_) {
        connect(session_, &DictationModel::historyChanged, this, &HistoryScreenModel::rebuild);
        connect(session_, &DictationModel::recleaningChanged, this, &HistoryScreenModel::recleanAvailableChanged);
    }
    Q_EMIT sessionChanged();
    refresh();
}

void HistoryScreenModel::setClock(std::function<QDateTime()> clock)
{
    clock_ = std::move(clock);
    rebuild();
}

void HistoryScreenModel::refresh()
{
    QList<StyleChoiceList::Choice> choices;
    for (const CleanupStyles::Choice& c : CleanupStyles::pickable())
        choices.append({c.mode, c.name});
    styleChoices_.setChoices(choices);
    recheckModel();
    rebuild();
}

void HistoryScreenModel::recheckModel()
{
    const bool available = session_ && session_->cleanupModelAvailable();
    if (available != recleanAvailable_) {
        recleanAvailable_ = available;
        Q_EMIT recleanAvailableChanged();
    }
}

bool HistoryScreenModel::Layout::fits(const QList<HistoryEntry>& history, const QDateTime& now,
                                      const QString& localeName) const
{
    // The same shared list: it cannot have changed while this layout holds it.
    return entries.constData() == history.constData() && entries.size() == history.size() && today == now.date()
        && zone == now.timeZone() && locale == localeName;
}

// The layout last worked out for a session's history, kept with the session:
// every History screen opened on the same history the same day takes it as
// it is instead of grouping thousands of entries again. Dropped as soon as
// the history changes without a screen to lay it out.
class HistoryScreenModel::LayoutCache : public QObject {
public:
    explicit LayoutCache(DictationModel* session)
        : QObject(session)
    {
        setObjectName(QStringLiteral("historyScreenLayout"));
        connect(session, &DictationModel::historyChanged, this, [this, session] {
            if (layout.entries.constData() != session->history().constData())
                layout = {};
        });
    }
    static LayoutCache* of(DictationModel* session)
    {
        auto* found = session->findChild<QObject*>(QStringLiteral("historyScreenLayout"), Qt::FindDirectChildrenOnly);
        return found ? static_cast<LayoutCache*>(found) : new LayoutCache(session);
    }

    Layout layout;
};

HistoryScreenModel::Layout HistoryScreenModel::layoutFor(const QList<HistoryEntry>& history, const QDateTime& now)
{
    const QString localeName = QLocale().name();
    LayoutCache* cache = session_ ? LayoutCache::of(session_) : nullptr;
    if (cache && cache->layout.fits(history, now, localeName))
        return cache->layout;
    Layout made {history, now.date(), now.timeZone(), localeName, HistoryDays::groups(history, now), {}};
    made.rows.reserve(history.size());
    for (qsizetype s = 0; s < made.sections.size(); ++s) {
        const QList<qsizetype>& items = made.sections[s].items;
        for (qsizetype i = 0; i < items.size(); ++i)
            made.rows.append({items[i], s, i == 0, i == items.size() - 1});
    }
    if (cache)
        cache->layout = made;
    return made;
}

void HistoryScreenModel::rebuild()
{
    const int before = count();
    const QDateTime now = clock_();
    Layout layout = layoutFor(session_ ? session_->history() : QList<HistoryEntry>(), now);
    QList<HistoryEntry> entries = std::move(layout.entries);
    QList<HistoryDays::Section> sections = std::move(layout.sections);
    QList<Row> rows = std::move(layout.rows);
    const int after = int(rows.size());
    // A change to a list the views show goes row by row (a dictation comes,
    // an entry goes, a text changes) so they keep their place and the other
    // rows; a new list, a cleared one or another time zone starts afresh.
    std::optional<QList<RowChanges::Hunk>> hunks;
    if (before > 0 && after > 0 && zone_ == now.timeZone()) {
        hunks = RowChanges::between(before, after,
            [&](int row) -> const QString& { return entries_[rows_[row].entry].id; },
            [&](int row) -> const QString& { return entries[rows[row].entry].id; });
    }
    if (!hunks || hunks->size() > maxHunks) {
        beginResetModel();
        entries_ = std::move(entries);
        zone_ = now.timeZone();
        sections_ = std::move(sections);
        rows_ = std::move(rows);
        endResetModel();
    } else {
        const QList<HistoryEntry> oldEntries = entries_;
        const QList<HistoryDays::Section> oldSections = sections_;
        const QList<Row> oldRows = rows_;
        const RowChanges::Plan plan = RowChanges::plan(*hunks, false);
        for (const RowChanges::Run& run : plan.removals) {
            beginRemoveRows({}, run.first, run.last());
            rows_.remove(run.first, run.count);
            endRemoveRows();
        }
        // The rows that stay, now read from the new history; then the new ones.
        entries_ = std::move(entries);
        sections_ = std::move(sections);
        rows_ = RowChanges::withoutInsertions(rows, plan.insertions);
        for (const RowChanges::Run& run : plan.insertions) {
            beginInsertRows({}, run.first, run.last());
            rows_.insert(run.first, run.count, Row {});
            std::copy(rows.cbegin() + run.first, rows.cbegin() + run.first + run.count, rows_.begin() + run.first);
            endInsertRows();
        }
        // Rows that stayed but show something else: their text, or where
        // they stand in their day's card.
        QList<int> changed;
        RowChanges::forEachKept(*hunks, before, [&](int oldRow, int newRow) {
            const Row& a = oldRows[oldRow];
            const Row& b = rows_[newRow];
            const HistoryEntry& x = oldEntries[a.entry];
            const HistoryEntry& y = entries_[b.entry];
            if (x.text != y.text || x.raw != y.raw || x.at != y.at || a.first != b.first || a.last != b.last
                || oldSections[a.section].label != sections_[b.section].label)
                changed.append(newRow);
        });
        const QList<RowChanges::Run> runs = RowChanges::runs(changed);
        if (runs.size() > maxHunks) {
            Q_EMIT dataChanged(index(runs.first().first), index(runs.last().last()));
        } else {
            for (const RowChanges::Run& run : runs)
                Q_EMIT dataChanged(index(run.first), index(run.last()));
        }
    }
    if (count() != before)
        Q_EMIT countChanged();
}

int HistoryScreenModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

const HistoryEntry* HistoryScreenModel::entryAt(int row) const
{
    if (row < 0 || row >= rows_.size())
        return nullptr;
    return &entries_[rows_[row].entry];
}

QVariant HistoryScreenModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& r = rows_[index.row()];
    const HistoryEntry& e = entries_[r.entry];
    switch (role) {
    case IdRole: return e.id;
    case AtRole: return e.at;
    case TimeRole: return HistoryDays::timeOfDay(e.at, zone_);
    case Qt::DisplayRole:
    case TextRole: return e.text;
    case RawRole: return e.raw;
    case DayLabelRole: return sections_[r.section].label;
    case FirstOfDayRole: return r.first;
    case LastOfDayRole: return r.last;
    default: return {};
    }
}

QHash<int, QByteArray> HistoryScreenModel::roleNames() const
{
    return {
        {IdRole, "entryId"},
        {AtRole, "at"},
        {TimeRole, "time"},
        {TextRole, "text"},
        {RawRole, "raw"},
        {DayLabelRole, "dayLabel"},
        {FirstOfDayRole, "firstOfDay"},
        {LastOfDayRole, "lastOfDay"},
    };
}

const HistoryEntry* HistoryScreenModel::entryWithId(const QString& id) const
{
    const auto found = std::find_if(entries_.cbegin(), entries_.cend(), [&](const HistoryEntry& e) { return e.id == id; });
    return found == entries_.cend() ? nullptr : &*found;
}

QVariantMap HistoryScreenModel::entry(const QString& id) const
{
    const HistoryEntry* e = entryWithId(id);
    if (!e)
        return {};
    return History::encode(*e).toVariantMap();
}

bool HistoryScreenModel::copy(int row) const
{
    const HistoryEntry* e = entryAt(row);
    return e && putOnClipboard(e->text);
}

void HistoryScreenModel::copyRaw(const QString& id) const
{
    if (const HistoryEntry* e = entryWithId(id))
        putOnClipboard(e->raw.isEmpty() ? e->text : e->raw);
}

void HistoryScreenModel::remove(int row)
{
    const HistoryEntry* e = entryAt(row);
    if (!e)
        return;
    const QString id = e->id; // the rows are rebuilt under it
    if (session_)
        session_->removeFromHistory(id);
    else
        History::queueRemove(id, {});
}

void HistoryScreenModel::clearHistory(bool alsoTrainingLog)
{
    if (session_)
        session_->clearHistory();
    else
        History::queueSave({}, {});
    if (alsoTrainingLog)
        TrainingLog::clear();
}

void HistoryScreenModel::reclean(const QString& id, const QString& mode)
{
    const HistoryEntry* e = entryWithId(id);
    if (!e || !session_ || !recleanAvailable_ || session_->recleaning())
        return;
    const HistoryEntry entry = *e; // the history may be republished meanwhile
    session_->recleanHistory(entry, mode);
}
