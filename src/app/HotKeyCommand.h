#pragma once

#include "platform/DesktopSession.h"

#include <QString>
#include <QStringList>

// `vocelle --hotkey press|release|toggle`: what a desktop's own key binding
// runs to work the dictation shortcut of the running program (Wayland
// compositors that bind keys themselves), and the binding lines to give the
// user for it.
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

// The compositor's key name and modifiers for a stored shortcut, as sway
// and other wlroots compositors write them ("Mod4+Shift+space"); empty when
// the key has no name.
QString bindingKeys(quint32 keyCode, quint32 modifiers);

// The two lines of a sway configuration that press on the key's press and
// release on its release, running `program`.
QStringList swayBindings(quint32 keyCode, quint32 modifiers, const QString& program);

// What sway's default configuration does with these keys ("floating
// toggle" for Mod4+Shift+space); empty when it leaves them free.
QString swayDefaultBinding(const QString& keys);

// The program to name in a binding: this executable, quoted for a shell
// when it needs it.
QString programForBindings();

// What the user has to set up on this desktop for the dictation shortcut to
// reach Vocelle, for the settings and the first-run setup: nothing on X11;
// the compositor's binding lines on wlroots compositors; a custom shortcut
// that runs the toggle command elsewhere on Wayland (press only: tap to
// start and stop, no holding).
struct Setup {
    bool needed = false;
    bool tapOnly = false;
    QString note;
    QString lines; // to copy, one a line
};
Setup setupFor(const DesktopSession::Info& session, quint32 keyCode, quint32 modifiers, const QString& program);
// For the running session and program.
Setup currentSetup(quint32 keyCode, quint32 modifiers);

} // namespace HotKeyCommand
