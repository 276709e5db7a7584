// The language-model layer on the full-size random-weight 1.5B model
// quantised to Q4_K_M, as users run it (scripts/build bench-models writes
// it): evaluating the cleanup instructions and examples (a cold pre-warm),
// the first token of a 60-word transcript after pre-warming, and after the
// live preview prefilled most of it, generation
// speed idle and with other processes keeping cores busy, the cost of
// checking drafted tokens, and whole cleanups of 60 and 300 words.
//
// Random weights never copy their input, so copy-aware decoding is measured
// with drafts of known fate: every draft wrong (what checking k drafted
// tokens in one batch costs against one token a step), the model's own
// earlier greedy answer (every draft taken: the upper bound) and that answer
// with each token spoiled at random with a chance of 15 % (each drafted token
// taken with a chance of 85 %, given the ones before it were). A checked
// batch gives each token the logits a step of its own would, so a drafted
// answer follows the known one (tokens_per_step shows it).
//
// Threads: 8 and 4, or 0 for what the compute budget has free, as the
// application does. `invariant` 1 asks for kernels that give a token the
// same logits in any batch; our kernels always do, on their fast paths, so
// it measures the same as 0.
#include "BusyCores.h"
#include "llm/ModelCleanup.h"
#include "llm/LlamaLanguageModel.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>

#include <sys/resource.h>

namespace {

const QString kModel = QStringLiteral(VOCELLE_BENCH_MODELS_DIR "/llama-1.5b-q4_k_m-random.gguf");

const QString kTranscript = QStringLiteral(
    "okay so um the thing i wanted to say about the migration is that we moved the the file server on tuesday "
    "no wait wednesday night and everything came back up fine except the printer mappings which i think are "
    "still pointing at the old share so can you check those tomorrow morning and let me know");   // 60 words

// About 300 words of dictation.
QString longTranscript()
{
    static const QStringList more{
        QStringLiteral("after that we need to look at the backup schedule because the job that runs at midnight "
                       "overlaps with the patch window and last week it failed twice"),
        QStringLiteral("um the vendor said the license renewal is due at the end of the month so somebody has to "
                       "sign the quote before then or the price goes up"),
        QStringLiteral("and the the new laptops for the front office arrived on monday but two of them came with "
                       "the wrong keyboard layout so i sent those back"),
        QStringLiteral("oh and the wireless in the conference room keeps dropping when more than ten people join "
                       "a call which i think is the old access point"),
    };
    QString text = kTranscript;
    for (int i = 0; text.split(QLatin1Char(' ')).size() < 300; ++i)
        text += QLatin1Char(' ') + more[i % more.size()];
    return text;
}

const QString& transcript(int words)
{
    static const QString shortOne = kTranscript;
    static const QString longOne = longTranscript();
    return words >= 300 ? longOne : shortOne;
}

// The greedy style: the minimal cleanup.
ModelTranscript cleanupTranscript()
{
    return ModelCleanup::seedTranscript(QStringLiteral("plain-transcript"), QString(), QStringLiteral("auto"),
                                        {AppTone::Neutral});
}

std::unique_ptr<LlamaLanguageModel> loadedModel(int threads, int draftTokens = 0, bool invariantBatches = false)
{
    LlamaLanguageModel::Settings settings;
    settings.modelPath = kModel;
    settings.threads = threads;
    settings.contextTokens = 8192;
    settings.draftTokens = draftTokens;
    settings.invariantBatches = invariantBatches;
    auto model = std::make_unique<LlamaLanguageModel>(settings);
    model->load();
    model->waitUntilIdle();
    return model;
}

// User and system time of the whole process, all threads: next to wall
// time, what a figure taken on a busy machine can be judged by.
double processCpuSeconds()
{
    rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + 1e-6 * double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
}

bool haveModel(benchmark::State& state)
{
    if (QFileInfo::exists(kModel))
        return true;
    state.SkipWithError("no benchmark model: build the bench-models target");
    return false;
}

// A random model never ends its answer: a cleanup is given as many tokens as
// the transcript has, about what a rewrite of it takes.
int answerTokens(LlamaLanguageModel& model, const QString& text)
{
    const auto with = model.requestTokens(cleanupTranscript(), text);
    const auto without = model.requestTokens(cleanupTranscript(), QString());
    return int(with.size() - without.size());
}

LanguageModelSession::Response respond(LlamaLanguageModel& model, const QString& text, int tokens)
{
    return model.makeSession(cleanupTranscript())->respond(text, {0.0, tokens}).result();
}

void BM_CleanupPrefixColdPrewarm(benchmark::State& state)
{
    if (!haveModel(state))
        return;
    const int threads = int(state.range(0));
    qint64 tokens = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto model = loadedModel(threads, 0, state.range(1) != 0);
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
    for (auto _ : state)
        benchmark::DoNotOptimize(respond(*model, kTranscript, 1).text);
    state.counters["prompt_tokens"] = double(model->stats().promptTokens - before) / double(state.iterations());
}

// The first token once the final transcript is known, when the live preview
// has prefilled the cleanup of all but its last `unheard` words (60: no
// prefill; the whole transcript is evaluated after the stop).
void BM_FirstTokenAfterRelease(benchmark::State& state)
{
    if (!haveModel(state))
        return;
    // As the application runs it.
    auto model = loadedModel(int(state.range(0)), LlamaLanguageModel::Settings().draftTokens);
    auto session = model->makeSession(cleanupTranscript());
    session->prewarm();
    model->waitUntilIdle();
    const QStringList words = kTranscript.split(QLatin1Char(' '));
    const qsizetype unheard = std::min<qsizetype>(state.range(1), words.size());
    const QString preview = words.mid(0, words.size() - unheard).join(QLatin1Char(' '));
    qint64 prompt = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!preview.isEmpty()) {
            session->prefill(preview);
            model->waitUntilIdle();
        }
        const qint64 before = model->stats().promptTokens;
        state.ResumeTiming();
        benchmark::DoNotOptimize(respond(*model, kTranscript, 1).text);
        state.PauseTiming();
        prompt += model->stats().promptTokens - before;
        state.ResumeTiming();
    }
    state.counters["prompt_tokens"] = double(prompt) / double(state.iterations());
}

