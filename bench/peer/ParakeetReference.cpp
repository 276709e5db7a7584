// The speech engine's side of the check that an ONNX export computes what
// the engine computes: transcribes the benchmarks' test signal and writes,
// into OUT_DIR, the signal (audio.f32), the encoder output (enc_out.f32,
// frames of n_audio_state floats) and the tokens (tokens.txt).
//
//   peer_reference MODEL.bin OUT_DIR [SECONDS] [THREADS]
#include "TestAudio.h"

#include <parakeet.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" int parakeet_get_encoder_output(struct parakeet_context* ctx, float* dst, size_t n_values_max);

namespace {

bool writeFloats(const std::filesystem::path& file, const std::vector<float>& values)
{
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(values.data()), std::streamsize(values.size() * sizeof(float)));
    return bool(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: peer_reference MODEL.bin OUT_DIR [SECONDS] [THREADS]\n");
        return 2;
    }
    const std::filesystem::path outDir = argv[2];
    const int seconds = argc > 3 ? std::atoi(argv[3]) : 10;
    const int threads = argc > 4 ? std::atoi(argv[4]) : 4;
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);

    parakeet_log_set([](ggml_log_level, const char*, void*) {}, nullptr);
    parakeet_context_params cparams = parakeet_context_default_params();
    cparams.use_gpu = false;
    parakeet_context* ctx = parakeet_init_from_file_with_params(argv[1], cparams);
    if (!ctx) {
        std::fprintf(stderr, "peer_reference: cannot load %s\n", argv[1]);
        return 1;
    }
    const std::vector<float> audio = BenchAudio::testAudio(seconds);
    parakeet_full_params params = parakeet_full_default_params(PARAKEET_SAMPLING_GREEDY);
    params.n_threads = threads;
    if (parakeet_full(ctx, params, audio.data(), int(audio.size())) != 0) {
        std::fprintf(stderr, "peer_reference: transcription failed\n");
        return 1;
    }
    const int frames = parakeet_get_encoder_output(ctx, nullptr, 0);
    std::vector<float> encoded(size_t(frames) * size_t(parakeet_model_n_audio_state(ctx)));
    parakeet_get_encoder_output(ctx, encoded.data(), encoded.size());

    std::ofstream tokens(outDir / "tokens.txt");
    for (int s = 0; s < parakeet_full_n_segments(ctx); ++s)
        for (int t = 0; t < parakeet_full_n_tokens(ctx, s); ++t)
            tokens << parakeet_full_get_token_id(ctx, s, t) << ' ';
    tokens << '\n';
    const bool ok = writeFloats(outDir / "audio.f32", audio) && writeFloats(outDir / "enc_out.f32", encoded)
        && bool(tokens);
    parakeet_free(ctx);
    if (!ok) {
        std::fprintf(stderr, "peer_reference: cannot write to %s\n", outDir.c_str());
        return 1;
    }
    std::printf("%d frames, %zu values\n", frames, encoded.size());
    return 0;
}
