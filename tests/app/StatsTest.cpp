// Usage statistics over fixed histories, in a fixed time zone with a fixed
// "now", including the days on which the clocks change.
#include "app/Stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <limits>

namespace {

const QTimeZone berlin("Europe/Berlin");

// Epoch milliseconds of a local wall-clock time in Berlin.
double local(int y, int m, int d, int h = 12, int min = 0)
{
    return double(QDateTime(QDate(y, m, d), QTime(h, min), berlin).toMSecsSinceEpoch());
}

QDateTime localNow(int y, int m, int d, int h = 12, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), berlin);
}

HistoryEntry entry(double at, qint64 words, double speakMs = 0, double procMs = 0, double activeMs = 0,
    const QString& app = QString())
{
    HistoryEntry e;
    e.id = QString::number(at) + QString::number(words);
    e.at = at;
    e.words = words;
    e.speakMs = speakMs;
    e.procMs = procMs;
    e.activeMs = activeMs;
    e.app = app;
    return e;
}

TEST(Stats, anEmptyHistoryGivesZerosDashesAndNothing)
{
    ASSERT_TRUE(berlin.isValid()) << "tzdata is missing";
    const QList<HistoryEntry> none;
    const QDateTime now = localNow(2024, 5, 10);
    EXPECT_EQ(Stats::pipelineWPM(none), 0);
    EXPECT_EQ(Stats::speakingWPM(none), 0);
    EXPECT_EQ(Stats::effectiveWPM(none), 0);
    EXPECT_EQ(Stats::timeSavedMinutes(none, 40), 0);
    EXPECT_EQ(Stats::flowRatio(none), 0);
    EXPECT_EQ(Stats::totalDictationTime(none), QStringLiteral("\u2014"));
    EXPECT_EQ(Stats::hourCounts(none, berlin), (std::array<qint64, 24> {}));
    EXPECT_EQ(Stats::busiestHour(none, berlin), std::nullopt);
    EXPECT_TRUE(Stats::appCounts(none).isEmpty());
    EXPECT_EQ(Stats::wordsPerDay(none, 14, berlin, now), QList<qint64>(14, 0));
    EXPECT_EQ(Stats::activeDayStreak(none, berlin, now), 0);
    EXPECT_EQ(Stats::longestDictationWords(none), 0);
    EXPECT_EQ(Stats::longestDictationSeconds(none), 0);
    EXPECT_EQ(Stats::avgWordsPerDictation(none), 0);
    EXPECT_EQ(Stats::consistency(none, berlin), 0);
    EXPECT_FALSE(Stats::mostProductiveDay(none, berlin).has_value());
    EXPECT_EQ(Stats::windowedSpeedMultiplier(none, 7, 40, berlin, now), 0);

    const QList<Stats::TrendPoint> trend = Stats::dailyTrend(none, 30, 40, berlin, now);
    ASSERT_EQ(trend.size(), 30);
    EXPECT_EQ(trend.last().day, QDateTime(QDate(2024, 5, 10), QTime(0, 0), berlin));
    EXPECT_EQ(trend.first().day, QDateTime(QDate(2024, 4, 11), QTime(0, 0), berlin));
    QList<double> multipliers;
    for (const Stats::TrendPoint& p : trend) {
        EXPECT_EQ(p.minutesSaved + p.avgWords + p.speedMultiplier + double(p.dictations), 0);
        multipliers.append(p.speedMultiplier);
    }
    EXPECT_EQ(Stats::weekOverWeekChange(multipliers, true), std::nullopt);
    EXPECT_EQ(Stats::weekOverWeekChange(multipliers, false), std::nullopt);
}

