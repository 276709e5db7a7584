#pragma once

#include "storage/HistoryEntry.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <array>
#include <optional>
#include <utility>

// Usage statistics: pure functions over the dictation history. Nothing is
// kept between calls; each walks the entries it is given.
//
// Days are calendar days in `zone` (callers pass the system time zone), so a
// day across a daylight-saving change is still one day. An entry whose `at`
// is 0 or less has no date and is left out of every calendar function.
namespace Stats {

// One day of a trend.
struct TrendPoint {
    QDateTime day;               // start of the day
    double minutesSaved = 0;     // against typing, never negative
    double avgWords = 0;         // per timed dictation, 0 without any
    double speedMultiplier = 0;  // words per voice minute / typing speed
    qint64 dictations = 0;       // timed dictations that day

    bool operator==(const TrendPoint&) const = default;
};

struct AppCount {
    QString app;
    qint64 count = 0;

    bool operator==(const AppCount&) const = default;
};

struct ProductiveDay {
    QDateTime day;
    qint64 words = 0;
};

// Entries with at least one word and some recording or processing time.
QList<HistoryEntry> timed(const QList<HistoryEntry>& entries);

// Words per minute of recording plus processing, over the timed entries.
qint64 pipelineWPM(const QList<HistoryEntry>& entries);
// Words per minute of talking (pauses left out where they were measured).
qint64 speakingWPM(const QList<HistoryEntry>& entries);
// Words per minute of talking plus processing.
qint64 effectiveWPM(const QList<HistoryEntry>& entries);
double speakMinutes(const QList<HistoryEntry>& entries);
double procMinutes(const QList<HistoryEntry>& entries);
// Minutes of talking (pauses left out where they were measured) plus
// processing: what the words cost by voice, as the time saved counts it.
double voiceMinutes(const QList<HistoryEntry>& entries);
// Share of the recordings in which the user was speaking.
double flowRatio(const QList<HistoryEntry>& entries);

// Minutes the words would take to type at `typingWpm`, less the voice time;
// never negative.
qint64 timeSavedMinutes(qint64 words, double voiceMs, qint64 typingWpm);
qint64 timeSavedMinutes(const QList<HistoryEntry>& entries, qint64 typingWpm);
// Voice words per minute of the last `days` days, over the typing speed.
double windowedSpeedMultiplier(const QList<HistoryEntry>& entries, int days, qint64 typingWpm,
    const QTimeZone& zone, const QDateTime& now);

qint64 longestDictationWords(const QList<HistoryEntry>& entries);
qint64 longestDictationSeconds(const QList<HistoryEntry>& entries);
qint64 avgWordsPerDictation(const QList<HistoryEntry>& entries);
// "—", "42s", "1m 1s" or "1h 2m".
QString totalDictationTime(const QList<HistoryEntry>& entries);
// The day with the most words; the earliest of equal days.
std::optional<ProductiveDay> mostProductiveDay(const QList<HistoryEntry>& entries, const QTimeZone& zone);
// Entries per application, most first, equal counts by name (code point order).
QList<AppCount> appCounts(const QList<HistoryEntry>& entries);

// `days` points, oldest first, the last one today.
QList<TrendPoint> dailyTrend(const QList<HistoryEntry>& entries, int days, qint64 typingWpm,
    const QTimeZone& zone, const QDateTime& now);
// Words per day for `days` days, oldest first, the last one today.
QList<qint64> wordsPerDay(const QList<HistoryEntry>& entries, int days, const QTimeZone& zone, const QDateTime& now);
// Dictations per hour of the day, 0 to 23.
std::array<qint64, 24> hourCounts(const QList<HistoryEntry>& entries, const QTimeZone& zone);
// The hour with the most dictations, the earliest of equal hours.
std::optional<int> busiestHour(const QList<HistoryEntry>& entries, const QTimeZone& zone);
// Dictations per weekday (row 0 is Sunday) and hour.
std::array<std::array<qint64, 24>, 7> hourWeekdayCounts(const QList<HistoryEntry>& entries, const QTimeZone& zone);
// Days in a row with a dictation, ending today, or yesterday while today has none.
qint64 activeDayStreak(const QList<HistoryEntry>& entries, const QTimeZone& zone, const QDateTime& now);
// Share of the days from the first to the last dictation with a dictation.
double consistency(const QList<HistoryEntry>& entries, const QTimeZone& zone);

// Percentage change of the mean of the last 7 values against the 7 before.
std::optional<double> weekOverWeekChange(const QList<double>& values, bool ignoringZeros);
// Mean of the values above 0; 0 without any.
double activeMean(const QList<double>& values);

} // namespace Stats
