#pragma once

#include <functional>

// The compute threads of the process (speech engines, the language model).
// Their owners can outlive the event loop: a coroutine suspended at quit
// keeps its engine alive for good. Such a thread must still be stopped
// before the process exits, or it keeps computing while static destructors
// tear down the library state it uses.
namespace WorkerThreads {

// Registers how to stop one thread (abort what it runs, then join); returns
// the id to withdraw it with.
int add(std::function<void()> stop);
void remove(int id);

// Stops every registered thread. Called once the event loop has ended.
void stopAll();

} // namespace WorkerThreads
