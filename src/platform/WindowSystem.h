#pragma once

#include "platform/RunningApp.h"

#include <optional>

// The frontmost application and window activation.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // The application owning the active window; absent when no window is active.
    virtual std::optional<RunningApp> frontmostApp() = 0;

    // Asks the window manager to activate the application's window.
    virtual bool activate(const RunningApp& app) = 0;
};
