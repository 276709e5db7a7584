// Real-time factor of the two speech engines' libraries on full-size
// random-weight models (scripts/build --target bench-models writes them).
// Reported counters: audio seconds transcribed per second of compute, and
// the process's peak resident memory.
#include "BusyCores.h"
#include "TestAudio.h"
#include "platform/ComputeBudget.h"
#include "speech/ParakeetTranscriber.h"

#include <benchmark/benchmark.h>

#include <parakeet.h>
#include <whisper.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

using BenchAudio::testAudio;

std::string benchModel(const char* name)
{
    return std::string(VOCELLE_BENCH_MODELS_DIR) + "/" + name;
}

// User and system time of the whole process, all threads.
double processCpuSeconds()
{
    rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + 1e-6 * double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
}

double peakRssMiB()
{
    rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_maxrss) / 1024.0;
}

// The process's resident memory now, and its high-water mark since the last
// resetPeakRss() (the kernel's VmRSS and VmHWM), in MiB.
double statusMiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) / 1024.0; // kB
    return 0.0;
}

// False when the kernel does not let the process reset its high-water mark.
bool resetPeakRss()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}

void quietLogs()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    whisper_log_set([](ggml_log_level, const char*, void*) {}, nullptr);
    parakeet_log_set([](ggml_log_level, const char*, void*) {}, nullptr);
}

// The threads argument: 0 takes what the compute budget has free, as the
// application does; the busy argument keeps that many cores busy with other
// processes meanwhile.
int threadsFor(const benchmark::State& state)
{
    return state.range(1) == 0 ? ComputeBudget::shared().freeThreads() : int(state.range(1));
}

// Args: audio seconds, threads, busy cores.
void BM_WhisperBaseEn(benchmark::State& state)
{
    quietLogs();
    const int seconds = int(state.range(0));
    whisper_context_params cparams = whisper_context_default_params();
    cparams.use_gpu = false;
    whisper_context* ctx = whisper_init_from_file_with_params(benchModel("whisper-base.en-random.bin").c_str(), cparams);
    if (!ctx) {
        state.SkipWithError("no full-size Whisper model: scripts/build --target bench-models");
        return;
    }
    const std::vector<float> audio = testAudio(seconds);
    whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    params.language = "en";
    params.print_progress = false;
    params.print_realtime = false;
    params.print_timestamps = false;
    params.print_special = false;
    params.no_timestamps = true;
    params.temperature_inc = 0.0f; // random weights would trigger every fallback
    params.max_tokens = 48;        // about what 10 s of speech yields per window
    const BusyCores busy(int(state.range(2)));
    const int threads = threadsFor(state);
    params.n_threads = threads;
    // One untimed call first: the first inference pays for buffer set-up and
    // for paging the weights in.
    whisper_full(ctx, params, audio.data(), int(audio.size()));
    for (auto _ : state) {
        if (whisper_full(ctx, params, audio.data(), int(audio.size())) != 0) {
            state.SkipWithError("whisper_full failed");
            break;
        }
    }
    state.counters["audio_s_per_s"] = benchmark::Counter(double(seconds) * double(state.iterations()),
                                                         benchmark::Counter::kIsRate);
    state.counters["threads"] = threads;
    state.counters["peak_rss_MiB"] = peakRssMiB();
    whisper_free(ctx);
}

// The full-size Parakeet model, 8-bit (Q8_0, as published) or 16-bit, on the
// CPU; null, with the benchmark skipped, when the bench models are missing.
parakeet_context* loadParakeet06B(benchmark::State& state, bool q8)
{
    quietLogs();
    const char* const file = q8 ? "parakeet-0.6b-q8_0-random.bin" : "parakeet-0.6b-random.bin";
    parakeet_context_params cparams = parakeet_context_default_params();
    cparams.use_gpu = false;
    parakeet_context* ctx = parakeet_init_from_file_with_params(benchModel(file).c_str(), cparams);
    if (!ctx)
        state.SkipWithError("no full-size Parakeet model: scripts/build --target bench-models");
    return ctx;
}

// Args: audio seconds, threads, 1 for the 8-bit (Q8_0) model as published
// (0 for F16), busy cores.
void BM_Parakeet06B(benchmark::State& state)
{
    parakeet_context* ctx = loadParakeet06B(state, state.range(2) != 0);
    if (!ctx)
        return;
    const int seconds = int(state.range(0));
    const std::vector<float> audio = testAudio(seconds);
    parakeet_full_params params = parakeet_full_default_params(PARAKEET_SAMPLING_GREEDY);
    const BusyCores busy(int(state.range(3)));
    const int threads = threadsFor(state);
    params.n_threads = threads;
    parakeet_full(ctx, params, audio.data(), int(audio.size()));
    parakeet_reset_timings(ctx);
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        if (parakeet_full(ctx, params, audio.data(), int(audio.size())) != 0) {
            state.SkipWithError("parakeet_full failed");
            break;
        }
    }
    const double cpuSeconds = processCpuSeconds() - cpuBefore;
    state.counters["audio_s_per_s"] = benchmark::Counter(double(seconds) * double(state.iterations()),
                                                         benchmark::Counter::kIsRate);
    // Where the time goes, and the compute spent (all threads) per second of
    // audio, which a busy machine disturbs less than the wall time.
    if (parakeet_timings* timings = parakeet_get_timings(ctx)) {
        state.counters["encode_ms"] = timings->encode_ms;
        state.counters["joint_step_ms"] = timings->decode_ms;
        delete timings;
    }
    state.counters["cpu_ms_per_audio_s"] = 1e3 * cpuSeconds / (double(seconds) * double(state.iterations()));
    state.counters["threads"] = threads;
    state.counters["peak_rss_MiB"] = peakRssMiB();
    parakeet_free(ctx);
}

