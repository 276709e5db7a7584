// Copy-aware decoding checks drafted tokens in one batch and takes each as
// the model's own choice only when the batch gives it the very logits a step
// of its own would. So every kernel the language model runs must give one
// activation row the same bits alone and inside a small batch (a full draft
// and beyond), whatever the thread count: the quantised weight products, in
// the layout the CPU backend picks for them (repacked where it has a kernel
// for the type), and flash attention over a long cache, through the whole
// cache and through a list of the sequence's cells as llama.cpp passes it.
#include "models/GgmlTestSupport.h"

#include "ggml-backend.h"
#include "ggml-cpu.h"
#include "ggml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using GgmlTestSupport::repackedBufferType;

// A full draft and the token before it, and a batch past the kernels' groups
// of sixteen rows.
const std::vector<int> kBatches {2, 3, 4, 5, 6, 7, 8, 9, 20};
constexpr int kMostRows = 20;

// Whether llama.cpp would place a weight of this type and shape in the
// repacked buffer: only when that buffer's kernels take the product.
bool repackTakes(ggml_backend_dev_t dev, ggml_backend_buffer_type_t repacked, ggml_type type, int64_t k, int64_t n)
{
    if (!repacked)
        return false;
    const ggml_init_params params { 4 * ggml_tensor_overhead(), nullptr, true };
    ggml_context* ctx = ggml_init(params);
    ggml_tensor* w = ggml_new_tensor_2d(ctx, type, k, n);
    ggml_tensor* x = ggml_new_tensor_2d(ctx, GGML_TYPE_F32, k, 1);
    ggml_tensor* y = ggml_mul_mat(ctx, w, x);
    ggml_backend_buffer_t dummy = ggml_backend_buft_alloc_buffer(repacked, 0);
    w->buffer = dummy;
    const bool takes = ggml_backend_dev_supports_op(dev, y);
    ggml_backend_buffer_free(dummy);
    ggml_free(ctx);
    return takes;
}

std::vector<float> activations(size_t count, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<float> normal(0.f, 1.f);
    std::uniform_int_distribution<int> spike(0, 63);
    std::vector<float> xs(count);
    for (float& v : xs)
        v = spike(rng) == 0 ? normal(rng) * 30.f : normal(rng);   // the odd outlier, as in real hidden states
    return xs;
}

// Every row of every batch, bit for bit against the same row on its own, and
// the rows on their own against the first thread count's (the model's worker
// count follows the free cores from one step to the next).
void expectRowsLikeAlone(const std::vector<ggml_tensor*>& alone, const std::vector<ggml_tensor*>& batches,
                         size_t rowFloats, std::vector<std::vector<float>>& reference)
{
    std::vector<std::vector<float>> solo;
    for (ggml_tensor* t : alone) {
        solo.emplace_back(size_t(ggml_nelements(t)));
        ggml_backend_tensor_get(t, solo.back().data(), 0, ggml_nbytes(t));
        ASSERT_EQ(solo.back().size(), rowFloats);
    }
    if (reference.empty())
        reference = solo;
    for (size_t r = 0; r < solo.size(); ++r)
        ASSERT_EQ(std::memcmp(solo[r].data(), reference[r].data(), rowFloats * sizeof(float)), 0)
            << "row " << r << " alone: " << solo[r][0] << " vs " << reference[r][0] << " on other threads";
    for (size_t b = 0; b < batches.size(); ++b) {
        ggml_tensor* t = batches[b];
        std::vector<float> got(size_t(ggml_nelements(t)));
        ggml_backend_tensor_get(t, got.data(), 0, ggml_nbytes(t));
        const int rows = kBatches[b];
        for (int r = 0; r < rows; ++r) {
            const float* row = got.data() + size_t(r) * rowFloats;
            ASSERT_EQ(std::memcmp(row, solo[size_t(r)].data(), rowFloats * sizeof(float)), 0)
                << "row " << r << " of " << rows << ": " << row[0] << " vs " << solo[size_t(r)][0];
        }
    }
}

struct Product {
    ggml_type type;
    int64_t k;   // values per row
    int64_t n;   // weight rows
};

void PrintTo(const Product& p, std::ostream* os)
{
    *os << ggml_type_name(p.type) << " " << p.k << "x" << p.n;
}

class BatchedRowsProduct : public ::testing::TestWithParam<Product> {};

