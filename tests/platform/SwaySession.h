#pragma once

// A sway compositor for the desktop tests, headless (software rendering, no
// input devices) beside the X server of scripts/with-desktop. sway will not
// run as root: as root it runs as user 1000 of a user namespace of its own.
// The commands its key bindings run are in that namespace too; the test bus
// lets them in (scripts/with-desktop).
#include "platform/Clipboard.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <memory>
#include <optional>

class SwaySession {
public:
    // Lines added to the configuration (key bindings); with `xwayland`, sway
    // runs an X server for X clients (xterm), named in clientEnvironment().
    explicit SwaySession(QStringList configLines = {}, bool xwayland = false);
    ~SwaySession();

    // Starts sway and waits for its socket; false with `why` set on failure.
    bool start(QString* why);

    // The compositor's socket, as an absolute WAYLAND_DISPLAY.
    QString display() const { return display_; }
    // What a Wayland client of this compositor needs in its environment.
    QList<QPair<QString, QString>> clientEnvironment() const;

    // Adds lines to the configuration and has sway reload it, as a user
    // does after pasting key bindings in; false when sway refused them.
    bool addToConfig(const QStringList& lines);

    // swaymsg with the session's socket; its output in `out`.
    bool message(const QStringList& args, QByteArray* out = nullptr) const;
    // The process id of the window with the keyboard focus (0: none).
    qint64 focusedPid() const;

    QString log() const;

private:
    QTemporaryDir dir_;
    QStringList configLines_;
    QProcess process_;
    QString display_;
    QString ipc_;
    bool xwayland_ = false;
    QList<QPair<QString, QString>> x11_;
};

// The Wayland clipboard's text, read as another client would (on a thread
// of its own: the client that offers it may be this process).
QString waylandClipboardText(const QString& display);
// The same for the whole of it, every type (none when it could not be read).
std::optional<QList<Clipboard::Item>> waylandClipboard(const QString& display);

// A copy another client made (a user's text and image): offered from a
// thread of its own until it ends or another content takes its place.
class WaylandCopy {
public:
    WaylandCopy(const QString& display, Clipboard::Item item);
    ~WaylandCopy();
    WaylandCopy(const WaylandCopy&) = delete;
    WaylandCopy& operator=(const WaylandCopy&) = delete;

    // Whether the compositor made it the clipboard's content.
    bool offered() const { return offered_; }

private:
    std::unique_ptr<QThread> thread_;
    std::atomic<bool> offered_ {false};
    std::atomic<bool> done_ {false};
};

// A clipboard manager's reader on a Wayland display (`wl-paste --watch`,
// as Klipper, cliphist and clipman read): reads every new content at once,
// for as long as it lives.
class ClipboardReader {
public:
    explicit ClipboardReader(const QList<QPair<QString, QString>>& environment);
    ~ClipboardReader();
    bool running() const { return process_.state() == QProcess::Running; }
    // How many contents it has read.
    int reads() const;

private:
    QTemporaryDir dir_;
    QProcess process_;
};

struct wl_display;
struct wl_seat;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;

// A pointer of the compositor's own (sway's virtual pointer), moved and
// clicked as a user's mouse would, on its 1280 × 800 output.
class VirtualPointer {
public:
    explicit VirtualPointer(const QString& display);
    ~VirtualPointer();
    VirtualPointer(const VirtualPointer&) = delete;
    VirtualPointer& operator=(const VirtualPointer&) = delete;

    bool available() const { return pointer_ != nullptr; }
    // A left click at a point of the output.
    void click(int x, int y);

private:
    quint32 time() { return ++time_; }

    wl_display* display_ = nullptr;
    wl_seat* seat_ = nullptr;
    zwlr_virtual_pointer_manager_v1* manager_ = nullptr;
    zwlr_virtual_pointer_v1* pointer_ = nullptr;
    quint32 time_ = 0;
};

// Sets environment variables in this process for as long as it lives, and
// puts the old values back after.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const QList<QPair<QString, QString>>& variables);
    ~ScopedEnvironment();

private:
    QList<QPair<QByteArray, std::optional<QByteArray>>> saved_;
};
