#include "audio/StreamConverter.h"

StreamConverter::StreamConverter(double inputRate, double outputRate)
    : m_inputRate(inputRate)
    , m_outputRate(outputRate)
{
    if (!(inputRate > 0) || !(outputRate > 0))
        return;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    // Minimum phase: the resampler holds back about 6 ms instead of 50, and
    // what it holds is lost when the take ends.
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, SOXR_MINIMUM_PHASE);
    soxr_error_t error = nullptr;
    m_soxr = soxr_create(inputRate, outputRate, 1, &error, &io, &quality, nullptr);
    if (error) {
        soxr_delete(m_soxr);
        m_soxr = nullptr;
    }
}

StreamConverter::~StreamConverter()
{
    soxr_delete(m_soxr);
}

quint32 StreamConverter::capacity(double inputRate, qint64 frames, double outputRate)
{
    return quint32(outputRate / inputRate * double(frames)) + 32;
}

bool StreamConverter::convert(const AudioEngine::Buffer& buffer, const float*& out, size_t& count)
{
    out = nullptr;
    count = 0;
    if (!m_soxr || !buffer.data || buffer.frames <= 0 || buffer.channels == 0)
        return false;
    const auto frames = size_t(buffer.frames);
    const float* input = buffer.data;
    if (buffer.channels > 1) {
        if (m_channel.size() < frames)
            m_channel.resize(frames);
        for (size_t i = 0; i < frames; ++i)
            m_channel[i] = buffer.data[i * buffer.channels];
        input = m_channel.data();
    }
    const size_t room = capacity(m_inputRate, buffer.frames, m_outputRate);
    if (m_output.size() < room)
        m_output.resize(room);
    size_t used = 0;
    size_t produced = 0;
    // The resampler takes what fits; the rest goes in again after more room.
    while (used < frames) {
        if (m_output.size() - produced < 64)
            m_output.resize(m_output.size() + room);
        size_t taken = 0;
        size_t made = 0;
        if (soxr_process(m_soxr, input + used, frames - used, &taken, m_output.data() + produced,
                         m_output.size() - produced, &made))
            return false;
        used += taken;
        produced += made;
        if (taken == 0 && made == 0)
            break;
    }
    out = m_output.data();
    count = produced;
    return true;
}
