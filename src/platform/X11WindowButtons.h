#pragma once

class QWindow;

// The window manager's buttons on a window's title bar. Qt asks for every
// window function (close and maximize included) whenever a window's flags
// name none of the buttons, so a dialog meant to have no buttons gets
// buttons that do nothing. This asks for moving alone.
namespace X11WindowButtons {

// From now on, and whenever the window is made anew, its frame offers only
// moving: no close, maximize or minimize button. Nothing where the window
// is not on X11 (a Wayland compositor asks no hints of this kind).
void moveOnly(QWindow* window);

} // namespace X11WindowButtons
