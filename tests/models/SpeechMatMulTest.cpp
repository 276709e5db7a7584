// The speech encoders' q8_0 matrix products take a repacked weight layout
// (on x86-64, a kernel for each processor level). Whatever kernel the
// weights' buffer selects,
// the products must equal the ones over plain q8_0 rows up to the order of
// the float additions: the same weights, once repacked and once not, times
// the same activations, for shapes that cross the kernel's row groups,
// column tiles and column panels, with batched and strided activations.
// Past that, the repacked kernel's float work is pinned: each output is the
// exact integer product of each 32-value block, scaled by the weight scale
// times the activation scale and added in block order with one fused
// multiply-add (its result, on processors without FMA), so that faster
// forms of the kernel keep every bit.
#include "models/GgmlTestSupport.h"

#include "ggml-backend.h"
#include "ggml-cpu.h"
#include "ggml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using GgmlTestSupport::repackedBufferType;

struct Shape {
    int64_t k;       // values per row
    int64_t rows;    // weight rows
    int64_t cols;    // activation columns
    int64_t batch;   // activation planes
    int64_t rowPad;  // extra floats between activation rows (a strided view)
};

void PrintTo(const Shape& s, std::ostream* os)
{
    *os << s.k << "x" << s.rows << " by " << s.cols << "x" << s.batch << " pad " << s.rowPad;
}

class SpeechMatMul : public ::testing::TestWithParam<Shape> {};

