#pragma once

#include "platform/AudioEngine.h"

#include <soxr.h>

#include <vector>

// Converts captured buffers to the recognition stream: 16 kHz (or another
// output rate), mono (the first channel), 32-bit float, at the resampler's
// highest quality. It keeps its state from one buffer to the next and is
// never flushed.
class StreamConverter {
public:
    static constexpr double streamRate = 16000;

    explicit StreamConverter(double inputRate, double outputRate = streamRate);
    ~StreamConverter();
    StreamConverter(const StreamConverter&) = delete;
    StreamConverter& operator=(const StreamConverter&) = delete;

    bool isValid() const { return m_soxr != nullptr; }
    double inputRate() const { return m_inputRate; }

    // Output capacity for a buffer: output rate ÷ rate × frames, plus 32 frames.
    static quint32 capacity(double inputRate, qint64 frames, double outputRate = streamRate);

    // Converts one buffer; the result stays valid until the next call.
    // False when the conversion failed (the block is lost).
    bool convert(const AudioEngine::Buffer& buffer, const float*& out, size_t& count);

private:
    double m_inputRate;
    double m_outputRate;
    soxr_t m_soxr = nullptr;
    std::vector<float> m_channel;
    std::vector<float> m_output;
};
