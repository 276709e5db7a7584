#pragma once

#include "audio/MediaControl.h"
#include "platform/RunningApp.h"

#include <functional>
#include <optional>

// The desktop around a dictation: the application in front, the modifier
// keys held, the Return key, the start and stop cues and quieting other
// audio. Main thread. LinuxSessionDesktop is the real one.
class SessionDesktop {
public:
    // Modifier flags in the settings file's encoding.
    static constexpr quint64 shiftFlag = 0x20000;
    static constexpr quint64 optionFlag = 0x80000;

    virtual ~SessionDesktop() = default;

    virtual std::optional<RunningApp> frontmostApp() = 0;
    virtual bool activate(const RunningApp& app) = 0;
    // Calls `onActivated` on the main thread whenever another window becomes
    // active, with the application owning it.
    virtual void watchActivations(std::function<void(const RunningApp&)> onActivated) = 0;
    // Puts plain text on the clipboard; true once the clipboard holds it.
    virtual bool copy(const QString& text) = 0;
    virtual quint64 heldModifierFlags() = 0;
    // Releases held modifiers, then presses and releases Return.
    virtual void pressReturn() = 0;
    // Plays the named cue ("Tink" or "Pop") at the given volume; its length
    // in seconds, none when it could not be played.
    virtual std::optional<double> playCue(const QString& name, double volume) = 0;

    virtual std::optional<MediaControl::DuckedVolume> duckVolume(float fraction) = 0;
    virtual void restoreVolume(const MediaControl::DuckedVolume& ducked) = 0;
    // The completion runs on any thread.
    virtual void pauseOthersAsync(std::function<void(MediaControl::QuietState)> completion) = 0;
    virtual void resumeOthersAsync(MediaControl::QuietState state) = 0;
    // The process ends: every muting of other audio still in place (one
    // whose completion has not come yet included) is undone before this
    // returns.
    virtual void resumeOthersNow() = 0;
    // Puts back what an earlier run left ducked or muted.
    virtual void undoLeftoverQuieting() = 0;
    // Whether the session bus answers: shortcut commands, bringing the
    // window forward on a second start and notifications go over it.
    virtual bool sessionBus() = 0;
};