TEST_P(BatchedRowsProduct, RowIsTheSameAloneAndInAnyBatch)
{
    const Product p = GetParam();
    ggml_backend_t backend = ggml_backend_cpu_init();
    ASSERT_NE(backend, nullptr);
    ggml_backend_dev_t dev = ggml_backend_get_device(backend);
    ggml_backend_buffer_type_t repacked = repackedBufferType(dev);
    const bool repack = repackTakes(dev, repacked, p.type, p.k, p.n);
    RecordProperty("repacked", repack ? "yes" : "no");

    const ggml_init_params params { 64 * ggml_tensor_overhead() + ggml_graph_overhead(), nullptr, true };
    ggml_context* weights = ggml_init(params);
    ggml_context* ctx = ggml_init(params);
    ggml_tensor* w = ggml_new_tensor_2d(weights, p.type, p.k, p.n);
    ggml_tensor* x = ggml_new_tensor_2d(ctx, GGML_TYPE_F32, p.k, kMostRows);
    std::vector<ggml_tensor*> alone, batches;
    ggml_cgraph* graph = ggml_new_graph(ctx);
    for (int r = 0; r < kMostRows; ++r) {
        alone.push_back(ggml_mul_mat(ctx, w, ggml_view_2d(ctx, x, p.k, 1, x->nb[1], size_t(r) * x->nb[1])));
        ggml_build_forward_expand(graph, alone.back());
    }
    for (int rows : kBatches) {
        batches.push_back(ggml_mul_mat(ctx, w, ggml_view_2d(ctx, x, p.k, rows, x->nb[1], 0)));
        ggml_build_forward_expand(graph, batches.back());
    }
    ggml_backend_buffer_t wBuffer = repack ? ggml_backend_alloc_ctx_tensors_from_buft(weights, repacked)
                                           : ggml_backend_alloc_ctx_tensors(weights, backend);
    ggml_backend_buffer_t buffer = ggml_backend_alloc_ctx_tensors(ctx, backend);
    ASSERT_NE(wBuffer, nullptr);
    ASSERT_NE(buffer, nullptr);

    std::mt19937 rng(uint32_t(p.type * 977 + p.k));
    std::uniform_real_distribution<float> uniform(-1.f, 1.f);
    std::vector<float> wf(size_t(p.k * p.n));
    for (size_t i = 0; i < wf.size(); ++i)
        wf[i] = uniform(rng) * (1.f + float(i / 16 % 7));   // scales vary per sub-block
    std::vector<uint8_t> q(ggml_nbytes(w));
    ggml_quantize_chunk(p.type, wf.data(), q.data(), 0, p.n, p.k, nullptr);
    ggml_backend_tensor_set(w, q.data(), 0, q.size());
    const std::vector<float> xs = activations(size_t(p.k * kMostRows), uint32_t(p.k));
    ggml_backend_tensor_set(x, xs.data(), 0, ggml_nbytes(x));

    std::vector<std::vector<float>> reference;
    for (int threads : {1, 3, 8}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        ggml_backend_cpu_set_n_threads(backend, threads);
        ASSERT_EQ(ggml_backend_graph_compute(backend, graph), GGML_STATUS_SUCCESS);
        expectRowsLikeAlone(alone, batches, size_t(p.n), reference);
    }

    ggml_backend_buffer_free(wBuffer);
    ggml_backend_buffer_free(buffer);
    ggml_free(ctx);
    ggml_free(weights);
    ggml_backend_free(backend);
}

// The shapes of the cleanup model's products: attention and feed-forward in
// and out, in both types of a Q4_K_M file.
INSTANTIATE_TEST_SUITE_P(Weights, BatchedRowsProduct,
                         ::testing::Values(Product { GGML_TYPE_Q4_K, 1536, 256 },
                                           Product { GGML_TYPE_Q4_K, 8960, 64 },
                                           Product { GGML_TYPE_Q6_K, 1536, 256 },
                                           Product { GGML_TYPE_Q6_K, 8960, 64 }),
                         [](const ::testing::TestParamInfo<Product>& info) {
                             return std::string(ggml_type_name(info.param.type)) + "_K" + std::to_string(info.param.k);
                         });

struct Attention {
    int64_t cells;   // cache cells the graph sees
    bool cellList;   // through a list of the sequence's cells
};

void PrintTo(const Attention& a, std::ostream* os)
{
    *os << a.cells << " cells" << (a.cellList ? " by list" : "");
}

class BatchedRowsAttention : public ::testing::TestWithParam<Attention> {};

