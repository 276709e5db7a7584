#pragma once

#include <cstdint>
#include <string>

// Each writer produces one random-weight model, deterministically from its
// run number, in the exact file format the matching engine loads. `full` selects
// benchmark-size dimensions instead of the tiny test ones. On failure they
// return false and say why in `error`.
namespace TestModels {

bool writeWhisper(const std::string& path, uint64_t runNumber, bool full, std::string& error);
bool writeParakeet(const std::string& path, uint64_t runNumber, bool full, bool q8, std::string& error);
bool writeLlama(const std::string& path, const std::string& vocabPath, uint64_t runNumber, bool full,
                std::string& error);
// The llama model at `from` quantised to Q4_K_M at `to`.
bool quantizeLlama(const std::string& from, const std::string& to, std::string& error);

} // namespace TestModels
