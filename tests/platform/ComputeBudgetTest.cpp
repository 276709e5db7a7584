#include "platform/ComputeBudget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <vector>

#include <sched.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Priority = ComputeBudget::Priority;

int allowedCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    return CPU_COUNT(&set);
}

TEST(ComputeBudget, ThreadsFollowTheCoresOthersLeaveFree)
{
    const int cores = allowedCores();
    const int cap = 64;
    struct Case {
        int others;
        int expected;
    };
    const Case cases[] = {
        {0, cores},
        {1, std::max(cores - 1, std::max(1, cores / 2))},
        {cores, std::max(1, cores / 2)},       // saturated: still a fair share
        {10 * cores, std::max(1, cores / 2)},
    };
    for (const Case& c : cases) {
        ComputeBudget budget(cap, [&] { return c.others; });
        EXPECT_EQ(budget.freeThreads(), c.expected) << c.others << " others running";
        EXPECT_EQ(budget.acquire(Priority::Foreground)->threads(), c.expected);
    }
    ComputeBudget capped(2, [] { return 0; });
    EXPECT_EQ(capped.freeThreads(), std::min(2, cores));

    // A process seen running once and gone at the next look does not count.
    int looks = 0;
    ComputeBudget passing(cap, [&] { return looks++ == 0 ? 3 : 0; });
    EXPECT_EQ(passing.freeThreads(), cores);
}

// The machine's runnable threads less the reader and this process's own: a
// pool of ours polling for its next computation is not another program.
TEST(ComputeBudget, OthersRunningLeaveOutThisProcess)
{
    namespace fs = std::filesystem;
    const fs::path proc = fs::temp_directory_path() / ("budget-proc-" + std::to_string(::getpid()));
    fs::remove_all(proc);
    auto write = [](const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    };
    auto others = [&] { return ComputeBudget::othersRunningNow(proc.c_str()); };
    EXPECT_EQ(others(), 0) << "nothing to read";

    write(proc / "loadavg", "3.10 2.50 2.00 9/412 31337\n");
    EXPECT_EQ(others(), 8) << "no task list: only the reader is left out";
    write(proc / "self/task/100/stat", "100 (vocelle) R 1 100 100 0 -1\n");
    write(proc / "self/task/101/stat", "101 (ggml) S 1 100 100 0 -1\n");
    write(proc / "self/task/102/stat", "102 (odd) R) name) R 1 100 100 0 -1\n");
    write(proc / "self/task/103/stat", "103 (pool) R 1 100 100 0 -1\n");
    EXPECT_EQ(others(), 5);
    write(proc / "loadavg", "0.10 0.10 0.10 2/412 31337\n");
    EXPECT_EQ(others(), 0) << "counted at two moments: never below none";
    fs::remove_all(proc);
}

TEST(ComputeBudget, OneComputationAtATimeForegroundFirst)
{
    ComputeBudget budget(8, [] { return 0; });
    auto held = budget.acquire(Priority::Background);
    ASSERT_TRUE(held);
    EXPECT_FALSE(held->preempted());

    std::vector<Priority> order;
    std::mutex orderLock;
    std::atomic<bool> backgroundQueued { false };
    auto background = std::async(std::launch::async, [&] {
        backgroundQueued = true;
        auto lease = budget.acquire(Priority::Background);
        std::lock_guard lock(orderLock);
        order.push_back(Priority::Background);
    });
    while (!backgroundQueued)
        std::this_thread::yield();
    std::this_thread::sleep_for(20ms);
    auto foreground = std::async(std::launch::async, [&] {
        auto lease = budget.acquire(Priority::Foreground);
        std::lock_guard lock(orderLock);
        order.push_back(Priority::Foreground);
    });
    // The running background computation is asked to give way.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!held->preempted() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(held->preempted());
    EXPECT_EQ(foreground.wait_for(50ms), std::future_status::timeout) << "two computations at once";

    held.reset();
    foreground.get();
    background.get();
    EXPECT_EQ(order, (std::vector<Priority> {Priority::Foreground, Priority::Background}));
}

TEST(ComputeBudget, AWaiterGivesUpWhenCancelled)
{
    ComputeBudget budget(8, [] { return 0; });
    auto held = budget.acquire(Priority::Foreground);
    std::atomic<bool> cancel { false };
    auto waiting = std::async(std::launch::async, [&] {
        return budget.acquire(Priority::Foreground, [&] { return cancel.load(); }).has_value();
    });
    EXPECT_EQ(waiting.wait_for(30ms), std::future_status::timeout);
    cancel = true;
    EXPECT_FALSE(waiting.get());
    // A foreground waiter that gave up no longer holds background work back.
    held.reset();
    auto background = budget.acquire(Priority::Background, [] { return false; });
    EXPECT_TRUE(background);
    EXPECT_FALSE(background->preempted());
}

} // namespace
