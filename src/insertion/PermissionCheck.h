#pragma once

#include "insertion/PermissionProblem.h"

class Accessibility;
class KeyEvents;

// Which of the desktop's services the system can use, and what to do when
// one is missing. A plain X11 desktop asks for no permissions: the
// "accessibility" problem stands for a missing X server, XTEST or
// accessibility bus.
namespace PermissionCheck {

using MicrophoneStatus = InsertionServices::MicAuthorization;

// What the desktop offers right now.
struct DesktopAccess {
    bool xServer = false;
    bool xTest = false;
    bool accessibilityBus = false;
    // The session's accessibility is switched on (toolkits show their text).
    bool accessibilityOn = true;
    // A Wayland session: xServer and xTest then stand for the compositor
    // and its virtual keyboard.
    bool wayland = false;
    // Keys go through the desktop portal's remote desktop session, which
    // the user may refuse.
    bool remoteDesktop = false;
    // Something of ours in the background can set the clipboard (not so on
    // GNOME on Wayland, which lets only the focused window).
    bool clipboardWithoutFocus = true;
    // The program has a session bus: without one the accessibility bus
    // cannot be found, whatever is installed.
    bool sessionBus = true;
    bool trusted() const { return xServer && xTest && accessibilityBus && accessibilityOn; }
};

DesktopAccess probe(KeyEvents& keys, Accessibility& access);
DesktopAccess probe();

QList<PermissionProblem> problems(bool accessibilityTrusted, MicrophoneStatus microphone);

// What the user can do about the problem on this desktop.
QString advice(PermissionProblem problem, const DesktopAccess& access);
// The home screen's message about it: what becomes of dictations
// meanwhile, then the advice.
QString message(PermissionProblem problem, const DesktopAccess& access);

// Does what can be done from here: switches the session's accessibility on.
void openSettings(PermissionProblem problem);

} // namespace PermissionCheck