// Dictation never gives the same length twice: each call here is a few
// frames shorter than the last (down to 16 frames, then back), so the figure
// includes what a new length costs. Args: audio seconds, threads.
void BM_Parakeet06BNewLengths(benchmark::State& state)
{
    parakeet_context* ctx = loadParakeet06B(state, true);
    if (!ctx)
        return;
    const int seconds = int(state.range(0));
    const std::vector<float> audio = testAudio(seconds);
    parakeet_full_params params = parakeet_full_default_params(PARAKEET_SAMPLING_GREEDY);
    const int threads = threadsFor(state);
    params.n_threads = threads;
    parakeet_full(ctx, params, audio.data(), int(audio.size()));
    int frames = 0;
    double audioSeconds = 0;
    for (auto _ : state) {
        frames = frames % 16 + 1;
        const int samples = int(audio.size()) - frames * 160;
        if (parakeet_full(ctx, params, audio.data(), samples) != 0) {
            state.SkipWithError("parakeet_full failed");
            break;
        }
        audioSeconds += samples / 16000.0;
    }
    state.counters["audio_s_per_s"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
    state.counters["threads"] = threads;
    state.counters["peak_rss_MiB"] = peakRssMiB();
    parakeet_free(ctx);
}

// A long take through the engine's setup (ParakeetTranscriber::configure:
// windows of 70 + 390 + 13 frames) or, for comparison, in one pass. Its time
// and the process's peak resident memory during the decode, which includes
// the model and the recording (recording_MiB). Args: minutes of audio,
// threads, 1 for the engine's chunked setup (0: one pass). Run each size in
// a process of its own:
//   taskset -c 0-3 build/bench/vocelle_bench --benchmark_filter='LongTake/minutes:20/'
void BM_Parakeet06BLongTake(benchmark::State& state)
{
    parakeet_context* ctx = loadParakeet06B(state, true);
    if (!ctx)
        return;
    const int seconds = int(state.range(0)) * 60;
    const std::vector<float> audio = testAudio(seconds);
    parakeet_full_params params = parakeet_full_default_params(PARAKEET_SAMPLING_GREEDY);
    if (state.range(2) != 0)
        ParakeetTranscriber::configure(params);
    params.n_threads = threadsFor(state);
    const double before = statusMiB("VmRSS");
    if (!resetPeakRss())
        state.SkipWithError("cannot reset the peak RSS (/proc/self/clear_refs)");
    int tokens = 0;
    for (auto _ : state) {
        if (parakeet_full(ctx, params, audio.data(), int(audio.size())) != 0) {
            state.SkipWithError("parakeet_full failed");
            break;
        }
        tokens = 0;
        for (int s = 0; s < parakeet_full_n_segments(ctx); ++s)
            tokens += parakeet_full_n_tokens(ctx, s);
    }
    state.counters["audio_s_per_s"] = benchmark::Counter(double(seconds) * double(state.iterations()),
                                                         benchmark::Counter::kIsRate);
    state.counters["threads"] = params.n_threads;
    state.counters["tokens"] = tokens;
    state.counters["rss_before_MiB"] = before;
    state.counters["peak_rss_MiB"] = statusMiB("VmHWM");
    state.counters["recording_MiB"] = double(audio.size() * sizeof(float)) / (1024.0 * 1024.0);
    parakeet_free(ctx);
}

} // namespace

BENCHMARK(BM_WhisperBaseEn)->ArgNames({"audio_s", "threads", "busy"})
    ->Args({10, 0, 0})->Args({10, 4, 0})->Args({10, 2, 0})->Args({60, 0, 0})->Args({60, 2, 0})
    ->Args({10, 0, 1})->Args({10, 0, 2})->Args({10, 8, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Parakeet06B)->ArgNames({"audio_s", "threads", "q8", "busy"})
    ->Args({10, 0, 0, 0})->Args({10, 4, 0, 0})->Args({10, 2, 0, 0})->Args({60, 0, 0, 0})->Args({60, 2, 0, 0})
    ->Args({10, 0, 1, 0})->Args({10, 4, 1, 0})->Args({10, 2, 1, 0})
    ->Args({10, 8, 1, 0})->Args({60, 8, 1, 0})->Args({60, 4, 1, 0})->Args({60, 2, 1, 0})->Args({10, 0, 1, 1})->Args({10, 0, 1, 2})->Args({10, 8, 1, 1})->Args({10, 4, 1, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Parakeet06BNewLengths)->ArgNames({"audio_s", "threads"})
    ->Args({10, 8})->Args({10, 2})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Parakeet06BLongTake)->ArgNames({"minutes", "threads", "chunked"})
    ->Args({1, 4, 1})->Args({5, 4, 1})->Args({20, 4, 1})->Args({1, 4, 0})->Args({5, 4, 0})
    ->Unit(benchmark::kSecond)->UseRealTime()->MinTime(1.0);
