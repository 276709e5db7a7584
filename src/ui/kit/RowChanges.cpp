#include "ui/kit/RowChanges.h"

#include <algorithm>

namespace RowChanges {

Plan plan(const QList<Hunk>& hunks, bool keepPlaces)
{
    Plan out;
    // Taken out from the last to the first, so the rows before each run
    // still stand where the old list had them.
    for (auto h = hunks.crbegin(); h != hunks.crend(); ++h) {
        const int kept = keepPlaces ? std::min(h->oldCount, h->newCount) : 0;
        if (h->oldCount > kept)
            out.removals.append({h->oldFirst + kept, h->oldCount - kept});
    }
    // Put in from the first to the last: the rows before each run are then
    // the new list's.
    for (const Hunk& h : hunks) {
        const int kept = keepPlaces ? std::min(h.oldCount, h.newCount) : 0;
        if (kept > 0)
            out.replaced.append({h.newFirst, kept});
        if (h.newCount > kept)
            out.insertions.append({h.newFirst + kept, h.newCount - kept});
    }
    return out;
}

QList<Run> runs(const QList<int>& rows)
{
    QList<Run> out;
    for (int row : rows) {
        if (!out.isEmpty() && out.last().first + out.last().count == row)
            ++out.last().count;
        else
            out.append({row, 1});
    }
    return out;
}

} // namespace RowChanges
