#pragma once

#include <QString>
#include <QStringList>

// Which desktop session the application runs in, decided once at start:
// X11 or Wayland (from WAYLAND_DISPLAY / XDG_SESSION_TYPE), and on Wayland
// which compositor, told by the globals it really advertises rather than by
// its name. The platform layers are chosen from this.
namespace DesktopSession {

enum class Kind { X11, Wayland, None };
enum class Compositor { Unknown, KWin, Wlroots, Mutter };

// What the desktop offers the paths that type, paste and show the pill.
struct Info {
    Kind kind = Kind::None;
    Compositor compositor = Compositor::Unknown;
    // XDG_CURRENT_DESKTOP as the session names itself (may be empty).
    QString desktopName;
    bool layerShell = false;
    bool dataControl = false;
    bool virtualKeyboard = false;
    bool foreignToplevel = false;
};

// From the environment alone: a Wayland display (named, or the session type
// says wayland) wins over an X display; an X display alone is X11.
Kind kindFromEnvironment(const QString& waylandDisplay, const QString& sessionType, const QString& display);
Kind kindFromEnvironment();

// The compositor behind a list of advertised global interface names, told
// by the globals only one compositor offers; where none of those shows, by
// the desktop's name and sway's own socket (SWAYSOCK).
Compositor compositorFromGlobals(const QStringList& interfaces, const QString& desktopName = {},
                                 bool swaySocket = false);
Info describe(Kind kind, const QStringList& interfaces, const QString& desktopName, bool swaySocket = false);

// The running session, looked at once on first call.
const Info& current();

QString kindName(Kind kind);
// "KWin", "wlroots (sway)", "Mutter", or the desktop's own name.
QString compositorName(const Info& info);

// Which way each desktop service goes in this session, worded for the
// diagnostics report; without a session bus no shortcut command reaches
// the program.
struct Paths {
    QString hotKeys;
    QString typing;
    QString clipboard;
    QString pill;
    QString frontmostApp;
};
Paths paths(const Info& info, bool sessionBus = true);

// Whether the compositor runs `vocelle --hotkey …` from its own key
// bindings (it has no global-shortcut service of its own for us).
bool usesCompositorBindings(const Info& info);

} // namespace DesktopSession
