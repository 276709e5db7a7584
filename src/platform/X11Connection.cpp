#include "platform/X11Connection.h"

#include <QByteArray>

#include <X11/Xlib.h>

namespace {

// Windows of other clients can vanish between two requests; Xlib's default
// handler would end the process on the resulting BadWindow.
int ignoreError(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

namespace X11Connection {

Display* display()
{
    static Display* const dpy = [] {
        if (qgetenv("DISPLAY").isEmpty())
            return static_cast<Display*>(nullptr);
        XSetErrorHandler(ignoreError);
        return XOpenDisplay(nullptr);
    }();
    return dpy;
}

} // namespace X11Connection
