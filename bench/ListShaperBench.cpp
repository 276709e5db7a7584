// The list rules' tests on long texts full of emoji (characters that take
// the grapheme rules' slow path) with clauses between them, at 8,000 and
// 40,000 emoji: the time must grow with the text, not faster.

#include "text/ListShaper.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

namespace {

const QString& tenEmoji()
{
    static const QString run = QString::fromUtf8("\U0001F600\U0001F44D\U0001F3FD\u2764\uFE0F\U0001F680\U0001F600"
                                                 "\U0001F389\U0001F600\U0001F44D\U0001F600");
    return run;
}

// Runs of ten emoji, each followed by a clause; the text opens with emoji.
QString emojiText(int emoji)
{
    static const char* clauses[] = {
        " fixed the login page, ",
        " and then we left. ",
        " Updated the docs and deployed to staging. ",
        " so the plan holds: ",
    };
    QString text;
    for (int i = 0; i * 10 < emoji; ++i)
        text += tenEmoji() + QString::fromUtf8(clauses[i % std::size(clauses)]);
    return text;
}

// A spoken work log whose every action ends on ten emoji: the rule lays
// it out as a list.
QString emojiLog(int emoji)
{
    static const char* actions[] = {"Fixed the login page ", "Updated the docs ", "Deployed to staging "};
    QStringList sentences;
    for (int i = 0; i * 10 < emoji; ++i)
        sentences.append(QString::fromUtf8(actions[i % std::size(actions)]) + tenEmoji() + QLatin1Char('.'));
    return sentences.join(QLatin1Char(' '));
}

using Maker = QString (*)(int emoji);
using Rule = void (*)(const QString&);

void BM_ListRule(benchmark::State& state, Rule rule, Maker make)
{
    const QString text = make(int(state.range(0)));
    rule(text); // build the tables and patterns once
    for (auto _ : state)
        rule(text);
    state.SetComplexityN(state.range(0));
    state.counters["chars"] = double(text.size());
}

void continuesTheClause(const QString& text)
{
    benchmark::DoNotOptimize(ListShaper::continuesTheClause(text));
}

void workLog(const QString& text)
{
    benchmark::DoNotOptimize(ListShaper::workLog(text));
}

void mightBeWorkLog(const QString& text)
{
    benchmark::DoNotOptimize(ListShaper::mightBeWorkLog(text));
}

void announcedRun(const QString& text)
{
    benchmark::DoNotOptimize(ListShaper::announcedRun(text));
}

} // namespace

BENCHMARK_CAPTURE(BM_ListRule, ContinuesTheClause, continuesTheClause, emojiText)
    ->Arg(8000)->Arg(40000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListRule, WorkLog, workLog, emojiLog)
    ->Arg(8000)->Arg(40000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListRule, WorkLogRefused, workLog, emojiText)
    ->Arg(8000)->Arg(40000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListRule, MightBeWorkLog, mightBeWorkLog, emojiText)
    ->Arg(8000)->Arg(40000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListRule, AnnouncedRun, announcedRun, emojiText)
    ->Arg(8000)->Arg(40000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
