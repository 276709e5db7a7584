#pragma once

// How long a running application's main thread keeps the user waiting:
// from a thread of its own, the application's accessible root is asked for
// its role over and over (Qt answers such calls on the main thread, as it
// answers the user's clicks), each answer timed; the longest wait counts.
#include <QtGlobal>

#include <atomic>
#include <thread>

class StallProbe {
public:
    explicit StallProbe(qint64 pid);
    ~StallProbe();
    StallProbe(const StallProbe&) = delete;
    StallProbe& operator=(const StallProbe&) = delete;

    // Whether it found the application on the accessibility bus (it looks
    // for a few seconds).
    bool watching() const;
    // The longest wait for an answer since the start or the last
    // restart(), in milliseconds.
    qint64 longestMs() const { return longest_; }
    void restart() { longest_ = 0; }

private:
    void run(qint64 pid);

    std::thread thread_;
    std::atomic<bool> stop_ {false};
    std::atomic<int> found_ {0}; // 0: looking, 1: found, -1: not found
    std::atomic<qint64> longest_ {0};
};
