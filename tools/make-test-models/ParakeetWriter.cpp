// Parakeet TDT models in the ggml file parakeet.cpp loads: magic,
// hyperparameters, mel filters, analysis window, TDT durations, vocabulary
// (SentencePiece pieces; the blank token is implied after the last one), then
// each tensor as (n_dims, name length, type, dimensions, name, data). Tensors
// are generated and written one at a time, so even the full-size model never
// sits in memory.
#include "ModelWriters.h"
#include "GgmlModelFile.h"
#include "MelFilters.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace TestModels {

namespace {

// In the order the file header stores them (the weight type aside).
struct ParakeetDims {
    int32_t nVocab = 256;
    int32_t nAudioCtx = 5000;     // mel frames the state is sized for (50 s)
    int32_t nAudioState = 64;
    int32_t nAudioHead = 4;
    int32_t nAudioLayer = 2;
    int32_t nMels = 128;
    int32_t nFft = 512;
    int32_t subsampling = 8;      // three stride-2 convolutions
    int32_t subsamplingChannels = 16;
    int32_t convKernel = 9;
    int32_t predDim = 64;         // prediction network and joint hidden size
    int32_t predLayers = 2;
    int32_t maxTokensPerFrame = 10;
};

constexpr int32_t kFtypeF16 = 1;
constexpr int32_t kFtypeQ8 = 7; // GGML_FTYPE_MOSTLY_Q8_0
constexpr int kSampleRate = 16000;
constexpr int kWindowLength = 400; // 25 ms
const std::vector<uint32_t> kDurations = {0, 1, 2, 3, 4};
// Joint output biases: blank wins most frames and the durations mostly skip
// ahead, so decoding emits a few tokens a second, as trained models do.
constexpr float kBlankBias = 2.5f;
const std::vector<float> kDurationBias = {0.0f, 0.6f, 0.8f, 0.6f, 0.4f};

const std::string kSpace = "\xE2\x96\x81"; // SentencePiece word boundary

// A fixed SentencePiece-like vocabulary: <unk>, the boundary, single letters
// with and without a boundary, punctuation, then syllables.
std::vector<std::string> vocabulary(int size)
{
    std::vector<std::string> pieces;
    std::set<std::string> seen;
    auto add = [&](const std::string& p) {
        if (int(pieces.size()) < size && seen.insert(p).second) pieces.push_back(p);
    };
    add("<unk>");
    add(kSpace);
    for (char c = 'a'; c <= 'z'; ++c)
        add(kSpace + c);
    for (char c = 'a'; c <= 'z'; ++c)
        add(std::string(1, c));
    for (const char* p : {".", ",", "?", "'", "-"})
        add(p);
    const std::string consonants = "bcdfghjklmnprstvwy";
    const std::string vowels = "aeiou";
    for (char c : consonants)
        for (char v : vowels) {
            add(kSpace + c + v);
            add(std::string{c, v});
        }
    for (char v : vowels)
        for (char c : consonants)
            add(std::string{v, c});
    for (char a : consonants)
        for (char v : vowels)
            for (char b : consonants) {
                add(kSpace + a + v + b);
                add(std::string{a, v, b});
            }
    return pieces;
}

// Symmetric Hann window.
std::vector<float> hannWindow(int length)
{
    std::vector<float> w(length);
    for (int i = 0; i < length; ++i)
        w[i] = float(0.5 - 0.5 * std::cos(2.0 * M_PI * i / (length - 1)));
    return w;
}

class ParakeetFile : public GgmlModelFile
{
public:
    ParakeetFile(const std::string& path, uint64_t runKey, ggml_type weightType)
        : GgmlModelFile(path, runKey), m_weightType(weightType)
    {
    }

