#pragma once

#include "app/SessionDesktop.h"

// The session's desktop on X11 and PulseAudio.
class LinuxSessionDesktop final : public SessionDesktop {
public:
    std::optional<RunningApp> frontmostApp() override;
    bool activate(const RunningApp& app) override;
    void copy(const QString& text) override;
    quint64 heldModifierFlags() override;
    void pressReturn() override;
    std::optional<double> playCue(const QString& name, double volume) override;
    std::optional<MediaControl::DuckedVolume> duckVolume(float fraction) override;
    void restoreVolume(const MediaControl::DuckedVolume& ducked) override;
    void pauseOthersAsync(std::function<void(MediaControl::QuietState)> completion) override;
    void resumeOthersAsync(MediaControl::QuietState state) override;
    void undoLeftoverQuieting() override;
};
