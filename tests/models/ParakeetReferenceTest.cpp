// Speed work on the Parakeet engine (decoder steps, fused encoder operations)
// must not change what it hears. The generated models, 16-bit and 8-bit,
// transcribe a fixed signal to the tokens recorded here, with the same
// timings and log-probabilities, and end on the same joint output, with the
// engine's setup (takes of one window or less in one pass, as before).
#include "models/ModelTestSupport.h"

#include "speech/ParakeetTranscriber.h"

#include "parakeet.h"

#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace ModelTestSupport;

// A voiced, syllable-rate signal: drifting harmonics with amplitude
// modulation over low noise.
std::vector<float> voicedSignal(int seconds)
{
    std::vector<float> out(size_t(seconds) * 16000);
    std::mt19937 rng(11);
    std::normal_distribution<float> noise(0.f, 0.01f);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / 16000.0;
        const double f0 = 140.0 + 30.0 * std::sin(2 * M_PI * 0.7 * t);
        const double env = 0.5 + 0.5 * std::sin(2 * M_PI * 4.0 * t);
        double v = 0;
        for (int h = 1; h <= 4; ++h)
            v += std::sin(2 * M_PI * f0 * h * t) / h;
        out[i] = float(0.2 * env * v) + noise(rng);
    }
    return out;
}

struct Token {
    int id;
    int64_t t0;
    int64_t t1;
    float plog;
};

struct Reference {
    const char* model;
    std::vector<Token> tokens;
    // Weighted sum of the last joint step's log-probabilities.
    double lastJoint;
    // Seconds of signal: three fit the attention in one tile of keys;
    // six, nine and twelve take several, and end on partial tiles of
    // queries and keys of different sizes.
    int seconds = 3;
};

struct Outcome {
    int result = -1;
    std::vector<Token> tokens;
    double lastJoint = 0;
};

parakeet_context* load(const std::string& path)
{
    parakeet_log_set(quietLog, nullptr);
    parakeet_context_params cparams = parakeet_context_default_params();
    cparams.use_gpu = false;
    return parakeet_init_from_file_with_params(path.c_str(), cparams);
}

// The engine's setup; chunk (when not 0) replaces its chunk length.
parakeet_full_params engineParams(int threads, int chunk = 0)
{
    parakeet_full_params params = parakeet_full_default_params(PARAKEET_SAMPLING_GREEDY);
    ParakeetTranscriber::configure(params);
    if (chunk > 0)
        params.chunk_frames = chunk;
    params.n_threads = threads;
    return params;
}

Outcome transcribeWith(parakeet_context* ctx, int seconds, const parakeet_full_params& params)
{
    Outcome run;
    const std::vector<float> samples = voicedSignal(seconds);
    run.result = parakeet_full(ctx, params, samples.data(), int(samples.size()));
    for (int s = 0; s < parakeet_full_n_segments(ctx); ++s)
        for (int t = 0; t < parakeet_full_n_tokens(ctx, s); ++t) {
            const parakeet_token_data d = parakeet_full_get_token_data(ctx, s, t);
            run.tokens.push_back({ d.id, d.t0, d.t1, d.plog });
        }
    const float* logits = parakeet_get_logits(ctx);
    const int n = parakeet_n_vocab(ctx) + 1 + 5;
    for (int i = 0; i < n; ++i)
        run.lastJoint += double(logits[i]) * double(i % 7 + 1);
    return run;
}

Outcome transcribeWith(parakeet_context* ctx, int seconds, int threads)
{
    return transcribeWith(ctx, seconds, engineParams(threads));
}

Outcome transcribe(const std::string& path, int seconds, int threads)
{
    parakeet_context* ctx = load(path);
    if (!ctx)
        return {};
    const Outcome run = transcribeWith(ctx, seconds, threads);
    parakeet_free(ctx);
    parakeet_log_set(nullptr, nullptr);
    return run;
}

// The run as source text, to compare by eye or to record after an intended change.
std::string asSource(const Outcome& run)
{
    std::string out = "{";
    char buf[96];
    for (const Token& t : run.tokens) {
        std::snprintf(buf, sizeof buf, "{%d, %lld, %lld, %.6ff}, ", t.id, (long long)t.t0, (long long)t.t1, t.plog);
        out += buf;
    }
    std::snprintf(buf, sizeof buf, "}, %.6f", run.lastJoint);
    return out + buf;
}

