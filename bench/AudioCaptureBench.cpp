// The capture path on the audio thread: what each captured buffer costs
// (recording file, conversion to 16 kHz mono, level meter, speech-frame
// count, silence detection), and the conversion alone. The counter
// "audio_s" is seconds of audio handled per second of CPU time.

#include "audio/AudioClock.h"
#include "audio/Recorder.h"
#include "audio/StreamConverter.h"
#include "platform/AudioCaptureService.h"
#include "platform/AudioDeviceService.h"
#include "platform/AudioPlatform.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr qint64 kFrames = 4096;

// Speech-like: a tone whose loudness rises and falls four times a second.
std::vector<float> speechLike(double rate, quint32 channels, qint64 frames)
{
    std::vector<float> s(size_t(frames * channels));
    for (qint64 i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        const float v = float(0.3 * std::abs(std::sin(2 * M_PI * 2 * t)) * std::sin(2 * M_PI * 220 * t));
        for (quint32 c = 0; c < channels; ++c)
            s[size_t(i * channels + c)] = v;
    }
    return s;
}

class BenchEngine : public AudioEngine {
public:
    Format format;
    Tap tapBlock;
    bool hasInputNode() override { return true; }
    quint32 currentDevice() override { return 1; }
    bool setCurrentDevice(quint32) override { return true; }
    std::pair<std::optional<Format>, std::optional<Format>> formats() override { return { format, format }; }
    void installTap(quint32, const Format&, Tap tap) override { tapBlock = std::move(tap); }
    void removeTap() override { tapBlock = nullptr; }
    void prepare() override { }
    std::optional<QString> start() override { return std::nullopt; }
    void stop() override { }
    bool isRunning() override { return true; }
    void setConfigurationChangeHandler(std::function<void(Change)>) override { }
};

class BenchCapture : public AudioCaptureService {
public:
    AudioEngine::Format format;
    BenchEngine* latest = nullptr;
    std::unique_ptr<AudioEngine> makeEngine() override
    {
        auto engine = std::make_unique<BenchEngine>();
        engine->format = format;
        latest = engine.get();
        return engine;
    }
};

class BenchDevices : public AudioDeviceService {
public:
    std::optional<std::vector<Device>> devices() override { return std::vector<Device> {}; }
    std::optional<Device> device(quint32) override { return std::nullopt; }
    std::optional<quint32> defaultInput() override { return 0; }
    bool canSetDefaultInput() override { return false; }
    bool setDefaultInput(quint32) override { return false; }
    bool setNominalSampleRate(quint32, double) override { return false; }
    std::optional<quint32> defaultOutput() override { return 0; }
    std::optional<QString> outputUID(quint32) override { return std::nullopt; }
    std::optional<quint32> outputForUID(const QString&) override { return std::nullopt; }
    std::optional<float> outputVolume(quint32) override { return std::nullopt; }
    std::optional<bool> outputVolumeSettable(quint32) override { return std::nullopt; }
    bool setOutputVolume(quint32, float) override { return false; }
    std::optional<quint64> addDefaultInputListener(std::function<void()>) override { return 1; }
    void removeDefaultInputListener(quint64) override { }
};

// Time stands still; nothing scheduled ever runs.
class StillClock : public AudioClock {
public:
    struct Nothing : Work {
        void cancel() override { }
    };
    double now() const override { return 0; }
    void sleep(double) override { }
    std::shared_ptr<Work> after(double, std::function<void()>) override { return std::make_shared<Nothing>(); }
};

void BM_CapturePath(benchmark::State& state)
{
    const double rate = double(state.range(0));
    const auto channels = quint32(state.range(1));
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    BenchDevices devices;
    BenchCapture capture;
    capture.format = { rate, channels };
    AudioPlatform::setDevices(&devices);
    AudioPlatform::setCapture(&capture);
    StillClock clock;
    qint64 frames = 0;
    {
        Recorder recorder(&clock);
        recorder.autoStop = true;
        const std::vector<float> audio = speechLike(rate, channels, kFrames);
        const AudioEngine::Buffer buffer { audio.data(), channels, kFrames, rate };
        // One take per 10 minutes of audio keeps the stream under its cap.
        const qint64 perTake = qint64(600 * rate);
        qint64 inTake = perTake;
        for (auto _ : state) {
            if (inTake >= perTake) {
                state.PauseTiming();
                if (const auto path = recorder.stop())
                    QFile::remove(*path);
                recorder.start();
                inTake = 0;
                state.ResumeTiming();
            }
            capture.latest->tapBlock(buffer);
            inTake += kFrames;
            frames += kFrames;
        }
        if (const auto path = recorder.stop())
            QFile::remove(*path);
    }
    AudioPlatform::setDevices(nullptr);
    AudioPlatform::setCapture(nullptr);
    state.counters["audio_s"] = benchmark::Counter(double(frames) / rate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CapturePath)->Args({ 48000, 2 })->Args({ 48000, 1 })->Args({ 44100, 1 })->Args({ 16000, 1 });

void BM_StreamConversion(benchmark::State& state)
{
    const double rate = double(state.range(0));
    const auto channels = quint32(state.range(1));
    StreamConverter converter(rate);
    const std::vector<float> audio = speechLike(rate, channels, kFrames);
    const AudioEngine::Buffer buffer { audio.data(), channels, kFrames, rate };
    qint64 frames = 0;
    for (auto _ : state) {
        const float* out = nullptr;
        size_t count = 0;
        converter.convert(buffer, out, count);
        benchmark::DoNotOptimize(out);
        frames += kFrames;
    }
    state.counters["audio_s"] = benchmark::Counter(double(frames) / rate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StreamConversion)->Args({ 48000, 2 })->Args({ 44100, 1 })->Args({ 16000, 1 });

} // namespace
