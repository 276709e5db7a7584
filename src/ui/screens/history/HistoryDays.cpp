#include "ui/screens/history/HistoryDays.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>

#include <cmath>

namespace HistoryDays {

namespace {

QDate dayOf(double ms, const QTimeZone& zone)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(ms)), zone).date();
}

} // namespace

QList<Section> groups(const QList<HistoryEntry>& history, const QDateTime& now)
{
    const QTimeZone zone = now.timeZone();
    const QDate today = now.date();
    QList<Section> sections;
    QHash<qint64, qsizetype> byDay; // Julian day -> section
    // Entries of one dictation burst share a day; skip the zone conversion
    // while the instant stays inside the day already found.
    qint64 dayStart = 1;
    qint64 dayEnd = 0;
    qsizetype current = -1;
    for (qsizetype i = 0; i < history.size(); ++i) {
        const qint64 ms = qint64(std::floor(history[i].at));
        if (current < 0 || ms < dayStart || ms >= dayEnd) {
            const QDate day = dayOf(history[i].at, zone);
            const auto found = byDay.constFind(day.toJulianDay());
            if (found != byDay.cend()) {
                current = found.value();
            } else {
                current = sections.size();
                byDay.insert(day.toJulianDay(), current);
                sections.append({day, label(day, today), {}});
            }
            dayStart = QDateTime(day, QTime(0, 0), zone).toMSecsSinceEpoch();
            dayEnd = QDateTime(day.addDays(1), QTime(0, 0), zone).toMSecsSinceEpoch();
        }
        sections[current].items.append(i);
    }
    return sections;
}

QString label(const QDate& day, const QDate& today)
{
    if (day == today)
        return QCoreApplication::translate("HistoryView", "Today");
    if (day == today.addDays(-1))
        return QCoreApplication::translate("HistoryView", "Yesterday");
    const QLocale locale;
    if (day.year() == today.year())
        return locale.toString(day, QStringLiteral("MMMM d"));
    return locale.toString(day, QStringLiteral("MMMM d, yyyy"));
}

QString timeOfDay(double ms, const QTimeZone& zone)
{
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(ms)), zone);
    return QLocale().toString(at.time(), QStringLiteral("h:mm AP"));
}

} // namespace HistoryDays
