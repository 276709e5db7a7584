#pragma once

#include <QtGlobal>

#include <vector>

// Decides when a recording has gone quiet after speech, from one RMS level
// per buffer, against a noise floor that follows the room: the quietest
// level of the last three seconds.
struct SilenceDetector {
    struct Level {
        float rms = 0;
        qint64 frames = 0;
    };

    static constexpr double windowSeconds = 3.0;
    static constexpr float floorCap = 0.03f;
    static constexpr float speechMinimum = 0.018f;
    static constexpr float silenceMinimum = 0.01f;

    double timeoutSeconds = 3.0;
    double sampleRate = 48000;
    std::vector<Level> recent; // oldest first
    qint64 recentFrames = 0;
    bool speechSeen = false;
    qint64 silentFrames = 0;

    // The quietest recent level, at most 0.03.
    float floor() const;

    // True exactly on the buffer at which the silence after speech first
    // passes the timeout.
    bool feed(float rms, qint64 frames);

    // True when some stretch of `window` samples is louder than the level
    // the recorder counts as speech.
    static bool holdsSpeech(const std::vector<float>& samples, qint64 window = 1600);
};
