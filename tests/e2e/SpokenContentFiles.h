#pragma once

// SpokenContent's measures of sound files, read at 16 kHz mono.
#include "e2e/SpokenContent.h"
#include "speech/RecordingFile.h"

#include <QString>

namespace SpokenContent {

// -1 when the file cannot be read.
inline double voicedSeconds(const QString& file)
{
    const auto samples = RecordingFile::read16kMono(file);
    return samples ? voicedSeconds(*samples) : -1;
}

inline std::optional<Placement> keptStartsAt(const QString& keptFile, const QString& spokenFile)
{
    const auto kept = RecordingFile::read16kMono(keptFile);
    const auto spoken = RecordingFile::read16kMono(spokenFile);
    if (!kept || !spoken)
        return std::nullopt;
    return keptStartsAt(*kept, *spoken);
}

} // namespace SpokenContent
