#include "platform/WorkerThreads.h"

#include <map>
#include <mutex>
#include <vector>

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

} // namespace WorkerThreads
