#include "platform/X11ClipboardReader.h"

#include "platform/DesktopTarget.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <poll.h>

X11ClipboardReader::X11ClipboardReader()
{
    thread_ = std::thread([this] { run(); });
    spinUntil([this] { return started_.load(); }, 5000);
}

X11ClipboardReader::~X11ClipboardReader()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

void X11ClipboardReader::run()
{
    Display* d = XOpenDisplay(nullptr);
    int fixesEvent = 0, fixesError = 0;
    if (!d || !XFixesQueryExtension(d, &fixesEvent, &fixesError)) {
        if (d)
            XCloseDisplay(d);
        started_ = true;
        return;
    }
    const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    const Atom property = XInternAtom(d, "VOCELLE_TEST_READ", False);
    XFixesSelectSelectionInput(d, window, clipboard, XFixesSetSelectionOwnerNotifyMask);
    XSync(d, False);
    watching_ = true;
    started_ = true;
    while (!stop_) {
        if (!XPending(d)) {
            pollfd p {ConnectionNumber(d), POLLIN, 0};
            ::poll(&p, 1, 50);
            continue;
        }
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == fixesEvent + XFixesSelectionNotify) {
            const auto* notify = reinterpret_cast<const XFixesSelectionNotifyEvent*>(&event);
            if (notify->owner != None)
                XConvertSelection(d, clipboard, utf8, property, window, CurrentTime);
        } else if (event.type == SelectionNotify && event.xselection.property != None) {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty(d, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &items,
                               &after, &data);
            if (data)
                XFree(data);
            ++reads_;
        }
    }
    XDestroyWindow(d, window);
    XCloseDisplay(d);
}
