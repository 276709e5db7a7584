#pragma once

// KWin for the desktop tests: kwin_wayland on a virtual output beside the X
// server of scripts/with-desktop. Its program file carries a capability a
// container may refuse to run: a plain copy of it runs.
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class KWinSession {
public:
    // With `globalShortcuts`, KWin also serves the desktop's global
    // shortcuts on the session bus (what the desktop portal binds through).
    explicit KWinSession(bool globalShortcuts = false);
    ~KWinSession();

    // Starts KWin and waits for its socket; false with `why` set on failure.
    bool start(QString* why);

    // The compositor's socket, as an absolute WAYLAND_DISPLAY.
    QString display() const { return display_; }
    // What a Wayland client of this compositor needs in its environment.
    QList<QPair<QString, QString>> clientEnvironment() const;
    QString log() const;

private:
    QTemporaryDir dir_;
    QProcess process_;
    QString display_;
    bool globalShortcuts_ = false;
};
