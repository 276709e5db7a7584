#include "ui/screens/history/HistoryScreenModel.h"

#include "app/DictationModel.h"
#include "llm/CleanupStyles.h"
#include "llm/ModelAvailability.h"
#include "storage/History.h"
#include "vocabulary/TrainingLog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>

#include <optional>
#include <utility>

namespace {

void putOnClipboard(const QString& text)
{
    QClipboard* board = QGuiApplication::clipboard();
    board->clear(QClipboard::Clipboard);
    board->setText(text, QClipboard::Clipboard);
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

namespace {

// Where `after` is `before` with one run of rows taken out, by the ids they
// show: the first row of the run and its length; nothing otherwise.
template<typename BeforeId, typename AfterId>
std::optional<std::pair<int, int>> removedRun(int before, int after, BeforeId beforeId, AfterId afterId)
{
    const int removed = before - after;
    if (removed <= 0 || after == 0)
        return std::nullopt;
    int first = 0;
    while (first < after && beforeId(first) == afterId(first))
        ++first;
    for (int row = first; row < after; ++row) {
        if (beforeId(row + removed) != afterId(row))
            return std::nullopt;
    }
    return std::make_pair(first, removed);
}

} // namespace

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
    // A delete takes its rows out and leaves the others (and the views'
    // delegates for them) in place; anything else starts the list afresh.
    const auto run = removedRun(before, int(rows.size()),
        [&](int row) -> const QString& { return entries_[rows_[row].entry].id; },
        [&](int row) -> const QString& { return entries[rows[row].entry].id; });
    if (run && zone_ == now.timeZone()) {
        beginRemoveRows({}, run->first, run->first + run->second - 1);
        entries_ = std::move(entries);
        sections_ = std::move(sections);
        rows_ = std::move(rows);
        endRemoveRows();
        // Neighbours may now open or close their day, or have lost it.
        if (!rows_.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(rows_.size()) - 1), {DayLabelRole, FirstOfDayRole, LastOfDayRole});
    } else {
        beginResetModel();
        entries_ = std::move(entries);
        zone_ = now.timeZone();
        sections_ = std::move(sections);
        rows_ = std::move(rows);
        endResetModel();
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

QVariantMap HistoryScreenModel::entry(int row) const
{
    const HistoryEntry* e = entryAt(row);
    if (!e)
        return {};
    return History::encode(*e).toVariantMap();
}

void HistoryScreenModel::copy(int row) const
{
    if (const HistoryEntry* e = entryAt(row))
        putOnClipboard(e->text);
}

void HistoryScreenModel::copyRaw(int row) const
{
    if (const HistoryEntry* e = entryAt(row))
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

void HistoryScreenModel::reclean(int row, const QString& mode)
{
    const HistoryEntry* e = entryAt(row);
    if (!e || !session_ || !recleanAvailable_ || session_->recleaning())
        return;
    const HistoryEntry entry = *e; // the history may be republished meanwhile
    session_->recleanHistory(entry, mode);
}