    // Linear layers default to PyTorch's initial scale, 1/sqrt(3 fan-in): about
    // 0.02 at the full model's width.
    void weight(const std::string& name, int32_t in, int32_t out, float stddev = 0.0f)
    {
        if (stddev == 0.0f) stddev = 1.0f / std::sqrt(3.0f * float(in));
        normal(name, {in, out}, m_weightType, 0.0f, stddev);
    }
    void zeroWeight(const std::string& name, int32_t in, int32_t out)
    {
        normal(name, {in, out}, m_weightType, 0.0f, 0.0f);
    }
    void vector(const std::string& name, int32_t n, float mean, float stddev)
    {
        normal(name, {n}, GGML_TYPE_F32, mean, stddev);
    }
    void norm(const std::string& name, int32_t n)
    {
        vector(name + ".weight", n, 1.0f, 0.02f);
        vector(name + ".bias", n, 0.0f, 0.01f);
    }

private:
    ggml_type m_weightType;
};

void writeSubsampling(ParakeetFile& out, const ParakeetDims& d)
{
    // Scaled to the fan-in so the encoder sees the audio rather than noise.
    const int32_t c = d.subsamplingChannels;
    const std::string pre = "encoder.pre_encode.";
    const float spatial = std::sqrt(2.0f / 9.0f);
    const float pointwise = std::sqrt(2.0f / float(c));
    out.normal(pre + "conv.0.weight", {3, 3, 1, c}, GGML_TYPE_F32, 0.0f, spatial);
    out.normal(pre + "conv.0.bias", {1, 1, c, 1}, GGML_TYPE_F32, 0.0f, 0.01f);
    out.normal(pre + "conv.2.weight", {3, 3, 1, c}, GGML_TYPE_F32, 0.0f, spatial);
    out.normal(pre + "conv.2.bias", {1, 1, c, 1}, GGML_TYPE_F32, 0.0f, 0.01f);
    out.normal(pre + "conv.3.weight", {1, 1, c, c}, GGML_TYPE_F32, 0.0f, pointwise);
    out.normal(pre + "conv.3.bias", {1, 1, c, 1}, GGML_TYPE_F32, 0.0f, 0.01f);
    out.normal(pre + "conv.5.weight", {3, 3, 1, c}, GGML_TYPE_F32, 0.0f, spatial);
    out.normal(pre + "conv.5.bias", {1, 1, c, 1}, GGML_TYPE_F32, 0.0f, 0.01f);
    out.normal(pre + "conv.6.weight", {1, 1, c, c}, GGML_TYPE_F32, 0.0f, pointwise);
    out.normal(pre + "conv.6.bias", {1, 1, c, 1}, GGML_TYPE_F32, 0.0f, 0.01f);
    const int32_t features = d.nMels / d.subsampling * c;
    out.weight(pre + "out.weight", features, d.nAudioState, 1.0f / std::sqrt(float(features)));
    out.vector(pre + "out.bias", d.nAudioState, 0.0f, 0.01f);
}

// A local encoder (see writeParakeet) writes zeros where the attention's
// output and the convolution over time would mix in other frames.
void writeConformerLayer(ParakeetFile& out, const ParakeetDims& d, int layer, bool local)
{
    const std::string p = "encoder.layers." + std::to_string(layer) + ".";
    const int32_t s = d.nAudioState;
    out.norm(p + "norm_feed_forward1", s);
    out.weight(p + "feed_forward1.linear1.weight", s, 4 * s);
    out.weight(p + "feed_forward1.linear2.weight", 4 * s, s);

    out.norm(p + "norm_conv", s);
    out.weight(p + "conv.pointwise_conv1.weight", s, 2 * s);
    out.normal(p + "conv.depthwise_conv.weight", {d.convKernel, s}, GGML_TYPE_F32, 0.0f, local ? 0.0f : 0.02f);
    out.vector(p + "conv.batch_norm.weight", s, 1.0f, 0.02f);
    out.vector(p + "conv.batch_norm.bias", s, 0.0f, 0.01f);
    // Running statistics away from the identity, as trained models have them,
    // so that code handling them is exercised.
    out.vector(p + "conv.batch_norm.running_mean", s, 0.0f, 0.1f);
    out.vector(p + "conv.batch_norm.running_var", s, 1.0f, 0.05f);
    out.header(p + "conv.batch_norm.num_batches_tracked", {1}, GGML_TYPE_I32);
    out.put(int32_t(1));
    out.weight(p + "conv.pointwise_conv2.weight", s, s);

    out.norm(p + "norm_self_att", s);
    const int32_t dHead = s / d.nAudioHead;
    out.normal(p + "self_attn.pos_bias_u", {dHead, d.nAudioHead}, GGML_TYPE_F32, 0.0f, 0.02f);
    out.normal(p + "self_attn.pos_bias_v", {dHead, d.nAudioHead}, GGML_TYPE_F32, 0.0f, 0.02f);
    for (const char* m : {"linear_q", "linear_k", "linear_v", "linear_out", "linear_pos"}) {
        if (local && std::string(m) == "linear_out")
            out.zeroWeight(p + "self_attn.linear_out.weight", s, s);
        else
            out.weight(p + "self_attn." + m + ".weight", s, s);
    }

    out.norm(p + "norm_feed_forward2", s);
    out.weight(p + "feed_forward2.linear1.weight", s, 4 * s);
    out.weight(p + "feed_forward2.linear2.weight", 4 * s, s);

    out.norm(p + "norm_out", s);
}

void writeDecoder(ParakeetFile& out, const ParakeetDims& d)
{
    // Prediction network: token embedding (blank included) and the LSTM, gates
    // packed as [i, f, o, c] with the two biases folded into one.
    const int32_t h = d.predDim;
    out.weight("decoder.prediction.embed.weight", h, d.nVocab + 1, 1.0f);
    for (int i = 0; i < d.predLayers; ++i) {
        const std::string l = std::to_string(i);
        out.weight("decoder.prediction.dec_rnn.lstm.weight_ih_l" + l, h, 4 * h);
        out.weight("decoder.prediction.dec_rnn.lstm.weight_hh_l" + l, h, 4 * h);
        out.vector("decoder.prediction.dec_rnn.lstm.bias_h_l" + l, 4 * h, 0.0f, 0.01f);
    }

    // Joint: scaled so its outputs spread by about one, which lets the blank
    // and duration biases below shape the decoding. Outputs: tokens, blank,
    // then the durations.
    const float unit = 1.0f / std::sqrt(float(h));
    out.weight("joint.pred.weight", h, h, unit);
    out.vector("joint.pred.bias", h, 0.0f, 0.01f);
    out.weight("joint.enc.weight", d.nAudioState, h, 1.0f / std::sqrt(float(d.nAudioState)));
    out.vector("joint.enc.bias", h, 0.0f, 0.01f);
    const int32_t nOut = d.nVocab + 1 + int32_t(kDurations.size());
    out.weight("joint.joint_net.2.weight", h, nOut, unit);
    std::vector<float> bias(nOut, 0.0f);
    bias[d.nVocab] = kBlankBias;
    for (size_t i = 0; i < kDurationBias.size(); ++i)
        bias[d.nVocab + 1 + i] = kDurationBias[i];
    out.values("joint.joint_net.2.bias", {nOut}, bias);
}

} // namespace

