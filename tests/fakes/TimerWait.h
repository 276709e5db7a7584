#pragma once

#include <QCoroTimer>
#include <QTimer>

#include <chrono>

// Resumes when `timer` next times out: a test opens the wait with
// timer->start(0). A stopped timer is armed for a day first, since waiting
// on a stopped timer ends at once. (Not qCoro(timer, &QTimer::timeout):
// QCoro's signal wait binds the signal's private tag, which Qt passes as a
// null pointer, to a reference.)
inline QCoro::Task<> nextTimeout(QTimer* timer)
{
    if (!timer->isActive())
        timer->start(std::chrono::hours(24));
    auto fired = qCoro(timer).waitForTimeout(); // named: GCC 12 and co_await temporaries
    co_await fired;
}