void expectMatches(const Outcome& run, const Reference& ref)
{
    ASSERT_EQ(run.result, 0);
    ASSERT_EQ(run.tokens.size(), ref.tokens.size()) << asSource(run);
    for (size_t i = 0; i < ref.tokens.size(); ++i) {
        EXPECT_EQ(run.tokens[i].id, ref.tokens[i].id) << i << ": " << asSource(run);
        EXPECT_EQ(run.tokens[i].t0, ref.tokens[i].t0) << i;
        EXPECT_EQ(run.tokens[i].t1, ref.tokens[i].t1) << i;
        EXPECT_NEAR(run.tokens[i].plog, ref.tokens[i].plog, 1e-3) << i;
    }
    // A weighted sum of some 260 logits: processors whose natively built
    // kernels take other 16-bit paths move it by up to ~0.06 (1e-5 of its
    // size) while every token and score above still matches.
    EXPECT_NEAR(run.lastJoint, ref.lastJoint, 2e-5 * std::abs(ref.lastJoint)) << asSource(run);
}

void PrintTo(const Reference& ref, std::ostream* os)
{
    *os << ref.model << ", " << ref.seconds << " s";
}

class ParakeetReference : public ::testing::TestWithParam<Reference> {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        QProcess process;
        process.start(MAKE_TEST_MODELS_PATH, { "--out", s_dir->path(), "--run", "1", "--q8", "--only", "parakeet" });
        s_generated = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    static std::string modelPath(const std::string& name)
    {
        // The 16-bit model is the one the build generates (run 1); the 8-bit
        // one is generated here from the same run.
        return name == "parakeet-tiny.bin" ? kModels + "/" + name : s_dir->filePath(QString::fromStdString(name)).toStdString();
    }

    static inline QTemporaryDir* s_dir = nullptr;
    static inline bool s_generated = false;
};

TEST_P(ParakeetReference, SameTokensTimingsAndScores)
{
    ASSERT_TRUE(s_generated);
    const Reference& ref = GetParam();
    for (int threads : { 1, 3, 8 }) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        expectMatches(transcribe(modelPath(ref.model), ref.seconds, threads), ref);
    }
}

const std::vector<Reference> kReferences = {
    Reference { "parakeet-tiny.bin",
                { { 208, 0, 16, -4.017470f }, { 146, 48, 64, -3.579015f },
                  { 146, 64, 80, -3.319342f }, { 146, 112, 128, -3.560578f },
                  { 239, 144, 168, -3.466029f }, { 161, 168, 184, -3.658132f },
                  { 239, 192, 208, -3.780373f }, { 161, 240, 272, -3.352314f } },
                -6118.279557 },
    Reference { "parakeet-tiny-q8_0.bin",
                { { 208, 0, 16, -4.029009f }, { 146, 48, 64, -3.568269f },
                  { 146, 64, 80, -3.305334f }, { 146, 112, 128, -3.553415f },
                  { 239, 144, 168, -3.469425f }, { 161, 168, 184, -3.643593f },
                  { 239, 192, 208, -3.781729f }, { 161, 240, 272, -3.350404f } },
                -6118.464539 },
    Reference { "parakeet-tiny.bin",
                { { 179, 48, 64, -3.283761f }, { 146, 112, 128, -3.548520f },
                  { 68, 192, 208, -3.639552f }, { 146, 544, 576, -3.418429f },
                  { 68, 640, 656, -3.742769f }, { 129, 704, 720, -3.927797f },
                  { 161, 736, 752, -3.397242f }, { 165, 800, 816, -3.332613f },
                  { 208, 888, 904, -3.372714f }, { 146, 904, 920, -3.551523f },
                  { 165, 944, 976, -3.117026f } },
                -6050.474159, 12 },
    Reference { "parakeet-tiny-q8_0.bin",
                { { 179, 48, 64, -3.284646f }, { 146, 112, 128, -3.540237f },
                  { 68, 192, 208, -3.632456f }, { 146, 544, 576, -3.411016f },
                  { 68, 640, 656, -3.739697f }, { 129, 704, 720, -3.928687f },
                  { 161, 736, 752, -3.384459f }, { 165, 800, 816, -3.335315f },
                  { 208, 888, 904, -3.374760f }, { 146, 904, 920, -3.543834f },
                  { 165, 944, 976, -3.131652f }, { 146, 1176, 1192, -3.386091f } },
                -6049.352942, 12 },
    Reference { "parakeet-tiny-q8_0.bin",
                { { 208, 0, 16, -3.947077f }, { 179, 48, 64, -3.256701f },
                  { 146, 112, 128, -3.460187f }, { 239, 144, 152, -3.382680f },
                  { 239, 192, 208, -3.844115f }, { 146, 344, 360, -3.709972f },
                  { 44, 472, 496, -3.674938f } },
                -6053.824479, 6 },
    Reference { "parakeet-tiny-q8_0.bin",
                { { 179, 0, 16, -4.017739f }, { 179, 48, 64, -3.302819f },
                  { 146, 112, 128, -3.484287f }, { 44, 472, 496, -3.701162f },
                  { 68, 640, 656, -3.706995f }, { 161, 736, 752, -3.412328f },
                  { 165, 800, 816, -3.371134f }, { 165, 880, 896, -3.740458f },
                  { 68, 896, 920, -3.045372f } },
                -6180.031569, 9 },
};

