#pragma once

// What a desktop test measures of a take by content: the voiced seconds of
// a sound file, and the recording and playback streams a process holds open
// on the audio server of scripts/with-desktop.
#include "e2e/SpokenContentFiles.h"

#include <QProcess>
#include <QString>

namespace KeptAudio {

using SpokenContent::voicedSeconds;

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
