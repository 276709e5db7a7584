#include "audio/RecordingFile.h"

#include "audio/StreamConverter.h"

#include <QFile>

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

std::shared_ptr<RecordingFile> RecordingFile::create(const QString& path, const AudioEngine::Format& format,
                                                     QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return std::shared_ptr<RecordingFile>();
    };
    if (!format.isValid())
        return fail(QStringLiteral("The recording format is not valid."));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return fail(QStringLiteral("Could not create the recording file: ") + QString::fromLocal8Bit(std::strerror(errno)));
    SF_INFO info {};
    info.samplerate = int(format.sampleRate);
    info.channels = int(format.channels);
    info.format = SF_FORMAT_CAF | SF_FORMAT_FLOAT;
    // The file owns the descriptor from here, also when it fails: it has
    // closed it then (closing it again could close another file opened
    // meanwhile on another thread).
    SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (!file)
        return fail(QStringLiteral("Could not create the recording file: ") + QString::fromUtf8(sf_strerror(nullptr)));
    std::shared_ptr<RecordingFile> result(new RecordingFile);
    result->m_file = file;
    result->m_format = format;
    return result;
}

RecordingFile::~RecordingFile()
{
    if (m_file)
        sf_close(m_file);
}

bool RecordingFile::write(const AudioEngine::Buffer& buffer)
{
    if (!m_file || !buffer.data || buffer.channels == 0 || buffer.frames <= 0)
        return false;
    // A buffer that does not say its rate is in the file's.
    if (buffer.channels != m_format.channels || (buffer.sampleRate > 0 && buffer.sampleRate != m_format.sampleRate))
        return writeConverted(buffer);
    return sf_writef_float(m_file, buffer.data, buffer.frames) == buffer.frames;
}

bool RecordingFile::writeConverted(const AudioEngine::Buffer& buffer)
{
    if (!(buffer.sampleRate > 0))
        return false;
    if (!m_converter || m_converter->inputRate() != buffer.sampleRate)
        m_converter = std::make_unique<StreamConverter>(buffer.sampleRate, m_format.sampleRate);
    const float* mono = nullptr;
    size_t count = 0;
    if (!m_converter->convert(buffer, mono, count))
        return false;
    const size_t channels = m_format.channels;
    m_frames.resize(count * channels);
    for (size_t i = 0; i < count; ++i)
        std::fill_n(m_frames.begin() + qsizetype(i * channels), channels, mono[i]);
    return sf_writef_float(m_file, m_frames.data(), sf_count_t(count)) == sf_count_t(count);
}
