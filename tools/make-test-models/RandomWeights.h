#pragma once

// Deterministic random weights for the model writers. Every tensor draws from
// its own stream keyed by the run's number and the tensor's name, split into
// fixed chunks, so the bytes never depend on the thread count.

#include "ggml.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace TestModels {

inline uint64_t mix64(uint64_t x)
{
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// splitmix64 stream.
class Rng
{
public:
    explicit Rng(uint64_t state) : m_state(state) {}

    uint64_t next() { return mix64(m_state++); }

    // In [0, 1).
    double uniform() { return double(next() >> 11) * 0x1.0p-53; }

    // Standard normal, approximated by the sum of four 16-bit uniforms
    // (bounded to about ±3.5, which suits weights).
    float normal()
    {
        const uint64_t r = next();
        const uint32_t sum = uint32_t(r & 0xffff) + uint32_t((r >> 16) & 0xffff)
            + uint32_t((r >> 32) & 0xffff) + uint32_t(r >> 48);
        return (float(sum) * (1.0f / 65536.0f) - 2.0f) * 1.7320508f;
    }

private:
    uint64_t m_state;
};

inline uint64_t streamKey(uint64_t runKey, const std::string& name)
{
    uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : name)
        h = (h ^ c) * 0x100000001b3ULL;
    return mix64(runKey ^ mix64(h));
}

constexpr size_t kChunk = size_t(1) << 20;

// Chunk `chunkIndex` of a tensor's stream: values drawn from normal(mean, stddev).
inline void fillNormalChunk(float* out, size_t n, uint64_t key, size_t chunkIndex, float mean,
                            float stddev)
{
    Rng rng(mix64(key + chunkIndex));
    for (size_t i = 0; i < n; ++i)
        out[i] = mean + stddev * rng.normal();
}

// The same values writeNormalTensor() writes, in memory, for tensors that get
// edited before they are written.
inline std::vector<float> normalValues(size_t count, uint64_t key, float mean, float stddev)
{
    std::vector<float> values(count);
    for (size_t c = 0; c * kChunk < count; ++c)
        fillNormalChunk(values.data() + c * kChunk, std::min(kChunk, count - c * kChunk), key, c, mean,
                        stddev);
    return values;
}

// Writes `count` values drawn from normal(mean, stddev), as F32, F16 or
// Q8_0 (`count` a multiple of its 32-value blocks). Chunks are generated on
// all cores while the previous group is written.
inline bool writeNormalTensor(FILE* file, ggml_type type, size_t count, uint64_t key, float mean,
                              float stddev)
{
    if (type == GGML_TYPE_Q8_0 && count % size_t(ggml_blck_size(type)) != 0)
        return false;
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 16);
    // Bytes of `n` values; chunks hold whole blocks.
    const auto bytesOf = [type](size_t n) { return ggml_row_size(type, int64_t(n)); };
    const size_t nChunks = (count + kChunk - 1) / kChunk;
    if (nChunks == 0) return true;
    const size_t group = std::min(threads, nChunks);
    const size_t nGroups = (nChunks + group - 1) / group;
    const size_t slotSize = std::min(kChunk, count);

    // Left uninitialised: every byte written is generated first.
    struct Buffer {
        std::unique_ptr<float[]> values;
        std::unique_ptr<char[]> bytes;
    };
    Buffer buffers[2];
    for (Buffer& b : buffers) {
        b.values.reset(new float[group * slotSize]);
        b.bytes.reset(new char[group * bytesOf(slotSize)]);
    }

    auto fill = [&](Buffer& b, size_t chunkIndex, size_t slot) {
        const size_t n = std::min(kChunk, count - chunkIndex * kChunk);
        float* v = b.values.get() + slot * slotSize;
        fillNormalChunk(v, n, key, chunkIndex, mean, stddev);
        char* out = b.bytes.get() + slot * bytesOf(slotSize);
        if (type == GGML_TYPE_F16)
            ggml_fp32_to_fp16_row(v, reinterpret_cast<ggml_fp16_t*>(out), int64_t(n));
        else if (type == GGML_TYPE_Q8_0)
            ggml_quantize_chunk(type, v, out, 0, 1, int64_t(n), nullptr);
        else
            std::copy(v, v + n, reinterpret_cast<float*>(out));
    };
    auto generate = [&](size_t g) {
        Buffer& b = buffers[g % 2];
        const size_t first = g * group;
        const size_t inGroup = std::min(group, nChunks - first);
        if (inGroup == 1) {
            fill(b, first, 0);
            return;
        }
        std::vector<std::thread> workers;
        for (size_t s = 0; s < inGroup; ++s)
            workers.emplace_back(fill, std::ref(b), first + s, s);
        for (auto& w : workers)
            w.join();
    };

    generate(0);
    bool ok = true;
    for (size_t g = 0; g < nGroups && ok; ++g) {
        std::thread next;
        if (g + 1 < nGroups) next = std::thread(generate, g + 1);
        const size_t n = std::min(count - g * group * kChunk, group * kChunk);
        ok = std::fwrite(buffers[g % 2].bytes.get(), 1, bytesOf(n), file) == bytesOf(n);
        if (next.joinable()) next.join();
    }
    return ok;
}

// The writers write to `path.part` and rename it when complete, so an
// interrupted run never leaves a truncated model behind.
inline bool finishFile(FILE* file, const std::string& partPath, const std::string& path,
                       std::string& error)
{
    const bool written = std::fflush(file) == 0 && !std::ferror(file);
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::remove(partPath.c_str());
        error = "cannot write " + partPath;
        return false;
    }
    if (std::rename(partPath.c_str(), path.c_str()) != 0) {
        std::remove(partPath.c_str());
        error = "cannot rename " + partPath + " to " + path;
        return false;
    }
    return true;
}

} // namespace TestModels
