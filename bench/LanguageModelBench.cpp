// The language-model layer on the full-size random-weight 1.5B model
// (scripts/build bench-models writes it): evaluating the cleanup
// instructions and examples (a cold pre-warm), the first token of a 60-word
// transcript after pre-warming, and generation speed, idle and with other
// processes keeping cores busy. Threads: 0 takes what the compute budget has
// free, as the application does.
#include "BusyCores.h"
#include "llm/ModelCleanup.h"
#include "llm/LlamaLanguageModel.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>

#include <memory>

namespace {

const QString kModel = QStringLiteral(VOCELLE_BENCH_MODELS_DIR "/llama-1.5b-random.gguf");

const QString kTranscript = QStringLiteral(
    "okay so um the thing i wanted to say about the migration is that we moved the the file server on tuesday "
    "no wait wednesday night and everything came back up fine except the printer mappings which i think are "
    "still pointing at the old share so can you check those tomorrow morning and let me know");   // 60 words

ModelTranscript cleanupTranscript()
{
    return ModelCleanup::seedTranscript(QStringLiteral("polished-paragraph"), QString(), QStringLiteral("auto"),
                                        {AppTone::Neutral});
}

std::unique_ptr<LlamaLanguageModel> loadedModel(int threads)
{
    LlamaLanguageModel::Settings settings;
    settings.modelPath = kModel;
    settings.threads = threads;
    settings.contextTokens = 8192;
    auto model = std::make_unique<LlamaLanguageModel>(settings);
    model->load();
    model->waitUntilIdle();
    return model;
}

bool haveModel(benchmark::State& state)
{
    if (QFileInfo::exists(kModel))
        return true;
    state.SkipWithError("no benchmark model: build the bench-models target");
    return false;
}

void BM_CleanupPrefixColdPrewarm(benchmark::State& state)
{
    if (!haveModel(state))
        return;
    const int threads = int(state.range(0));
    qint64 tokens = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto model = loadedModel(threads);
        auto session = model->makeSession(cleanupTranscript());
        const qint64 before = model->stats().promptTokens;
        state.ResumeTiming();
        session->prewarm();
        model->waitUntilIdle();
        state.PauseTiming();
        tokens = model->stats().promptTokens - before;
        model.reset();
        state.ResumeTiming();
    }
    state.counters["prefix_tokens"] = double(tokens);
}

void BM_FirstTokenAfterPrewarm(benchmark::State& state)
{
    if (!haveModel(state))
        return;
    auto model = loadedModel(int(state.range(0)));
    model->makeSession(cleanupTranscript())->prewarm();
    model->waitUntilIdle();
    const qint64 before = model->stats().promptTokens;
    for (auto _ : state) {
        auto session = model->makeSession(cleanupTranscript());
        const auto response = session->respond(kTranscript, {0.0, 1}).result();
        benchmark::DoNotOptimize(response.text);
    }
    state.counters["prompt_tokens"] = double(model->stats().promptTokens - before) / double(state.iterations());
}

void BM_GenerationTokensPerSecond(benchmark::State& state)
{
    if (!haveModel(state))
        return;
    auto model = loadedModel(int(state.range(0)));
    auto warm = model->makeSession(cleanupTranscript());
    warm->prewarm();
    model->waitUntilIdle();
    const BusyCores busy(int(state.range(1)));
    qint64 generated = 0;
    for (auto _ : state) {
        // First token apart, so only decoding is timed.
        state.PauseTiming();
        auto session = model->makeSession(cleanupTranscript());
        session->respond(QStringLiteral("hi"), {0.0, 1}).result();
        const qint64 before = model->stats().generatedTokens;
        state.ResumeTiming();
        session->respond(QStringLiteral("hi"), {0.0, 65}).result();
        state.PauseTiming();
        generated += model->stats().generatedTokens - before;
        state.ResumeTiming();
    }
    state.counters["tokens_per_s"] = benchmark::Counter(double(generated), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_CleanupPrefixColdPrewarm)->ArgName("threads")->Arg(0)->Arg(2)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_FirstTokenAfterPrewarm)->ArgName("threads")->Arg(0)->Arg(2)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_GenerationTokensPerSecond)->ArgNames({"threads", "busy"})
    ->Args({0, 0})->Args({2, 0})->Args({0, 1})->Args({0, 2})->Args({8, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
