#pragma once

#include "audio/AudioTap.h"

#include <functional>
#include <optional>

class QThreadPool;

// Quieting other audio while the user dictates: ducking the default output,
// or muting every other application.
namespace MediaControl {

struct DuckedVolume {
    quint32 device = 0; // the output device that was ducked
    float volume = 0;   // its volume before, to put back
};

struct QuietState {
    std::optional<AudioTap::Muted> muted;
};

// The loudest output volume ducking lowers and so puts back: the top of the
// desktops' volume controls (+11 dB). A louder output is left alone (other
// applications are muted instead), so no undo ever holds more.
constexpr float loudestDuckedVolume = 1.5253f;

// Lowers the default output to `fraction` of its volume; nullopt when
// nothing was changed. Main thread. The caller puts the volume back with
// AudioDevices::setOutputVolume.
std::optional<DuckedVolume> duckVolume(float fraction);

// Mutes other applications on the media queue; `completion` runs there.
void pauseOthersAsync(std::function<void(QuietState)> completion);
// Undoes a muting on the media queue.
void resumeOthersAsync(QuietState state);
// The process ends: undoes every muting still in place, one still being
// made included, and waits up to `ms` for it.
void resumeAllNow(int ms);

// The serial queue that mutes and unmutes.
QThreadPool& queue();

// Puts back what an earlier run left ducked or muted because it ended in
// the middle of a dictation. Call once at start-up.
void undoLeftoverQuieting();

} // namespace MediaControl