void BM_GenerationTokensPerSecond(benchmark::State& state)
{
    if (!haveModel(state))
        return;
    auto model = loadedModel(int(state.range(0)), 0, state.range(2) != 0);
    model->makeSession(cleanupTranscript())->prewarm();
    model->waitUntilIdle();
    const BusyCores busy(int(state.range(1)));
    qint64 generated = 0;
    double cpu = 0;
    for (auto _ : state) {
        // First token apart, so only decoding is timed.
        state.PauseTiming();
        auto session = model->makeSession(cleanupTranscript());
        session->respond(QStringLiteral("hi"), {0.0, 1}).result();
        const qint64 before = model->stats().generatedTokens;
        const double cpuBefore = processCpuSeconds();
        state.ResumeTiming();
        session->respond(QStringLiteral("hi"), {0.0, 65}).result();
        state.PauseTiming();
        cpu += processCpuSeconds() - cpuBefore;
        generated += model->stats().generatedTokens - before;
        state.ResumeTiming();
    }
    state.counters["tokens_per_s"] = benchmark::Counter(double(generated), benchmark::Counter::kIsRate);
    state.counters["cpu_ms_per_token"] = 1e3 * cpu / double(std::max<qint64>(generated, 1));
}

// One token a step with `k` drafted tokens checked alongside and every one
// of them wrong: the time of a step against the plain step (k = 0).
void BM_DraftCheckCost(benchmark::State& state)
{
    if (!haveModel(state))
        return;
    const int k = int(state.range(1));
    auto model = loadedModel(int(state.range(0)), k);
    model->makeSession(cleanupTranscript())->prewarm();
    model->waitUntilIdle();
    constexpr int tokens = 48;
    respond(*model, kTranscript, tokens);
    const std::vector<int> answer = model->lastAnswerTokens();
    // Each answer token followed by k tokens the answer does not go on with.
    std::vector<int> wrong;
    for (size_t g = 0; g < answer.size(); ++g) {
        wrong.push_back(answer[g]);
        const int next = g + 1 < answer.size() ? answer[g + 1] : -1;
        wrong.insert(wrong.end(), size_t(k), next == 220 ? 221 : 220);
    }
    model->setDraftSource(wrong);
    qint64 steps = 0;
    qint64 drafted = 0;
    double stepSeconds = 0;
    double stepCpu = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        // The prompt and first token alone, then the whole answer: the
        // difference is the steps.
        state.PauseTiming();
        const auto start = Clock::now();
        const double firstCpuBefore = processCpuSeconds();
        respond(*model, kTranscript, 1);
        const auto firstToken = Clock::now() - start;
        const double firstTokenCpu = processCpuSeconds() - firstCpuBefore;
        const LlamaLanguageModel::Stats before = model->stats();
        auto session = model->makeSession(cleanupTranscript());
        const double cpuBefore = processCpuSeconds();
        state.ResumeTiming();
        const auto answerStart = Clock::now();
        session->respond(kTranscript, {0.0, tokens}).result();
        const auto answer = Clock::now() - answerStart;
        state.PauseTiming();
        stepCpu += processCpuSeconds() - cpuBefore - firstTokenCpu;
        const LlamaLanguageModel::Stats after = model->stats();
        steps += after.generatedTokens - before.generatedTokens - 1;
        drafted += after.draftedTokens - before.draftedTokens;
        stepSeconds += std::chrono::duration<double>(answer - firstToken).count();
        state.ResumeTiming();
    }
    state.counters["drafted_per_step"] = double(drafted) / double(std::max<qint64>(steps, 1));
    state.counters["steps"] = double(steps) / double(state.iterations());
    state.counters["ms_per_step"] = 1000.0 * stepSeconds / double(std::max<qint64>(steps, 1));
    state.counters["cpu_ms_per_step"] = 1000.0 * stepCpu / double(std::max<qint64>(steps, 1));
}

