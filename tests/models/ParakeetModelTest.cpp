// The generated Parakeet TDT model loads and transcribes through the real
// engine, and the generator writes the same bytes for the same run number.
#include "models/ModelTestSupport.h"

#include "parakeet.h"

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

} // namespace
