// Usage statistics over a long history: 10,000 dictations over about 14
// months, newest first as the history keeps them, in a time zone with
// daylight saving (as most users have; a zone without changes is cheaper).
//   StatsHomeFigures   what the home screen computes on each redraw;
//   StatsEverything    every statistic once (the statistics screen's set,
//                      with the 30-day trend three times);
//   Stats<function>    the calendar functions one by one.
#include "app/Stats.h"

#include <benchmark/benchmark.h>

namespace {

const QList<HistoryEntry>& history()
{
    static const QList<HistoryEntry> entries = [] {
        QList<HistoryEntry> out;
        const double now = double(QDateTime::currentMSecsSinceEpoch());
        const QString apps[] = {QStringLiteral("firefox"), QStringLiteral("thunderbird"),
            QStringLiteral("org.gnome.TextEditor"), QStringLiteral("code"), QStringLiteral("slack")};
        for (int i = 0; i < 10000; ++i) {
            HistoryEntry e;
            e.id = QStringLiteral("bench-%1").arg(i);
            e.at = now - i * 3777000.0; // about one every hour, drifting through the day
            e.words = 5 + i % 40;
            e.speakMs = 2000 + (i % 17) * 500;
            e.procMs = 300 + (i % 7) * 90;
            e.activeMs = i % 3 ? e.speakMs * 0.8 : 0;
            e.app = apps[i % 5];
            out.append(e);
        }
        return out;
    }();
    return entries;
}

QTimeZone benchZone()
{
    return QTimeZone("Europe/Berlin");
}

void StatsHomeFigures(benchmark::State& state)
{
    const QList<HistoryEntry>& h = history();
    const QTimeZone zone = benchZone();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Stats::timeSavedMinutes(h, 40));
        benchmark::DoNotOptimize(Stats::effectiveWPM(h));
        benchmark::DoNotOptimize(Stats::speakingWPM(h));
        benchmark::DoNotOptimize(Stats::pipelineWPM(h));
        benchmark::DoNotOptimize(Stats::hourCounts(h, zone));
        benchmark::DoNotOptimize(Stats::speakMinutes(h));
        benchmark::DoNotOptimize(Stats::procMinutes(h));
    }
    state.SetItemsProcessed(state.iterations() * h.size());
}
BENCHMARK(StatsHomeFigures)->Unit(benchmark::kMicrosecond);

void StatsEverything(benchmark::State& state)
{
    const QList<HistoryEntry>& h = history();
    const QTimeZone zone = benchZone();
    const QDateTime now = QDateTime::currentDateTime();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Stats::pipelineWPM(h));
        benchmark::DoNotOptimize(Stats::speakingWPM(h));
        benchmark::DoNotOptimize(Stats::effectiveWPM(h));
        benchmark::DoNotOptimize(Stats::flowRatio(h));
        benchmark::DoNotOptimize(Stats::timeSavedMinutes(h, 40));
        benchmark::DoNotOptimize(Stats::windowedSpeedMultiplier(h, 7, 40, zone, now));
        benchmark::DoNotOptimize(Stats::longestDictationWords(h));
        benchmark::DoNotOptimize(Stats::longestDictationSeconds(h));
        benchmark::DoNotOptimize(Stats::avgWordsPerDictation(h));
        benchmark::DoNotOptimize(Stats::totalDictationTime(h));
        benchmark::DoNotOptimize(Stats::mostProductiveDay(h, zone));
        benchmark::DoNotOptimize(Stats::appCounts(h));
        for (int i = 0; i < 3; ++i)
            benchmark::DoNotOptimize(Stats::dailyTrend(h, 30, 40, zone, now));
        benchmark::DoNotOptimize(Stats::wordsPerDay(h, 14, zone, now));
        benchmark::DoNotOptimize(Stats::busiestHour(h, zone));
        benchmark::DoNotOptimize(Stats::hourWeekdayCounts(h, zone));
        benchmark::DoNotOptimize(Stats::activeDayStreak(h, zone, now));
        benchmark::DoNotOptimize(Stats::consistency(h, zone));
    }
    state.SetItemsProcessed(state.iterations() * h.size());
}
BENCHMARK(StatsEverything)->Unit(benchmark::kMicrosecond);

void StatsDailyTrend(benchmark::State& state)
{
    const QTimeZone zone = benchZone();
    const QDateTime now = QDateTime::currentDateTime();
    for (auto _ : state)
        benchmark::DoNotOptimize(Stats::dailyTrend(history(), 30, 40, zone, now));
}
BENCHMARK(StatsDailyTrend)->Unit(benchmark::kMicrosecond);

void StatsHourWeekdayCounts(benchmark::State& state)
{
    const QTimeZone zone = benchZone();
    for (auto _ : state)
        benchmark::DoNotOptimize(Stats::hourWeekdayCounts(history(), zone));
}
BENCHMARK(StatsHourWeekdayCounts)->Unit(benchmark::kMicrosecond);

void StatsConsistency(benchmark::State& state)
{
    const QTimeZone zone = benchZone();
    for (auto _ : state)
        benchmark::DoNotOptimize(Stats::consistency(history(), zone));
}
BENCHMARK(StatsConsistency)->Unit(benchmark::kMicrosecond);

} // namespace
