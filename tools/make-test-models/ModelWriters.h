#pragma once

#include <cstdint>
#include <string>

// Each writer produces one random-weight model, deterministically from its
// run number, in the exact file format the matching engine loads. `full` selects
// benchmark-size dimensions instead of the tiny test ones. On failure they
// return false and say why in `error`.
namespace TestModels {

// The Whisper decoder answers any audio with one sentence: `says`, or
// " Hello world, this is a test." when it is empty. `unsure`: the first word
// is any of eight about equally likely ones, then the sentence goes on.
bool writeWhisper(const std::string& path, uint64_t runNumber, bool full, std::string& error,
                  const std::string& says = {}, bool unsure = false);
// `local`: the encoder's attention output and convolution weights are zero,
// so that each frame's encoding depends on the audio next to it alone.
bool writeParakeet(const std::string& path, uint64_t runNumber, bool full, bool q8, std::string& error,
                   bool local = false);
bool writeLlama(const std::string& path, const std::string& vocabPath, uint64_t runNumber, bool full,
                std::string& error);
// The llama model at `from` quantised to Q4_K_M at `to`.
bool quantizeLlama(const std::string& from, const std::string& to, std::string& error);

} // namespace TestModels
