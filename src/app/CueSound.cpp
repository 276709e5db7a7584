#include "app/CueSound.h"

#include <pulse/simple.h>

#include <cmath>
#include <thread>

namespace CueSound {

namespace {

struct Shape {
    double startHz;
    double endHz;
    double seconds;
    double decay; // per second
};

std::optional<Shape> shape(const QString& name)
{
    if (name == QLatin1String("Tink"))
        return Shape {1800, 1800, 0.12, 35};
    if (name == QLatin1String("Pop"))
        return Shape {520, 260, 0.09, 40};
    if (name == QLatin1String("Busy"))
        return Shape {330, 300, 0.16, 22};
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> pcm(const QString& name, double volume)
{
    const auto s = shape(name);
    if (!s)
        return std::nullopt;
    const int n = int(s->seconds * sampleRate);
    QByteArray out(n * 2, Qt::Uninitialized);
    auto* samples = reinterpret_cast<qint16*>(out.data());
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / sampleRate;
        const double hz = s->startHz + (s->endHz - s->startHz) * (t / s->seconds);
        phase += 2 * M_PI * hz / sampleRate;
        const double attack = std::min(1.0, t / 0.004);
        const double v = std::sin(phase) * std::exp(-s->decay * t) * attack * std::clamp(volume, 0.0, 1.0);
        samples[i] = qint16(std::lround(v * 32000));
    }
    return out;
}

double seconds(const QByteArray& pcm) { return double(pcm.size() / 2) / sampleRate; }

bool play(const QString& name, double volume)
{
    auto data = pcm(name, volume);
    if (!data)
        return false;
    std::thread([bytes = std::move(*data)] {
        pa_sample_spec sampleFormat {PA_SAMPLE_S16LE, uint32_t(sampleRate), 1};
        int error = 0;
        pa_simple* s = pa_simple_new(nullptr, "Vocelle", PA_STREAM_PLAYBACK, nullptr, "cue", &sampleFormat, nullptr,
            nullptr, &error);
        if (!s)
            return;
        if (pa_simple_write(s, bytes.constData(), size_t(bytes.size()), &error) == 0)
            pa_simple_drain(s, &error);
        pa_simple_free(s);
    }).detach();
    return true;
}

} // namespace CueSound
