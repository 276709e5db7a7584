#pragma once

#include "storage/HistoryEntry.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

// The history grouped by calendar day, as the History screen lists it.
namespace HistoryDays {

struct Section {
    QDate day;
    QString label;
    QList<qsizetype> items; // indexes into the history, in history order
};

// One section per calendar day (in the time zone of `now`), in the order the
// first entry of each day occurs in `history`; entries of a day keep their
// order even when other days come between them.
QList<Section> groups(const QList<HistoryEntry>& history, const QDateTime& now);

// "Today", "Yesterday", else "MMMM d" in the current year, "MMMM d, yyyy" before
// or after it.
QString label(const QDate& day, const QDate& today);

// The time of day of an instant (epoch milliseconds) in `zone`, as "h:mm AM".
QString timeOfDay(double ms, const QTimeZone& zone);

} // namespace HistoryDays
