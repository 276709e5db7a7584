// Whisper models in whisper.cpp's ggml file: magic, hyperparameters, mel
// filters, vocabulary, then each tensor as (n_dims, name length, type,
// dimensions, name, data). English-only layout: 50256 text tokens in the file,
// the loader adds the special and timestamp tokens up to n_vocab = 51864.
#include "ModelWriters.h"
#include "GgmlModelFile.h"
#include "MelFilters.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace TestModels {

namespace {

struct WhisperDims {
    int32_t nVocab = 51864;
    int32_t nAudioCtx = 1500;
    int32_t nAudioState = 64;
    int32_t nAudioHead = 2;
    int32_t nAudioLayer = 2;
    int32_t nTextCtx = 448;
    int32_t nTextState = 64;
    int32_t nTextHead = 2;
    int32_t nTextLayer = 2;
    int32_t nMels = 80;
};

constexpr int32_t kFtypeF16 = 1;
constexpr int kTextTokens = 50256; // ids below <|endoftext|>
constexpr int kTokenEot = 50256;
constexpr int kTokenSot = 50257;
constexpr int kTokenNoTimestamps = 50362;
constexpr int kSampleRate = 16000;
constexpr int kFftBins = 201;       // 400-point FFT

std::string utf8(uint32_t cp)
{
    std::string s;
    if (cp < 0x80) {
        s += char(cp);
    } else if (cp < 0x800) {
        s += char(0xc0 | (cp >> 6));
        s += char(0x80 | (cp & 0x3f));
    } else {
        s += char(0xe0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3f));
        s += char(0x80 | (cp & 0x3f));
    }
    return s;
}

// The 256 byte-level tokens in GPT-2 order (printable bytes first, then the
// rest). Every token is valid, printable UTF-8: printable ASCII and space as
// themselves, Latin-1 bytes as their characters, control bytes as the
// stand-in characters byte-level BPE shows for them.
std::vector<std::string> byteTokens()
{
    std::vector<int> order;
    for (int b = '!'; b <= '~'; ++b) order.push_back(b);
    for (int b = 0xa1; b <= 0xac; ++b) order.push_back(b);
    for (int b = 0xae; b <= 0xff; ++b) order.push_back(b);
    std::vector<std::string> tokens;
    for (int b : order)
        tokens.push_back(b < 0x80 ? std::string(1, char(b)) : utf8(uint32_t(b)));
    int n = 0;
    for (int b = 0; b < 256; ++b) {
        const bool listed = (b >= '!' && b <= '~') || (b >= 0xa1 && b <= 0xac) || b >= 0xae;
        if (listed) continue;
        tokens.push_back(b == ' ' ? std::string(" ") : utf8(uint32_t(256 + n)));
        ++n;
    }
    return tokens;
}