TEST_P(BatchedRowsAttention, RowIsTheSameAloneAndInAnyBatch)
{
    const Attention a = GetParam();
    constexpr int64_t D = 128, heads = 12, kvHeads = 2;
    const int64_t last = a.cells - 1 - 3;   // the newest row's position; the cells past it are free
    const int64_t first = last - (kMostRows - 1);
    ggml_backend_t backend = ggml_backend_cpu_init();
    ASSERT_NE(backend, nullptr);

    const ggml_init_params params { 256 * ggml_tensor_overhead() + ggml_graph_overhead(), nullptr, true };
    ggml_context* ctx = ggml_init(params);
    ggml_tensor* q = ggml_new_tensor_3d(ctx, GGML_TYPE_F32, D, kMostRows, heads);
    ggml_tensor* k = ggml_new_tensor_3d(ctx, GGML_TYPE_F16, D, a.cells, kvHeads);
    ggml_tensor* v = ggml_new_tensor_3d(ctx, GGML_TYPE_F16, D, a.cells, kvHeads);
    ggml_tensor* list = a.cellList ? ggml_new_tensor_2d(ctx, GGML_TYPE_I32, a.cells, 1) : nullptr;
    // One mask per row start: row r of a batch starting at s sees cells up to first + s + r.
    std::vector<ggml_tensor*> masks;
    std::vector<ggml_tensor*> alone, batches;
    ggml_cgraph* graph = ggml_new_graph(ctx);
    const float scale = 1.f / std::sqrt(float(D));
    auto attend = [&](int start, int rows) {
        ggml_tensor* mask = ggml_new_tensor_2d(ctx, GGML_TYPE_F16, a.cells, rows);
        masks.push_back(mask);
        ggml_tensor* qs = ggml_view_3d(ctx, q, D, rows, heads, q->nb[1], q->nb[2], size_t(start) * q->nb[1]);
        ggml_tensor* out = list ? ggml_flash_attn_ext_rows(ctx, qs, k, v, mask, list, scale, 0.f, 0.f)
                                : ggml_flash_attn_ext(ctx, qs, k, v, mask, scale, 0.f, 0.f);
        ggml_prec_set_acc(out, GGML_PREC_F32);
        ggml_build_forward_expand(graph, out);
        return out;
    };
    for (int r = 0; r < kMostRows; ++r)
        alone.push_back(attend(r, 1));
    for (int rows : kBatches)
        batches.push_back(attend(0, rows));
    ggml_backend_buffer_t buffer = ggml_backend_alloc_ctx_tensors(ctx, backend);
    ASSERT_NE(buffer, nullptr);

    const std::vector<float> qf = activations(size_t(ggml_nelements(q)), 7);
    ggml_backend_tensor_set(q, qf.data(), 0, ggml_nbytes(q));
    for (ggml_tensor* t : {k, v}) {
        const std::vector<float> f = activations(size_t(ggml_nelements(t)), t == k ? 11 : 13);
        std::vector<ggml_fp16_t> h(f.size());
        ggml_fp32_to_fp16_row(f.data(), h.data(), int64_t(f.size()));
        ggml_backend_tensor_set(t, h.data(), 0, ggml_nbytes(t));
    }
    // The list names the cells in order, then pads with -1 like llama.cpp.
    if (list) {
        std::vector<int32_t> cells(size_t(a.cells));
        for (int64_t c = 0; c < a.cells; ++c)
            cells[size_t(c)] = c <= last ? int32_t(c) : -1;
        ggml_backend_tensor_set(list, cells.data(), 0, ggml_nbytes(list));
    }
    size_t m = 0;
    auto fillMask = [&](int start, int rows) {
        std::vector<ggml_fp16_t> h(size_t(a.cells * rows));
        for (int r = 0; r < rows; ++r)
            for (int64_t c = 0; c < a.cells; ++c)
                h[size_t(r * a.cells + c)] = ggml_fp32_to_fp16(c <= first + start + r ? 0.f : -INFINITY);
        ggml_backend_tensor_set(masks[m++], h.data(), 0, h.size() * sizeof(ggml_fp16_t));
    };
    for (int r = 0; r < kMostRows; ++r)
        fillMask(r, 1);
    for (int rows : kBatches)
        fillMask(0, rows);

    std::vector<std::vector<float>> reference;
    for (int threads : {1, 3, 8}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        ggml_backend_cpu_set_n_threads(backend, threads);
        ASSERT_EQ(ggml_backend_graph_compute(backend, graph), GGML_STATUS_SUCCESS);
        // The output is [D, heads, rows]: one row's heads lie together.
        expectRowsLikeAlone(alone, batches, size_t(D * heads), reference);
    }

    ggml_backend_buffer_free(buffer);
    ggml_free(ctx);
    ggml_backend_free(backend);
}

// Short caches (one pass over the cells) and long ones, where a single row
// used to take another path than a batch.
INSTANTIATE_TEST_SUITE_P(Caches, BatchedRowsAttention,
                         ::testing::Values(Attention { 256, false }, Attention { 768, false },
                                           Attention { 2304, false }, Attention { 768, true },
                                           Attention { 2304, true }),
                         [](const ::testing::TestParamInfo<Attention>& info) {
                             return std::to_string(info.param.cells) + (info.param.cellList ? "_listed" : "_whole");
                         });

} // namespace
