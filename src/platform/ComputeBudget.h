#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

// The cores this process spends on model computations (speech recognition,
// the language model), shared by all of them. One computation runs at a
// time, on as many threads as there are cores nobody else is using right
// now: two computations side by side, or more threads than free cores, make
// ggml's workers wait for each other at every operation.
//
// Foreground work (the final transcription, a request the user waits for)
// goes first; background work (live previews, pre-warming) waits, and one
// that is running is asked to stop early through its lease.
class ComputeBudget {
public:
    enum class Priority { Background, Foreground };

    class Lease {
    public:
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&&) = delete;
        Lease(const Lease&) = delete;
        ~Lease();

        // What the budget has free, looked up when first asked: callers
        // with a thread count of their own do not wait for the look.
        int threads() const;
        // True once foreground work waits for this background lease: the
        // computation should stop at its next chance and try again later.
        bool preempted() const;

    private:
        friend class ComputeBudget;
        Lease(ComputeBudget* budget, Priority priority) : m_budget(budget), m_priority(priority) {}
        ComputeBudget* m_budget;
        Priority m_priority;
        mutable int m_threads = 0;
    };

    // Reads the machine's load; `maxThreads` caps what a lease gets.
    explicit ComputeBudget(int maxThreads = 8, std::function<int()> othersRunning = {});

    // The process-wide budget.
    static ComputeBudget& shared();

    // Blocks until the budget is free for this priority; nothing when
    // `cancelled` turns true while waiting (checked every few milliseconds).
    std::optional<Lease> acquire(Priority priority, const std::function<bool()>& cancelled = {});

    // Threads a computation started now would get; the machine's load is
    // looked at again after a quarter of a second.
    int freeThreads() const;

    // Runnable threads of other processes right now: those /proc/loadavg
    // counts less this process's own (a thread pool of ours polling for its
    // next computation is no other program); 0 when it cannot be read.
    // `proc` is where proc is mounted.
    static int othersRunningNow(const char* proc = "/proc");

private:
    void release();

    const int m_maxThreads;
    const std::function<int()> m_othersRunning;
    mutable std::mutex m_sampleMutex;
    mutable std::optional<std::chrono::steady_clock::time_point> m_sampledAt;
    mutable int m_sampledThreads = 1;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    // Read by running background computations at every operation, so
    // without the lock.
    std::atomic<int> m_foregroundWaiting { 0 };
};