TEST_P(SpeechMatMul, RepackedQ8_0WeightsGiveThePlainProducts)
{
    const Shape s = GetParam();
    ggml_backend_t backend = ggml_backend_cpu_init();
    ASSERT_NE(backend, nullptr);
    ggml_backend_dev_t dev = ggml_backend_get_device(backend);
    ggml_backend_buffer_type_t repacked = repackedBufferType(dev);

    const ggml_init_params params { 64 * ggml_tensor_overhead() + ggml_graph_overhead(), nullptr, true };
    ggml_context* weights = ggml_init(params);
    ggml_context* ctx = ggml_init(params);
    ggml_tensor* wRepacked = ggml_new_tensor_2d(weights, GGML_TYPE_Q8_0, s.k, s.rows);
    ggml_tensor* wPlain = ggml_new_tensor_2d(ctx, GGML_TYPE_Q8_0, s.k, s.rows);
    ggml_tensor* xStore = ggml_new_tensor_3d(ctx, GGML_TYPE_F32, s.k + s.rowPad, s.cols, s.batch);
    ggml_tensor* x = ggml_view_3d(ctx, xStore, s.k, s.cols, s.batch, xStore->nb[1], xStore->nb[2], 0);
    ggml_tensor* outRepacked = ggml_mul_mat(ctx, wRepacked, x);
    ggml_tensor* outPlain = ggml_mul_mat(ctx, wPlain, x);
    ggml_cgraph* graph = ggml_new_graph(ctx);
    ggml_build_forward_expand(graph, outRepacked);
    ggml_build_forward_expand(graph, outPlain);

    ggml_backend_buffer_t wBuffer = repacked ? ggml_backend_alloc_ctx_tensors_from_buft(weights, repacked) : nullptr;
    ggml_backend_buffer_t buffer = ggml_backend_alloc_ctx_tensors(ctx, backend);
    ASSERT_NE(buffer, nullptr);
    if (!wBuffer || !ggml_backend_supports_op(backend, outRepacked)) {
        if (wBuffer)
            ggml_backend_buffer_free(wBuffer);
        ggml_backend_buffer_free(buffer);
        ggml_free(ctx);
        ggml_free(weights);
        ggml_backend_free(backend);
        GTEST_SKIP() << "no repacked q8_0 kernel on this CPU";
    }

    std::mt19937 rng(uint32_t(s.k * 131 + s.rows * 7 + s.cols));
    std::uniform_real_distribution<float> uniform(-1.f, 1.f);
    std::normal_distribution<float> normal(0.f, 1.f);
    std::vector<float> w(size_t(s.k * s.rows));
    for (size_t i = 0; i < w.size(); ++i)
        w[i] = uniform(rng) * (1.f + float(i / 32 % 5)); // scales vary per block
    std::vector<uint8_t> q(ggml_nbytes(wPlain));
    ggml_quantize_chunk(GGML_TYPE_Q8_0, w.data(), q.data(), 0, s.rows, s.k, nullptr);
    ggml_backend_tensor_set(wRepacked, q.data(), 0, q.size());
    ggml_backend_tensor_set(wPlain, q.data(), 0, q.size());
    std::vector<float> xs(size_t(ggml_nelements(xStore)));
    for (float& v : xs)
        v = normal(rng);
    if (s.k >= 64)
        std::fill_n(xs.begin() + 32, 32, 0.f); // a silent block: zero scale
    ggml_backend_tensor_set(xStore, xs.data(), 0, ggml_nbytes(xStore));

    // The activations quantized as the CPU backend does, then each output
    // computed one block at a time; a q8_0 block is an fp16 scale and 32
    // signed bytes.
    constexpr size_t kBlock = 2 + 32;
    const int64_t blocks = s.k / 32;
    const ggml_from_float_t quantize = ggml_get_type_traits_cpu(GGML_TYPE_Q8_0)->from_float;
    auto scale = [](const uint8_t* block) {
        ggml_fp16_t h;
        std::memcpy(&h, block, sizeof(h));
        return ggml_fp16_to_fp32(h);
    };
    std::vector<float> exact(size_t(s.rows * s.cols * s.batch));
    std::vector<uint8_t> xq(size_t(blocks) * kBlock);
    for (int64_t col = 0; col < s.cols * s.batch; ++col) {
        quantize(xs.data() + col * (s.k + s.rowPad), xq.data(), s.k);
        for (int64_t r = 0; r < s.rows; ++r) {
            float acc = 0.f;
            for (int64_t b = 0; b < blocks; ++b) {
                const uint8_t* wb = q.data() + size_t(r * blocks + b) * kBlock;
                const uint8_t* xb = xq.data() + size_t(b) * kBlock;
                int32_t sum = 0;
                for (int i = 0; i < 32; ++i)
                    sum += int32_t(int8_t(wb[2 + i])) * int32_t(int8_t(xb[2 + i]));
                acc = std::fma(float(sum), scale(wb) * scale(xb), acc);
            }
            exact[size_t(col * s.rows + r)] = acc;
        }
    }

    for (int threads : { 1, 3, 8 }) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        ggml_backend_cpu_set_n_threads(backend, threads);
        std::vector<float> a(size_t(ggml_nelements(outRepacked))), b(a.size());
        ggml_backend_tensor_set(outRepacked, a.data(), 0, ggml_nbytes(outRepacked)); // zeros: no stale result
        ASSERT_EQ(ggml_backend_graph_compute(backend, graph), GGML_STATUS_SUCCESS);
        ggml_backend_tensor_get(outRepacked, a.data(), 0, ggml_nbytes(outRepacked));
        ggml_backend_tensor_get(outPlain, b.data(), 0, ggml_nbytes(outPlain));
        float peak = 0;
        for (float v : b)
            peak = std::max(peak, std::fabs(v));
        ASSERT_GT(peak, 1.f);
        size_t worst = 0;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::fabs(a[i] - b[i]) > std::fabs(a[worst] - b[worst]))
                worst = i;
        EXPECT_LE(std::fabs(a[worst] - b[worst]), 2e-6f * peak)
            << "row " << worst % s.rows << " column " << worst / s.rows << ": " << a[worst] << " vs " << b[worst];
        size_t differ = 0;
        while (differ < a.size() && std::memcmp(&a[differ], &exact[differ], sizeof(float)) == 0)
            ++differ;
        EXPECT_EQ(differ, a.size()) << "row " << differ % s.rows << " column " << differ / s.rows << ": "
                                    << a[std::min(differ, a.size() - 1)] << " vs exact "
                                    << exact[std::min(differ, a.size() - 1)];
    }

    ggml_backend_buffer_free(wBuffer);
    ggml_backend_buffer_free(buffer);
    ggml_free(ctx);
    ggml_free(weights);
    ggml_backend_free(backend);
}

INSTANTIATE_TEST_SUITE_P(Shapes, SpeechMatMul,
                         ::testing::Values(
                             // one row group, one column (the decoder's steps)
                             Shape { 32, 16, 1, 1, 0 },
                             // row groups and a partial column tile
                             Shape { 1024, 64, 13, 1, 0 },
                             // the encoder's feed-forward: wide rows, several column panels
                             Shape { 4096, 32, 125, 1, 0 },
                             // batched planes whose columns straddle the tiles; strided rows
                             Shape { 96, 48, 5, 3, 8 }),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return "K" + std::to_string(info.param.k) + "_rows" + std::to_string(info.param.rows)
                                 + "_cols" + std::to_string(info.param.cols) + "x" + std::to_string(info.param.batch);
                         });

} // namespace
