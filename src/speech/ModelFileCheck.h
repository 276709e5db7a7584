#pragma once

#include <QString>

// Checks a speech model file before the engine sees it. The engines' loaders
// trust their input: a damaged header can divide by zero, ask ggml for an
// unknown weight type (which aborts) or for absurd amounts of memory. These
// checks walk the whole file structure (header values in sane ranges, known
// weight types, every tensor inside the file) without reading the weights.
namespace ModelFileCheck {

// Why the file cannot be a loadable Whisper model; empty when it looks sound.
QString whisperProblem(const QString& path);

// The same for a Parakeet (TDT) model.
QString parakeetProblem(const QString& path);

} // namespace ModelFileCheck
