#pragma once

#include "app/DictationRecorder.h"

// No microphone capture yet: every start fails as "no usable input".
class NoRecorder : public DictationRecorder {
public:
    bool start() override { return false; }
    std::optional<QString> stop() override { return std::nullopt; }
    std::vector<float> snapshot(qint64, std::optional<qint64>) const override { return {}; }
    std::vector<float> normalized(const std::vector<float>& samples) const override { return samples; }
    Speech speech() const override { return {}; }
    Stream stream() const override { return {}; }
    void sweepOrphanRecordings() override { }
    std::optional<QString> connectedDeviceName(const QString&) const override { return std::nullopt; }
};
