#pragma once

#include "platform/WindowSystem.h"

// EWMH: the active window from _NET_ACTIVE_WINDOW, its process from
// _NET_WM_PID, its id from the desktop-file id or the WM_CLASS class.
class X11WindowSystem final : public WindowSystem {
public:
    std::optional<RunningApp> frontmostApp() override;
    bool activate(const RunningApp& app) override;

    // The application owning a top-level window.
    static std::optional<RunningApp> appOfWindow(quint64 window);
};
