#include "audio/SilenceDetector.h"

#include <algorithm>
#include <cmath>

float SilenceDetector::floor() const
{
    if (recent.empty())
        return 0;
    float lowest = recent.front().rms;
    for (const Level& l : recent)
        lowest = std::min(lowest, l.rms);
    return std::min(lowest, floorCap);
}

bool SilenceDetector::feed(float rms, qint64 frames)
{
    recent.push_back(Level { rms, frames });
    recentFrames += frames;
    const auto window = qint64(sampleRate * windowSeconds);
    size_t drop = 0;
    while (drop + 1 < recent.size() && recentFrames - recent[drop].frames >= window) {
        recentFrames -= recent[drop].frames;
        ++drop;
    }
    if (drop > 0)
        recent.erase(recent.begin(), recent.begin() + qsizetype(drop));

    const float level = floor();
    if (rms > std::max(2.5f * level, speechMinimum))
        speechSeen = true;
    else if (!speechSeen)
        return false;

    if (rms < std::max(1.6f * level, silenceMinimum)) {
        const qint64 before = silentFrames;
        silentFrames += frames;
        const double limit = sampleRate * timeoutSeconds;
        return double(before) <= limit && double(silentFrames) > limit;
    }
    silentFrames = 0;
    return false;
}

bool SilenceDetector::holdsSpeech(const std::vector<float>& samples, qint64 window)
{
    const auto size = qint64(samples.size());
    for (qint64 start = 0; start < size; start += window) {
        const qint64 end = std::min(size, start + window);
        double sum = 0;
        for (qint64 i = start; i < end; ++i)
            sum += double(samples[size_t(i)]) * double(samples[size_t(i)]);
        if (std::sqrt(sum / double(end - start)) > speechMinimum)
            return true;
    }
    return false;
}
