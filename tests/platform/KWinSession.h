#pragma once

// KWin for the desktop tests: kwin_wayland on a virtual output beside the X
// server of scripts/with-desktop. Its program file carries a capability a
// container may refuse to run: a plain copy of it runs.
#include "platform/CompositorSession.h"

class KWinSession : public CompositorSession {
public:
    // With `globalShortcuts`, KWin also serves the desktop's global
    // shortcuts on the session bus (what the desktop portal binds through).
    explicit KWinSession(bool globalShortcuts = false);

    // Starts KWin and waits for its socket; false with `why` set on failure.
    bool start(QString* why);

private:
    bool globalShortcuts_ = false;
};
