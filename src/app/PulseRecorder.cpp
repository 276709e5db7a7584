#include "app/PulseRecorder.h"

#include "audio/AudioDevices.h"
#include "audio/Recorder.h"

PulseRecorder::PulseRecorder()
    : recorder_(std::make_unique<Recorder>())
{
    // The session sets its callbacks on this object after construction.
    recorder_->onSilence = [this] {
        if (onSilence)
            onSilence();
    };
    recorder_->onCaptureLost = [this] {
        if (onCaptureLost)
            onCaptureLost();
    };
    recorder_->onLevel = [this](float level) {
        if (onLevel)
            onLevel(level);
    };
    recorder_->onInputMuted = [this](bool muted) {
        if (onInputMuted)
            onInputMuted(muted);
    };
    recorder_->onServerAway = [this](bool away) {
        if (onServerAway)
            onServerAway(away);
    };
}

PulseRecorder::~PulseRecorder() = default;

bool PulseRecorder::start()
{
    recorder_->autoStop = autoStop;
    recorder_->silenceStopSeconds = silenceStopSeconds;
    recorder_->inputDeviceUID = inputDeviceUID;
    recorder_->inputDeviceName = inputDeviceName;
    const auto failure = recorder_->start();
    outOfSpace_ = failure && failure->kind == Recorder::StartError::Kind::diskFull;
    return !failure;
}

std::optional<QString> PulseRecorder::stop() { return recorder_->stop(); }

std::vector<float> PulseRecorder::snapshot(qint64 from, std::optional<qint64> count) const
{
    return recorder_->snapshot(from, count);
}

std::vector<float> PulseRecorder::normalized(const std::vector<float>& samples) const
{
    return Recorder::normalized(samples);
}

DictationRecorder::Speech PulseRecorder::speech() const
{
    std::lock_guard<std::mutex> lock(recorder_->stateLock);
    return {recorder_->speechFrames, recorder_->sampleRate};
}

bool PulseRecorder::captureInterrupted() const
{
    return recorder_->interrupted();
}

bool PulseRecorder::inputMuted() const
{
    return recorder_->inputMuted();
}

bool PulseRecorder::checkMuted()
{
    return recorder_->checkMuted();
}

DictationRecorder::Stream PulseRecorder::stream() const
{
    std::lock_guard<std::mutex> lock(recorder_->samplesLock);
    return {qint64(recorder_->streamSamples.size()), recorder_->streamTruncated};
}

void PulseRecorder::sweepOrphanRecordings() { Recorder::sweepOrphanRecordings(); }

std::optional<QString> PulseRecorder::connectedDeviceName(const QString& uid) const
{
    for (const AudioInputDevice& device : AudioDevices::inputs()) {
        if (device.id() == uid)
            return device.name;
    }
    return std::nullopt;
}
