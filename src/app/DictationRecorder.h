#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The microphone recorder as the session uses it. The audio subsystem's
// recorder fills this seam; until then NoRecorder stands in.
class DictationRecorder {
public:
    // Speech heard in the current take, read together under the recorder's
    // state lock.
    struct Speech {
        qint64 speechFrames = 0;
        double sampleRate = 0;
    };

    // The live sample stream, read under the recorder's samples lock.
    struct Stream {
        qint64 count = 0;
        bool truncated = false;
    };

    virtual ~DictationRecorder() = default;

    // Set before every start.
    bool autoStop = false;
    double silenceStopSeconds = 3;
    QString inputDeviceUID;
    QString inputDeviceName;

    // Starts capturing; false when there is no usable input or a step failed.
    virtual bool start() = 0;
    // The last start failed for want of disk space for the recording.
    virtual bool outOfSpace() const { return false; }
    // Stops and returns the recording file, none when nothing was recorded.
    virtual std::optional<QString> stop() = 0;
    // 16 kHz mono samples of the stream from `from`, `count` of them or to the end.
    virtual std::vector<float> snapshot(qint64 from, std::optional<qint64> count) const = 0;
    // Peak-normalised copy of the samples.
    virtual std::vector<float> normalized(const std::vector<float>& samples) const = 0;
    virtual Speech speech() const = 0;
    // The current (or last) take's capture was cut and bound again, or moved
    // to another device: part of what was said may not be in it.
    virtual bool captureInterrupted() const { return false; }
    // The current (or last) take's microphone was found muted in the audio
    // system, with no sound since.
    virtual bool inputMuted() const { return false; }
    // Asks the audio system now whether the take's microphone is muted, and
    // says so (onInputMuted) when that is news; where it cannot be asked,
    // inputMuted().
    virtual bool checkMuted() { return inputMuted(); }
    virtual Stream stream() const = 0;
    // Deletes recordings an earlier run left in the temporary folder.
    virtual void sweepOrphanRecordings() = 0;
    // Display name of the connected input device with this id, none when absent.
    virtual std::optional<QString> connectedDeviceName(const QString& uid) const = 0;

    // Set once at start-up; delivered on the main thread.
    std::function<void()> onSilence;
    std::function<void()> onCaptureLost;
    std::function<void(float)> onLevel;
    // The microphone turned out muted (true), or sound came after that (false).
    std::function<void(bool)> onInputMuted;
    // The audio server stopped answering and the take waits for it (true),
    // or it is back (false).
    std::function<void(bool)> onServerAway;
};
