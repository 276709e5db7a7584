#pragma once

#include "platform/AudioEngine.h"

#include <QString>

#include <memory>
#include <vector>

class StreamConverter;

typedef struct sf_private_tag SNDFILE;

// A recording file being written: CAF, 32-bit float, in the capture's rate
// and channel count, created with mode 0600. Closed when destroyed. A take
// keeps one file however often its capture is bound again: buffers of
// another rate or channel count are converted to the file's.
class RecordingFile {
public:
    // The new file, or nullptr with `error` set.
    static std::shared_ptr<RecordingFile> create(const QString& path, const AudioEngine::Format& format,
                                                 QString* error);
    ~RecordingFile();
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    // Appends a buffer, in the file's format or converted to it; false when
    // the write failed.
    bool write(const AudioEngine::Buffer& buffer);

private:
    RecordingFile() = default;
    bool writeConverted(const AudioEngine::Buffer& buffer);

    SNDFILE* m_file = nullptr;
    AudioEngine::Format m_format;
    // Buffers of another format: their first channel, resampled to the
    // file's rate, in every channel of the file.
    std::unique_ptr<StreamConverter> m_converter;
    std::vector<float> m_frames;
};
