#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The bundled cue sounds, made on first use: a short high "Tink" when a
// recording starts, a lower "Pop" when it stops, and a low "Busy" when a
// key cannot start anything yet.
namespace CueSound {

// 16-bit mono PCM at `sampleRate`, none for an unknown name.
std::optional<QByteArray> pcm(const QString& name, double volume);
constexpr int sampleRate = 44100;
double seconds(const QByteArray& pcm);

// Plays on a background thread through PulseAudio; false when unknown.
bool play(const QString& name, double volume);

} // namespace CueSound
