#pragma once

typedef struct _XDisplay Display;

// The one Xlib connection of the window-system and key-event layers, opened
// on first use on the main thread; null when there is no X server.
namespace X11Connection {

Display* display();

} // namespace X11Connection
