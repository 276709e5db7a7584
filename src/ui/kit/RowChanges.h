#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// How a list of rows with unique ids became another, so a list model can
// tell its views which rows went, which came and which changed, and the
// views keep their place and the delegates of the other rows.
namespace RowChanges {

// One place where the lists differ: `oldCount` rows from `oldFirst` of the
// old list stand where `newCount` rows from `newFirst` of the new one are.
// Between two hunks both lists hold the same rows in the same order.
struct Hunk {
    int oldFirst;
    int oldCount;
    int newFirst;
    int newCount;
};

// A run of rows: the first and how many.
struct Run {
    int first;
    int count;
    int last() const { return first + count - 1; }
};

// The steps that take a model from the old rows to the new ones.
struct Plan {
    QList<Run> removals;   // in the order to apply, each in the rows as they stand then
    QList<Run> insertions; // the same, once the removals are done
    QList<Run> replaced;   // rows of the new list that took an old row's place
};

// The hunks between two lists, given each row's id; nothing when rows both
// lists hold are in another order.
template<typename OldId, typename NewId>
std::optional<QList<Hunk>> between(int before, int after, OldId oldId, NewId newId)
{
    int head = 0;
    while (head < before && head < after && oldId(head) == newId(head))
        ++head;
    int tail = 0;
    while (tail < before - head && tail < after - head && oldId(before - 1 - tail) == newId(after - 1 - tail))
        ++tail;
    const int oldEnd = before - tail;
    const int newEnd = after - tail;
    QList<Hunk> hunks;
    if (head == oldEnd && head == newEnd)
        return hunks;
    if (head == oldEnd || head == newEnd) {
        hunks.append({head, oldEnd - head, head, newEnd - head});
        return hunks;
    }
    QHash<QString, int> newRows;
    newRows.reserve(newEnd - head);
    for (int j = head; j < newEnd; ++j)
        newRows.insert(newId(j), j);
    int oldAnchor = head - 1;
    int newAnchor = head - 1;
    const auto close = [&](int oldRow, int newRow) {
        if (oldRow - oldAnchor > 1 || newRow - newAnchor > 1)
            hunks.append({oldAnchor + 1, oldRow - oldAnchor - 1, newAnchor + 1, newRow - newAnchor - 1});
        oldAnchor = oldRow;
        newAnchor = newRow;
    };
    for (int i = head; i < oldEnd; ++i) {
        const auto found = newRows.constFind(oldId(i));
        if (found == newRows.cend())
            continue;
        if (found.value() <= newAnchor)
            return std::nullopt;
        close(i, found.value());
    }
    close(oldEnd, newEnd);
    return hunks;
}

// The steps for `hunks`. With `keepPlaces`, a hunk's first rows that are
// both taken out and put in count as rows whose content changed (an entry
// renamed in place keeps its row).
Plan plan(const QList<Hunk>& hunks, bool keepPlaces);

// Rows of the new list that were rows of the old one, as (old, new) pairs in
// order; replaced rows are not among them.
template<typename Fn>
void forEachKept(const QList<Hunk>& hunks, int before, Fn fn)
{
    int oldRow = 0;
    int newRow = 0;
    const auto keepUntil = [&](int oldStop) {
        for (; oldRow < oldStop; ++oldRow, ++newRow)
            fn(oldRow, newRow);
    };
    for (const Hunk& h : hunks) {
        keepUntil(h.oldFirst);
        oldRow += h.oldCount;
        newRow += h.newCount;
    }
    keepUntil(before);
}

// The rows of `after` but those the runs put in: what a model holds once
// the removals are done and before the insertions.
template<typename T>
QList<T> withoutInsertions(const QList<T>& after, const QList<Run>& insertions)
{
    QList<T> standing;
    standing.reserve(after.size());
    int next = 0;
    for (const Run& run : insertions) {
        standing.append(after.mid(next, run.first - next));
        next = run.first + run.count;
    }
    standing.append(after.mid(next));
    return standing;
}

// Sorted rows as runs of neighbours.
QList<Run> runs(const QList<int>& rows);

} // namespace RowChanges
