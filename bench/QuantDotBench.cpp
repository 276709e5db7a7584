// The Q6_K dot product the language model's output layer and Q6_K layers
// take for each token: one thread, rows of the 1.5B model's width (1,536
// values), as many rows as stay in the core's cache so that the figure is the
// kernel's arithmetic rather than memory. Reported counter: rows per second.
#include "ggml-cpu.h"
#include "ggml.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Args: values per row, rows.
void BM_Q6KDot(benchmark::State& state)
{
    const int64_t k = state.range(0), rows = state.range(1);
    ggml_cpu_init();
    const auto* traits = ggml_get_type_traits_cpu(GGML_TYPE_Q6_K);
    const size_t rowBytes = ggml_row_size(GGML_TYPE_Q6_K, k);

    std::mt19937 rng(6);
    std::normal_distribution<float> normal(0.f, 1.f);
    std::vector<float> values(size_t(k * rows));
    for (float& v : values)
        v = normal(rng);
    std::vector<uint8_t> w(rowBytes * size_t(rows));
    ggml_quantize_chunk(GGML_TYPE_Q6_K, values.data(), w.data(), 0, rows, k, nullptr);
    std::vector<uint8_t> x(ggml_row_size(traits->vec_dot_type, k));
    ggml_get_type_traits_cpu(traits->vec_dot_type)->from_float(values.data(), x.data(), k);

    std::vector<float> out(static_cast<size_t>(rows));
    for (auto _ : state) {
        for (int64_t r = 0; r < rows; ++r)
            traits->vec_dot(int(k), &out[size_t(r)], 0, w.data() + size_t(r) * rowBytes, 0, x.data(), 0, 1);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_Q6KDot)->ArgNames({"k", "rows"})->Args({1536, 256})->Args({8960, 64})->Unit(benchmark::kMicrosecond);
