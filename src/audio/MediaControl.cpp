#include "audio/MediaControl.h"

#include "audio/AudioDevices.h"
#include "audio/QuietUndo.h"
#include "platform/AppAudioMuting.h"
#include "platform/AudioDeviceService.h"
#include "platform/AudioPlatform.h"

#include <QThreadPool>

#include <cmath>
#include <vector>

namespace MediaControl {

std::optional<DuckedVolume> duckVolume(float fraction)
{
    AudioDeviceService& devices = AudioPlatform::devices();
    const auto output = devices.defaultOutput();
    if (!output || *output == 0)
        return std::nullopt;
    const auto current = AudioDevices::outputVolume(*output);
    if (!current || !(*current > 0.001f) || *current > loudestDuckedVolume)
        return std::nullopt;
    const float lowered = fraction * *current;
    // Keep the undo before changing anything; without it, change nothing.
    const auto uid = devices.outputUID(*output);
    if (!uid || !QuietUndo::saveDuck(QuietUndo::Duck { *uid, *current, lowered }))
        return std::nullopt;
    if (!AudioDevices::setOutputVolume(*output, lowered)) {
        QuietUndo::clearDuck();
        return std::nullopt;
    }
    return DuckedVolume { *output, *current };
}

QThreadPool& queue()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setObjectName(QStringLiteral("com.tarnwickel.vocelle.media"));
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

namespace {

// The mutings made and not yet undone; the media queue's alone.
std::vector<AudioTap::Muted>& inPlace()
{
    static std::vector<AudioTap::Muted> mutings;
    return mutings;
}

void endMuting(const AudioTap::Muted& muted)
{
    AudioTap::unmute(muted);
    std::erase_if(inPlace(), [&](const AudioTap::Muted& m) { return m.tap == muted.tap; });
}

} // namespace

void pauseOthersAsync(std::function<void(QuietState)> completion)
{
    queue().start([completion = std::move(completion)] {
        QuietState state { AudioTap::muteOthers() };
        if (state.muted)
            inPlace().push_back(*state.muted);
        if (completion)
            completion(state);
    });
}

void resumeOthersAsync(QuietState state)
{
    if (!state.muted)
        return;
    queue().start([muted = *state.muted] { endMuting(muted); });
}

void resumeAllNow(int ms)
{
    queue().start([] {
        while (!inPlace().empty())
            endMuting(inPlace().back());
    });
    queue().waitForDone(ms);
}

void undoLeftoverQuieting()
{
    for (const QuietUndo::Leftover& left : QuietUndo::leftovers()) {
        if (left.duck) {
            // Only when the output still sits at the ducked volume (a volume
            // changed since then is the user's), and never above what ducking
            // ever puts back: the file is no proof of what it once was.
            const auto output = AudioPlatform::devices().outputForUID(left.duck->output);
            const auto now = output ? AudioDevices::outputVolume(*output) : std::nullopt;
            const bool fits = left.duck->volume <= loudestDuckedVolume;
            if (now && fits && std::abs(*now - left.duck->ducked) < 0.01f)
                AudioDevices::setOutputVolume(*output, left.duck->volume);
        }
        if (!left.muted.empty())
            AudioPlatform::muting().unmuteStreams(left.muted);
        QuietUndo::forget(left.owner);
    }
}

} // namespace MediaControl
