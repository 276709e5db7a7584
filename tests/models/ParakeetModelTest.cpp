// The generated Parakeet TDT model loads and transcribes through the real
// engine, and the generator writes the same bytes for the same run number.
#include "models/ModelTestSupport.h"

#include "parakeet.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

using namespace ModelTestSupport;

struct ParakeetRun {
    int result = -1;
    std::string text;
    std::vector<parakeet_token_data> tokens;
};

ParakeetRun transcribe(parakeet_context* ctx, const std::vector<float>& samples)
{
    parakeet_full_params params = parakeet_full_default_params(PARAKEET_SAMPLING_GREEDY);
    params.n_threads = std::min(testThreads(), 2);
    ParakeetRun run;
    run.result = parakeet_full(ctx, params, samples.data(), int(samples.size()));
    for (int s = 0; s < parakeet_full_n_segments(ctx); ++s) {
        run.text += parakeet_full_get_segment_text(ctx, s);
        for (int t = 0; t < parakeet_full_n_tokens(ctx, s); ++t)
            run.tokens.push_back(parakeet_full_get_token_data(ctx, s, t));
    }
    return run;
}

TEST(ParakeetModel, TinyModelLoadsAndTranscribes)
{
    parakeet_log_set(quietLog, nullptr);
    parakeet_context_params cparams = parakeet_context_default_params();
    cparams.use_gpu = false;
    parakeet_context* ctx =
        parakeet_init_from_file_with_params((kModels + "/parakeet-tiny.bin").c_str(), cparams);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(parakeet_n_vocab(ctx), 256);
    EXPECT_EQ(parakeet_token_blank(ctx), 256);
    EXPECT_EQ(parakeet_model_n_mels(ctx), 128);

    const std::vector<float> samples = toneWithNoise();
    const ParakeetRun first = transcribe(ctx, samples);
    ASSERT_EQ(first.result, 0);
    EXPECT_TRUE(isValidUtf8(first.text));
    EXPECT_TRUE(std::all_of(first.text.begin(), first.text.end(),
                            [](unsigned char c) { return std::isprint(c) != 0; }))
        << first.text;
    int64_t previousStart = 0;
    for (const parakeet_token_data& token : first.tokens) {
        EXPECT_GE(token.id, 0);
        EXPECT_LT(token.id, parakeet_n_vocab(ctx));
        EXPECT_GE(token.t0, previousStart);
        EXPECT_LE(token.t0, token.t1);
        previousStart = token.t0;
    }

    // Each call starts from a fresh decoder state.
    const ParakeetRun second = transcribe(ctx, samples);
    ASSERT_EQ(second.result, 0);
    EXPECT_EQ(first.text, second.text);
    EXPECT_EQ(first.tokens.size(), second.tokens.size());

    parakeet_free(ctx);
    parakeet_log_set(nullptr, nullptr);
}

TEST(ParakeetModel, GeneratorIsDeterministic)
{
    expectDeterministic("parakeet", "parakeet-tiny.bin");
}

// A file that stores one weight twice and another not at all (here by a
// renamed tensor) must not load: the missing weight would be left
// uninitialised while the tensor count still matches.
TEST(ParakeetModel, RefusesAWeightStoredTwice)
{
    QFile file(QString::fromStdString(kModels + "/parakeet-tiny.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray model = file.readAll();
    const struct {
        const char* from;
        const char* to;
    } renames[] = {
        // one of the attention weights that are joined at load
        {"encoder.layers.0.self_attn.linear_k.weight", "encoder.layers.0.self_attn.linear_q.weight"},
        {"encoder.layers.0.feed_forward1.linear1.weight", "encoder.layers.0.feed_forward2.linear1.weight"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    parakeet_log_set(quietLog, nullptr);
    for (const auto& r : renames) {
        SCOPED_TRACE(r.from);
        QByteArray damaged = model;
        const qsizetype at = damaged.indexOf(r.from);
        ASSERT_GT(at, 0);
        ASSERT_EQ(damaged.indexOf(r.from, at + 1), -1);
        damaged.replace(at, qstrlen(r.to), r.to);
        const QString path = dir.filePath(QStringLiteral("damaged.bin"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(damaged), damaged.size());
        out.close();

        parakeet_context_params cparams = parakeet_context_default_params();
        cparams.use_gpu = false;
        parakeet_context* ctx = parakeet_init_from_file_with_params(path.toStdString().c_str(), cparams);
        EXPECT_EQ(ctx, nullptr);
        if (ctx) parakeet_free(ctx);
    }
    parakeet_log_set(nullptr, nullptr);
}

} // namespace
