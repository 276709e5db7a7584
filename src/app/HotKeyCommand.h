#pragma once

#include "platform/DesktopSession.h"

#include <QList>
#include <QString>
#include <QStringList>

struct Config;
class PortalHotKeyService;

// `vocelle --hotkey ACTION`: what a desktop's own key binding runs to work
// a shortcut of the running program (Wayland compositors that bind keys
// themselves, custom shortcuts of other desktops), and the binding lines to
// give the user for every shortcut.
namespace HotKeyCommand {

// The action named after --hotkey in the arguments; empty when there is none.
QString actionIn(const QStringList& arguments);

// Sends the action to the running program over the session bus. Returns the
// process exit status: 0 when it was delivered (or the program was not
// running and has been started: `why` says so), 2 for an unknown action, 1
// when it could not be done (`why` says what went wrong).
// `program` is started when none runs (this executable).
int forward(const QString& action, QString* why, const QString& program);

// With no program running: starts this one (a press or a toggle; a release
// has nothing to start), without handing it the key.
int startProgram(const QString& action, QString* why, const QString& program);

// The keys of the cancel command's binding: Escape itself would be taken
// from every other program while bound.
inline constexpr quint32 cancelKeyCode = 53; // Escape
inline constexpr quint32 cancelModifiers = 768; // Shift and Super

// One shortcut the desktop's bindings work: its registration id, its name
// as the settings show it, and its keys.
struct Binding {
    quint32 id = 0;
    QString name;
    quint32 keyCode = 0;
    quint32 modifiers = 0;
};
// Every shortcut that has keys, in the settings' order, then cancel.
QList<Binding> bindings(const Config& config);

// The compositor's key name and modifiers for a stored shortcut, as sway
// and other wlroots compositors write them ("Mod4+Shift+space"); empty when
// the key has no name.
QString bindingKeys(quint32 keyCode, quint32 modifiers);

// The lines of a sway configuration for a shortcut, running `program`:
// press on the key's press and release on its release for the shortcuts
// held to talk, one line for the others; none when the key has no name.
QStringList swayBindings(const Binding& binding, const QString& program);

// What sway's default configuration does with these keys ("floating
// toggle" for Mod4+Shift+space); empty when it leaves them free.
QString swayDefaultBinding(const QString& keys);

// The program to name in a binding: this executable, quoted for a shell
// when it needs it.
QString programForBindings();

// What the user has to set up on this desktop for the shortcuts to reach
// Vocelle, for the settings and the first-run setup: nothing on X11; the
// compositor's binding lines on wlroots compositors; elsewhere on Wayland a
// custom shortcut per shortcut that runs its toggle command (press only:
// tap to start and stop, no holding). Where the desktop's global shortcuts
// hold the keys, only the cancel command, since Escape is not held there.
struct Setup {
    bool needed = false;
    bool tapOnly = false;
    QString note;
    QString lines; // to copy, one a line
};
// Where the note is read: the settings page has the shortcut keys above it,
// the first-run setup has none.
enum class ShownOn { settings, firstRun };
Setup setupFor(const DesktopSession::Info& session, const QList<Binding>& shortcuts, const QString& program,
               ShownOn place = ShownOn::settings);
// For the running session and program.
Setup currentSetup(const Config& config, ShownOn place = ShownOn::settings);

// How the shortcuts reach the running program, for what the screens tell
// the user to press.
enum class KeyRoute {
    held,             // Vocelle holds the keys itself (X11), Escape too while a dictation runs
    desktopShortcuts, // the desktop's global shortcuts hold them; Escape is not held
    bindingsToAdd,    // the desktop's key bindings run them, once the user has added them
    bindingsAdded,    // ... and one of those bindings has run already
};
// `portal`: the desktop's global shortcuts in use, if any (they hold the
// keys once the desktop lists ours as bound); `commandHeard`: a binding's
// command came.
KeyRoute routeFor(const DesktopSession::Info& session, const PortalHotKeyService* portal, bool commandHeard);
// For the running session: what the first run's last step, Home and the
// settings all go by.
KeyRoute currentRoute();

} // namespace HotKeyCommand
