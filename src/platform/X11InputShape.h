#pragma once

class QRegion;
class QWindow;

// The part of a window that takes pointer input (the X Shape extension's
// input kind): clicks elsewhere fall through to what lies below, while the
// window still draws over its whole rectangle.
namespace X11InputShape {

// Sets it, in the window's device pixels. Qt resets it to the whole window
// whenever the window stops being transparent for input, so set it after
// that. False where the window is not on X11.
bool set(QWindow* window, const QRegion& region);

} // namespace X11InputShape