// A model ready for a whole cleanup of `text` decoded as `decoding` says
// (0 one token a step, 1 drafts all taken: the model's own answer, 2 each
// drafted token taken with a chance of 85 %), the instructions pre-warmed;
// `tokens` is the answer's length.
std::unique_ptr<LlamaLanguageModel> cleanupModel(const QString& text, int threads, int decoding, int& tokens)
{
    auto model = loadedModel(threads, decoding == 0 ? 0 : 8);
    model->makeSession(cleanupTranscript())->prewarm();
    model->waitUntilIdle();
    tokens = answerTokens(*model, text);
    if (decoding > 0) {
        respond(*model, text, tokens);
        std::vector<int> drafts = model->lastAnswerTokens();
        if (decoding == 2) {
            std::mt19937 random(85);
            for (int& token : drafts) {
                if (random() % 100 < 15)
                    token = token == 220 ? 221 : 220;
            }
        }
        model->setDraftSource(drafts);
    }
    return model;
}

void countCleanups(benchmark::State& state, const LlamaLanguageModel::Stats& before,
                   const LlamaLanguageModel::Stats& after)
{
    const double generated = double(after.generatedTokens - before.generatedTokens);
    const double accepted = double(after.acceptedTokens - before.acceptedTokens);
    state.counters["answer_tokens"] = generated / double(state.iterations());
    state.counters["prompt_tokens"] = double(after.promptTokens - before.promptTokens) / double(state.iterations());
    state.counters["tokens_per_step"] = generated / std::max(1.0, generated - accepted);
    state.counters["drafts_taken"] =
        accepted / std::max(1.0, double(after.draftedTokens - before.draftedTokens));
}

// Where both whole-cleanup benchmarks start, from their arguments (words,
// threads, decoding).
struct CleanupRun {
    const QString& text;
    int tokens = 0;
    std::unique_ptr<LlamaLanguageModel> model;
    LlamaLanguageModel::Stats before;

    explicit CleanupRun(const benchmark::State& state)
        : text(transcript(int(state.range(0))))
        , model(cleanupModel(text, int(state.range(1)), int(state.range(2)), tokens))
        , before(model->stats())
    {
    }
};

// A whole cleanup after pre-warming: the rest of the prompt, then the answer.
void BM_WholeCleanup(benchmark::State& state)
{
    if (!haveModel(state))
        return;
    CleanupRun run(state);
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        auto session = run.model->makeSession(cleanupTranscript());
        benchmark::DoNotOptimize(session->respond(run.text, {0.0, run.tokens}).result().text);
    }
    state.counters["cpu_ms"] = 1e3 * (processCpuSeconds() - cpuBefore) / double(state.iterations());
    countCleanups(state, run.before, run.model->stats());
}

// What the user waits for after the stop: the live preview prefilled the
// request with the transcript while it was being spoken (before the clock
// starts), so the request evaluates little more than its last token before
// it answers.
void BM_WholeCleanupAfterPreview(benchmark::State& state)
{
    if (!haveModel(state))
        return;
    CleanupRun run(state);
    qint64 prefilled = 0;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto session = run.model->makeSession(cleanupTranscript());
        const qint64 start = run.model->stats().promptTokens;
        session->prefill(run.text);
        run.model->waitUntilIdle();
        prefilled += run.model->stats().promptTokens - start;
        const double cpuBefore = processCpuSeconds();
        state.ResumeTiming();
        benchmark::DoNotOptimize(session->respond(run.text, {0.0, run.tokens}).result().text);
        state.PauseTiming();
        cpu += processCpuSeconds() - cpuBefore;
        state.ResumeTiming();
    }
    state.counters["cpu_ms"] = 1e3 * cpu / double(state.iterations());
    LlamaLanguageModel::Stats after = run.model->stats();
    after.promptTokens -= prefilled;   // only what the request evaluated itself
    countCleanups(state, run.before, after);
}

} // namespace

BENCHMARK(BM_CleanupPrefixColdPrewarm)->ArgNames({"threads", "invariant"})->ArgsProduct({{8, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_FirstTokenAfterPrewarm)->ArgName("threads")->Arg(8)->Arg(4)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_FirstTokenAfterRelease)->ArgNames({"threads", "unheard"})
    ->ArgsProduct({{8, 4}, {60, 8, 0}})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_GenerationTokensPerSecond)->ArgNames({"threads", "busy", "invariant"})
    ->Args({8, 0, 0})->Args({4, 0, 0})->Args({0, 0, 0})->Args({0, 2, 0})->Args({8, 2, 0})
    ->Args({8, 0, 1})->Args({4, 0, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_DraftCheckCost)->ArgNames({"threads", "k"})
    ->Args({8, 0})->Args({8, 1})->Args({8, 2})->Args({8, 4})->Args({8, 8})->Args({8, 16})->Args({8, 32})
    ->Args({4, 0})->Args({4, 4})->Args({4, 8})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_WholeCleanup)->ArgNames({"words", "threads", "decoding"})
    ->ArgsProduct({{60, 300}, {8, 4}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_WholeCleanupAfterPreview)->ArgNames({"words", "threads", "decoding"})
    ->ArgsProduct({{60, 300}, {8, 4}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
