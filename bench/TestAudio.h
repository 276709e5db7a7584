#pragma once

// The speech benchmarks' input signal.

#include <cmath>
#include <random>
#include <vector>

namespace BenchAudio {

constexpr int kSampleRate = 16000;

// Speech-like test signal: a few drifting harmonics with syllable-rate
// amplitude modulation over low noise. Deterministic.
inline std::vector<float> testAudio(int seconds)
{
    std::vector<float> out(static_cast<size_t>(seconds) * kSampleRate);
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0.f, 0.01f);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kSampleRate;
        const double f0 = 140.0 + 30.0 * std::sin(2 * M_PI * 0.7 * t);
        const double env = 0.5 + 0.5 * std::sin(2 * M_PI * 4.0 * t);
        double v = 0;
        for (int h = 1; h <= 4; ++h)
            v += std::sin(2 * M_PI * f0 * h * t) / h;
        out[i] = float(0.2 * env * v) + noise(rng);
    }
    return out;
}

} // namespace BenchAudio
