#pragma once

#include "platform/AppAudioMuting.h"

#include <QString>

#include <optional>
#include <vector>

// What quieting other audio changed, kept in the data folder before each
// change, so a run that ends without undoing it (a crash) can be undone by
// the next one. Each process keeps its own entry, keyed by its process id
// and start time.
namespace QuietUndo {

struct Duck {
    QString output;    // the output device's uid
    float volume = 0;  // to put back
    float ducked = 0;  // what ducking set
};

// An entry of a process that is no longer running; a duck whose volumes
// make no sense (not numbers, not above 0, ducked not below the volume) is
// left out.
struct Leftover {
    QString owner;
    std::optional<Duck> duck;
    std::vector<AppAudioMuting::Stream> muted;
};

QString path();

bool saveDuck(const Duck& duck);
bool hasDuck();
void clearDuck();
// Writing the saved volume back to the ducked output ends the duck; `top`
// is the highest volume the output takes (above 1 where it amplifies).
void outputVolumeWritten(const QString& output, float volume, float top);

bool addMuted(quint32 muting, const AppAudioMuting::Stream& stream);
void endMuting(quint32 muting);

std::vector<Leftover> leftovers();
void forget(const QString& owner);

} // namespace QuietUndo
