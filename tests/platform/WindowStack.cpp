#include "platform/WindowStack.h"

#include "platform/DesktopTarget.h"
#include "platform/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <vector>

namespace WindowStack {

namespace {

Atom atom(Display* d, const char* name)
{
    return XInternAtom(d, name, False);
}

std::vector<unsigned long> longs(Display* d, Window w, const char* name, Atom type)
{
    std::vector<unsigned long> out;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, atom(d, name), 0, 4096, False, type, &actual, &format, &count, &after, &data)
            == Success
        && data) {
        if (format == 32)
            out.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
        XFree(data);
    }
    return out;
}

QString titleOf(Display* d, Window w)
{
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QString title;
    if (XGetWindowProperty(d, w, atom(d, "_NET_WM_NAME"), 0, 1024, False, atom(d, "UTF8_STRING"), &actual, &format,
                           &count, &after, &data) == Success
        && data) {
        title = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
        XFree(data);
    }
    return title;
}

void sendToRoot(Display* d, Window w, const char* type, long l0, long l1 = 0, long l2 = 0)
{
    XEvent e {};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = atom(d, type);
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(d, False);
}

} // namespace

QList<Client> clients(qint64 pid)
{
    QList<Client> out;
    Display* d = X11Connection::display();
    if (!d)
        return out;
    for (unsigned long w : longs(d, DefaultRootWindow(d), "_NET_CLIENT_LIST_STACKING", XA_WINDOW)) {
        const std::vector<unsigned long> owner = longs(d, w, "_NET_WM_PID", XA_CARDINAL);
        if (owner.empty() || qint64(owner.front()) != pid)
            continue;
        Client c;
        c.id = w;
        c.pid = pid;
        c.title = titleOf(d, w);
        Window parent = None;
        if (XGetTransientForHint(d, w, &parent))
            c.transientFor = parent;
        const std::vector<unsigned long> state = longs(d, w, "WM_STATE", atom(d, "WM_STATE"));
        c.iconic = !state.empty() && state.front() == IconicState;
        out << c;
    }
    return out;
}

std::optional<Client> titled(qint64 pid, const QString& title)
{
    for (const Client& c : clients(pid)) {
        if (c.title == title)
            return c;
    }
    return std::nullopt;
}

bool settle()
{
    Display* d = X11Connection::display();
    if (!d)
        return false;
    // _NET_REQUEST_FRAME_EXTENTS of a window never mapped: the window
    // manager answers by setting _NET_FRAME_EXTENTS on it, after what came
    // before.
    const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    sendToRoot(d, probe, "_NET_REQUEST_FRAME_EXTENTS", 0);
    const bool answered = spinUntil([&] { return !longs(d, probe, "_NET_FRAME_EXTENTS", XA_CARDINAL).empty(); }, 10000);
    XDestroyWindow(d, probe);
    XSync(d, False);
    return answered;
}

bool above(qint64 pid, const QString& upper, const QString& lower)
{
    qsizetype up = -1, low = -1;
    const QList<Client> stack = clients(pid);
    for (qsizetype i = 0; i < stack.size(); ++i) {
        if (stack[i].title == upper)
            up = i;
        if (stack[i].title == lower)
            low = i;
    }
    return up >= 0 && low >= 0 && up > low;
}

unsigned long active()
{
    Display* d = X11Connection::display();
    if (!d)
        return 0;
    const std::vector<unsigned long> w = longs(d, DefaultRootWindow(d), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return w.empty() ? 0 : w.front();
}

bool clickTitleBar(unsigned long window)
{
    Display* d = X11Connection::display();
    XWindowAttributes a {};
    if (!d || !XGetWindowAttributes(d, window, &a))
        return false;
    const std::vector<unsigned long> frame = longs(d, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (frame.size() != 4 || frame[2] == 0)
        return false; // no title bar
    int x = 0, y = 0;
    Window child = None;
    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    // A third of the way along, clear of the title's buttons.
    XTestFakeMotionEvent(d, -1, x + a.width / 3, y - int(frame[2]) / 2, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    return true;
}

bool clickAt(unsigned long window, int x, int y)
{
    Display* d = X11Connection::display();
    XWindowAttributes a {};
    if (!d || !XGetWindowAttributes(d, window, &a))
        return false;
    int rootX = 0, rootY = 0;
    Window child = None;
    XTranslateCoordinates(d, window, DefaultRootWindow(d), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(d, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    return true;
}

void tapKey(unsigned long keysym)
{
    Display* d = X11Connection::display();
    if (!d)
        return;
    const KeyCode code = XKeysymToKeycode(d, keysym);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XSync(d, False);
}

void iconify(unsigned long window)
{
    Display* d = X11Connection::display();
    if (d)
        sendToRoot(d, window, "WM_CHANGE_STATE", IconicState);
}

void maximize(unsigned long window)
{
    Display* d = X11Connection::display();
    if (d)
        sendToRoot(d, window, "_NET_WM_STATE", 1 /* add */, long(atom(d, "_NET_WM_STATE_MAXIMIZED_VERT")),
                   long(atom(d, "_NET_WM_STATE_MAXIMIZED_HORZ")));
}

bool maximized(unsigned long window)
{
    Display* d = X11Connection::display();
    if (!d)
        return false;
    const std::vector<unsigned long> states = longs(d, window, "_NET_WM_STATE", XA_ATOM);
    const auto has = [&](const char* name) {
        return std::find(states.begin(), states.end(), atom(d, name)) != states.end();
    };
    return has("_NET_WM_STATE_MAXIMIZED_VERT") && has("_NET_WM_STATE_MAXIMIZED_HORZ");
}

QStringList allowedActions(unsigned long window)
{
    QStringList names;
    Display* d = X11Connection::display();
    if (!d)
        return names;
    for (unsigned long a : longs(d, window, "_NET_WM_ALLOWED_ACTIONS", XA_ATOM)) {
        if (char* name = XGetAtomName(d, Atom(a))) {
            names << QString::fromLatin1(name);
            XFree(name);
        }
    }
    return names;
}

void close(unsigned long window)
{
    Display* d = X11Connection::display();
    if (d)
        sendToRoot(d, window, "_NET_CLOSE_WINDOW", CurrentTime, 2);
}

} // namespace WindowStack
