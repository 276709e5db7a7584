// The guards on a transcript and the model's rewrite of it: the whole check
// the cleanup runs (repairs, then every detector), and each detector alone,
// on 700, 1,000 and 5,000 words (a long dictation, aligned whole).

#include "llm/Cleaner.h"
#include "llm/CleanupGuard.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <functional>

namespace {

struct Pair {
    QString raw;
    QString cleaned;
};

// Spoken sentences with fillers and repeats, and their tidied forms.
Pair makePair(int target)
{
    {
        static const std::pair<const char*, const char*> sentences[] = {
            {"um so the plan is to ship the build on friday", "So the plan is to ship the build on Friday."},
            {"we went over the the input format again with the vendor", "We went over the input format again with the vendor."},
            {"uh can you check whether the license is still active for their account",
             "Can you check whether the license is still active for their account?"},
            {"i think the numbers look right but check page two again", "I think the numbers look right, but check page two again."},
            {"the backup window moves to midnight so it does not overlap with patching",
             "The backup window moves to midnight so it does not overlap with patching."},
            {"you know the release notes are ready and the docs are done", "The release notes are ready and the docs are done."},
            {"we should move the review to monday if the team agrees", "We should move the review to Monday if the team agrees."},
            {"i was thinking we could maybe rename the old folder first", "I was thinking we could maybe rename the old folder first."},
        };
        QStringList raw;
        QStringList cleaned;
        int words = 0;
        for (int i = 0; words < target; ++i) {
            const auto& [spoken, tidy] = sentences[i % std::size(sentences)];
            raw.append(QString::fromUtf8(spoken));
            cleaned.append(QString::fromUtf8(tidy));
            words += int(QString::fromUtf8(spoken).split(QLatin1Char(' ')).size());
        }
        return Pair{raw.join(QLatin1Char(' ')), cleaned.join(QLatin1Char(' '))};
    }
}

const Pair& transcriptAndRewrite(int words)
{
    static const Pair fiveThousand = makePair(5000);
    static const Pair thousand = makePair(1000);
    static const Pair sevenHundred = makePair(700);
    return words >= 5000 ? fiveThousand : words >= 1000 ? thousand : sevenHundred;
}

void run(benchmark::State& state, const std::function<void(const QString&, const QString&)>& check)
{
    const Pair& pair = transcriptAndRewrite(int(state.range(0)));
    for (auto _ : state)
        check(pair.raw, pair.cleaned);
    state.counters["words"] = double(pair.raw.split(QLatin1Char(' ')).size());
}

} // namespace

static void BM_CleanupGuardVet(benchmark::State& state)
{
    run(state, [](const QString& raw, const QString& cleaned) {
        benchmark::DoNotOptimize(Cleaner::vet(raw, cleaned));
    });
}
BENCHMARK(BM_CleanupGuardVet)->Arg(5000)->Arg(1000)->Arg(700)->Unit(benchmark::kMillisecond);

static void BM_CleanupGuardDropsRun(benchmark::State& state)
{
    run(state, [](const QString& raw, const QString& cleaned) {
        benchmark::DoNotOptimize(CleanupGuard::dropsRun(raw, cleaned));
    });
}
BENCHMARK(BM_CleanupGuardDropsRun)->Arg(5000)->Arg(1000)->Arg(700)->Unit(benchmark::kMillisecond);

static void BM_CleanupGuardRestorePerson(benchmark::State& state)
{
    run(state, [](const QString& raw, const QString& cleaned) {
        benchmark::DoNotOptimize(CleanupGuard::restorePerson(raw, cleaned));
    });
}
BENCHMARK(BM_CleanupGuardRestorePerson)->Arg(5000)->Arg(1000)->Arg(700)->Unit(benchmark::kMillisecond);

static void BM_CleanupGuardWordChecks(benchmark::State& state)
{
    run(state, [](const QString& raw, const QString& cleaned) {
        benchmark::DoNotOptimize(CleanupGuard::looksDegenerate(cleaned));
        benchmark::DoNotOptimize(CleanupGuard::looksLikeAnswer(raw, cleaned));
        benchmark::DoNotOptimize(CleanupGuard::dropsContent(raw, cleaned));
        benchmark::DoNotOptimize(CleanupGuard::dropsSentence(raw, cleaned));
    });
}
BENCHMARK(BM_CleanupGuardWordChecks)->Arg(5000)->Arg(1000)->Arg(700)->Unit(benchmark::kMillisecond);

// The word alignment alone, on the lower-cased tokens the guards align.
static void BM_CleanupGuardAlignment(benchmark::State& state)
{
    const Pair& pair = transcriptAndRewrite(int(state.range(0)));
    auto forms = [](const QString& text) {
        QStringList out;
        for (const auto& token : CleanupGuard::wordTokens(text))
            out.append(token.lower);
        return out;
    };
    const QStringList raw = forms(pair.raw);
    const QStringList cleaned = forms(pair.cleaned);
    for (auto _ : state)
        benchmark::DoNotOptimize(CleanupGuard::alignedPairs(raw, cleaned));
    state.counters["words"] = double(raw.size());
}
BENCHMARK(BM_CleanupGuardAlignment)->Arg(5000)->Arg(1000)->Arg(700)->Unit(benchmark::kMillisecond);
