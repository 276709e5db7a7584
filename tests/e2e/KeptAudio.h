#pragma once

// What a desktop test measures of a take by content: the voiced seconds of
// a sound file, and the recording and playback streams a process holds open
// on the audio server of scripts/with-desktop.
#include "speech/RecordingFile.h"

#include <QProcess>
#include <QString>

#include <cmath>
#include <limits>

namespace KeptAudio {

// Seconds of a sound file above the speech level: 20-ms frames whose RMS
// passes 0.01, among its first `upTo` seconds; -1 when the file cannot be
// read.
inline double voicedSeconds(const QString& file, double upTo = std::numeric_limits<double>::infinity())
{
    const auto samples = RecordingFile::read16kMono(file);
    if (!samples)
        return -1;
    constexpr size_t frame = 320;
    const size_t end = upTo * 16000 < double(samples->size()) ? size_t(upTo * 16000) : samples->size();
    int voiced = 0;
    for (size_t at = 0; at + frame <= end; at += frame) {
        double sum = 0;
        for (size_t i = at; i < at + frame; ++i)
            sum += double((*samples)[i]) * (*samples)[i];
        if (std::sqrt(sum / frame) > 0.01)
            ++voiced;
    }
    return voiced * 0.02;
}

// The recording streams the process holds open on the audio server.
inline int recordStreams(qint64 pid)
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("source-outputs")});
    if (!pactl.waitForFinished(10000) || pactl.exitCode() != 0)
        return -1;
    return int(QString::fromUtf8(pactl.readAllStandardOutput())
                   .count(QStringLiteral("application.process.id = \"%1\"").arg(pid)));
}

// Whether a process's sound is playing on the audio server (its playback
// stream is there).
inline bool playing(qint64 pid)
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    return pactl.waitForFinished(10000) && pactl.exitCode() == 0
        && QString::fromUtf8(pactl.readAllStandardOutput())
               .contains(QStringLiteral("application.process.id = \"%1\"").arg(pid));
}

} // namespace KeptAudio
