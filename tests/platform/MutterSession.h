#pragma once

// Mutter for the desktop tests: a headless Wayland compositor on a virtual
// monitor, beside the X server of scripts/with-desktop, offering its remote
// desktop service on the session bus (GNOME's desktop portal types through
// it). It runs its own X server for X clients (Xwayland), as GNOME does:
// its clients' DISPLAY is that one.
#include "platform/CompositorSession.h"
#include "platform/InputSources.h"
#include "platform/MutterKeyboard.h"

class MutterSession : public CompositorSession {
public:
    // With `sources`, mutter's keymap is the one GNOME Shell applies for
    // them.
    explicit MutterSession(InputSources sources = {});

    // Starts mutter and waits for its socket; false with `why` set on failure.
    bool start(QString* why);

    // Presses or releases a key as a keyboard of mutter's own would.
    bool key(quint32 keysym, bool down) { return keyboard_.key(keysym, down); }

private:
    InputSources sources_;
    MutterKeyboard keyboard_;
};
