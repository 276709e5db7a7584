#pragma once

// What a recording kept of a spoken sentence, judged by what it holds rather
// than by its length: its voiced seconds (20-ms frames above RMS 0.01), and
// where in the sentence the kept audio starts, found by lining up the two
// loudness envelopes. Audio is 16 kHz mono throughout; SpokenContentFiles.h
// reads it from sound files.
#include <QtGlobal>

#include <algorithm>

#include <cmath>
#include <optional>
#include <vector>

namespace SpokenContent {

constexpr size_t frame = 320; // 20 ms
constexpr double voicedRMS = 0.01;

// RMS of each whole 20-ms frame.
inline std::vector<double> envelope(const std::vector<float>& samples)
{
    std::vector<double> out;
    for (size_t at = 0; at + frame <= samples.size(); at += frame) {
        double sum = 0;
        for (size_t i = at; i < at + frame; ++i)
            sum += double(samples[i]) * samples[i];
        out.push_back(std::sqrt(sum / frame));
    }
    return out;
}

inline double voicedSeconds(const std::vector<float>& samples)
{
    int voiced = 0;
    for (double rms : envelope(samples))
        voiced += rms > voicedRMS ? 1 : 0;
    return voiced * 0.02;
}

struct Placement {
    double startsAt = 0;    // seconds into the sentence, from its first voiced frame
    double correlation = 0; // of the envelopes so lined up, 0 to 1
};

// Where in `spoken` the voiced audio of `kept` starts: the envelopes are
// lined up at the shift with the largest normalised cross-correlation (what
// is missing counts as silence, so a part kept whole outweighs a sliver),
// and the first voiced frame of `kept` is placed in the sentence. None
// when either holds no voiced frame.
inline std::optional<Placement> keptStartsAt(const std::vector<float>& kept, const std::vector<float>& spoken)
{
    const std::vector<double> k = envelope(kept);
    const std::vector<double> s = envelope(spoken);
    const auto firstVoiced = [](const std::vector<double>& e) {
        for (size_t i = 0; i < e.size(); ++i) {
            if (e[i] > voicedRMS)
                return qint64(i);
        }
        return qint64(-1);
    };
    const qint64 keptFirst = firstVoiced(k);
    const qint64 spokenFirst = firstVoiced(s);
    if (keptFirst < 0 || spokenFirst < 0)
        return std::nullopt;
    double kk = 0, ss = 0;
    for (double v : k)
        kk += v * v;
    for (double v : s)
        ss += v * v;
    Placement best;
    qint64 bestShift = 0;
    // k[j] lines up with s[j - shift].
    for (qint64 shift = -qint64(s.size()); shift < qint64(k.size()); ++shift) {
        double ks = 0;
        for (qint64 i = std::max<qint64>(0, -shift); i < qint64(s.size()) && i + shift < qint64(k.size()); ++i)
            ks += k[size_t(i + shift)] * s[size_t(i)];
        const double c = ks / std::sqrt(kk * ss);
        if (c > best.correlation) {
            best.correlation = c;
            bestShift = shift;
        }
    }
    best.startsAt = double(keptFirst - bestShift - spokenFirst) * 0.02;
    return best;
}

} // namespace SpokenContent
