#pragma once

#include <QString>

// Checks a GGUF language-model file before llama.cpp loads it: the container
// parses, every tensor lies inside the file, and the architecture's shape
// values the loader divides by are present and sane.
namespace LanguageModelFile {

// Why the file cannot be a loadable model; empty when it looks sound.
QString problem(const QString& path);

} // namespace LanguageModelFile