TEST(Stats, speedsCountOnlyTimedEntriesAndUseTalkTime)
{
    const double day = local(2024, 5, 10);
    const QList<HistoryEntry> history {
        entry(day, 60, 40000, 20000, 30000),    // talk 30 s (pauses left out)
        entry(day, 30, 20000, 0, 0),            // talk 20 s: active not measured
        entry(day, 0, 50000, 10000, 40000),     // no words: not timed
        entry(0, 30, 10000, 10000, 12000),      // undated still counts; talk 12 s > speak
        entry(day, 5, std::nan(""), 0, 0),      // NaN time: not timed
    };
    EXPECT_EQ(Stats::timed(history).size(), 3);
    // 120 words over 70 s + 30 s = 100 s.
    EXPECT_EQ(Stats::pipelineWPM(history), 72);
    // 120 words over 30 + 20 + 12 = 62 s talking.
    EXPECT_EQ(Stats::speakingWPM(history), 116);
    // 120 words over 62 s talking + 30 s processing.
    EXPECT_EQ(Stats::effectiveWPM(history), 78);
    EXPECT_DOUBLE_EQ(Stats::speakMinutes(history), 70000.0 / 60000);
    EXPECT_DOUBLE_EQ(Stats::procMinutes(history), 30000.0 / 60000);
    // Active over speak where both were measured, timed or not: 82 / 100.
    EXPECT_DOUBLE_EQ(Stats::flowRatio(history), 82000.0 / 100000);
    EXPECT_EQ(Stats::longestDictationWords(history), 60);
    EXPECT_EQ(Stats::longestDictationSeconds(history), 50);
    EXPECT_EQ(Stats::avgWordsPerDictation(history), 125 / 4);
}

