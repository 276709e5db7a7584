#pragma once

#include "platform/AppAudioMuting.h"

#include <map>

// Playback streams held in memory; muting marks them.
class FakeAppAudioMuting : public AppAudioMuting {
public:
    struct Playing {
        Stream stream;
        bool muted = false;
    };

    bool available = true;
    std::vector<Playing> playing;
    std::vector<std::vector<Stream>> unmuteCalls;

    quint32 muteOthers(WillMute willMute) override
    {
        if (!available)
            return 0;
        const quint32 id = m_next++;
        m_willMute[id] = std::move(willMute);
        for (Playing& p : playing)
            consider(id, p);
        return id;
    }

    // A stream that starts now.
    void start(const Stream& stream)
    {
        playing.push_back(Playing { stream, false });
        if (!m_willMute.empty())
            consider(m_willMute.rbegin()->first, playing.back());
    }

    void endMuting(quint32 id) override
    {
        for (const Stream& s : m_muted[id]) {
            for (Playing& p : playing) {
                if (p.stream.index == s.index)
                    p.muted = false;
            }
        }
        m_muted.erase(id);
        m_willMute.erase(id);
    }

    void unmuteStreams(const std::vector<Stream>& streams) override { unmuteCalls.push_back(streams); }

    bool muted(quint32 index) const
    {
        for (const Playing& p : playing) {
            if (p.stream.index == index)
                return p.muted;
        }
        return false;
    }

private:
    void consider(quint32 id, Playing& p)
    {
        if (p.muted || (m_willMute[id] && !m_willMute[id](id, p.stream)))
            return;
        p.muted = true;
        m_muted[id].push_back(p.stream);
    }

    std::map<quint32, WillMute> m_willMute;
    std::map<quint32, std::vector<Stream>> m_muted;
    quint32 m_next = 1;
};
