#pragma once

#include "platform/WindowSystem.h"

// EWMH: the active window from _NET_ACTIVE_WINDOW, its process from
// _NET_WM_PID, its id from the desktop-file id or the WM_CLASS class.
// Without an EWMH window manager (or while it names no active window) the
// client window holding the X input focus stands in for the active one.
class X11WindowSystem final : public WindowSystem {
public:
    std::optional<RunningApp> frontmostApp() override;
    bool activate(const RunningApp& app) override;
    // From _NET_CLIENT_LIST; without an EWMH window manager, the mapped
    // top-level windows that carry a WM_CLASS.
    QList<RunningApp> runningApps() override;
    // _NET_WM_PING, where the window lists it among its protocols.
    QCoro::Task<std::optional<bool>> answersPing(quint64 window, int ms) override;
    bool runsTerminal(const RunningApp& app) override;

    // The application owning a top-level window.
    static std::optional<RunningApp> appOfWindow(quint64 window);
};
