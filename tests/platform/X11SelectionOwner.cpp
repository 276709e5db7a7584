#include "platform/X11SelectionOwner.h"

#include "platform/DesktopTarget.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

namespace {

// A long answer under way: the next part goes once the last one is taken.
struct Transfer {
    Window requestor;
    Atom property;
    Atom type;
    QByteArray data;
    int partBytes;
    qsizetype sent = 0;
    bool done = false;
};

void notify(Display* d, const XSelectionRequestEvent& r, Atom property)
{
    XEvent reply {};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = r.selection;
    reply.xselection.target = r.target;
    reply.xselection.property = property;
    reply.xselection.time = r.time;
    XSendEvent(d, r.requestor, False, 0, &reply);
}

} // namespace

X11SelectionOwner::X11SelectionOwner(QByteArray selection, QList<Target> targets, bool answersTargets)
    : selection_(std::move(selection))
    , targets_(std::move(targets))
    , answersTargets_(answersTargets)
{
    thread_ = std::thread([this] { run(); });
    spinUntil([this] { return started_.load(); }, desktopPatienceMs);
}

X11SelectionOwner::~X11SelectionOwner()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

void X11SelectionOwner::run()
{
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        started_ = true;
        return;
    }
    const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom selection = XInternAtom(d, selection_.constData(), False);
    const Atom targetsAtom = XInternAtom(d, "TARGETS", False);
    const Atom incr = XInternAtom(d, "INCR", False);
    XSetSelectionOwner(d, selection, window, CurrentTime);
    XSync(d, False);
    owning_ = XGetSelectionOwner(d, selection) == window;
    started_ = true;
    QList<Transfer> transfers;
    while (!stop_) {
        if (!XPending(d)) {
            pollfd p {ConnectionNumber(d), POLLIN, 0};
            ::poll(&p, 1, 20);
            continue;
        }
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
            for (Transfer& t : transfers) {
                if (t.done || t.requestor != event.xproperty.window || t.property != event.xproperty.atom)
                    continue;
                const QByteArray part = t.data.mid(t.sent, t.partBytes);
                XChangeProperty(d, t.requestor, t.property, t.type, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(part.constData()), int(part.size()));
                t.sent += part.size();
                t.done = part.isEmpty();
            }
            XFlush(d);
            continue;
        }
        if (event.type != SelectionRequest)
            continue;
        const XSelectionRequestEvent& r = event.xselectionrequest;
        if (r.target == targetsAtom) {
            if (!answersTargets_)
                continue;
            QList<Atom> atoms {targetsAtom};
            for (const Target& t : std::as_const(targets_))
                atoms.append(XInternAtom(d, t.name.constData(), False));
            XChangeProperty(d, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(atoms.constData()), int(atoms.size()));
            notify(d, r, r.property);
            XFlush(d);
            continue;
        }
        const Target* target = nullptr;
        for (const Target& t : std::as_const(targets_)) {
            if (XInternAtom(d, t.name.constData(), False) == r.target)
                target = &t;
        }
        if (target && target->answer == Target::Answer::none)
            continue;
        if (!target || target->answer == Target::Answer::refusal) {
            notify(d, r, None);
        } else if (target->partBytes > 0 && target->data.size() > target->partBytes) {
            XSelectInput(d, r.requestor, PropertyChangeMask);
            const long size = long(target->data.size());
            XChangeProperty(d, r.requestor, r.property, incr, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&size), 1);
            transfers.append({r.requestor, r.property, r.target, target->data, target->partBytes});
            notify(d, r, r.property);
        } else {
            XChangeProperty(d, r.requestor, r.property, r.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(target->data.constData()),
                            int(target->data.size()));
            notify(d, r, r.property);
        }
        XFlush(d);
    }
    XDestroyWindow(d, window);
    XCloseDisplay(d);
}
