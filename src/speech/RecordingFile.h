#pragma once

#include <QString>

#include <optional>
#include <vector>

// Reads a whole recording file (CAF, WAV or any format libsndfile knows) as
// 16 kHz mono float samples, mixing channels down and resampling as needed.
// Nothing on any failure. Any thread.
namespace RecordingFile {

std::optional<std::vector<float>> read16kMono(const QString& path);

} // namespace RecordingFile
