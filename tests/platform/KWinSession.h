#pragma once

// KWin for the desktop tests: kwin_wayland on a virtual output beside the X
// server of scripts/with-desktop. Its program file carries a capability a
// container may refuse to run: a plain copy of it runs.
#include "platform/CompositorSession.h"

#include <QProcess>

class KWinSession : public CompositorSession {
public:
    // With `globalShortcuts`, KWin also serves the desktop's global
    // shortcuts on the session bus (what the desktop portal binds through).
    // With `xwayland`, KWin runs an X server for X clients (xterm), named
    // in clientEnvironment().
    explicit KWinSession(bool globalShortcuts = false, bool xwayland = false);
    ~KWinSession();

    // The keyboard layouts KWin starts with (kxkbrc), before start();
    // current() is made the layout in use once it runs.
    void setLayouts(const QStringList& layouts, int current);

    // Starts KWin and waits for its socket; false with `why` set on failure.
    bool start(QString* why);
    // The compositor's client environment, with the PipeWire daemon beside it.
    QList<QPair<QString, QString>> clientEnvironment() const;

private:
    // KWin 6 offers its screencast, which KDE's portal backend 6 makes remote
    // desktop sessions beside, only with a PipeWire daemon to talk to.
    bool startPipeWire(QString* why);
    // The X display KWin holds the lock of, once it listens there; empty
    // before.
    QString kwinsXDisplay() const;
    // The authority file KWin's X server takes clients by, if any.
    QString xAuthority() const;

    QStringList layouts_;
    int currentLayout_ = 0;
    bool globalShortcuts_ = false;
    bool xwayland_ = false;
    QProcess pipewire_;
};
