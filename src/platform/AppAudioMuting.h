#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// Mutes the playback of every other application and gives it back.
class AppAudioMuting {
public:
    // One playback stream that a muting silenced.
    struct Stream {
        quint32 index = 0;   // the stream's index on the audio server
        qint64 pid = 0;      // the playing process (0: unknown)
        QString restoreKey;  // the audio server's remembered-settings key
        bool operator==(const Stream&) const = default;
    };

    // Runs before a stream is muted, with the muting's id; the stream is left
    // alone when it returns false. May run on any thread.
    using WillMute = std::function<bool(quint32 muting, const Stream& stream)>;

    virtual ~AppAudioMuting() = default;

    // Mutes every playing stream of other processes, and every one that
    // starts until endMuting. Returns the muting's id, 0 on failure.
    virtual quint32 muteOthers(WillMute willMute) = 0;
    // Stops muting new streams and unmutes what this muting silenced.
    virtual void endMuting(quint32 id) = 0;
    // Unmutes streams silenced by an earlier run of the application.
    virtual void unmuteStreams(const std::vector<Stream>& streams) = 0;
};
