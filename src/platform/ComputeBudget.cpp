#include "platform/ComputeBudget.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace {

int allowedCores()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return std::max(1, CPU_COUNT(&allowed));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace

ComputeBudget::ComputeBudget(int maxThreads, std::function<int()> othersRunning)
    : m_maxThreads(std::max(1, maxThreads))
    , m_othersRunning(othersRunning ? std::move(othersRunning) : std::function<int()>([] { return othersRunningNow(); }))
{
}

ComputeBudget& ComputeBudget::shared()
{
    static ComputeBudget budget;
    return budget;
}

namespace {

// The text of a small file, empty when it cannot be read.
std::string readSmall(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char text[512];
    const ssize_t n = ::read(fd, text, sizeof text);
    ::close(fd);
    return n > 0 ? std::string(text, size_t(n)) : std::string();
}

// Runnable threads of this process other than the caller.
int ownRunning(const std::string& proc)
{
    const std::string tasks = proc + "/self/task";
    DIR* dir = ::opendir(tasks.c_str());
    if (!dir)
        return 0;
    const std::string me = std::to_string(::gettid());
    int running = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.' || me == entry->d_name)
            continue;
        // "1234 (name) R 1 ...": the state follows the name, which may
        // itself hold spaces and parentheses.
        const std::string stat = readSmall(tasks + '/' + entry->d_name + "/stat");
        const size_t close = stat.rfind(')');
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'R')
            ++running;
    }
    ::closedir(dir);
    return running;
}

} // namespace

int ComputeBudget::othersRunningNow(const char* proc)
{
    // "0.52 0.58 0.59 3/1024 12345": the fourth field counts runnable
    // threads, the reader itself included.
    const std::string text = readSmall(std::string(proc) + "/loadavg");
    double a = 0, b = 0, c = 0;
    int running = 0, total = 0;
    if (std::sscanf(text.c_str(), "%lf %lf %lf %d/%d", &a, &b, &c, &running, &total) != 5)
        return 0;
    return std::max(0, running - 1 - ownRunning(proc));
}

int ComputeBudget::freeThreads() const
{
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(m_sampleMutex);
    if (m_sampledAt && now - *m_sampledAt < std::chrono::milliseconds(250))
        return m_sampledThreads;
    // Short-lived processes (a shell command, a compiler starting up) come
    // and go within milliseconds; a program that keeps a core busy shows in
    // every look.
    int others = m_othersRunning();
    for (int look = 1; look < 5 && others > 0; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        others = std::min(others, m_othersRunning());
    }
    const int cores = allowedCores();
    // Even on a saturated machine half the cores' worth of threads gets this
    // process a fair share; the workers no longer spin while they wait.
    m_sampledThreads = std::clamp(cores - others, std::max(1, cores / 2), std::min(cores, m_maxThreads));
    m_sampledAt = now;
    return m_sampledThreads;
}

std::optional<ComputeBudget::Lease> ComputeBudget::acquire(Priority priority, const std::function<bool()>& cancelled)
{
    const bool foreground = priority == Priority::Foreground;
    const auto free = [&] { return !m_held && (foreground || m_foregroundWaiting == 0); };
    std::unique_lock lock(m_mutex);
    if (foreground)
        ++m_foregroundWaiting;
    bool gaveUp = false;
    while (!free()) {
        if (cancelled && cancelled()) {
            gaveUp = true;
            break;
        }
        if (cancelled)
            m_changed.wait_for(lock, std::chrono::milliseconds(5));
        else
            m_changed.wait(lock);
    }
    if (foreground)
        --m_foregroundWaiting;
    if (gaveUp) {
        lock.unlock();
        if (foreground)
            m_changed.notify_all(); // background work may go on
        return std::nullopt;
    }
    m_held = true;
    lock.unlock();
    return Lease(this, priority);
}

void ComputeBudget::release()
{
    {
        std::lock_guard lock(m_mutex);
        m_held = false;
    }
    m_changed.notify_all();
}

ComputeBudget::Lease::Lease(Lease&& other) noexcept
    : m_budget(other.m_budget), m_priority(other.m_priority), m_threads(other.m_threads)
{
    other.m_budget = nullptr;
}

ComputeBudget::Lease::~Lease()
{
    if (m_budget)
        m_budget->release();
}

int ComputeBudget::Lease::threads() const
{
    if (m_threads == 0 && m_budget)
        m_threads = m_budget->freeThreads();
    return m_threads;
}

bool ComputeBudget::Lease::preempted() const
{
    return m_budget && m_priority == Priority::Background
        && m_budget->m_foregroundWaiting.load(std::memory_order_relaxed) > 0;
}
