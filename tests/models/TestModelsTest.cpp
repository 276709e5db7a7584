// The generated test models load and run through the real engines, and the
// generator writes the same bytes for the same run number.
#include "models/ModelTestSupport.h"

#include <QFileInfo>

#include "llama.h"
#include "whisper.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace ModelTestSupport;

// The tiny models gain nothing from more threads, and ggml's spinning
// barriers make many threads far slower on a machine busy with other tests.
constexpr int kInferenceThreads = 1;

TEST(WhisperModel, TinyModelLoadsAndTranscribes)
{
    whisper_log_set(quietLog, nullptr);
    whisper_context_params cparams = whisper_context_default_params();
    cparams.use_gpu = false;
    whisper_context* ctx =
        whisper_init_from_file_with_params((kModels + "/whisper-tiny.bin").c_str(), cparams);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(whisper_n_vocab(ctx), 51864);
    EXPECT_FALSE(whisper_is_multilingual(ctx));
    EXPECT_EQ(whisper_model_n_mels(ctx), 80);

    whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    params.n_threads = kInferenceThreads;
    params.print_progress = false;
    params.print_timestamps = false;
    params.language = "en";
    const std::vector<float> audio = toneWithNoise();
    ASSERT_EQ(whisper_full(ctx, params, audio.data(), int(audio.size())), 0);

    // The decoder is built to answer any audio with one fixed sentence, with
    // confidence, so no temperature fallback runs.
    ASSERT_EQ(whisper_full_n_segments(ctx), 1);
    EXPECT_STREQ(whisper_full_get_segment_text(ctx, 0), " Hello world, this is a test.");

    // The same with a prompt and without timestamps.
    params.initial_prompt = "Vocelle, Kubernetes and a café";
    params.no_timestamps = true;
    ASSERT_EQ(whisper_full(ctx, params, audio.data(), int(audio.size())), 0);
    ASSERT_EQ(whisper_full_n_segments(ctx), 1);
    EXPECT_STREQ(whisper_full_get_segment_text(ctx, 0), " Hello world, this is a test.");

    // Every text token prints as valid UTF-8 on its own.
    for (whisper_token t = 0; t < whisper_token_eot(ctx); ++t)
        ASSERT_TRUE(isValidUtf8(whisper_token_to_str(ctx, t))) << t;
    whisper_free(ctx);
    whisper_log_set(nullptr, nullptr);
}

// The Whisper model of the read-aloud practice's desktop test hears its
// misread line in any audio, spelled from the vocabulary's own pieces.
TEST(WhisperModel, MisreadModelAnswersItsLine)
{
    whisper_log_set(quietLog, nullptr);
    whisper_context_params cparams = whisper_context_default_params();
    cparams.use_gpu = false;
    whisper_context* ctx =
        whisper_init_from_file_with_params((kModels + "/whisper-tiny-misread.bin").c_str(), cparams);
    ASSERT_NE(ctx, nullptr);
    whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    params.n_threads = kInferenceThreads;
    params.print_progress = false;
    params.print_timestamps = false;
    params.no_timestamps = true;
    params.language = "en";
    const std::vector<float> audio = toneWithNoise();
    ASSERT_EQ(whisper_full(ctx, params, audio.data(), int(audio.size())), 0);
    ASSERT_EQ(whisper_full_n_segments(ctx), 1);
    EXPECT_STREQ(whisper_full_get_segment_text(ctx, 0), " Make sure post grass QL is set up correctly.");
    whisper_free(ctx);
    whisper_log_set(nullptr, nullptr);
}

struct LlamaRun {
    std::vector<llama_token> tokens;
    std::string text;
};

