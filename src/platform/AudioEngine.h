#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

// One capture engine: an input bound to one device, a tap that receives the
// captured buffers on the audio system's thread, start and stop. Calls marked
// "may throw" report an invalid engine state by throwing Fault; callers run
// them through AudioSafety. An engine is used from the main thread only.
class AudioEngine {
public:
    struct Fault {
        QString name;
        QString reason;
    };

    // Capture format: 32-bit float samples, interleaved.
    struct Format {
        double sampleRate = 0;
        quint32 channels = 0;
        bool isValid() const { return sampleRate > 0 && channels != 0; }
        bool operator==(const Format&) const = default;
    };

    struct Buffer {
        const float* data = nullptr; // interleaved; nullptr when not float data
        quint32 channels = 0;
        qint64 frames = 0;
        double sampleRate = 0;
    };

    using Tap = std::function<void(const Buffer&)>;

    virtual ~AudioEngine() = default;

    // Whether the engine has an input to capture from. May throw.
    virtual bool hasInputNode() = 0;
    // The device the input is bound to; 0 when unavailable.
    virtual quint32 currentDevice() = 0;
    // Binds the input to a device; false when the binding was refused.
    virtual bool setCurrentDevice(quint32 device) = 0;
    // The engine's client format and the device's own format; either may be
    // absent. May throw.
    virtual std::pair<std::optional<Format>, std::optional<Format>> formats() = 0;
    // Replaces any tap. `tap` runs on the audio thread. May throw.
    virtual void installTap(quint32 bufferFrames, const Format& format, Tap tap) = 0;
    // May throw.
    virtual void removeTap() = 0;
    virtual void prepare() = 0;
    // Returns the error text when starting failed. May throw.
    virtual std::optional<QString> start() = 0;
    // May throw.
    virtual void stop() = 0;
    virtual bool isRunning() = 0;
    // Whether the audio system reports the capture as running on an awake
    // device, so that buffers not come yet are late rather than missing.
    // False where the engine cannot tell.
    virtual bool isFlowing() { return false; }
    // Whether the device the capture is on is muted in the audio system;
    // none where that is not known.
    virtual std::optional<bool> inputMuted() { return std::nullopt; }
    // Whether the audio system answers at all (it may be restarting).
    virtual bool serverAnswers() { return true; }

    enum class Change {
        reconfigured, // the capture may have stopped or changed devices
        moved,        // the audio system moved the running capture to another device
    };
    // Called on the main thread when the engine's configuration changed
    // under it.
    virtual void setConfigurationChangeHandler(std::function<void(Change)> handler) = 0;
};