// A fixed, English-looking vocabulary: byte tokens, common words and
// fragments, then pseudo-words built from syllables.
std::vector<std::string> vocabulary()
{
    std::vector<std::string> tokens = byteTokens();
    std::set<std::string> seen(tokens.begin(), tokens.end());
    auto add = [&](const std::string& t) {
        if (int(tokens.size()) < kTextTokens && seen.insert(t).second) tokens.push_back(t);
    };

    static const char* const common[] = {
        "the", "be", "to", "of", "and", "a", "in", "that", "have", "I", "it", "for", "not", "on",
        "with", "he", "as", "you", "do", "at", "this", "but", "his", "by", "from", "they", "we",
        "say", "her", "she", "or", "an", "will", "my", "one", "all", "would", "there", "their",
        "what", "so", "up", "out", "if", "about", "who", "get", "which", "go", "me", "when",
        "make", "can", "like", "time", "no", "just", "him", "know", "take", "people", "into",
        "year", "your", "good", "some", "could", "them", "see", "other", "than", "then", "now",
        "look", "only", "come", "its", "over", "think", "also", "back", "after", "use", "two",
        "how", "our", "work", "first", "well", "way", "even", "new", "want", "because", "any",
        "these", "give", "day", "most", "us", "is", "are", "was", "were", "been", "has", "had",
        "did", "said", "very", "here", "thing", "okay", "yes", "right", "really", "meeting",
        "email", "send", "today", "tomorrow", "please", "thanks", "hello", "world", "note",
        "call", "list", "item", "project", "team", "week", "morning", "afternoon", "number",
        "test",
    };
    static const char* const fragments[] = {
        "'s", "'t", "'re", "'ve", "'m", "'ll", "'d", " -", " '", "...", " \"", "--", " (", ")",
        ".\"", ",\"", " $", "%", " 1", " 2", " 10", " 20", "00", "ing", "ed", "er", "ly", "tion",
    };
    for (const char* f : fragments)
        add(f);
    for (const char* w : common) {
        std::string word = w;
        add(" " + word);
        add(word);
        std::string capital = word;
        capital[0] = char(std::toupper(static_cast<unsigned char>(capital[0])));
        add(" " + capital);
        add(capital);
    }

    static const char* const onsets[] = {"", "b", "c", "d", "f", "g", "h", "j", "k", "l", "m",
                                         "n", "p", "r", "s", "t", "v", "w", "y", "z", "br", "ch",
                                         "cl", "cr", "dr", "fl", "gr", "pl", "pr", "sh", "st", "th",
                                         "tr", "wh"};
    static const char* const nuclei[] = {"a", "e", "i", "o", "u", "ai", "ea", "ee", "oo", "ou", "y"};
    static const char* const codas[] = {"", "", "", "n", "r", "s", "t", "l", "m", "nd", "st", "ng",
                                        "ck", "ll", "rt", "nt", "ss", "x"};
    Rng rng(0x766f63656c6c65ULL); // fixed: the vocabulary is the same for every model
    auto pick = [&](const auto& table) {
        return std::string(table[rng.next() % (sizeof(table) / sizeof(table[0]))]);
    };
    while (int(tokens.size()) < kTextTokens) {
        const int syllables = 1 + int(rng.next() % 3);
        std::string word;
        for (int s = 0; s < syllables; ++s)
            word += pick(onsets) + pick(nuclei) + pick(codas);
        const uint64_t style = rng.next() % 10;
        if (style == 0) word[0] = char(std::toupper(static_cast<unsigned char>(word[0])));
        add(style < 7 ? " " + word : word);
    }
    return tokens;
}

// Greedy decoding of a purely random decoder runs on for hundreds of tokens
// and trips the temperature fallback, which makes every transcription slow.
// So the decoder answers any audio with one short sentence: the sentence's
// tokens and <|startoftranscript|>, <|notimestamps|>, <|endoftext|> embed on
// axes of their own, and the first decoder block's MLP maps each token's axis
// to the next token's. The rest of the weights stay random.
//
// An unsure script starts the sentence with any of eight words, each about
// as likely as the others (a log-probability near -2.1), and goes on from
// each of them with the sentence's second token.
struct Script {
    static constexpr float kAxisScale = 10.0f;  // embedding length of the scripted tokens
    static constexpr float kNextScale = 100.0f; // what the MLP writes along the next axis

    struct Step {
        int from;
        std::vector<int> to; // written alike: equally likely
    };
    std::vector<Step> steps;
    std::map<int, size_t> axis; // token -> residual axis

    // The sentence as tokens of the vocabulary: the default one word by
    // word, another one longest piece first, each token used once (the
    // script maps every token to the one after it). False when the text
    // cannot be spelled that way.
    static bool spell(const std::vector<std::string>& tokens, const std::string& says, std::vector<std::string>& out)
    {
        if (says.empty()) {
            out = {" Hello", " world", ",", " this", " is", " a", " test", "."};
            return true;
        }
        std::set<std::string> known(tokens.begin(), tokens.end());
        std::set<std::string> used;
        size_t longest = 0;
        for (const std::string& t : tokens)
            longest = std::max(longest, t.size());
        for (size_t at = 0; at < says.size();) {
            size_t length = std::min(longest, says.size() - at);
            for (; length > 0; --length) {
                const std::string piece = says.substr(at, length);
                if (known.count(piece) && !used.count(piece))
                    break;
            }
            if (length == 0)
                return false;
            used.insert(says.substr(at, length));
            out.push_back(says.substr(at, length));
            at += length;
        }
        return true;
    }

    Script(const std::vector<std::string>& tokens, const std::vector<std::string>& sentence, bool unsure)
    {
        std::map<std::string, int> ids;
        for (size_t i = 0; i < tokens.size(); ++i)
            ids.emplace(tokens[i], int(i));
        std::vector<int> order = {kTokenSot};
        for (const std::string& word : sentence)
            order.push_back(ids.at(word));
        order.push_back(kTokenEot);
        std::vector<int> first = {order[1]};
        if (unsure) {
            for (const char* w : {" Yes", " Okay", " Right", " Well", " Now", " Good", " Thanks"}) {
                const int id = ids.at(w);
                if (std::find(order.begin(), order.end(), id) == order.end())
                    first.push_back(id);
            }
        }
        steps.push_back({kTokenSot, first});
        for (size_t i = 1; i + 1 < order.size(); ++i)
            steps.push_back({order[i], {order[i + 1]}});
        steps.push_back({kTokenNoTimestamps, first});
        for (size_t i = 1; i < first.size(); ++i)
            steps.push_back({first[i], {order[2]}});
        for (int t : order)
            axis.emplace(t, axis.size());
        axis.emplace(kTokenNoTimestamps, axis.size());
        for (int t : first)
            axis.emplace(t, axis.size());
    }

