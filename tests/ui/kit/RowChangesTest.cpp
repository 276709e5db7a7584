// The row changes between two lists of ids, applied step by step as a list
// model applies them, end in the new list.
#include "ui/kit/RowChanges.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The old list taken to the new one by the plan: removals, then the rows
// that stay, then insertions; replaced rows take the new ids.
QStringList applied(const QStringList& before, const QStringList& after, bool keepPlaces)
{
    const auto hunks = RowChanges::between(int(before.size()), int(after.size()),
        [&](int row) -> const QString& { return before[row]; }, [&](int row) -> const QString& { return after[row]; });
    if (!hunks)
        return {QStringLiteral("(afresh)")};
    const RowChanges::Plan plan = RowChanges::plan(*hunks, keepPlaces);
    QStringList rows = before;
    for (const RowChanges::Run& run : plan.removals)
        rows.remove(run.first, run.count);
    for (const RowChanges::Run& run : plan.replaced) {
        for (int row = run.first; row <= run.last(); ++row)
            rows[row] = after[row];
    }
    for (const RowChanges::Run& run : plan.insertions) {
        for (int row = run.first; row <= run.last(); ++row)
            rows.insert(row, after[row]);
    }
    // Kept rows pair up with the same ids.
    RowChanges::forEachKept(*hunks, int(before.size()), [&](int oldRow, int newRow) {
        EXPECT_EQ(before[oldRow], after[newRow]);
    });
    return rows;
}

} // namespace

TEST(RowChanges, TakeTheOldRowsToTheNew)
{
    const QStringList abcd {"a", "b", "c", "d"};
    const struct {
        QStringList after;
        int hunks;
    } cases[] = {
        {{"a", "b", "c", "d"}, 0},
        {{"n", "a", "b", "c", "d"}, 1},      // a dictation on top
        {{"a", "c", "d"}, 1},                // one deleted
        {{"a", "b"}, 1},                     // the end cut off
        {{"a", "x", "c", "d"}, 1},           // renamed in place
        {{"x", "b", "y", "z", "d", "w"}, 3}, // several places at once
        {{}, 1},
    };
    for (const auto& c : cases) {
        const auto hunks = RowChanges::between(4, int(c.after.size()), [&](int r) { return abcd[r]; },
            [&](int r) { return c.after[r]; });
        ASSERT_TRUE(hunks);
        EXPECT_EQ(hunks->size(), c.hunks) << c.after.join(',').toStdString();
        EXPECT_EQ(applied(abcd, c.after, false), c.after);
        EXPECT_EQ(applied(abcd, c.after, true), c.after);
    }
    // Renamed in place keeps the row: one replaced, nothing removed or put in.
    const auto renamed = RowChanges::plan(*RowChanges::between(4, 4, [&](int r) { return abcd[r]; },
                                              [](int r) { return QStringList {"a", "x", "c", "d"}[r]; }),
        true);
    EXPECT_TRUE(renamed.removals.isEmpty());
    EXPECT_TRUE(renamed.insertions.isEmpty());
    ASSERT_EQ(renamed.replaced.size(), 1);
    EXPECT_EQ(renamed.replaced[0].first, 1);

    // Rows that changed their order start the list afresh.
    EXPECT_EQ(applied(abcd, {"a", "c", "b", "d"}, false), QStringList {"(afresh)"});
    EXPECT_EQ(applied(abcd, {"d", "a"}, false), QStringList {"(afresh)"});
}
