// The language model's attention for small batches and single tokens, as the
// CPU backend computes it over an f16 cache (heads of 128, six query heads
// sharing each cache head, a causal mask), against a plain softmax
// worked out in double precision: masked cells, cells the list leaves out,
// a cache that ends inside a block of cells and scores whose maximum rises
// late in the row.
#include "ggml-backend.h"
#include "ggml-cpu.h"
#include "ggml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    int64_t cells;       // cache cells the graph sees
    int64_t hidden;      // leading cells the mask hides
    bool reversedList;   // through a list naming the cells newest first
    float lateBoost;     // added to the keys of the newest cells, so the maximum rises late
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class AttentionRow : public ::testing::TestWithParam<Case> {};

TEST_P(AttentionRow, MatchesPlainSoftmax)
{
    // The f32 row kernel is in the CPU code built for AVX2, FMA and F16C or
    // more (asked of the code loaded, which a forced variant can hold below
    // the processor); elsewhere the generic loop keeps its sums in f16 and is
    // off by a few hundredths at these sizes.
    if (!ggml_cpu_has_avx2() || !ggml_cpu_has_fma() || !ggml_cpu_has_f16c())
        GTEST_SKIP() << "the f32 row kernel needs AVX2, FMA and F16C";
    const Case tc = GetParam();
    constexpr int64_t D = 128, heads = 12, kvHeads = 2, rows = 5;
    const int64_t last = tc.cells - 1 - 3;   // the newest row's cell; the cells past it are free
    ggml_backend_t backend = ggml_backend_cpu_init();
    ASSERT_NE(backend, nullptr);
    ggml_backend_cpu_set_n_threads(backend, 3);

    const ggml_init_params params { 16 * ggml_tensor_overhead() + ggml_graph_overhead(), nullptr, true };
    ggml_context* ctx = ggml_init(params);
    ggml_tensor* q = ggml_new_tensor_3d(ctx, GGML_TYPE_F32, D, rows, heads);
    ggml_tensor* k = ggml_new_tensor_3d(ctx, GGML_TYPE_F16, D, tc.cells, kvHeads);
    ggml_tensor* v = ggml_new_tensor_3d(ctx, GGML_TYPE_F16, D, tc.cells, kvHeads);
    ggml_tensor* mask = ggml_new_tensor_2d(ctx, GGML_TYPE_F16, tc.cells, rows);
    ggml_tensor* list = tc.reversedList ? ggml_new_tensor_2d(ctx, GGML_TYPE_I32, tc.cells, 1) : nullptr;
    const float scale = 1.f / std::sqrt(float(D));
    ggml_tensor* out = list ? ggml_flash_attn_ext_rows(ctx, q, k, v, mask, list, scale, 0.f, 0.f)
                            : ggml_flash_attn_ext(ctx, q, k, v, mask, scale, 0.f, 0.f);
    ggml_prec_set_acc(out, GGML_PREC_F32);
    ggml_cgraph* graph = ggml_new_graph(ctx);
    ggml_build_forward_expand(graph, out);
    ggml_backend_buffer_t buffer = ggml_backend_alloc_ctx_tensors(ctx, backend);
    ASSERT_NE(buffer, nullptr);

    std::mt19937 rng(5);
    std::normal_distribution<float> normal(0.f, 1.f);
    std::vector<float> qf(size_t(ggml_nelements(q)));
    for (float& x : qf)
        x = normal(rng) * 2.f;
    ggml_backend_tensor_set(q, qf.data(), 0, ggml_nbytes(q));
    // The cache as the kernel sees it: values rounded to f16.
    std::vector<float> kf(size_t(ggml_nelements(k))), vf(size_t(ggml_nelements(v)));
    for (int64_t h = 0; h < kvHeads; ++h)
        for (int64_t c = 0; c < tc.cells; ++c)
            for (int64_t d = 0; d < D; ++d) {
                const size_t i = size_t((h * tc.cells + c) * D + d);
                kf[i] = normal(rng) + (c > last - 40 ? tc.lateBoost * qf[size_t(d)] : 0.f);
                vf[i] = normal(rng) * 3.f;
            }
    for (auto [t, f] : { std::pair { k, &kf }, std::pair { v, &vf } }) {
        std::vector<ggml_fp16_t> h(f->size());
        ggml_fp32_to_fp16_row(f->data(), h.data(), int64_t(h.size()));
        ggml_fp16_to_fp32_row(h.data(), f->data(), int64_t(h.size()));
        ggml_backend_tensor_set(t, h.data(), 0, ggml_nbytes(t));
    }
    // Column c of the mask stands for cell cellOf[c], or for none (-1).
    std::vector<int32_t> cellOf(size_t(tc.cells));
    for (int64_t c = 0; c < tc.cells; ++c)
        cellOf[size_t(c)] = !list ? int32_t(c) : c <= last ? int32_t(last - c) : -1;
    if (list)
        ggml_backend_tensor_set(list, cellOf.data(), 0, ggml_nbytes(list));
    // Row r sees the cells from `hidden` up to its own position.
    auto visible = [&](int64_t r, int64_t c) {
        const int32_t cell = cellOf[size_t(c)];
        return cell >= tc.hidden && cell <= last - (rows - 1 - r);
    };
    std::vector<ggml_fp16_t> mh(size_t(tc.cells * rows));
    for (int64_t r = 0; r < rows; ++r)
        for (int64_t c = 0; c < tc.cells; ++c)
            mh[size_t(r * tc.cells + c)] = ggml_fp32_to_fp16(visible(r, c) ? 0.f : -INFINITY);
    ggml_backend_tensor_set(mask, mh.data(), 0, ggml_nbytes(mask));

    ASSERT_EQ(ggml_backend_graph_compute(backend, graph), GGML_STATUS_SUCCESS);
    std::vector<float> got(size_t(ggml_nelements(out)));
    ggml_backend_tensor_get(out, got.data(), 0, ggml_nbytes(out));

    double worst = 0;
    for (int64_t r = 0; r < rows; ++r)
        for (int64_t h = 0; h < heads; ++h) {
            const int64_t kvh = h / (heads / kvHeads);
            const float* qr = qf.data() + size_t((h * rows + r) * D);
            std::vector<double> s(size_t(tc.cells), -INFINITY);
            double top = -INFINITY;
            for (int64_t c = 0; c < tc.cells; ++c) {
                if (!visible(r, c))
                    continue;
                const float* kr = kf.data() + size_t((kvh * tc.cells + cellOf[size_t(c)]) * D);
                double dot = 0;
                for (int64_t d = 0; d < D; ++d)
                    dot += double(qr[d]) * kr[d];
                s[size_t(c)] = dot * scale;
                top = std::max(top, s[size_t(c)]);
            }
            std::vector<double> want(size_t(D), 0.0);
            double sum = 0;
            for (int64_t c = 0; c < tc.cells; ++c) {
                if (!visible(r, c))
                    continue;
                const double p = std::exp(s[size_t(c)] - top);
                sum += p;
                const float* vr = vf.data() + size_t((kvh * tc.cells + cellOf[size_t(c)]) * D);
                for (int64_t d = 0; d < D; ++d)
                    want[size_t(d)] += p * vr[d];
            }
            // The output is [D, heads, rows].
            const float* row = got.data() + size_t((r * heads + h) * D);
            for (int64_t d = 0; d < D; ++d)
                worst = std::max(worst, std::abs(double(row[d]) - want[size_t(d)] / sum));
        }
    // Values are about 3 in size; f32 sums stay within a few millionths.
    EXPECT_LT(worst, 1e-4);
    RecordProperty("worst", std::to_string(worst));

    ggml_backend_buffer_free(buffer);
    ggml_free(ctx);
    ggml_backend_free(backend);
}

INSTANTIATE_TEST_SUITE_P(Caches, AttentionRow,
                         ::testing::Values(Case { "short_cache", 40, 0, false, 0.f },
                                           Case { "ends_inside_a_block", 301, 0, false, 0.f },
                                           Case { "front_hidden", 1000, 530, false, 0.f },
                                           Case { "maximum_rises_late", 1811, 0, false, 0.6f },
                                           Case { "listed_newest_first", 1811, 17, true, 0.6f }),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
