#pragma once

#include <algorithm>
#include <thread>

#include <sched.h>

// Threads for one model computation (speech recognition, language model):
// every core this process may run on, up to eight; more stop paying off.
// ggml's workers spin while they wait for each other, so more threads than
// cores would make every computation crawl.
inline int computeThreads()
{
    int cores = int(std::thread::hardware_concurrency());
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        cores = CPU_COUNT(&allowed);
    return std::clamp(cores, 1, 8);
}
