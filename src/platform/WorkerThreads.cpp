#include "platform/WorkerThreads.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include <unistd.h>

namespace WorkerThreads {

namespace {

// Both outlive every owner, whose destructors may run during exit().
std::mutex& lock = *new std::mutex;
std::map<int, std::function<void()>>& hooks()
{
    static auto* registered = new std::map<int, std::function<void()>>;
    return *registered;
}
int nextId = 1;

std::atomic<bool> planned {false};
std::atomic<bool> armed {false};
std::function<void()>& flushHook()
{
    static auto* hook = new std::function<void()>;
    return *hook;
}

std::atomic<bool> ending {false};

[[noreturn]] void end(int status, const std::function<void()>& last = {})
{
    if (ending.exchange(true)) {
        // Another thread is already on its way out: this one must not go on
        // to the static destructors.
        for (;;)
            ::pause();
    }
    stopAll();
    std::function<void()> flush;
    {
        std::lock_guard guard(lock);
        flush = flushHook();
    }
    if (flush)
        flush();
    std::fflush(nullptr);
    if (last)
        last();
    ::_exit(status);
}

void unplannedExit()
{
    if (planned.load() || !armed.load())
        return;
    if (!ending.load())
        std::fputs("[Vocelle] The display connection ended: leaving.\n", stderr);
    end(1);
}

} // namespace

int add(std::function<void()> stop)
{
    std::lock_guard guard(lock);
    const int id = nextId++;
    hooks().emplace(id, std::move(stop));
    return id;
}

void remove(int id)
{
    std::lock_guard guard(lock);
    hooks().erase(id);
}

void stopAll()
{
    std::vector<std::function<void()>> stops;
    {
        std::lock_guard guard(lock);
        for (auto& [id, stop] : hooks())
            stops.push_back(std::move(stop));
        hooks().clear();
    }
    for (auto& stop : stops)
        stop();
}

void armExitGuard(std::function<void()> flush)
{
    {
        std::lock_guard guard(lock);
        flushHook() = std::move(flush);
    }
    armed = true;
    std::atexit(unplannedExit);
}

void rearmExitGuard()
{
    if (armed.load() && !planned.load())
        std::atexit(unplannedExit);
}

void exitUnplanned()
{
    unplannedExit();
}

void leaving()
{
    planned = true;
}

void leaveNow(int status, const std::function<void()>& last)
{
    planned = true;
    end(status, last);
}

} // namespace WorkerThreads
