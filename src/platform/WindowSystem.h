#pragma once

#include "platform/RunningApp.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <optional>

// The frontmost application and window activation.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // The application owning the active window; absent when no window is active.
    virtual std::optional<RunningApp> frontmostApp() = 0;

    // The same, without holding up the event loop where the answer takes
    // a while to come.
    virtual QCoro::Task<std::optional<RunningApp>> askFrontmostApp() { co_return frontmostApp(); }

    // Asks the window manager to activate the application's window.
    virtual bool activate(const RunningApp& app) = 0;

    // The applications with a window on the taskbar, one entry per window,
    // in the window manager's order (oldest first); windows that stay off
    // the taskbar (docks, panels, desktop backgrounds) are left out. The
    // name comes from the application's desktop file when it has one.
    virtual QList<RunningApp> runningApps() { return {}; }

    // Whether the application runs a terminal: its process holds the
    // controlling side of a pseudo-terminal, the one a shell reads its
    // commands from (a terminal known by no name of it too).
    virtual bool runsTerminal(const RunningApp& app)
    {
        Q_UNUSED(app);
        return false;
    }

    // Whether the application of a top-level window handles its events:
    // true when it answers a ping within `ms`, false when it does not, none
    // when the window cannot be asked.
    virtual QCoro::Task<std::optional<bool>> answersPing(quint64 window, int ms)
    {
        Q_UNUSED(window);
        Q_UNUSED(ms);
        co_return std::nullopt;
    }
};
