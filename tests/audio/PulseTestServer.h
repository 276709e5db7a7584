#pragma once

// Helpers for tests that run against the private PulseAudio server of
// scripts/with-desktop (PULSE_SERVER set): pactl, paplay, espeak-ng, sox.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sndfile.h>
#include <vector>

#define REQUIRE_PULSE_SERVER()                                                                                         \
    do {                                                                                                               \
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))                                                               \
            GTEST_SKIP() << "needs the test audio server: run under scripts/with-desktop";                             \
    } while (false)

namespace PulseTestServer {

inline QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

inline QString pactl(const QStringList& args)
{
    return run(QStringLiteral("pactl"), args);
}

// Loads a module; its index, for unloading.
inline QString loadModule(const QStringList& args)
{
    return pactl(QStringList { QStringLiteral("load-module") } + args);
}

inline void unloadModule(const QString& index)
{
    pactl({ QStringLiteral("unload-module"), index });
}

// Whether the audio server answers.
inline bool serverAnswers()
{
    QProcess p;
    p.start(QStringLiteral("pactl"), { QStringLiteral("info") });
    return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Runs the event loop until `done` holds or `ms` passed.
inline bool waitFor(const std::function<bool()>& done, int ms = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

inline void pump(int ms)
{
    waitFor([] { return false; }, ms);
}

// The server of scripts/with-desktop killed without warning, as when it
// crashes, then let up again by its supervisor; false when it did not go or
// did not come back.
inline bool restartServer()
{
    const QString dir = qEnvironmentVariable("VOCELLE_TEST_PULSE_DIR");
    QFile down(dir + QStringLiteral("/down"));
    QFile pid(dir + QStringLiteral("/../pulse-supervised.pid"));
    if (dir.isEmpty() || !down.open(QIODevice::WriteOnly) || !pid.open(QIODevice::ReadOnly))
        return false;
    down.close();
    run(QStringLiteral("kill"), { QStringLiteral("-KILL"), QString::fromLatin1(pid.readAll().trimmed()) });
    const bool gone = waitFor([] { return !serverAnswers(); }, 10000);
    QFile::remove(down.fileName());
    return waitFor(serverAnswers, 20000) && gone;
}

// Our own record streams (the server's modules have theirs).
inline QStringList clientSourceOutputs()
{
    QStringList ids;
    for (const QString& line : pactl({ "list", "short", "source-outputs" }).split('\n', Qt::SkipEmptyParts)) {
        if (line.section('\t', 3, 3).startsWith("protocol-native"))
            ids << line.section('\t', 0, 0);
    }
    return ids;
}

struct SinkInput {
    quint32 index = 0;
    qint64 pid = 0;
    QString client;
    bool muted = false;
};

inline std::vector<SinkInput> sinkInputs()
{
    std::vector<SinkInput> result;
    const auto doc = QJsonDocument::fromJson(pactl({ "-f", "json", "list", "sink-inputs" }).toUtf8());
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        SinkInput s;
        s.index = quint32(o.value("index").toInt());
        s.pid = o.value("properties").toObject().value("application.process.id").toString().toLongLong();
        s.client = o.value("client").toString();
        s.muted = o.value("mute").toBool();
        result.push_back(s);
    }
    return result;
}

inline std::optional<SinkInput> sinkInputOf(qint64 pid)
{
    for (const SinkInput& s : sinkInputs()) {
        if (s.pid == pid)
            return s;
    }
    return std::nullopt;
}

// A process playing `file` into `sink`; killed when the handle goes.
struct Player {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    // latencyMs: how far ahead the player keeps the sink. Left to the server,
    // the null sink takes seconds of the file at once, ahead of the clock;
    // a small latency plays it as a microphone gives its sound.
    Player(const QString& file, const QString& sink, const QStringList& environment = {}, int latencyMs = 0)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& kv : environment)
            env.insert(kv.section('=', 0, 0), kv.section('=', 1));
        process->setProcessEnvironment(env);
        QStringList args { "-d", sink, file };
        if (latencyMs > 0)
            args.prepend(QStringLiteral("--latency-msec=%1").arg(latencyMs));
        process->start("paplay", args);
        process->waitForStarted();
    }
    ~Player()
    {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
    // The process id its stream carries (PULSE_PROP may set another).
    qint64 streamPid = 0;
    qint64 pid() const { return streamPid ? streamPid : process->processId(); }
    std::optional<SinkInput> input() const { return sinkInputOf(pid()); }
    bool waitForStream(int ms = 30000) const
    {
        return waitFor([this] { return input().has_value(); }, ms);
    }
};

// A tone file made with sox.
inline QString tone(const QString& dir, double seconds, int rate = 48000)
{
    const QString path = dir + QStringLiteral("/tone-%1.wav").arg(seconds);
    run("sox", { "-n", "-r", QString::number(rate), "-c", "1", "-b", "16", path, "synth", QString::number(seconds),
                 "sine", "440", "vol", "0.5" });
    return path;
}

struct Wave {
    std::vector<float> samples; // first channel
    int rate = 0;
};

inline Wave readWave(const QString& path)
{
    Wave w;
    SF_INFO info {};
    SNDFILE* f = sf_open(path.toLocal8Bit().constData(), SFM_READ, &info);
    if (!f)
        return w;
    std::vector<float> all(size_t(info.frames * info.channels));
    sf_readf_float(f, all.data(), info.frames);
    sf_close(f);
    w.rate = info.samplerate;
    for (sf_count_t i = 0; i < info.frames; ++i)
        w.samples.push_back(all[size_t(i * info.channels)]);
    return w;
}

} // namespace PulseTestServer
