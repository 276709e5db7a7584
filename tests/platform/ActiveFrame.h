#pragma once

// The process whose frame is active, as the accessibility bus tells it, with
// the patience a paste has: the quick look gives a busy program 60 ms and
// counts one that has not answered by then as unknown (pid 0), which a test
// would take for another window in front.
#include "platform/wayland/WaylandWindowSystem.h"

#include <QCoroTask>

inline qint64 activeFramePid()
{
    return QCoro::waitFor(WaylandWindowSystem::askActiveFrameApp()).pid;
}
