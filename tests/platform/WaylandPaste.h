#pragma once

// Our Wayland layers on a compositor's display, put together as the
// application puts them for a paste: the window system, the virtual
// keyboard, the data-control clipboard and the accessibility bus, on one
// connection.
#include "insertion/Paster.h"
#include "platform/AtspiAccessibility.h"
#include "platform/wayland/WaylandClipboard.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandKeyEvents.h"
#include "platform/wayland/WaylandWindowSystem.h"

struct WaylandPaste {
    explicit WaylandPaste(const QString& display)
        : connection(display)
    {
    }

    // What a paste goes through; with `otherKeys` in place of the virtual
    // keyboard (KWin gives clients none).
    Paster::Services services(KeyEvents* otherKeys = nullptr)
    {
        return {&windows, otherKeys ? otherKeys : &keys, &access, &clipboard, {}};
    }

    WaylandConnection connection;
    WaylandWindowSystem windows {&connection};
    WaylandKeyEvents keys {&connection};
    WaylandClipboard clipboard {&connection};
    AtspiAccessibility access;
};
