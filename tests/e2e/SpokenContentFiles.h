#pragma once

// SpokenContent's measures of sound files, read at 16 kHz mono.
#include "e2e/SpokenContent.h"
#include "speech/RecordingFile.h"

#include <QString>

#include <limits>

namespace SpokenContent {

// Among the file's first `upTo` seconds; -1 when it cannot be read.
inline double voicedSeconds(const QString& file, double upTo = std::numeric_limits<double>::infinity())
{
    auto samples = RecordingFile::read16kMono(file);
    if (!samples)
        return -1;
    if (upTo * 16000 < double(samples->size()))
        samples->resize(size_t(upTo * 16000));
    return voicedSeconds(*samples);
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
