// GGUF models of architecture "llama": the tokenizer and chat template come
// from a vocab-only GGUF, the weights are random. The metadata is written
// first, then each tensor's data is streamed in order, padded to the file's
// alignment, so a 3 GB model never sits in memory.
#include "ModelWriters.h"
#include "RandomWeights.h"

#include "gguf.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace TestModels {

namespace {

struct LlamaDims {
    uint32_t nEmbd = 64;
    uint32_t nLayer = 2;
    uint32_t nHead = 4;
    uint32_t nHeadKv = 2;
    uint32_t nFf = 128;
    uint32_t nCtx = 4096;
};

constexpr uint32_t kFileTypeMostlyF16 = 1;

// Used when the vocabulary file brings no template of its own.
constexpr const char* kChatMlTemplate =
    "{% for message in messages %}{{'<|im_start|>' + message['role'] + '\\n' + message['content'] + "
    "'<|im_end|>' + '\\n'}}{% endfor %}{% if add_generation_prompt %}{{ '<|im_start|>assistant\\n' }}"
    "{% endif %}";

struct GgufDeleter {
    void operator()(gguf_context* ctx) const { gguf_free(ctx); }
};
struct GgmlDeleter {
    void operator()(ggml_context* ctx) const { ggml_free(ctx); }
};
using GgufPtr = std::unique_ptr<gguf_context, GgufDeleter>;
using GgmlPtr = std::unique_ptr<ggml_context, GgmlDeleter>;

bool startsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

struct TensorPlan {
    ggml_tensor* tensor;
    float mean;
    float stddev;
};

} // namespace

