#pragma once

#include <QList>
#include <QStringList>

#include <utility>
#include <vector>

// The word alignment of the guards written the plain way: the whole table of
// common lengths of every pair of suffixes, then the walk from the start (a
// matching word is taken; otherwise the larger common length, a's word
// skipped on a tie). Quadratic in time and memory; the tests and the guard
// fuzz target hold the guards' own alignment to it.
inline QList<std::pair<int, int>> fullAlignedPairs(const QStringList& a, const QStringList& b)
{
    const qint64 n = a.size();
    const qint64 m = b.size();
    if (n == 0 || m == 0)
        return {};
    const qint64 width = m + 1;
    std::vector<quint32> table(size_t((n + 1) * width), 0);
    auto cell = [&](qint64 i, qint64 j) -> quint32& { return table[size_t(i * width + j)]; };
    for (qint64 i = n - 1; i >= 0; --i) {
        for (qint64 j = m - 1; j >= 0; --j)
            cell(i, j) = a[i] == b[j] ? cell(i + 1, j + 1) + 1 : std::max(cell(i + 1, j), cell(i, j + 1));
    }
    QList<std::pair<int, int>> pairs;
    qint64 i = 0;
    qint64 j = 0;
    while (i < n && j < m) {
        if (a[i] == b[j]) {
            pairs.append({int(i), int(j)});
            ++i;
            ++j;
        } else if (cell(i + 1, j) < cell(i, j + 1)) {
            ++j;
        } else {
            ++i;
        }
    }
    return pairs;
}