TEST(Stats, timeSavedIsTruncatedAndNeverNegative)
{
    struct Case {
        qint64 words;
        double voiceMs;
        qint64 typingWpm;
        qint64 minutes;
    };
    const Case cases[] = {
        {90, 30000, 40, 1},      // 2.25 − 0.5 minutes
        {90, 200000, 40, 0},     // talking took longer than typing would
        {3, 60000, 0, 2},        // a typing speed of 0 counts as 1 wpm
        {3, 60000, -5, 2},
        {0, 0, 40, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Stats::timeSavedMinutes(c.words, c.voiceMs, c.typingWpm), c.minutes)
            << c.words << " words, " << c.voiceMs << " ms, " << c.typingWpm << " wpm";

    // Over a history: timed entries only, voice time = processing + talk time.
    const QList<HistoryEntry> history {entry(1, 80, 60000, 6000, 24000), entry(1, 0, 60000)};
    EXPECT_EQ(Stats::timeSavedMinutes(history, 40), 1); // 2 − 0.5 minutes
}

TEST(Stats, totalDictationTimeText)
{
    const std::pair<double, const char*> cases[] = {
        {0, "\u2014"}, {900, "\u2014"}, {1000, "1s"}, {42000, "42s"}, {59999, "59s"},
        {60000, "1m 0s"}, {61000, "1m 1s"}, {3599000, "59m 59s"}, {3600000, "1h 0m"}, {3725000, "1h 2m"},
    };
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(Stats::totalDictationTime({entry(0, 0, ms)}), QString::fromUtf8(text)) << ms;
}

TEST(Stats, streaksWalkBackFromTodayOrYesterday)
{
    const QDateTime now = localNow(2024, 5, 10, 9);
    const double today = local(2024, 5, 10, 8), yesterday = local(2024, 5, 9, 23, 50),
                 twoAgo = local(2024, 5, 8, 0, 10), threeAgo = local(2024, 5, 7), tomorrow = local(2024, 5, 11);
    const std::pair<QList<double>, qint64> cases[] = {
        {{today, yesterday, twoAgo}, 3},
        {{yesterday, twoAgo}, 2},
        {{twoAgo, threeAgo}, 0},
        {{today, twoAgo}, 1},
        {{tomorrow, today}, 1}, // a future entry never lengthens the streak
        {{tomorrow}, 0},
    };
    for (const auto& [times, streak] : cases) {
        QList<HistoryEntry> history;
        for (double at : times)
            history.append(entry(at, 0)); // word count does not matter
        EXPECT_EQ(Stats::activeDayStreak(history, berlin, now), streak) << times.size() << " entries";
    }
}

TEST(Stats, consistencyAndMostProductiveDay)
{
    const QList<HistoryEntry> march {entry(local(2024, 3, 10, 18), 5), entry(local(2024, 3, 1, 7), 5),
        entry(local(2024, 3, 1, 20), 0), entry(-5, 500)};
    EXPECT_DOUBLE_EQ(Stats::consistency(march, berlin), 0.2);
    // Equal days: the earlier one. The undated 500 words count for no day.
    const auto best = Stats::mostProductiveDay(march, berlin);
    ASSERT_TRUE(best.has_value());
    EXPECT_EQ(best->day, QDateTime(QDate(2024, 3, 1), QTime(0, 0), berlin));
    EXPECT_EQ(best->words, 5);
    EXPECT_FALSE(Stats::mostProductiveDay({entry(local(2024, 3, 1), 0)}, berlin).has_value());
    EXPECT_DOUBLE_EQ(Stats::consistency({entry(local(2024, 3, 1), 0)}, berlin), 1.0);
}

TEST(Stats, weekOverWeekChangeAndActiveMean)
{
    QList<double> fourteen(7, 2.0);
    fourteen += QList<double>(7, 3.0);
    EXPECT_EQ(Stats::weekOverWeekChange(fourteen.mid(1), false), std::nullopt); // 13 values
    EXPECT_DOUBLE_EQ(*Stats::weekOverWeekChange(fourteen, false), 50.0);
    // Earlier values than 14 back are not used.
    EXPECT_DOUBLE_EQ(*Stats::weekOverWeekChange(QList<double> {100.0} + fourteen, false), 50.0);

    QList<double> gaps {4, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 3};
    EXPECT_DOUBLE_EQ(*Stats::weekOverWeekChange(gaps, true), (2.0 - 4.0) / 4.0 * 100);
    EXPECT_DOUBLE_EQ(*Stats::weekOverWeekChange(gaps, false), (4.0 / 7 - 4.0 / 7) / (4.0 / 7) * 100);

    QList<double> fromZero(7, 0.0);
    fromZero += QList<double>(7, 1.0);
    EXPECT_EQ(Stats::weekOverWeekChange(fromZero, false), std::nullopt); // never an infinite percentage
    EXPECT_EQ(Stats::weekOverWeekChange(fromZero, true), std::nullopt);

    EXPECT_DOUBLE_EQ(Stats::activeMean({0, 2, 4, -1}), 3.0);
    EXPECT_EQ(Stats::activeMean({0, 0}), 0);
}

TEST(Stats, hoursAppsAndWeekdays)
{
    const QList<HistoryEntry> history {
        entry(local(2024, 5, 12, 9, 5), 1, 0, 0, 0, QStringLiteral("mail")),  // Sunday
        entry(local(2024, 5, 18, 9, 59), 1, 0, 0, 0, QStringLiteral("Zed")),  // Saturday
        entry(local(2024, 5, 15, 17), 1, 0, 0, 0, QStringLiteral("mail")),    // Wednesday
        entry(local(2024, 5, 15, 17, 30), 0, 0, 0, 0, QStringLiteral("Zed")),
        entry(local(2024, 5, 16, 1), 0, 0, 0, 0, QString()),
        entry(0, 1, 0, 0, 0, QStringLiteral("ärger")),
    };
    const std::array<qint64, 24> hours = Stats::hourCounts(history, berlin);
    EXPECT_EQ(hours[9], 2);
    EXPECT_EQ(hours[17], 2);
    EXPECT_EQ(hours[1], 1);
    EXPECT_EQ(std::accumulate(hours.begin(), hours.end(), qint64(0)), 5); // the undated one is left out
    EXPECT_EQ(Stats::busiestHour(history, berlin), 9);                     // ties: the earlier hour

    const auto grid = Stats::hourWeekdayCounts(history, berlin);
    EXPECT_EQ(grid[0][9], 1); // Sunday is row 0
    EXPECT_EQ(grid[6][9], 1); // Saturday row 6
    EXPECT_EQ(grid[3][17], 2);
    EXPECT_EQ(grid[4][1], 1);

    // Count first, then plain code-point order: "Zed" before "mail", "ärger" last.
    const QList<Stats::AppCount> apps = Stats::appCounts(history);
    const QList<Stats::AppCount> expected {
        {QStringLiteral("Zed"), 2}, {QStringLiteral("mail"), 2}, {QStringLiteral("ärger"), 1}};
    EXPECT_EQ(apps, expected);
    // The same name composed and decomposed is one application.
    const QString composed = QStringLiteral("caf\u00e9"), decomposed = QStringLiteral("cafe\u0301");
    EXPECT_EQ(Stats::appCounts({entry(1, 1, 0, 0, 0, composed), entry(1, 1, 0, 0, 0, decomposed)}),
        (QList<Stats::AppCount> {{composed, 2}}));
}

// Days and hours across the clock changes of 2024 in Berlin: 31 March lasts
// 23 hours, 27 October 25 hours; an offset taken from one day misplaces them.
TEST(Stats, daysFollowTheLocalCalendarAcrossClockChanges)
{
    const QList<HistoryEntry> history {
        entry(local(2024, 3, 30, 23, 30), 10, 60000),
        entry(local(2024, 3, 31, 0, 30), 20, 6000),      // before the change (UTC+1)
        entry(local(2024, 3, 31, 23, 30), 40, 6000),     // after it (UTC+2)
        entry(local(2024, 4, 1, 0, 15), 80, 6000),
    };
    const QDateTime april = localNow(2024, 4, 1, 10);
    EXPECT_EQ(Stats::wordsPerDay(history, 3, berlin, april), (QList<qint64> {10, 60, 80}));
    const auto spring = Stats::hourCounts(history, berlin);
    EXPECT_EQ(spring[23], 2);
    EXPECT_EQ(spring[0], 2);

    const QList<Stats::TrendPoint> trend = Stats::dailyTrend(history, 3, 40, berlin, april);
    ASSERT_EQ(trend.size(), 3);
    EXPECT_EQ(trend[1].day, QDateTime(QDate(2024, 3, 31), QTime(0, 0), berlin));
    EXPECT_EQ(trend[1].day.offsetFromUtc(), 3600);
    EXPECT_EQ(trend[2].day.offsetFromUtc(), 7200);
    EXPECT_EQ(trend[1].day.secsTo(trend[2].day), 23 * 3600);
    EXPECT_EQ(trend[1].dictations, 2);
    EXPECT_DOUBLE_EQ(trend[1].avgWords, 30);
    // 60 words in 0.2 voice minutes against 40 wpm typing.
    EXPECT_DOUBLE_EQ(trend[1].speedMultiplier, 60.0 / 0.2 / 40);
    EXPECT_DOUBLE_EQ(trend[1].minutesSaved, 60.0 / 40 - 0.2);
    EXPECT_DOUBLE_EQ(trend[0].minutesSaved, 0); // 0.25 − 1 is held at 0
    EXPECT_EQ(Stats::activeDayStreak(history, berlin, april), 3);

    // The hour 02:00–03:00 happens twice on 27 October.
    const double firstTwoThirty = double(QDateTime(QDate(2024, 10, 27), QTime(0, 30), QTimeZone::utc()).toMSecsSinceEpoch());
    const double secondTwoThirty = firstTwoThirty + 3600000;
    const QList<HistoryEntry> autumn {
        entry(firstTwoThirty, 1), entry(secondTwoThirty, 1),
        entry(local(2024, 10, 26, 23, 30), 1), entry(local(2024, 10, 27, 23, 30), 1)};
    const auto fall = Stats::hourCounts(autumn, berlin);
    EXPECT_EQ(fall[2], 2);
    EXPECT_EQ(fall[23], 2);
    EXPECT_EQ(Stats::wordsPerDay(autumn, 2, berlin, localNow(2024, 10, 27, 23, 59)), (QList<qint64> {1, 3}));
    EXPECT_DOUBLE_EQ(Stats::consistency(autumn, berlin), 1.0);
}

TEST(Stats, futureAndUndatedEntriesInCalendarFunctions)
{
    const QDateTime now = localNow(2024, 5, 10, 12);
    const QList<HistoryEntry> history {
        entry(local(2024, 5, 10, 8), 30, 30000, 30000),
        entry(local(2024, 5, 14, 8), 30, 30000, 30000), // future
        entry(0, 30, 30000, 30000),                     // undated
    };
    EXPECT_EQ(Stats::wordsPerDay(history, 2, berlin, now), (QList<qint64> {0, 30}));
    EXPECT_EQ(Stats::dailyTrend(history, 2, 40, berlin, now).last().dictations, 1);
    // Only today's entry: 30 words in one voice minute, against 40 wpm.
    EXPECT_DOUBLE_EQ(Stats::windowedSpeedMultiplier(history, 7, 40, berlin, now), 30.0 / 40);
    EXPECT_EQ(Stats::hourCounts(history, berlin)[8], 2);
    EXPECT_DOUBLE_EQ(Stats::consistency(history, berlin), 2.0 / 5); // the future day stretches the span
    EXPECT_EQ(Stats::effectiveWPM(history), 30);                     // all three count
}

} // namespace
