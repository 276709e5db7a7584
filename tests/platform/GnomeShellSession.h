#pragma once

// GNOME Shell for the desktop tests: headless on a virtual monitor, beside
// the X server of scripts/with-desktop. It wants a system bus: it gets one of
// its own (without logind there it runs without a seat). On the session bus
// it serves what GNOME's portal backend asks it for: the global shortcuts
// (from GNOME 48 on) and the remote desktop.
#include "platform/CompositorSession.h"
#include "platform/InputSources.h"
#include "platform/MutterKeyboard.h"

#include <QProcess>

class GnomeShellSession : public CompositorSession {
public:
    // The shell applies the input sources to the keymap as a user's does.
    explicit GnomeShellSession(InputSources sources = {});
    ~GnomeShellSession();

    // The installed shell's major version; 0 when there is none.
    static int installedMajor();

    // Starts the shell and waits for its socket; false with `why` set on
    // failure.
    bool start(QString* why);

    // Presses or releases a key as a keyboard of the shell's own would
    // (through mutter's remote desktop on the session bus).
    bool key(quint32 keysym, bool down);

private:
    InputSources sources_;
    QProcess systemBus_;
    MutterKeyboard keyboard_;
};