    void embed(std::vector<float>& tokenEmbedding, size_t state) const
    {
        for (const auto& [token, a] : axis) {
            std::fill_n(tokenEmbedding.begin() + long(size_t(token) * state), state, 0.0f);
            tokenEmbedding[size_t(token) * state + a] = kAxisScale;
        }
    }
};

// The whisper tensors' layout on top of the plain ggml model file.
class WhisperFile : public GgmlModelFile
{
public:
    WhisperFile(const std::string& path, uint64_t runKey) : GgmlModelFile(path, runKey), m_runKey(runKey) {}

    // Draws what normal() would write, for tensors edited before writing.
    std::vector<float> draw(const std::string& name, size_t count, float mean, float stddev) const
    {
        return normalValues(count, streamKey(m_runKey, name), mean, stddev);
    }

    void halfValues(const std::string& name, const std::vector<int32_t>& ne, const std::vector<float>& data)
    {
        std::vector<ggml_fp16_t> half(data.size());
        ggml_fp32_to_fp16_row(data.data(), half.data(), int64_t(data.size()));
        header(name, ne, GGML_TYPE_F16);
        array(half);
    }

    // Weight matrix, its bias, a layer norm.
    void matrix(const std::string& name, int32_t in, int32_t out, bool bias = true)
    {
        normal(name + ".weight", {in, out}, GGML_TYPE_F16, 0.0f, 0.02f);
        if (bias) normal(name + ".bias", {out}, GGML_TYPE_F32, 0.0f, 0.01f);
    }
    void layerNorm(const std::string& name, int32_t n)
    {
        normal(name + ".weight", {n}, GGML_TYPE_F32, 1.0f, 0.02f);
        normal(name + ".bias", {n}, GGML_TYPE_F32, 0.0f, 0.01f);
    }

    void block(const std::string& prefix, int32_t state, bool cross, const Script* script = nullptr)
    {
        auto attention = [&](const std::string& attn) {
            matrix(prefix + attn + ".query", state, state);
            matrix(prefix + attn + ".key", state, state, false);
            matrix(prefix + attn + ".value", state, state);
            matrix(prefix + attn + ".out", state, state);
        };
        attention(".attn");
        layerNorm(prefix + ".attn_ln", state);
        if (cross) {
            attention(".cross_attn");
            layerNorm(prefix + ".cross_attn_ln", state);
        }
        if (script) {
            scriptedMlp(prefix + ".mlp", state, *script);
        } else {
            matrix(prefix + ".mlp.0", state, 4 * state);
            matrix(prefix + ".mlp.2", 4 * state, state);
        }
        layerNorm(prefix + ".mlp_ln", state);
    }

    // One hidden unit per step: it fires on the input token's axis (the MLP
    // sees the layer-normed stream, about sqrt(state) along that axis), and
    // writes the next token's axis while cancelling the input's.
    void scriptedMlp(const std::string& prefix, int32_t state, const Script& script)
    {
        const size_t n = size_t(state), hidden = 4 * n;
        const float active = std::sqrt(float(state)) / 2.0f;
        std::vector<float> w0 = draw(prefix + ".0.weight", n * hidden, 0.0f, 0.02f);
        std::vector<float> b0 = draw(prefix + ".0.bias", hidden, 0.0f, 0.01f);
        std::vector<float> w2 = draw(prefix + ".2.weight", hidden * n, 0.0f, 0.02f);
        for (size_t unit = 0; unit < script.steps.size(); ++unit) {
            const Script::Step& step = script.steps[unit];
            const size_t in = script.axis.at(step.from);
            std::fill_n(w0.begin() + long(unit * n), n, 0.0f);
            w0[unit * n + in] = 1.0f;
            b0[unit] = -active;
            for (size_t i = 0; i < n; ++i)
                w2[i * hidden + unit] = 0.0f;
            for (int to : step.to)
                w2[script.axis.at(to) * hidden + unit] = Script::kNextScale / active;
            w2[in * hidden + unit] = -Script::kAxisScale / active;
        }
        halfValues(prefix + ".0.weight", {state, int32_t(hidden)}, w0);
        values(prefix + ".0.bias", {int32_t(hidden)}, b0);
        halfValues(prefix + ".2.weight", {int32_t(hidden), state}, w2);
        normal(prefix + ".2.bias", {state}, GGML_TYPE_F32, 0.0f, 0.01f);
    }

private:
    uint64_t m_runKey;
};

