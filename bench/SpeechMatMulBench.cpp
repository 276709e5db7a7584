// One q8_0 matrix product of the speech encoders' size on the repacked
// weights (when this CPU has a repacked kernel for them), times f32
// activations: a feed-forward layer's weights by the frames of 10 s of audio.
// Reported counter: multiply-adds per second, in G.
#include "models/GgmlTestSupport.h"

#include "ggml-backend.h"
#include "ggml-cpu.h"
#include "ggml.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Args: values per row, weight rows, activation columns, threads.
void BM_SpeechMatMulQ8_0(benchmark::State& state)
{
    const int64_t k = state.range(0), rows = state.range(1), cols = state.range(2);
    ggml_backend_t backend = ggml_backend_cpu_init();
    ggml_backend_cpu_set_n_threads(backend, int(state.range(3)));
    ggml_backend_buffer_type_t repacked = GgmlTestSupport::repackedBufferType(ggml_backend_get_device(backend));

    const ggml_init_params params { 8 * ggml_tensor_overhead() + ggml_graph_overhead(), nullptr, true };
    ggml_context* weights = ggml_init(params);
    ggml_context* ctx = ggml_init(params);
    ggml_tensor* w = ggml_new_tensor_2d(weights, GGML_TYPE_Q8_0, k, rows);
    ggml_tensor* x = ggml_new_tensor_2d(ctx, GGML_TYPE_F32, k, cols);
    ggml_tensor* out = ggml_mul_mat(ctx, w, x);
    ggml_cgraph* graph = ggml_new_graph(ctx);
    ggml_build_forward_expand(graph, out);
    ggml_backend_buffer_t wBuffer = repacked ? ggml_backend_alloc_ctx_tensors_from_buft(weights, repacked)
                                             : ggml_backend_alloc_ctx_tensors(weights, backend);
    ggml_backend_buffer_t buffer = ggml_backend_alloc_ctx_tensors(ctx, backend);
    if (repacked && !ggml_backend_supports_op(backend, out))
        state.SkipWithError("no repacked q8_0 kernel on this CPU");

    std::mt19937 rng(3);
    std::normal_distribution<float> normal(0.f, 1.f);
    std::vector<float> values(size_t(k * rows));
    for (float& v : values)
        v = normal(rng);
    std::vector<uint8_t> q(ggml_nbytes(w));
    ggml_quantize_chunk(GGML_TYPE_Q8_0, values.data(), q.data(), 0, rows, k, nullptr);
    ggml_backend_tensor_set(w, q.data(), 0, q.size());
    values.resize(size_t(k * cols));
    for (float& v : values)
        v = normal(rng);
    ggml_backend_tensor_set(x, values.data(), 0, ggml_nbytes(x));

    for (auto _ : state)
        ggml_backend_graph_compute(backend, graph);
    state.counters["GMAC_per_s"] = benchmark::Counter(double(k * rows * cols) * 1e-9 * double(state.iterations()),
                                                      benchmark::Counter::kIsRate);

    ggml_backend_buffer_free(wBuffer);
    ggml_backend_buffer_free(buffer);
    ggml_free(ctx);
    ggml_free(weights);
    ggml_backend_free(backend);
}

} // namespace

// The feed-forward products of 10 s at 1, 2 and 4 threads and of 60 s; weights
// small enough for the first-level cache (the kernel alone); 16 rows by many
// columns (mostly the quantization of the activations).
BENCHMARK(BM_SpeechMatMulQ8_0)->ArgNames({"k", "rows", "cols", "threads"})
    ->Args({1024, 4096, 125, 1})->Args({4096, 1024, 125, 1})->Args({1024, 4096, 125, 2})->Args({1024, 4096, 125, 4})
    ->Args({1024, 4096, 750, 2})->Args({256, 4096, 120, 1})->Args({4096, 16, 750, 1})
    ->Unit(benchmark::kMicrosecond)->UseRealTime();
