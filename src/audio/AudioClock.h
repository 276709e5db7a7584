#pragma once

#include <functional>
#include <memory>

// Time for the recorder: the current instant, blocking sleeps and main-thread
// work after a delay. Tests put a clock of their own in place.
class AudioClock {
public:
    // A scheduled piece of work; destroying the handle does not cancel it.
    class Work {
    public:
        virtual ~Work() = default;
        virtual void cancel() = 0;
    };

    virtual ~AudioClock() = default;
    // Seconds since 1 January 2001, 00:00 UTC.
    virtual double now() const = 0;
    // Blocks the calling thread.
    virtual void sleep(double seconds) = 0;
    // Runs `work` on the main thread after `seconds`, unless cancelled.
    virtual std::shared_ptr<Work> after(double seconds, std::function<void()> work) = 0;
};
