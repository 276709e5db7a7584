#pragma once

#include "storage/DataFolder.h"
#include "audio/MicLog.h"
#include "audio/Recorder.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

// Interleaved test audio that a fake engine can deliver.
struct TestAudio {
    std::vector<float> samples;
    quint32 channels = 1;
    double rate = 48000;

    // `frames` frames; channel 0 is a 440 Hz tone of `amplitude`, the
    // other channels are silent.
    static TestAudio tone(qint64 frames, float amplitude, quint32 channels = 1, double rate = 48000)
    {
        TestAudio a;
        a.channels = channels;
        a.rate = rate;
        a.samples.assign(size_t(frames * channels), 0.0f);
        for (qint64 i = 0; i < frames; ++i)
            a.samples[size_t(i * channels)] = amplitude * float(std::sin(2 * M_PI * 440 * double(i) / rate));
        return a;
    }

    AudioEngine::Buffer buffer() const
    {
        return AudioEngine::Buffer { samples.data(), channels, qint64(samples.size() / channels), rate };
    }
};

inline QStringList micLogLines()
{
    QFile f(MicLog::path());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines << line.mid(line.indexOf(QStringLiteral("] ")) + 2);
    return lines;
}

inline void clearMicLog()
{
    QFile::remove(MicLog::path());
}

inline void processEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Keeps recordings of a test in a folder of its own.
struct PrivateCache {
    QTemporaryDir dir;
    QByteArray previous = qgetenv("XDG_CACHE_HOME");
    PrivateCache() { qputenv("XDG_CACHE_HOME", dir.path().toLocal8Bit()); }
    ~PrivateCache()
    {
        if (previous.isEmpty())
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", previous);
    }
};

// The same for the user's runtime folder.
struct PrivateRuntime {
    QTemporaryDir dir;
    QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    PrivateRuntime() { qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit()); }
    ~PrivateRuntime()
    {
        if (previous.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", previous);
    }
};
