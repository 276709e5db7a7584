#pragma once

#include "app/SessionDesktop.h"

#include <memory>

class WaylandActivationWatcher;
class X11ActivationWatcher;

// The session's desktop on X11 or Wayland, and PulseAudio.
class LinuxSessionDesktop final : public SessionDesktop {
public:
    LinuxSessionDesktop();
    ~LinuxSessionDesktop() override;

    std::optional<RunningApp> frontmostApp() override;
    bool activate(const RunningApp& app) override;
    void watchActivations(std::function<void(const RunningApp&)> onActivated) override;
    bool copy(const QString& text) override;
    bool sessionBus() override;
    quint64 heldModifierFlags() override;
    void pressReturn() override;
    std::optional<double> playCue(const QString& name, double volume) override;
    std::optional<MediaControl::DuckedVolume> duckVolume(float fraction) override;
    void restoreVolume(const MediaControl::DuckedVolume& ducked) override;
    void pauseOthersAsync(std::function<void(MediaControl::QuietState)> completion) override;
    void resumeOthersAsync(MediaControl::QuietState state) override;
    void resumeOthersNow() override;
    void undoLeftoverQuieting() override;

private:
    std::unique_ptr<X11ActivationWatcher> activations_;
    std::unique_ptr<WaylandActivationWatcher> waylandActivations_;
};
