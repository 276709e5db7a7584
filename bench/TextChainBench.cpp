// The deterministic transcript transforms, in the order a dictation runs
// them, on a 1,000-word transcript (goal: 2 ms on one core), and each
// transform alone on the same text.

#include "text/OutputFormat.h"
#include "text/QuickTidy.h"
#include "text/RestartRepair.h"
#include "text/Snippets.h"
#include "text/SpokenMarks.h"
#include "text/SpokenPunctuation.h"
#include "text/StyleLayout.h"
#include "text/TextUtil.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {

// Dictation-like sentences with false starts, spoken marks and commands.
QString transcript(int words)
{
    static const char* sentences[] = {
        "so the plan The plan is to ship the build on Friday",
        "we went we went over the input slash output format again",
        "meet me at 3 colon 30 in the small room comma then we can talk period",
        "because since the tests are green we can merge it today",
        "the trial period ends next week and the grace period after that",
        "save the report under slash home slash shared and send my address to Ana",
        "I think I think the numbers look right but check page 2 page 2 again",
        "open quote ship it close quote was all she said new line thanks",
        "Also the release notes are ready and the docs are done period",
        "what do you think about moving the review to Monday question mark",
    };
    QString text;
    int count = 0;
    for (int i = 0; count < words; ++i) {
        const QString sentence = QString::fromUtf8(sentences[i % std::size(sentences)]);
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + sentence;
        count += int(TextUtil::splitWords(sentence).size());
    }
    return text;
}

const QList<Snippet>& snippets()
{
    static const QList<Snippet> list {
        { QStringLiteral("my address"), QStringLiteral("1 Main Street, Springfield") },
        { QStringLiteral("sig"), QStringLiteral("Best,\nAna") },
        { QStringLiteral("brb"), QStringLiteral("be right back") },
        { QStringLiteral("asap"), QStringLiteral("as soon as possible") },
        { QStringLiteral("eod"), QStringLiteral("end of day") },
    };
    return list;
}

// Every transform on: spoken punctuation, the quick tidy (no cleanup ran),
// both finishing options and the e-mail layout.
QString chain(const QString& raw)
{
    static const QSet<QString> kept = OutputFormat::Options::properNounsFrom({ "Ana", "New York" });
    QString text = RestartRepair::apply(raw);
    text = SpokenMarks::slash(text);
    text = SpokenMarks::period(text);
    text = SpokenPunctuation::apply(text);
    text = QuickTidy::apply(text);
    text = Snippets::expand(text, snippets());
    text = OutputFormat::lowercasingFirst(text, kept);
    text = OutputFormat::droppingTrailingPeriod(text);
    return StyleLayout(StyleLayout::Kind::email).apply(text);
}

void BM_TextChain(benchmark::State& state)
{
    const QString raw = transcript(int(state.range(0)));
    chain(raw); // build the patterns and tables once
    for (auto _ : state)
        benchmark::DoNotOptimize(chain(raw));
    state.counters["chars"] = double(raw.size());
}
BENCHMARK(BM_TextChain)->Arg(1000)->Arg(15000)->Unit(benchmark::kMicrosecond);

void BM_TextStage(benchmark::State& state, const std::function<QString(const QString&)>& stage)
{
    const QString raw = transcript(1000);
    stage(raw);
    for (auto _ : state)
        benchmark::DoNotOptimize(stage(raw));
}
BENCHMARK_CAPTURE(BM_TextStage, RestartRepair, RestartRepair::apply)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TextStage, SpokenMarksSlash, SpokenMarks::slash)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TextStage, SpokenMarksPeriod, SpokenMarks::period)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TextStage, SpokenPunctuation, SpokenPunctuation::apply)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TextStage, QuickTidy, QuickTidy::apply)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TextStage, SnippetsExpand, [](const QString& t) { return Snippets::expand(t, snippets()); })
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TextStage, StyleLayoutEmail, StyleLayout::email)->Unit(benchmark::kMicrosecond);

} // namespace
