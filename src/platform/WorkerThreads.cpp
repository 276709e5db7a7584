#include "platform/WorkerThreads.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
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
// The thread that armed the guard: the one that may run the static
// destructors, so the one that leaves.
std::atomic<std::thread::id> mainThread {};
QtMessageHandler toolkitHandler = nullptr;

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

bool onMainThread()
{
    return std::this_thread::get_id() == mainThread.load();
}

// Another thread found the display gone: the main thread leaves (it may be
// blocked in a wait for this one; it also finds out on its own). This one
// waits meanwhile and never reaches exit(), whose static destructors would
// run under the main thread's leaving. It leaves itself only when the main
// thread has not begun in time (nor, on the application's own way out,
// ended the process).
[[noreturn]] void handOverToTheMainThread()
{
    if (!planned.load()) {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [] { displayEnded(); }, Qt::QueuedConnection);
    }
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(planned.load() ? 3 * handOverMs : handOverMs);
    while (!ending.load() && steady_clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(10));
    if (!ending.load())
        std::fputs("[Vocelle] The display connection ended and the main thread does not answer: leaving.\n", stderr);
    end(1);
}

bool saysTheDisplayEnded(const QString& message)
{
    // Wayland's end is left to the exit path: its message comes from the
    // connection's own thread, where leaving at once cut the keep short.
    return message.startsWith(QLatin1String("The X11 connection broke"));
}

void onToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    toolkitHandler(type, context, message);
    if (saysTheDisplayEnded(message))
        displayEnded();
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
    mainThread = std::this_thread::get_id();
    armed = true;
    std::atexit(unplannedExit);
    watchToolkitMessages();
}

void rearmExitGuard()
{
    if (armed.load() && !planned.load())
        std::atexit(unplannedExit);
}

void displayEnded()
{
    if (!armed.load())
        return;
    if (!onMainThread())
        handOverToTheMainThread();
    unplannedExit();
}

void watchToolkitMessages()
{
    static std::once_flag once;
    std::call_once(once, [] { toolkitHandler = qInstallMessageHandler(onToolkitMessage); });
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
