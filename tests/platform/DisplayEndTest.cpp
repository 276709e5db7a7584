// The display going away while the process works. The toolkit says its
// connection broke and calls exit() on the main thread; Xlib's handler of the
// lost connection may run before that on any thread that used the display
// (the render thread). What the process still holds is kept on the main
// thread, before exit() has destroyed anything: a static made after the
// guard was armed (as a transcription makes its own on first use) is whole.
#include "platform/WorkerThreads.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

namespace {

std::atomic<bool> lateStaticGone {false};

struct LateStatic {
    ~LateStatic() { lateStaticGone = true; }
};

void loseTheDisplay(bool anotherThreadFirst)
{
    const std::thread::id mainThread = std::this_thread::get_id();
    WorkerThreads::armExitGuard([mainThread] {
        std::fprintf(stderr, "kept on %s, statics %s\n",
                     std::this_thread::get_id() == mainThread ? "the main thread" : "another thread",
                     lateStaticGone ? "destroyed" : "whole");
    });
    static LateStatic late;
    if (anotherThreadFirst) {
        std::thread([] { WorkerThreads::displayEnded(); }).detach();
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    qWarning("The X11 connection broke (error 1). Did the X11 server die?");
    std::exit(1);
}

} // namespace

TEST(DisplayEnd, KeptOnTheMainThreadBeforeAnyStaticDestructor)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool anotherThreadFirst : {false, true}) {
        SCOPED_TRACE(anotherThreadFirst ? "another thread finds it first" : "the main thread finds it");
        EXPECT_EXIT(loseTheDisplay(anotherThreadFirst), testing::ExitedWithCode(1),
                    "kept on the main thread, statics whole");
    }
}
