#include "audio/AudioTap.h"

#include "audio/QuietUndo.h"
#include "platform/AppAudioMuting.h"
#include "platform/AudioPlatform.h"

namespace AudioTap {

std::optional<Muted> muteOthers()
{
    const quint32 id = AudioPlatform::muting().muteOthers(
        [](quint32 muting, const AppAudioMuting::Stream& stream) { return QuietUndo::addMuted(muting, stream); });
    if (id == 0)
        return std::nullopt;
    return Muted { id, 0 };
}

void unmute(const Muted& muted)
{
    AudioPlatform::muting().endMuting(muted.tap);
    QuietUndo::endMuting(muted.tap);
}

} // namespace AudioTap