bool writeParakeet(const std::string& path, uint64_t runNumber, bool full, bool q8, std::string& error, bool local)
{
    ParakeetDims d;
    if (full) {
        // Parakeet TDT 0.6B v2.
        d.nVocab = 1024;
        d.nAudioState = 1024;
        d.nAudioHead = 8;
        d.nAudioLayer = 24;
        d.subsamplingChannels = 256;
        d.predDim = 640;
    }

    // The linear layers' weights as F16, or 8-bit like the published files.
    ParakeetFile out(path, mix64(runNumber ^ 0x706172616b656574ULL), q8 ? GGML_TYPE_Q8_0 : GGML_TYPE_F16);

    out.put(uint32_t(GGML_FILE_MAGIC));
    for (int32_t v : {d.nVocab, d.nAudioCtx, d.nAudioState, d.nAudioHead, d.nAudioLayer, d.nMels,
                      q8 ? kFtypeQ8 : kFtypeF16, d.nFft, d.subsampling, d.subsamplingChannels, d.convKernel,
                      d.predDim, d.predLayers, int32_t(kDurations.size()), d.maxTokensPerFrame})
        out.put(v);

    const int32_t nBins = d.nFft / 2 + 1;
    out.put(d.nMels);
    out.put(nBins);
    out.array(melFilters(d.nMels, nBins, kSampleRate));
    out.put(int32_t(kWindowLength));
    out.array(hannWindow(kWindowLength));
    out.array(kDurations);

    const std::vector<std::string> pieces = vocabulary(d.nVocab);
    out.put(int32_t(pieces.size()));
    for (const std::string& p : pieces) {
        out.put(uint32_t(p.size()));
        out.write(p.data(), p.size());
    }

    writeSubsampling(out, d);
    for (int i = 0; i < d.nAudioLayer; ++i)
        writeConformerLayer(out, d, i, local);
    writeDecoder(out, d);
    return out.finish(error);
}

} // namespace TestModels
