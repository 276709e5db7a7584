#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QThread>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include <ostream>

// Readable QString values in test failures.
static inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace SpeechTest {

// Runs the event loop until pred holds or the time is up.
inline bool waitUntil(const std::function<bool()>& pred, int ms = 10'000)
{
    QDeadlineTimer deadline(ms);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

inline QString testModel(const char* name)
{
    return QStringLiteral(VOCELLE_TEST_MODELS_DIR "/") + QLatin1String(name);
}

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A deterministic voiced signal with syllable-rate modulation.
inline std::vector<float> speechLike(double seconds, int rate = 16000)
{
    std::vector<float> out(size_t(seconds * rate));
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / rate;
        const double env = 0.5 + 0.5 * std::sin(2 * M_PI * 4.0 * t);
        out[i] = float(0.2 * env * (std::sin(2 * M_PI * 150 * t) + 0.5 * std::sin(2 * M_PI * 300 * t)));
    }
    return out;
}

// Deterministic white noise (the tiny random Parakeet model hears nothing in a
// clean tone but emits tokens for noise).
inline std::vector<float> noise(double seconds, int rate = 16000)
{
    std::vector<float> out(size_t(seconds * rate));
    std::mt19937 rng(1);
    std::normal_distribution<float> dist(0.f, 0.3f);
    for (float& x : out)
        x = dist(rng);
    return out;
}

} // namespace SpeechTest
