#pragma once

#include "platform/AudioEngine.h"

#include <QString>

#include <memory>

typedef struct sf_private_tag SNDFILE;

// A recording file being written: CAF, 32-bit float, in the capture's rate
// and channel count, created with mode 0600. Closed when destroyed.
class RecordingFile {
public:
    // The new file, or nullptr with `error` set.
    static std::shared_ptr<RecordingFile> create(const QString& path, const AudioEngine::Format& format,
                                                 QString* error);
    ~RecordingFile();
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    // Appends a buffer; false when the write failed.
    bool write(const AudioEngine::Buffer& buffer);

private:
    RecordingFile() = default;
    SNDFILE* m_file = nullptr;
    quint32 m_channels = 0;
};
