#pragma once

#include "platform/AudioCaptureService.h"

#include <functional>
#include <set>
#include <vector>

class FakeAudioCapture;

// An engine whose every answer the test decides. Buffers are delivered by
// the test with deliver(), on the calling thread.
class FakeAudioEngine : public AudioEngine {
public:
    bool node = true;
    std::optional<Fault> nodeFault;
    std::optional<Format> client = Format { 48000, 1 };
    std::optional<Format> hardware = Format { 48000, 1 };
    std::optional<Fault> formatFault;
    std::optional<Fault> tapFault;
    std::optional<Fault> startFault;
    std::optional<QString> startError;
    std::optional<Fault> removeTapFault;
    std::optional<Fault> stopFault;
    bool refuseBinding = false;
    // The device an unbound input captures from.
    std::function<quint32()> defaultDevice = [] { return quint32(0); };

    quint32 bound = 0;
    bool running = false;
    // What the audio system says of the capture.
    bool flowing = false;
    std::optional<bool> muted;
    // The audio server answers (false: it is away, and so is the input).
    std::function<bool()> server = [] { return true; };
    Tap tapBlock;
    std::optional<Format> tapFormat;
    quint32 tapFrames = 0;
    std::function<void(Change)> onConfiguration;

    explicit FakeAudioEngine(FakeAudioCapture* owner)
        : m_owner(owner)
    {
    }
    ~FakeAudioEngine() override;

    void deliver(const Buffer& buffer)
    {
        if (running && tapBlock)
            tapBlock(buffer);
    }
    void reconfigure()
    {
        if (onConfiguration)
            onConfiguration(Change::reconfigured);
    }
    // The audio system moves the running capture to `device`.
    void moveTo(quint32 device)
    {
        bound = device;
        if (onConfiguration)
            onConfiguration(Change::moved);
    }

    bool hasInputNode() override
    {
        if (nodeFault)
            throw *nodeFault;
        if (!server())
            throw Fault { QStringLiteral("AudioServerError"), QStringLiteral("Connection refused") };
        return node;
    }
    quint32 currentDevice() override { return bound ? bound : defaultDevice(); }
    bool setCurrentDevice(quint32 device) override
    {
        if (refuseBinding)
            return false;
        bound = device;
        return true;
    }
    std::pair<std::optional<Format>, std::optional<Format>> formats() override
    {
        if (formatFault)
            throw *formatFault;
        return { client, hardware };
    }
    void installTap(quint32 frames, const Format& format, Tap tap) override
    {
        if (tapFault)
            throw *tapFault;
        tapFrames = frames;
        tapFormat = format;
        tapBlock = std::move(tap);
    }
    void removeTap() override
    {
        if (removeTapFault)
            throw *removeTapFault;
        tapBlock = nullptr;
    }
    void prepare() override { }
    std::optional<QString> start() override
    {
        if (startFault)
            throw *startFault;
        if (startError)
            return startError;
        if (!server())
            return QStringLiteral("Connection refused");
        running = true;
        return std::nullopt;
    }
    void stop() override
    {
        if (stopFault)
            throw *stopFault;
        running = false;
    }
    bool isRunning() override { return running; }
    bool isFlowing() override { return running && flowing; }
    std::optional<bool> inputMuted() override { return muted; }
    bool serverAnswers() override { return server(); }
    void setConfigurationChangeHandler(std::function<void(Change)> handler) override
    {
        onConfiguration = std::move(handler);
    }

private:
    FakeAudioCapture* m_owner;
};

// Makes fake engines; `configure` shapes each new one.
class FakeAudioCapture : public AudioCaptureService {
public:
    std::function<void(FakeAudioEngine&)> configure;
    int made = 0;

    std::unique_ptr<AudioEngine> makeEngine() override
    {
        auto engine = std::make_unique<FakeAudioEngine>(this);
        if (configure)
            configure(*engine);
        ++made;
        m_latest = engine.get();
        m_live.insert(engine.get());
        return engine;
    }

    // The newest engine, nullptr once it is gone.
    FakeAudioEngine* latest() const { return m_live.count(m_latest) ? m_latest : nullptr; }
    void gone(FakeAudioEngine* engine) { m_live.erase(engine); }

private:
    FakeAudioEngine* m_latest = nullptr;
    std::set<FakeAudioEngine*> m_live;
};

inline FakeAudioEngine::~FakeAudioEngine()
{
    m_owner->gone(this);
}
