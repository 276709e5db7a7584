#include "ui/screens/dictionary/DictionaryLists.h"

#include "ui/kit/RelativeDate.h"
#include "ui/kit/RowChanges.h"
#include "vocabulary/WordPacks.h"

#include <QCoreApplication>

#include <algorithm>
#include <optional>

VocabTermList::VocabTermList(bool automatic, QObject* parent)
    : QAbstractListModel(parent)
    , automatic_(automatic)
{
}

void VocabTermList::setTerms(const QList<VocabTerm>& terms, double nowMs, bool inPlace)
{
    const int before = count();
    const int after = int(terms.size());
    // Past this many separate changes the list starts afresh.
    constexpr qsizetype maxHunks = 64;
    std::optional<QList<RowChanges::Hunk>> hunks;
    if (inPlace && before > 0 && after > 0) {
        hunks = RowChanges::between(before, after, [&](int row) -> const QString& { return terms_[row].term; },
            [&](int row) -> const QString& { return terms[row].term; });
    }
    if (!hunks || hunks->size() > maxHunks) {
        beginResetModel();
        terms_ = terms;
        nowMs_ = nowMs;
        endResetModel();
    } else {
        const QList<VocabTerm> old = terms_;
        // An entry spelt anew keeps its row.
        const RowChanges::Plan plan = RowChanges::plan(*hunks, true);
        for (const RowChanges::Run& run : plan.removals) {
            beginRemoveRows({}, run.first, run.last());
            terms_.remove(run.first, run.count);
            endRemoveRows();
        }
        terms_ = RowChanges::withoutInsertions(terms, plan.insertions);
        const bool clockMoved = nowMs != nowMs_;
        nowMs_ = nowMs;
        for (const RowChanges::Run& run : plan.insertions) {
            beginInsertRows({}, run.first, run.last());
            terms_.insert(run.first, run.count, VocabTerm {});
            std::copy(terms.cbegin() + run.first, terms.cbegin() + run.first + run.count, terms_.begin() + run.first);
            endInsertRows();
        }
        QList<int> changed;
        for (const RowChanges::Run& run : plan.replaced) {
            for (int row = run.first; row <= run.last(); ++row)
                changed.append(row);
        }
        RowChanges::forEachKept(*hunks, before, [&](int oldRow, int newRow) {
            const VocabTerm& a = old[oldRow];
            const VocabTerm& b = terms_[newRow];
            if (a.variants != b.variants || a.addedAt != b.addedAt || a.uses != b.uses)
                changed.append(newRow);
        });
        std::sort(changed.begin(), changed.end());
        const QList<RowChanges::Run> runs = RowChanges::runs(changed);
        if (runs.size() > maxHunks) {
            Q_EMIT dataChanged(index(runs.first().first), index(runs.last().last()));
        } else {
            for (const RowChanges::Run& run : runs)
                Q_EMIT dataChanged(index(run.first), index(run.last()));
        }
        // "Added 3 min ago" of every row moves on with the clock.
        if (clockMoved && !terms_.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(terms_.size()) - 1), {ProvenanceRole});
    }
    if (count() != before)
        Q_EMIT countChanged();
}

QString VocabTermList::provenance(const VocabTerm& entry, bool automatic, double nowMs)
{
    QStringList parts;
    if (entry.addedAt > 0) {
        const QString verb = automatic ? QCoreApplication::translate("DictionaryView", "Learned")
                                       : QCoreApplication::translate("DictionaryView", "Added");
        parts.append(verb + u' ' + RelativeDate::abbreviated(entry.addedAt, nowMs));
    }
    if (entry.uses > 0)
        parts.append(QCoreApplication::translate("DictionaryView", "used %1\u00d7").arg(entry.uses));
    return parts.join(QStringLiteral(" \u00b7 "));
}

int VocabTermList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(terms_.size());
}

QVariant VocabTermList::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const VocabTerm& t = terms_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case TermRole: return t.term;
    case TermIdRole: return t.term.toLower();
    case VariantsRole: return t.variants.join(QStringLiteral(", "));
    case ProvenanceRole: return provenance(t, automatic_, nowMs_);
    case AutoRole: return automatic_;
    default: return {};
    }
}

QHash<int, QByteArray> VocabTermList::roleNames() const
{
    return {{TermRole, "term"}, {TermIdRole, "termId"}, {VariantsRole, "variants"},
            {ProvenanceRole, "provenance"}, {AutoRole, "auto"}};
}

void CorrectionList::setCorrections(const QList<TrainingLog::EditCorrection>& corrections, double nowMs)
{
    const int before = count();
    beginResetModel();
    corrections_ = corrections;
    nowMs_ = nowMs;
    endResetModel();
    if (count() != before)
        Q_EMIT countChanged();
}

int CorrectionList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(corrections_.size());
}

QVariant CorrectionList::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TrainingLog::EditCorrection& c = corrections_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case FromRole: return c.from;
    case ToRole: return c.to;
    case WhenRole: return RelativeDate::abbreviated(c.at, nowMs_);
    case CorrectionIdRole: return c.id();
    default: return {};
    }
}

QHash<int, QByteArray> CorrectionList::roleNames() const
{
    return {{FromRole, "from"}, {ToRole, "to"}, {WhenRole, "when"}, {CorrectionIdRole, "correctionId"}};
}

WordPackList::WordPackList(QObject* parent)
    : QAbstractListModel(parent)
    , packs_(WordPacks::all())
{
}

void WordPackList::setEnabled(const QStringList& ids)
{
    if (ids == enabled_)
        return;
    enabled_ = ids;
    if (!packs_.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(packs_.size()) - 1), {OnRole});
}

int WordPackList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(packs_.size());
}

QVariant WordPackList::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const WordPack& p = packs_[index.row()];
    switch (role) {
    case PackIdRole: return p.id;
    case Qt::DisplayRole:
    case NameRole: return p.name;
    case SymbolRole: return p.symbol;
    case WordCountRole: return int(p.entries.size());
    case OnRole: return enabled_.contains(p.id);
    case WordsRole: {
        QStringList words;
        words.reserve(p.entries.size());
        for (const VocabTerm& t : p.entries)
            words.append(t.term);
        return words.join(QStringLiteral(" \u00b7 "));
    }
    default: return {};
    }
}

QHash<int, QByteArray> WordPackList::roleNames() const
{
    return {{PackIdRole, "packId"}, {NameRole, "name"}, {SymbolRole, "packSymbol"},
            {WordCountRole, "wordCount"}, {OnRole, "on"}, {WordsRole, "words"}};
}
