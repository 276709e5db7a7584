#include "platform/X11Connection.h"

#include "platform/WorkerThreads.h"

#include <QByteArray>

#include <unistd.h>

#include <X11/Xlib.h>

namespace {

// Windows of other clients can vanish between two requests; Xlib's default
// handler would end the process on the resulting BadWindow.
int ignoreError(Display*, XErrorEvent*)
{
    return 0;
}

// The X server went away: Xlib would end the process with exit() on
// whichever thread noticed, beside the toolkit doing the same.
int connectionLost(Display*)
{
    WorkerThreads::displayEnded();
    ::_exit(1);
}

} // namespace

namespace X11Connection {

Display* display()
{
    static Display* const dpy = [] {
        if (qgetenv("DISPLAY").isEmpty())
            return static_cast<Display*>(nullptr);
        XSetErrorHandler(ignoreError);
        XSetIOErrorHandler(connectionLost);
        return XOpenDisplay(nullptr);
    }();
    return dpy;
}

} // namespace X11Connection
