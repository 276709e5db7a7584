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

// An exit() the application did not ask for (a toolkit whose display went
// away: the X server or the Wayland compositor ended) would run static
// destructors under the running threads. Once armed, such an exit first
// stops the threads, runs `flush` (the stores' pending writes) and leaves
// without static destructors. An exit runs the handlers registered last
// first, before the destructors of what was made before them: arm again
// after making library state (a model loaded). `leaving()` marks the
// application's own way out, which the handler lets be.
void armExitGuard(std::function<void()> flush);
// Arms it again, once armed (never in a program that did not arm it).
void rearmExitGuard();
void leaving();
// Ends the process at once with `status` the way the guard does (stops the
// threads, runs `flush`, no static destructors), for a way out the event
// loop cannot take. `last`, when given, runs just before the end (a restart
// that replaces the process returns only when it failed).
[[noreturn]] void leaveNow(int status, const std::function<void()>& last = {});
// The display connection ended (the X server or the Wayland compositor went
// away), as noticed on any thread: Xlib's handler of a lost connection, the
// toolkit's word that its connection broke. Exactly one thread leaves, the
// main one, and before any static destructor has run: once armed and not
// leaving, on the main thread this never returns. Another thread hands the
// leaving over to the main thread and waits for it to end the process; only
// when the main thread has not begun within `handOverMs` (stuck waiting for
// that very thread) does it leave itself. The application's own way out
// (`leaving()`) is let be: another thread waits for it.
void displayEnded();
constexpr int handOverMs = 10'000;
// Takes the toolkit's word that its display connection broke, said just
// before it would call exit(): then `displayEnded()`. Installed by
// `armExitGuard`; other messages go on to the handler that was there.
void watchToolkitMessages();

} // namespace WorkerThreads
