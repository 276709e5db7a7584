// What keeping a finished dictation costs before its paste, in a data folder
// on the disk the user's home is on (a folder in the system's temporary
// place, which is a real disk on most machines; on tmpfs a sync is free):
//   JournalRecordAndSettle   the journal line appended and synced, then the
//                            journal removed once the stores have it: the
//                            time a dictation's paste now waits for;
//   HistoryAppend/N          for scale, what the history's own write costs
//                            (the whole file rewritten and synced), with N
//                            entries already there; it runs on the writer
//                            thread after the paste.
#include "OwnHome.h"
#include "storage/DictationJournal.h"
#include "storage/History.h"

#include <benchmark/benchmark.h>

namespace {

HistoryEntry entry(int i)
{
    return {QStringLiteral("bench-%1").arg(i), 1.7e12 + i * 60000.0, QStringLiteral("raw words of dictation %1").arg(i),
            QStringLiteral("Cleaned words of dictation %1, a sentence or two long, as most are.").arg(i), 12, 4000,
            600, 3500, QStringLiteral("org.gnome.TextEditor")};
}

void JournalRecordAndSettle(benchmark::State& state)
{
    OwnHome home("journal");
    const QJsonObject record {{QStringLiteral("final"), entry(0).text}, {QStringLiteral("raw"), entry(0).raw}};
    int i = 0;
    for (auto _ : state) {
        const HistoryEntry e = entry(i++);
        if (!DictationJournal::record(e.id, e, record))
            state.SkipWithError("the journal could not be written");
        DictationJournal::settle(e.id);
    }
}
BENCHMARK(JournalRecordAndSettle)->Unit(benchmark::kMillisecond)->UseRealTime();

void HistoryAppend(benchmark::State& state)
{
    OwnHome home("journal");
    QList<HistoryEntry> entries;
    for (int i = 0; i < state.range(0); ++i)
        entries.append(entry(i));
    History::save(entries);
    int i = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        History::save(entries); // the same length each time
        state.ResumeTiming();
        History::append(entry(i++));
    }
}
BENCHMARK(HistoryAppend)->Arg(0)->Arg(999)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
