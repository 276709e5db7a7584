#pragma once

#include "app/DictationRecorder.h"

#include <memory>

class Recorder;

// The session's recorder on PulseAudio: the audio layer's Recorder behind
// the session's recorder interface.
class PulseRecorder final : public DictationRecorder {
public:
    PulseRecorder();
    ~PulseRecorder() override;

    bool start() override;
    bool outOfSpace() const override { return outOfSpace_; }
    std::optional<QString> stop() override;
    std::vector<float> snapshot(qint64 from, std::optional<qint64> count) const override;
    std::vector<float> normalized(const std::vector<float>& samples) const override;
    Speech speech() const override;
    bool captureInterrupted() const override;
    bool inputMuted() const override;
    bool checkMuted() override;
    Stream stream() const override;
    void sweepOrphanRecordings() override;
    std::optional<QString> connectedDeviceName(const QString& uid) const override;

private:
    std::unique_ptr<Recorder> recorder_;
    bool outOfSpace_ = false;
};
