#pragma once

#include <QtGlobal>

#include <optional>

// Silencing every other application while the user dictates.
namespace AudioTap {

// What muting set up: `tap` is the muting's id; `aggregate` is 0, as no
// carrier device is needed on this system.
struct Muted {
    quint32 tap = 0;
    quint32 aggregate = 0;
};

// Mutes the playback of every other process (and what starts while the
// muting lasts), saving what it changes first. Called on the media queue.
std::optional<Muted> muteOthers();
// Gives back what `muted` silenced. Called on the media queue.
void unmute(const Muted& muted);

} // namespace AudioTap
