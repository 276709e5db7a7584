#pragma once

#include "audio/AudioClock.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <vector>

// A clock that moves only when told. Scheduled work runs from advance(),
// in time order; sleep() just moves the time on.
class FakeAudioClock : public AudioClock {
public:
    double time = 1000;
    double slept = 0;

    struct Item : Work {
        double at = 0;
        quint64 order = 0;
        std::function<void()> work;
        bool cancelled = false;
        void cancel() override { cancelled = true; }
    };

    double now() const override { return time; }
    void sleep(double seconds) override
    {
        time += seconds;
        slept += seconds;
    }
    std::shared_ptr<Work> after(double seconds, std::function<void()> work) override
    {
        auto item = std::make_shared<Item>();
        item->at = time + seconds;
        item->order = m_order++;
        item->work = std::move(work);
        m_items.push_back(item);
        return item;
    }

    // Moves time on by `seconds`, running what falls due.
    void advance(double seconds)
    {
        const double end = time + seconds;
        for (;;) {
            std::shared_ptr<Item> next;
            for (const auto& item : m_items) {
                if (item->cancelled || item->at > end + 1e-9)
                    continue;
                if (!next || item->at < next->at || (item->at == next->at && item->order < next->order))
                    next = item;
            }
            if (!next)
                break;
            m_items.erase(std::find(m_items.begin(), m_items.end(), next));
            time = std::max(time, next->at);
            next->work();
        }
        time = std::max(time, end);
    }

    // Delays from now of the work still waiting, to the microsecond.
    std::vector<double> pending() const
    {
        std::vector<double> delays;
        for (const auto& item : m_items) {
            if (!item->cancelled)
                delays.push_back(std::round((item->at - time) * 1e6) / 1e6);
        }
        std::sort(delays.begin(), delays.end());
        return delays;
    }

private:
    std::vector<std::shared_ptr<Item>> m_items;
    quint64 m_order = 0;
};