class LlamaModel : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        llama_log_set(quietLog, nullptr);
        llama_backend_init();
    }
    static void TearDownTestSuite() { llama_log_set(nullptr, nullptr); }

    LlamaRun generate(llama_model* model, const std::string& prompt, int count)
    {
        const llama_vocab* vocab = llama_model_get_vocab(model);
        llama_context_params cparams = llama_context_default_params();
        cparams.n_ctx = 512;
        cparams.n_batch = 512;
        cparams.n_threads = kInferenceThreads;
        cparams.n_threads_batch = kInferenceThreads;
        llama_context* ctx = llama_init_from_model(model, cparams);
        EXPECT_NE(ctx, nullptr);
        LlamaRun run;
        if (!ctx) return run;

        std::vector<llama_token> tokens(prompt.size() + 16);
        const int n = llama_tokenize(vocab, prompt.c_str(), int(prompt.size()), tokens.data(),
                                     int(tokens.size()), true, true);
        EXPECT_GT(n, 0);
        tokens.resize(std::max(n, 0));

        llama_sampler* sampler = llama_sampler_chain_init(llama_sampler_chain_default_params());
        llama_sampler_chain_add(sampler, llama_sampler_init_greedy());
        llama_batch batch = llama_batch_get_one(tokens.data(), int(tokens.size()));
        llama_token next = 0;
        for (int i = 0; i < count; ++i) {
            if (llama_decode(ctx, batch) != 0) {
                ADD_FAILURE() << "decode failed at step " << i;
                break;
            }
            next = llama_sampler_sample(sampler, ctx, -1);
            run.tokens.push_back(next);
            char piece[256];
            const int len = llama_token_to_piece(vocab, next, piece, sizeof piece, 0, true);
            if (len > 0) run.text.append(piece, size_t(len));
            batch = llama_batch_get_one(&next, 1);
        }
        llama_sampler_free(sampler);
        llama_free(ctx);
        return run;
    }
};

TEST_F(LlamaModel, TinyModelChatsGreedilyAndRepeatably)
{
    llama_model_params mparams = llama_model_default_params();
    llama_model* model = llama_model_load_from_file((kModels + "/llama-tiny.gguf").c_str(), mparams);
    ASSERT_NE(model, nullptr);
    EXPECT_GE(llama_model_n_ctx_train(model), 4096);

    const char* tmpl = llama_model_chat_template(model, nullptr);
    ASSERT_NE(tmpl, nullptr);
    const llama_chat_message messages[] = {
        {"system", "Clean up the dictated text."},
        {"user", "um so send the report tomorrow"},
    };
    std::vector<char> buf(4096);
    const int len = llama_chat_apply_template(tmpl, messages, 2, true, buf.data(), int(buf.size()));
    ASSERT_GT(len, 0);
    const std::string prompt(buf.data(), size_t(len));
    EXPECT_NE(prompt.find("send the report tomorrow"), std::string::npos);
    EXPECT_NE(prompt.find("<|im_start|>assistant"), std::string::npos);

    // The template's markers are single special tokens of the real vocabulary.
    const llama_vocab* vocab = llama_model_get_vocab(model);
    llama_token marker[4];
    EXPECT_EQ(llama_tokenize(vocab, "<|im_start|>", 12, marker, 4, false, true), 1);

    const LlamaRun first = generate(model, prompt, 8);
    const LlamaRun second = generate(model, prompt, 8);
    EXPECT_EQ(first.tokens.size(), 8u);
    EXPECT_EQ(first.tokens, second.tokens);
    EXPECT_EQ(first.text, second.text);
    llama_model_free(model);
}

TEST(WhisperModel, GeneratorIsDeterministic)
{
    expectDeterministic("whisper", "whisper-tiny.bin");
}

TEST_F(LlamaModel, GeneratorIsDeterministic)
{
    expectDeterministic("llama", "llama-tiny.gguf");
}


// --q4 adds the model quantised to Q4_K_M by llama.cpp's quantiser, next to
// the f16 one it is made from; it loads and generates.
TEST_F(LlamaModel, QuantisedModelIsQ4KMAndGenerates)
{
    QTemporaryDir dir;
    QProcess process;
    process.start(MAKE_TEST_MODELS_PATH, {"--out", dir.path(), "--vocab", QString::fromStdString(kModels + "/llama-tiny.gguf"),
                                          "--run", "5", "--only", "llama", "--q4"});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("llama-tiny.gguf")));
    EXPECT_FALSE(QFile::exists(dir.filePath("llama-tiny-q4_k_m.gguf.part")));

    const std::string path = dir.filePath("llama-tiny-q4_k_m.gguf").toStdString();
    llama_model* model = llama_model_load_from_file(path.c_str(), llama_model_default_params());
    ASSERT_NE(model, nullptr);
    char description[128];
    llama_model_desc(model, description, sizeof description);
    EXPECT_NE(std::string(description).find("Q4_K - Medium"), std::string::npos) << description;
    EXPECT_LT(QFileInfo(dir.filePath("llama-tiny-q4_k_m.gguf")).size(), QFileInfo(dir.filePath("llama-tiny.gguf")).size());
    EXPECT_EQ(generate(model, "<|im_start|>user\nsend the report<|im_end|>\n<|im_start|>assistant\n", 4).tokens.size(), 4u);
    llama_model_free(model);
}

} // namespace

