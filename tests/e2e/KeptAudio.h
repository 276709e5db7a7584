#pragma once

// What a desktop test measures of a take by content: the voiced seconds of
// a sound file, the recording and playback streams a process holds open on
// the audio server of scripts/with-desktop, and what quieting other audio
// did to the default output and to another program's stream.
#include "e2e/SpokenContentFiles.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>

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

// Waits until `source` of the audio server hears sound (a 20-ms block above
// RMS 0.01), at most `ms`. A player's sound reaches a source some time after
// its stream appears: the test server's null sink, idle, has already passed
// on up to two seconds of silence ahead.
inline bool heard(const QString& source, int ms)
{
    QProcess rec;
    rec.start(QStringLiteral("parec"), {QStringLiteral("--device=") + source, QStringLiteral("--latency-msec=20"),
                                        QStringLiteral("--format=float32le"), QStringLiteral("--channels=1"),
                                        QStringLiteral("--rate=16000")});
    if (!rec.waitForStarted(5000))
        return false;
    QByteArray pending;
    QElapsedTimer timer;
    timer.start();
    constexpr qsizetype block = 320 * 4;
    bool found = false;
    while (!found && timer.elapsed() < ms && rec.waitForReadyRead(std::max<qint64>(1, ms - timer.elapsed()))) {
        pending += rec.readAllStandardOutput();
        while (!found && pending.size() >= block) {
            const auto* v = reinterpret_cast<const float*>(pending.constData());
            double sum = 0;
            for (int i = 0; i < 320; ++i)
                sum += double(v[i]) * v[i];
            found = std::sqrt(sum / 320) > 0.01;
            pending.remove(0, block);
        }
    }
    rec.kill();
    rec.waitForFinished(3000);
    return found;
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

inline QString pactl(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The desktop's default output (scripts/with-desktop's null sink).
inline const QString output = QStringLiteral("vocelle_null");

// The output's volume in percent; -1 when unreadable.
inline int outputVolume()
{
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("(\\d+)%")).match(pactl({QStringLiteral("get-sink-volume"), output}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

inline void setOutputVolume(int percent)
{
    pactl({QStringLiteral("set-sink-volume"), output, QString::number(percent) + u'%'});
}

// Whether the playback stream of process `pid` is muted.
inline bool streamMuted(qint64 pid)
{
    for (const QString& block : pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")})
                                    .split(QStringLiteral("Sink Input #"))) {
        if (block.contains(QStringLiteral("application.process.id = \"%1\"").arg(pid)))
            return block.contains(QStringLiteral("Mute: yes"));
    }
    return false;
}

} // namespace KeptAudio
