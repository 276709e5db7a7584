#include "platform/X11Connection.h"

#include <QByteArray>

#include <X11/Xlib.h>

namespace X11Connection {

Display* display()
{
    static Display* const dpy = [] {
        if (qgetenv("DISPLAY").isEmpty())
            return static_cast<Display*>(nullptr);
        return XOpenDisplay(nullptr);
    }();
    return dpy;
}

} // namespace X11Connection
