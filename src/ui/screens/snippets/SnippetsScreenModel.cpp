#include "ui/screens/snippets/SnippetsScreenModel.h"

#include "text/Snippets.h"
#include "text/TextUtil.h"
#include "ui/kit/RowChanges.h"

#include <QCoreApplication>

#include <algorithm>
#include <optional>

namespace {

QString spacesTrimmed(const QString& text)
{
    return TextUtil::trimmed(text, TextUtil::isSpaceOrTab);
}

// What the add card holds: the screen is made anew each time it shows.
struct Draft {
    QString trigger;
    QString expansion;
};
Draft& draft()
{
    static Draft one;
    return one;
}

} // namespace

SnippetsScreenModel::SnippetsScreenModel(QObject* parent)
    : QAbstractListModel(parent)
{
    show(Snippets::load());
}

QString SnippetsScreenModel::newTrigger() const
{
    return draft().trigger;
}

void SnippetsScreenModel::setNewTrigger(const QString& v)
{
    if (v == draft().trigger)
        return;
    draft().trigger = v;
    Q_EMIT newTriggerChanged();
}

QString SnippetsScreenModel::newExpansion() const
{
    return draft().expansion;
}

void SnippetsScreenModel::setNewExpansion(const QString& v)
{
    if (v == draft().expansion)
        return;
    draft().expansion = v;
    Q_EMIT newExpansionChanged();
}

void SnippetsScreenModel::setSearch(const QString& search)
{
    if (search == search_)
        return;
    search_ = search;
    Q_EMIT searchChanged();
    show(all_);
}

QList<Snippet> SnippetsScreenModel::filtered(const QList<Snippet>& all, const QString& search)
{
    const QString query = TextUtil::toLower(spacesTrimmed(search));
    if (query.isEmpty())
        return all;
    QList<Snippet> out;
    for (const Snippet& s : all) {
        if (TextUtil::toLower(s.trigger).contains(query) || TextUtil::toLower(s.expansion).contains(query))
            out.append(s);
    }
    return out;
}

void SnippetsScreenModel::show(const QList<Snippet>& all)
{
    const int totalBefore = total();
    const int countBefore = count();
    beginResetModel();
    all_ = all;
    shown_ = filtered(all_, search_);
    endResetModel();
    if (total() != totalBefore)
        Q_EMIT totalChanged();
    if (count() != countBefore)
        Q_EMIT countChanged();
}

int SnippetsScreenModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(shown_.size());
}

QVariant SnippetsScreenModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Snippet& s = shown_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case TriggerRole: return s.trigger;
    case ExpansionRole: return s.expansion;
    case SnippetIdRole: return s.id();
    default: return {};
    }
}

QHash<int, QByteArray> SnippetsScreenModel::roleNames() const
{
    return {{TriggerRole, "trigger"}, {ExpansionRole, "expansion"}, {SnippetIdRole, "snippetId"}};
}

void SnippetsScreenModel::reload()
{
    show(Snippets::load());
}

bool SnippetsScreenModel::canStore(const QString& trigger, const QString& expansion)
{
    // The store trims line breaks off the cue as well: a cue of line breaks
    // alone would store nothing.
    return !TextUtil::trimmed(trigger).isEmpty() && !spacesTrimmed(expansion).isEmpty();
}

bool SnippetsScreenModel::add(const QString& trigger, const QString& expansion)
{
    if (!canStore(trigger, expansion))
        return false;
    const QList<Snippet> list = Snippets::add(trigger, expansion);
    show(list);
    const QString id = TextUtil::toLower(TextUtil::trimmed(trigger));
    return !list.isEmpty() && list.last().id() == id && list.last().expansion == expansion;
}

void SnippetsScreenModel::remove(const QString& trigger)
{
    const QList<Snippet> all = Snippets::remove(trigger);
    const QList<Snippet> after = filtered(all, search_);
    // Only rows went: take those out, and the other rows keep their
    // delegates (and the keyboard its place on them).
    const std::optional<QList<RowChanges::Hunk>> hunks = RowChanges::between(count(), int(after.size()),
        [&](int row) { return shown_[row].id(); }, [&](int row) { return after[row].id(); });
    const bool onlyRemovals = hunks && std::all_of(hunks->cbegin(), hunks->cend(),
        [](const RowChanges::Hunk& h) { return h.newCount == 0; });
    if (!onlyRemovals) {
        show(all);
        return;
    }
    const int totalBefore = total();
    const int countBefore = count();
    all_ = all;
    for (const RowChanges::Run& run : RowChanges::plan(*hunks, false).removals) {
        beginRemoveRows({}, run.first, run.last());
        shown_.remove(run.first, run.count);
        endRemoveRows();
    }
    if (total() != totalBefore)
        Q_EMIT totalChanged();
    if (count() != countBefore)
        Q_EMIT countChanged();
}

void SnippetEditor::setOriginal(const QString& v)
{
    original_ = v;
    Q_EMIT originalChanged();
}

void SnippetEditor::setTrigger(const QString& v)
{
    if (v == trigger_)
        return;
    trigger_ = v;
    Q_EMIT triggerChanged();
    Q_EMIT canSaveChanged();
    setProblem({});
}

void SnippetEditor::setExpansion(const QString& v)
{
    if (v == expansion_)
        return;
    expansion_ = v;
    Q_EMIT expansionChanged();
    Q_EMIT canSaveChanged();
}

void SnippetEditor::setProblem(const QString& v)
{
    if (v == problem_)
        return;
    problem_ = v;
    Q_EMIT problemChanged();
}

bool SnippetEditor::save()
{
    if (!canSave())
        return false;
    const QString cue = TextUtil::trimmed(trigger_);
    const QString id = TextUtil::toLower(cue);
    const bool renamed = id != TextUtil::toLower(TextUtil::trimmed(original_));
    if (renamed) {
        // Renaming onto another snippet's cue would drop that snippet.
        for (const Snippet& s : Snippets::load()) {
            if (s.id() == id) {
                setProblem(QCoreApplication::translate("EditSnippetSheet",
                    "Another snippet already uses the cue \u201c%1\u201d. Pick a different cue, or edit that snippet instead.")
                               .arg(s.trigger));
                return false;
            }
        }
        Snippets::remove(original_);
    }
    const QList<Snippet> list = Snippets::add(trigger_, expansion_);
    if (list.isEmpty() || list.last().id() != id || list.last().expansion != expansion_) {
        setProblem(QCoreApplication::translate("EditSnippetSheet", "Couldn\u2019t save the snippet."));
        return false;
    }
    setProblem({});
    return true;
}