// The encoder's fixed sinusoidal positions: sin for the first half of the
// channels, cos for the second.
std::vector<float> sinusoids(int32_t length, int32_t channels)
{
    std::vector<float> out(size_t(length) * channels);
    const int half = channels / 2;
    const double step = std::log(10000.0) / (half - 1);
    for (int t = 0; t < length; ++t) {
        for (int i = 0; i < half; ++i) {
            const double x = t * std::exp(-step * i);
            out[size_t(t) * channels + i] = float(std::sin(x));
            out[size_t(t) * channels + half + i] = float(std::cos(x));
        }
    }
    return out;
}

} // namespace

bool writeWhisper(const std::string& path, uint64_t runNumber, bool full, std::string& error, const std::string& says,
                  bool unsure)
{
    WhisperDims d;
    if (full) {
        d.nAudioState = d.nTextState = 512;
        d.nAudioHead = d.nTextHead = 8;
        d.nAudioLayer = d.nTextLayer = 6;
    }

    WhisperFile out(path, mix64(runNumber ^ 0x7768697370657200ULL));

    out.put(uint32_t(GGML_FILE_MAGIC));
    for (int32_t v : {d.nVocab, d.nAudioCtx, d.nAudioState, d.nAudioHead, d.nAudioLayer, d.nTextCtx,
                      d.nTextState, d.nTextHead, d.nTextLayer, d.nMels, kFtypeF16})
        out.put(v);

    out.put(int32_t(d.nMels));
    out.put(int32_t(kFftBins));
    out.array(melFilters(d.nMels, kFftBins, kSampleRate));

    const std::vector<std::string> tokens = vocabulary();
    std::vector<std::string> sentence;
    if (!Script::spell(tokens, says, sentence)) {
        error = "cannot spell \"" + says + "\" in the vocabulary, each token once";
        return false;
    }
    // Every scripted token takes an axis of the decoder's state, and every
    // step a hidden unit of its first block.
    if (sentence.size() + 3 + (unsure ? 7 : 0) > size_t(d.nTextState)) {
        error = "\"" + says + "\" is too long for the decoder";
        return false;
    }
    out.put(int32_t(tokens.size()));
    for (const std::string& t : tokens) {
        out.put(uint32_t(t.size()));
        out.write(t.data(), t.size());
    }

    const int32_t s = d.nAudioState;
    out.values("encoder.positional_embedding", {s, d.nAudioCtx}, sinusoids(d.nAudioCtx, s));
    out.normal("encoder.conv1.weight", {3, d.nMels, s}, GGML_TYPE_F16, 0.0f, 0.02f);
    out.normal("encoder.conv1.bias", {1, s}, GGML_TYPE_F32, 0.0f, 0.01f);
    out.normal("encoder.conv2.weight", {3, s, s}, GGML_TYPE_F16, 0.0f, 0.02f);
    out.normal("encoder.conv2.bias", {1, s}, GGML_TYPE_F32, 0.0f, 0.01f);
    for (int i = 0; i < d.nAudioLayer; ++i)
        out.block("encoder.blocks." + std::to_string(i), s, false);
    out.layerNorm("encoder.ln_post", s);

    const int32_t t = d.nTextState;
    out.normal("decoder.positional_embedding", {t, d.nTextCtx}, GGML_TYPE_F32, 0.0f, 0.01f);
    const Script script(tokens, sentence, unsure);
    std::vector<float> embedding =
        out.draw("decoder.token_embedding.weight", size_t(t) * size_t(d.nVocab), 0.0f, 0.02f);
    script.embed(embedding, size_t(t));
    out.halfValues("decoder.token_embedding.weight", {t, d.nVocab}, embedding);
    for (int i = 0; i < d.nTextLayer; ++i)
        out.block("decoder.blocks." + std::to_string(i), t, true, i == 0 ? &script : nullptr);
    out.layerNorm("decoder.ln", t);
    return out.finish(error);
}

} // namespace TestModels
