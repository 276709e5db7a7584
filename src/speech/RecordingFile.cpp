#include "speech/RecordingFile.h"

#include <QFile>

#include <sndfile.h>
#include <soxr.h>

#include <limits>

namespace RecordingFile {

std::optional<std::vector<float>> read16kMono(const QString& path)
{
    constexpr int targetRate = 16000;
    SF_INFO info {};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return std::nullopt;
    if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0
        || info.frames > std::numeric_limits<int32_t>::max()) {
        sf_close(file);
        return std::nullopt;
    }
    std::vector<float> interleaved(size_t(info.frames) * size_t(info.channels));
    const sf_count_t got = sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    if (got != info.frames)
        return std::nullopt;

    std::vector<float> mono(size_t(info.frames));
    for (size_t i = 0; i < mono.size(); ++i) {
        float sum = 0;
        for (int c = 0; c < info.channels; ++c)
            sum += interleaved[i * size_t(info.channels) + size_t(c)];
        mono[i] = sum / float(info.channels);
    }
    if (info.samplerate == targetRate || mono.empty())
        return mono;

    std::vector<float> out(size_t(double(mono.size()) * targetRate / info.samplerate) + 16);
    size_t done = 0;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_error_t err = soxr_oneshot(info.samplerate, targetRate, 1, mono.data(), mono.size(), nullptr,
                                          out.data(), out.size(), &done, &io, nullptr, nullptr);
    if (err)
        return std::nullopt;
    out.resize(done);
    return out;
}

} // namespace RecordingFile