INSTANTIATE_TEST_SUITE_P(GeneratedModels, ParakeetReference, ::testing::ValuesIn(kReferences),
                         [](const ::testing::TestParamInfo<Reference>& info) {
                             const std::string model(info.param.model);
                             return std::string(model.find("q8_0") == std::string::npos ? "F16" : "Q8_0")
                                 + (info.param.seconds == 3 ? "" : "_" + std::to_string(info.param.seconds) + "s");
                         });

// Every utterance has a length of its own: one context that has heard a
// longer signal hears shorter ones, and the longer one again, as a fresh
// context does.
class ParakeetLengths : public ParakeetReference {};

TEST_F(ParakeetLengths, OneContextTakesLengthsInAnyOrder)
{
    ASSERT_TRUE(s_generated);
    parakeet_context* ctx = load(modelPath("parakeet-tiny-q8_0.bin"));
    ASSERT_NE(ctx, nullptr);
    for (int seconds : { 12, 3, 9, 6, 12, 3 }) {
        SCOPED_TRACE(std::to_string(seconds) + " s");
        for (const Reference& ref : kReferences)
            if (std::string(ref.model) == "parakeet-tiny-q8_0.bin" && ref.seconds == seconds)
                expectMatches(transcribeWith(ctx, seconds, 3), ref);
    }
    parakeet_free(ctx);
    parakeet_log_set(nullptr, nullptr);
}

// A long take goes through the encoder a window at a time (70 frames of left
// context, a chunk, 13 of right context), and the decoder carries on through
// each chunk where the last one ended. Whether that gives the words of the
// one-pass decode cannot be asked of the random models: their attention
// spreads every frame over the whole take, so that any bound on the context
// changes every frame's encoding (a trained model's attention stays near the
// frame). The local models have no attention output and no convolution over
// time, so each frame's encoding depends on the audio next to it alone; with
// them the chunked decode must give exactly the one-pass tokens, timings and
// scores, which it does only when the windows are cut and joined without
// losing, repeating or shifting a frame and the decoder goes on across them
// (its prediction state, frame and duration skips).
class ParakeetChunked : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_generated = true;
        for (const QStringList& extra : { QStringList(), QStringList { "--q8" } }) {
            QProcess process;
            process.start(MAKE_TEST_MODELS_PATH, QStringList { "--out", s_dir->path(), "--run", "1", "--only",
                                                               "parakeet", "--parakeet-local" } + extra);
            s_generated = s_generated && process.waitForFinished(60000)
                && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        }
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    static inline QTemporaryDir* s_dir = nullptr;
    static inline bool s_generated = false;
};

TEST_F(ParakeetChunked, LongTakeGivesTheWordsOfTheOnePassDecodeOnALocalModel)
{
    ASSERT_TRUE(s_generated);
    struct Case {
        const char* model;
        int seconds;
        int chunk; // 0: the engine's
    };
    // 90 s: three of the engine's chunks, the last one short; 20 s in chunks
    // of 13 frames: twenty windows, a duration skip across many joins.
    const Case cases[] = {
        { "parakeet-tiny-local.bin", 90, 0 },
        { "parakeet-tiny-q8_0-local.bin", 90, 0 },
        { "parakeet-tiny-q8_0-local.bin", 20, ParakeetTranscriber::kChunkFrames },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + ", " + std::to_string(c.seconds) + " s");
        parakeet_context* ctx = load(s_dir->filePath(QString::fromLatin1(c.model)).toStdString());
        ASSERT_NE(ctx, nullptr);
        parakeet_full_params whole = parakeet_full_default_params(PARAKEET_SAMPLING_GREEDY);
        whole.n_threads = 3;
        const parakeet_full_params chunked = engineParams(3, c.chunk);
        const Outcome one = transcribeWith(ctx, c.seconds, whole);
        const Outcome windows = transcribeWith(ctx, c.seconds, chunked);
        parakeet_free(ctx);
        ASSERT_EQ(one.result, 0);
        ASSERT_EQ(windows.result, 0);
        // Words all through the take (t0 counts 10-ms steps), up to its last seconds.
        ASSERT_GT(one.tokens.size(), size_t(c.seconds / 2));
        EXPECT_GE(one.tokens.back().t0, (c.seconds - 5) * 100);
        ASSERT_EQ(windows.tokens.size(), one.tokens.size()) << asSource(windows) << "\n" << asSource(one);
        for (size_t i = 0; i < one.tokens.size(); ++i) {
            EXPECT_EQ(windows.tokens[i].id, one.tokens[i].id) << i;
            EXPECT_EQ(windows.tokens[i].t0, one.tokens[i].t0) << i;
            EXPECT_EQ(windows.tokens[i].t1, one.tokens[i].t1) << i;
            EXPECT_NEAR(windows.tokens[i].plog, one.tokens[i].plog, 1e-4) << i;
        }
    }
    parakeet_log_set(nullptr, nullptr);
}

} // namespace
