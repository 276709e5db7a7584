#pragma once

#include "platform/AppAudioMuting.h"

#include <pulse/pulseaudio.h>

#include <map>

class PulseConnection;

// Mutes the playback streams (sink inputs) of every other process on a
// PulseAudio server, and every one that starts while a muting lasts. Only
// streams that were playing unmuted are muted, and only those are unmuted.
// The server remembers a stream's mute per application; a stream that ended
// while muted has that remembered mute cleared, so the application's next
// stream does not start silent.
class PulseAudioMuting : public AppAudioMuting {
public:
    explicit PulseAudioMuting(PulseConnection& connection);
    ~PulseAudioMuting() override;

    quint32 muteOthers(WillMute willMute) override;
    void endMuting(quint32 id) override;
    void unmuteStreams(const std::vector<Stream>& streams) override;

    // The key under which the server remembers a stream's settings.
    static QString restoreKey(const pa_proplist* properties);

private:
    struct Muting {
        WillMute willMute;
        std::vector<Stream> streams;
    };
    struct Playing {
        Stream stream;
        bool muted = false;
        bool client = false;
    };
    static Playing playing(const pa_sink_input_info* info);
    // Loop lock held. Returns the mute operation, or nullptr.
    pa_operation* consider(pa_context* c, const Playing& p);
    void onEvent(pa_context* c, pa_subscription_event_type_t type, uint32_t index);
    void restore(pa_context* c, const std::vector<Stream>& streams);

    PulseConnection& m_pulse;
    int m_subscriber = 0;
    // Loop lock.
    std::map<quint32, Muting> m_mutings;
    quint32 m_next = 1;
};
