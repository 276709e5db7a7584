#pragma once

// Real applications for the desktop tests: the small text-field program in
// tests/programs (widgets or Qt Quick), GTK 3 and GTK 4 windows, Chromium,
// xterm, xfce4-terminal, Emacs and any other program. Under a window manager focus() asks it to activate the
// window; without one (the test X server has none of its own) focus() does
// its part: it gives the window the keyboard focus and names it in
// _NET_ACTIVE_WINDOW on the root window.
#include "platform/Clipboard.h"
#include "platform/RunningApp.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// How long a desktop test waits for what another program does: a loaded
// machine can take long, and only a check that fails waits this long.
inline constexpr int desktopPatienceMs = 30000;

class DesktopTarget {
public:
    ~DesktopTarget();

    // The text-field program with its options (--text, --placeholder,
    // --password, --multi, --copy, --quick for a Qt Quick TextArea, --chat
    // for a chat's field that sends on Return); false when it did not come
    // up.
    bool startTextField(const QStringList& args = {});
    // The GTK window of tests/programs/gtk-target with its options (--gtk 3|4,
    // --widget entry|textview|button, --text, --select FROM TO, --caret AT,
    // --busy-on-key MS: the first Ctrl press keeps it from answering for MS).
    bool startGtk(const QStringList& args);
    // A local page in Chromium, with accessibility on unless `accessible`
    // is false (then it is not on the accessibility bus); the page reports
    // its focused field's text with console.log("text " + JSON). A Wayland
    // client where WAYLAND_DISPLAY is set.
    bool startChromium(const QString& html, bool accessible = true);
    // xterm (with extra options), whose window has no accessible text,
    // running a shell that hands what it is given to text(); on the
    // compositor's X server where WAYLAND_DISPLAY is set.
    bool startXterm(const QStringList& options = {});
    // Emacs (GTK) in an empty buffer whose text() follows every change;
    // with `shell`, a shell runs in a buffer beside it (M-x shell), on a
    // pseudo-terminal of Emacs's.
    bool startEmacs(bool shell = false);
    // Any program, once it shows a window (its text() stays empty).
    bool startProgram(const QString& program, const QStringList& args);
    // xfce4-terminal running a shell that prints what it is given (a
    // Wayland client where WAYLAND_DISPLAY is set).
    bool startXfceTerminal();
    // foot, a Wayland terminal off the accessibility bus, running a shell
    // that hands what it is given to text().
    bool startFoot();

    // Activates the window; without a window manager also names it in
    // _NET_ACTIVE_WINDOW when `nameActive` is true. Returns once the program
    // has seen it (below).
    void focus(bool nameActive = true);
    // True once the program says on the accessibility bus that a window of
    // it is active, that is, it has seen its focus-in; at once when it is
    // not on the bus.
    bool waitUntilActive(int ms = desktopPatienceMs) const;
    RunningApp app() const;

    // Gives the keyboard focus to the viewable top-level window of process
    // `pid` (any program, e.g. Vocelle itself); false when it has none.
    static bool focusWindowOf(qint64 pid);

    // The field's text as the program last reported it.
    QString text() const;
    // True once the program has reported `expected`: a field that starts
    // empty counts only after its page or window has said so.
    bool waitForText(const QString& expected, int ms = desktopPatienceMs);

    // The clipboard's text as the program last saw it (a text field
    // started with --report-clipboard).
    QString clipboard() const { return m_clipboard; }
    // Its PNG image, where it holds one.
    QByteArray clipboardPng() const { return m_clipboardPng; }
    // Whether a GTK window started with --busy-on-key has gone busy.
    bool wentBusy() const { return m_wentBusy; }
    // The SHA-1 of its PNG picture, "" without one (--report-clipboard).
    QString clipboardImage() const { return m_clipboardImage; }
    // What a chat's field (--chat) has sent, in order.
    QStringList sent() const { return m_sent; }
    // The keys pressed in the field (--report-keys), in order: "Esc",
    // "Shift+Meta+Esc".
    QStringList keys() const { return m_keys; }

    quint64 window() const { return m_window; }

    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
    quint64 m_window = 0;
    QString m_text;
    QString m_clipboard;
    QByteArray m_clipboardPng;
    QString m_clipboardImage;
    QStringList m_sent;
    QStringList m_keys;
    bool m_reported = false;
    bool m_wentBusy = false;
    QByteArray m_buffer;
    QByteArray m_errors;
    QString m_textFile;
    std::unique_ptr<QTemporaryDir> m_dir;
    void readLines();
    void readConsole();
    bool waitForWindowOf(qint64 pid, int ms);
};

// openbox on the test X server for as long as it lives.
class WindowManager {
public:
    WindowManager();
    ~WindowManager();
    bool running() const { return m_running; }

    // Whether an EWMH window manager runs on the display.
    static bool present();

private:
    QProcess m_process;
    QTemporaryDir m_home;
    bool m_running = false;
};

// Whether a program is on the PATH; tests that need it fail with a clear
// message when it is not (scripts/setup installs it).
bool havePrograms(const QStringList& names, QString* missing);

// Runs the event loop until the condition holds or the time is up.
bool spinUntil(const std::function<bool()>& done, int ms);

// The clipboard's snapshot, as a paste takes it; `loopTurned` tells
// whether the event loop turned while the content was read.
std::optional<QList<Clipboard::Item>> snapshotWatchingTheLoop(Clipboard& board, bool* loopTurned);

// Ends a helper program the tests started: asks it to end (SIGTERM), and
// kills it when it has not ended within graceMs.
void stopProcess(QProcess& process, int graceMs);
void spinFor(int ms);
