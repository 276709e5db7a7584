// The Q6_K dot product behind the language model's output layer must give the
// bits of ggml's AVX2 kernel whichever x86 kernel the build picks (the AVX2
// one or the 512-bit one), or the logits of every model move between
// machines. The reference below follows the AVX2 kernel's arithmetic: eight
// exact integer lanes per block (lane k takes bytes 4k..4k+3 of every 32
// quants), one float multiply-add per lane and block, then its horizontal sum.
#include "ggml-cpu.h"
#include "ggml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kQK = 256;

struct Q6Block {
    uint8_t ql[kQK / 2];
    uint8_t qh[kQK / 4];
    int8_t scales[kQK / 16];
    ggml_fp16_t d;
};

struct Q8Block {
    float d;
    int8_t qs[kQK];
    int16_t bsums[kQK / 16];
};

float referenceDot(const std::vector<Q6Block>& x, const std::vector<Q8Block>& y)
{
    float acc[8] = {};
    for (size_t i = 0; i < x.size(); ++i) {
        const float d = y[i].d * ggml_fp16_to_fp32(x[i].d);
        int64_t lane[8] = {};
        for (int v = 0; v < kQK; ++v) {
            const int j = v / 128, part = v % 128 / 32, b = v % 32;
            const uint8_t low = x[i].ql[64 * j + (part % 2) * 32 + b];
            const int q = (part < 2 ? low & 15 : low >> 4) | ((x[i].qh[32 * j + b] >> (2 * part)) & 3) << 4;
            lane[b / 4] += int64_t(x[i].scales[v / 16]) * q * y[i].qs[v];
        }
        for (int k = 0; k < 8; ++k) {
            lane[k] -= 32 * (int64_t(y[i].bsums[2 * k]) * x[i].scales[2 * k] + int64_t(y[i].bsums[2 * k + 1]) * x[i].scales[2 * k + 1]);
            acc[k] = std::fma(d, float(int32_t(lane[k])), acc[k]);
        }
    }
    const float r0 = acc[0] + acc[4], r1 = acc[1] + acc[5], r2 = acc[2] + acc[6], r3 = acc[3] + acc[7];
    return (r0 + r2) + (r1 + r3);
}

float kernelDot(const std::vector<Q6Block>& x, const std::vector<Q8Block>& y)
{
    float s = 0.f;
    ggml_get_type_traits_cpu(GGML_TYPE_Q6_K)->vec_dot(int(x.size()) * kQK, &s, 0, x.data(), 0, y.data(), 0, 1);
    return s;
}

std::vector<float> values(size_t count, std::mt19937& rng)
{
    std::normal_distribution<float> normal(0.f, 1.f);
    std::uniform_int_distribution<int> spike(0, 63);
    std::vector<float> xs(count);
    for (float& v : xs)
        v = spike(rng) == 0 ? normal(rng) * 30.f : normal(rng);
    return xs;
}

class Q6KDot : public ::testing::Test {
protected:
    void SetUp() override
    {
        static_assert(sizeof(Q6Block) == 210 && sizeof(Q8Block) == 292);
        ASSERT_EQ(ggml_type_size(GGML_TYPE_Q6_K), sizeof(Q6Block));
        ASSERT_EQ(ggml_type_size(GGML_TYPE_Q8_K), sizeof(Q8Block));
        ASSERT_EQ(ggml_get_type_traits_cpu(GGML_TYPE_Q6_K)->vec_dot_type, GGML_TYPE_Q8_K);
        ggml_cpu_init();
        if (!ggml_cpu_has_avx2())
            GTEST_SKIP() << "the reference is the AVX2 kernel's arithmetic";
    }
};

// Real weights and activations quantised by ggml, at the model's row lengths.
TEST_F(Q6KDot, GivesTheAvx2KernelsBitsOnQuantisedRows)
{
    std::mt19937 rng(29);
    for (const int blocks : {1, 2, 6, 35}) {
        const size_t n = size_t(blocks) * kQK;
        std::vector<Q6Block> x(blocks);
        std::vector<Q8Block> y(blocks);
        for (int trial = 0; trial < 50; ++trial) {
            const std::vector<float> w = values(n, rng), a = values(n, rng);
            ggml_quantize_chunk(GGML_TYPE_Q6_K, w.data(), x.data(), 0, 1, int64_t(n), nullptr);
            ggml_get_type_traits_cpu(GGML_TYPE_Q8_K)->from_float(a.data(), y.data(), int64_t(n));
            const float want = referenceDot(x, y), got = kernelDot(x, y);
            ASSERT_EQ(std::memcmp(&want, &got, sizeof want), 0) << blocks << " blocks, trial " << trial << ": " << want << " vs " << got;
        }
    }
}

// Arbitrary bytes reach every quant, high-bit pattern and scale (-128 too),
// and activations at both ends of their range.
TEST_F(Q6KDot, GivesTheAvx2KernelsBitsOnEveryBitPattern)
{
    std::mt19937 rng(6);
    std::uniform_int_distribution<int> byte(0, 255), q8(-127, 127), extreme(0, 3);
    std::uniform_real_distribution<float> scale(0.001f, 2.f);
    for (const int blocks : {1, 4, 6}) {
        std::vector<Q6Block> x(blocks);
        std::vector<Q8Block> y(blocks);
        for (int trial = 0; trial < 200; ++trial) {
            for (Q6Block& b : x) {
                for (auto& v : b.ql) v = uint8_t(byte(rng));
                for (auto& v : b.qh) v = uint8_t(byte(rng));
                for (auto& v : b.scales) v = int8_t(byte(rng));
                b.d = ggml_fp32_to_fp16(scale(rng));
            }
            for (Q8Block& b : y) {
                b.d = scale(rng);
                for (auto& v : b.qs) v = int8_t(extreme(rng) == 0 ? (byte(rng) % 2 ? 127 : -127) : q8(rng));
                for (int s = 0; s < kQK / 16; ++s) {
                    int sum = 0;
                    for (int k = 0; k < 16; ++k)
                        sum += b.qs[16 * s + k];
                    b.bsums[s] = int16_t(sum);
                }
            }
            const float want = referenceDot(x, y), got = kernelDot(x, y);
            ASSERT_EQ(std::memcmp(&want, &got, sizeof want), 0) << blocks << " blocks, trial " << trial << ": " << want << " vs " << got;
        }
    }
}

} // namespace
