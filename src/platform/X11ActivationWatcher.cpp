#include "platform/X11ActivationWatcher.h"

#include "platform/X11Connection.h"
#include "platform/X11WindowSystem.h"

#include <QSocketNotifier>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

X11ActivationWatcher::X11ActivationWatcher(std::function<void(const RunningApp&)> onActivated, QObject* parent)
    : QObject(parent)
    , onActivated_(std::move(onActivated))
{
    if (!X11Connection::display())
        return; // also installs the error handler our requests rely on
    display_ = XOpenDisplay(nullptr);
    if (!display_)
        return;
    activeAtom_ = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    // Other clients may select on the root too; property events are shared.
    XWindowAttributes attrs {};
    XGetWindowAttributes(display_, DefaultRootWindow(display_), &attrs);
    XSelectInput(display_, DefaultRootWindow(display_), attrs.your_event_mask | PropertyChangeMask);
    XFlush(display_);
    notifier_ = new QSocketNotifier(ConnectionNumber(display_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &X11ActivationWatcher::readEvents);
}

X11ActivationWatcher::~X11ActivationWatcher()
{
    delete notifier_;
    if (display_)
        XCloseDisplay(display_);
}

void X11ActivationWatcher::readEvents()
{
    // Events that arrive while the property is read wait in Xlib's queue,
    // where the socket notifier cannot see them: go round until it is empty.
    while (XPending(display_) > 0) {
        bool changed = false;
        while (XPending(display_) > 0) {
            XEvent ev;
            XNextEvent(display_, &ev);
            if (ev.type == PropertyNotify && ev.xproperty.atom == activeAtom_)
                changed = true;
        }
        if (changed)
            reportActiveWindow();
    }
}

void X11ActivationWatcher::reportActiveWindow()
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window active = None;
    if (XGetWindowProperty(display_, DefaultRootWindow(display_), activeAtom_, 0, 1, False, XA_WINDOW, &type,
                           &format, &count, &after, &data) == Success && data) {
        if (type == XA_WINDOW && format == 32 && count == 1)
            active = Window(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    if (active == None)
        return;
    if (const std::optional<RunningApp> app = X11WindowSystem::appOfWindow(active); app && onActivated_)
        onActivated_(*app);
}