bool writeLlama(const std::string& path, const std::string& vocabPath, uint64_t runNumber, bool full,
                std::string& error)
{
    LlamaDims d;
    if (full) {
        d.nEmbd = 1536;
        d.nLayer = 28;
        d.nHead = 12;
        d.nHeadKv = 2;
        d.nFf = 8960;
        d.nCtx = 32768;
    }

    gguf_init_params vocabParams = {/*no_alloc =*/true, /*ctx =*/nullptr};
    GgufPtr vocab(gguf_init_from_file(vocabPath.c_str(), vocabParams));
    if (!vocab) {
        error = "cannot read the vocabulary " + vocabPath;
        return false;
    }
    const int64_t tokensKey = gguf_find_key(vocab.get(), "tokenizer.ggml.tokens");
    if (tokensKey < 0 || gguf_get_kv_type(vocab.get(), tokensKey) != GGUF_TYPE_ARRAY) {
        error = vocabPath + " has no tokenizer.ggml.tokens";
        return false;
    }
    const int64_t nVocab = int64_t(gguf_get_arr_n(vocab.get(), tokensKey));

    GgufPtr out(gguf_init_empty());
    gguf_context* g = out.get();
    gguf_set_val_str(g, "general.architecture", "llama");
    gguf_set_val_str(g, "general.name", full ? "llama-1.5b-random" : "llama-tiny");
    gguf_set_val_u32(g, "general.file_type", kFileTypeMostlyF16);
    gguf_set_val_u32(g, "llama.context_length", d.nCtx);
    gguf_set_val_u32(g, "llama.embedding_length", d.nEmbd);
    gguf_set_val_u32(g, "llama.block_count", d.nLayer);
    gguf_set_val_u32(g, "llama.feed_forward_length", d.nFf);
    gguf_set_val_u32(g, "llama.attention.head_count", d.nHead);
    gguf_set_val_u32(g, "llama.attention.head_count_kv", d.nHeadKv);
    gguf_set_val_u32(g, "llama.rope.dimension_count", d.nEmbd / d.nHead);
    gguf_set_val_f32(g, "llama.rope.freq_base", 1000000.0f);
    gguf_set_val_f32(g, "llama.attention.layer_norm_rms_epsilon", 1e-6f);
    gguf_set_val_u32(g, "llama.vocab_size", uint32_t(nVocab));

    // Every tokenizer.* key, in the vocabulary file's order.
    GgufPtr tokenizer(gguf_init_empty());
    gguf_set_kv(tokenizer.get(), vocab.get());
    for (int64_t i = gguf_get_n_kv(tokenizer.get()) - 1; i >= 0; --i) {
        const char* key = gguf_get_key(tokenizer.get(), i);
        if (!startsWith(key, "tokenizer."))
            gguf_remove_key(tokenizer.get(), std::string(key).c_str());
    }
    gguf_set_kv(g, tokenizer.get());
    if (gguf_find_key(g, "tokenizer.chat_template") < 0)
        gguf_set_val_str(g, "tokenizer.chat_template", kChatMlTemplate);

    const int64_t nEmbd = d.nEmbd;
    const int64_t nEmbdKv = int64_t(d.nEmbd / d.nHead) * d.nHeadKv;
    const int64_t nFf = d.nFf;
    const size_t nTensors = 2 + 9 * size_t(d.nLayer);
    ggml_init_params metaParams = {nTensors * ggml_tensor_overhead(), nullptr, /*no_alloc =*/true};
    GgmlPtr meta(ggml_init(metaParams));
    std::vector<TensorPlan> plan;
    auto add = [&](const std::string& name, ggml_type type, std::initializer_list<int64_t> ne, float mean,
                   float stddev) {
        const std::vector<int64_t> dims(ne);
        ggml_tensor* t = ggml_new_tensor(meta.get(), type, int(dims.size()), dims.data());
        ggml_set_name(t, name.c_str());
        gguf_add_tensor(g, t);
        plan.push_back({t, mean, stddev});
    };

    // Matrices keep unit gain (std 1/sqrt(fan-in)), so the layers, not just the
    // last token's embedding, decide the next token. The output projection is
    // tied to the token embedding, as in small instruction models.
    auto matrix = [&](const std::string& name, int64_t in, int64_t out) {
        add(name, GGML_TYPE_F16, {in, out}, 0.0f, 1.0f / std::sqrt(float(in)));
    };
    add("token_embd.weight", GGML_TYPE_F16, {nEmbd, nVocab}, 0.0f, 0.02f);
    add("output_norm.weight", GGML_TYPE_F32, {nEmbd}, 1.0f, 0.02f);
    for (uint32_t i = 0; i < d.nLayer; ++i) {
        const std::string blk = "blk." + std::to_string(i) + ".";
        add(blk + "attn_norm.weight", GGML_TYPE_F32, {nEmbd}, 1.0f, 0.02f);
        matrix(blk + "attn_q.weight", nEmbd, nEmbd);
        matrix(blk + "attn_k.weight", nEmbd, nEmbdKv);
        matrix(blk + "attn_v.weight", nEmbd, nEmbdKv);
        matrix(blk + "attn_output.weight", nEmbd, nEmbd);
        add(blk + "ffn_norm.weight", GGML_TYPE_F32, {nEmbd}, 1.0f, 0.02f);
        matrix(blk + "ffn_gate.weight", nEmbd, nFf);
        matrix(blk + "ffn_up.weight", nEmbd, nFf);
        matrix(blk + "ffn_down.weight", nFf, nEmbd);
    }

    const std::string partPath = path + ".part";
    if (!gguf_write_to_file(g, partPath.c_str(), /*only_meta =*/true)) {
        std::remove(partPath.c_str());
        error = "cannot write " + partPath;
        return false;
    }
    FILE* file = std::fopen(partPath.c_str(), "ab");
    if (!file) {
        std::remove(partPath.c_str());
        error = "cannot append to " + partPath;
        return false;
    }

    const uint64_t runKey = mix64(runNumber ^ 0x6c6c616d61000000ULL);
    const size_t alignment = gguf_get_alignment(g);
    const std::vector<char> zeros(alignment, 0);
    bool ok = true;
    for (const TensorPlan& p : plan) {
        const size_t count = size_t(ggml_nelements(p.tensor));
        const size_t bytes = ggml_nbytes(p.tensor);
        ok = writeNormalTensor(file, p.tensor->type, count, streamKey(runKey, ggml_get_name(p.tensor)),
                               p.mean, p.stddev);
        const size_t pad = GGML_PAD(bytes, alignment) - bytes;
        ok = ok && std::fwrite(zeros.data(), 1, pad, file) == pad;
        if (!ok) break;
    }
    if (!ok) {
        std::fclose(file);
        std::remove(partPath.c_str());
        error = "cannot write " + partPath;
        return false;
    }
    return finishFile(file, partPath, path, error);
}

} // namespace TestModels
