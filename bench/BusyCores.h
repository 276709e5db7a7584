#pragma once

#include <chrono>
#include <thread>
#include <vector>

#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// Other programs keeping cores busy while a benchmark runs, as on a desktop
// where a browser or a build is working: `count` child processes that spin
// until the object is destroyed.
class BusyCores {
public:
    explicit BusyCores(int count)
    {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                volatile unsigned long n = 0;
                for (;;)
                    n = n + 1;
            }
            if (pid > 0)
                m_children.push_back(pid);
        }
        // Let the scheduler see them running before anything samples the load.
        if (count > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ~BusyCores()
    {
        for (const pid_t pid : m_children)
            kill(pid, SIGKILL);
        for (const pid_t pid : m_children)
            waitpid(pid, nullptr, 0);
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

private:
    std::vector<pid_t> m_children;
};
