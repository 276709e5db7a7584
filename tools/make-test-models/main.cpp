// make-test-models: writes random-weight Whisper, Parakeet and llama models.
//
//   make-test-models --out DIR --vocab VOCAB.gguf [--run N] [--full] [--q8] [--q4] [--only whisper|parakeet|llama]
//                    [--whisper-says TEXT] [--whisper-unsure] [--whisper-name FILE] [--parakeet-local]
//
// Tiny models (the default) are what the tests load; --full writes
// benchmark-size ones (Whisper base.en, Parakeet TDT 0.6B, a 1.5B llama).
// --q8 writes Parakeet's linear layers 8-bit (Q8_0), as published.
// --q4 writes the llama model quantised to Q4_K_M by llama.cpp's quantiser,
// the size users run, from the f16 model in the same folder (written first
// when missing).
// --whisper-says makes the Whisper decoder answer TEXT instead of its usual
// sentence, into the file named by --whisper-name; --whisper-unsure makes it
// start with any of eight about equally likely words.
// --parakeet-local writes a Parakeet model whose encoder mixes no frames
// (attention output and convolution over time zero), as parakeet-*-local.bin.
#include "ModelWriters.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    std::string out = ".";
    std::string vocab;
    std::string only;
    uint64_t runNumber = 1;
    bool full = false;
    bool q8 = false;
    bool q4 = false;
    std::string whisperSays;
    std::string whisperFile;
    bool whisperUnsure = false;
    bool parakeetLocal = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "make-test-models: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--out") out = next();
        else if (arg == "--vocab") vocab = next();
        else if (arg == "--run") runNumber = std::strtoull(next().c_str(), nullptr, 10);
        else if (arg == "--only") only = next();
        else if (arg == "--full") full = true;
        else if (arg == "--q8") q8 = true;
        else if (arg == "--q4") q4 = true;
        else if (arg == "--whisper-says") whisperSays = next();
        else if (arg == "--whisper-name") whisperFile = next();
        else if (arg == "--whisper-unsure") whisperUnsure = true;
        else if (arg == "--parakeet-local") parakeetLocal = true;
        else {
            std::fprintf(stderr, "usage: make-test-models --out DIR --vocab VOCAB.gguf [--run N] [--full] [--q8] [--q4] [--only whisper|parakeet|llama] [--whisper-says TEXT] [--whisper-unsure] [--whisper-name FILE] [--parakeet-local]\n");
            return 2;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "make-test-models: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }

    const std::string whisperName =
        !whisperFile.empty() ? whisperFile : full ? "whisper-base.en-random.bin" : "whisper-tiny.bin";
    const std::string parakeetName = std::string(full ? "parakeet-0.6b" : "parakeet-tiny")
        + (q8 ? "-q8_0" : "") + (parakeetLocal ? "-local" : "") + (full ? "-random.bin" : ".bin");
    const std::string llamaName = full ? "llama-1.5b-random.gguf" : "llama-tiny.gguf";
    const std::string llamaQ4Name = full ? "llama-1.5b-q4_k_m-random.gguf" : "llama-tiny-q4_k_m.gguf";

    std::string error;
    auto run = [&](const char* what, bool ok) {
        if (!ok) {
            std::fprintf(stderr, "make-test-models: %s: %s\n", what, error.c_str());
            std::exit(1);
        }
    };
    if (only.empty() || only == "whisper")
        run("whisper", TestModels::writeWhisper(out + "/" + whisperName, runNumber, full, error, whisperSays, whisperUnsure));
    if (only.empty() || only == "parakeet")
        run("parakeet", TestModels::writeParakeet(out + "/" + parakeetName, runNumber, full, q8, error, parakeetLocal));
    if (only.empty() || only == "llama") {
        if (vocab.empty()) {
            std::fprintf(stderr, "make-test-models: the llama model needs --vocab\n");
            return 2;
        }
        const std::string f16 = out + "/" + llamaName;
        if (!q4 || !std::filesystem::exists(f16))
            run("llama", TestModels::writeLlama(f16, vocab, runNumber, full, error));
        if (q4)
            run("llama Q4_K_M", TestModels::quantizeLlama(f16, out + "/" + llamaQ4Name, error));
    }
    return 0;
}
