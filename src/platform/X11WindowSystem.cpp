#include "platform/X11WindowSystem.h"

#include "platform/DesktopEntryNames.h"
#include "platform/ProcessInfo.h"
#include "platform/X11Connection.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// One property of a window as raw items; empty when missing.
QByteArray readProperty(Display* dpy, Window w, const char* name, Atom type, int* format = nullptr)
{
    const Atom prop = XInternAtom(dpy, name, True);
    if (prop == None)
        return {};
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, w, prop, 0, 1024, False, type, &actualType, &actualFormat, &count,
                           &after, &data) != Success || !data) {
        return {};
    }
    QByteArray out;
    if (actualType != None && count > 0) {
        // Xlib hands 32-bit items back as longs.
        const int itemSize = actualFormat == 32 ? int(sizeof(long)) : actualFormat / 8;
        out = QByteArray(reinterpret_cast<const char*>(data), int(count) * itemSize);
    }
    if (format)
        *format = actualFormat;
    XFree(data);
    return out;
}

unsigned long firstLong(const QByteArray& bytes)
{
    if (bytes.size() < int(sizeof(long)))
        return 0;
    return *reinterpret_cast<const unsigned long*>(bytes.constData());
}

// A server timestamp: the time of a property change on a window of our own.
Time serverTime(Display* dpy)
{
    static Window probe = None;
    if (probe == None) {
        XSetWindowAttributes attrs {};
        attrs.event_mask = PropertyChangeMask;
        probe = XCreateWindow(dpy, DefaultRootWindow(dpy), -10, -10, 1, 1, 0, CopyFromParent,
                              InputOnly, CopyFromParent, CWEventMask, &attrs);
    }
    const Atom stamp = XInternAtom(dpy, "_VOCELLE_TIMESTAMP", False);
    XChangeProperty(dpy, probe, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent ev;
    XWindowEvent(dpy, probe, PropertyChangeMask, &ev);
    return ev.xproperty.time;
}

// True when an EWMH window manager runs: the root names a check window and
// that window names itself.
bool ewmhManaged(Display* dpy)
{
    const Window check = firstLong(readProperty(dpy, DefaultRootWindow(dpy), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW));
    return check != None && firstLong(readProperty(dpy, check, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW)) == check;
}

// The client window holding the keyboard focus: the focus window or its
// nearest ancestor with a WM_CLASS (toolkits focus child windows too).
Window focusedClient(Display* dpy)
{
    Window focus = None;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    const Window root = DefaultRootWindow(dpy);
    for (Window w = focus; w != None && w != PointerRoot && w != root;) {
        XClassHint hint {};
        if (XGetClassHint(dpy, w, &hint)) {
            if (hint.res_name)
                XFree(hint.res_name);
            if (hint.res_class)
                XFree(hint.res_class);
            return w;
        }
        Window rootOut = None, parent = None;
        Window* children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(dpy, w, &rootOut, &parent, &children, &n))
            break;
        if (children)
            XFree(children);
        w = parent;
    }
    return None;
}

// The 32-bit items of a property (atoms, windows, cardinals).
QList<unsigned long> readLongs(Display* dpy, Window w, const char* name, Atom type)
{
    const QByteArray bytes = readProperty(dpy, w, name, type);
    QList<unsigned long> out;
    const auto* items = reinterpret_cast<const unsigned long*>(bytes.constData());
    for (qsizetype i = 0; i < bytes.size() / qsizetype(sizeof(long)); ++i)
        out.append(items[i]);
    return out;
}

// Whether a client window belongs on the taskbar: not asking to be left off
// it, and not a dock, panel or desktop background.
bool onTaskbar(Display* dpy, Window w)
{
    const Atom skip = XInternAtom(dpy, "_NET_WM_STATE_SKIP_TASKBAR", True);
    if (skip != None && readLongs(dpy, w, "_NET_WM_STATE", XA_ATOM).contains(skip))
        return false;
    const Atom dock = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DOCK", True);
    const Atom desktop = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DESKTOP", True);
    for (unsigned long type : readLongs(dpy, w, "_NET_WM_WINDOW_TYPE", XA_ATOM)) {
        if ((dock != None && type == dock) || (desktop != None && type == desktop))
            return false;
    }
    return true;
}

// Without a window manager: the mapped, managed-looking top-level windows.
QList<Window> unmanagedTopLevels(Display* dpy)
{
    QList<Window> out;
    Window rootOut = None, parent = None;
    Window* children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &rootOut, &parent, &children, &n))
        return out;
    for (unsigned int i = 0; i < n; ++i) {
        XWindowAttributes attrs {};
        if (!XGetWindowAttributes(dpy, children[i], &attrs) || attrs.map_state != IsViewable
            || attrs.override_redirect) {
            continue;
        }
        XClassHint hint {};
        if (!XGetClassHint(dpy, children[i], &hint))
            continue;
        if (hint.res_name)
            XFree(hint.res_name);
        if (hint.res_class)
            XFree(hint.res_class);
        out.append(children[i]);
    }
    if (children)
        XFree(children);
    return out;
}

} // namespace

QList<RunningApp> X11WindowSystem::runningApps()
{
    QList<RunningApp> apps;
    Display* dpy = X11Connection::display();
    if (!dpy)
        return apps;
    QList<Window> windows;
    if (ewmhManaged(dpy)) {
        for (unsigned long w : readLongs(dpy, DefaultRootWindow(dpy), "_NET_CLIENT_LIST", XA_WINDOW))
            windows.append(Window(w));
    } else {
        windows = unmanagedTopLevels(dpy);
    }
    const DesktopEntryNames::Catalog names;
    for (Window w : windows) {
        if (!onTaskbar(dpy, w))
            continue;
        std::optional<RunningApp> app = appOfWindow(w);
        if (!app || app->appId.isEmpty())
            continue;
        if (const std::optional<QString> named = names.name(app->appId, app->name))
            app->name = *named;
        apps.append(*app);
    }
    return apps;
}

std::optional<RunningApp> X11WindowSystem::appOfWindow(quint64 window)
{
    Display* dpy = X11Connection::display();
    if (!dpy || window == 0)
        return std::nullopt;
    RunningApp app;
    app.window = window;
    app.pid = qint64(firstLong(readProperty(dpy, window, "_NET_WM_PID", XA_CARDINAL)));

    XClassHint hint {};
    if (XGetClassHint(dpy, window, &hint)) {
        app.name = QString::fromLocal8Bit(hint.res_class ? hint.res_class : "");
        if (hint.res_name)
            XFree(hint.res_name);
        if (hint.res_class)
            XFree(hint.res_class);
    }
    // A toolkit's desktop-file id, the first that names a desktop file that
    // exists: Qt 6.8 fills both with the executable's name for a program
    // that names none, where the WM_CLASS class says more.
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    QString id;
    for (const char* property : {"_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE"}) {
        QString named = QString::fromUtf8(readProperty(dpy, window, property, utf8)).trimmed();
        if (named.endsWith(QLatin1String(".desktop")))
            named.chop(8);
        if (!named.isEmpty() && !named.contains(QLatin1Char('/'))
            && !QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                       QStringLiteral("applications/%1.desktop").arg(named)).isEmpty()) {
            id = named;
            break;
        }
    }
    app.appId = (id.isEmpty() ? app.name : id).toLower();
    return app;
}

std::optional<RunningApp> X11WindowSystem::frontmostApp()
{
    Display* dpy = X11Connection::display();
    if (!dpy)
        return std::nullopt;
    // The window manager's word first; without one that says, the window
    // with the keyboard focus.
    if (ewmhManaged(dpy)) {
        const Window active = firstLong(readProperty(dpy, DefaultRootWindow(dpy), "_NET_ACTIVE_WINDOW", XA_WINDOW));
        if (active != None)
            return appOfWindow(active);
    }
    const Window focused = focusedClient(dpy);
    if (focused == None)
        return std::nullopt;
    return appOfWindow(focused);
}

bool X11WindowSystem::activate(const RunningApp& app)
{
    Display* dpy = X11Connection::display();
    if (!dpy || app.window == 0)
        return false;
    XEvent ev {};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = Window(app.window);
    ev.xclient.message_type = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 1; // source: an application
    ev.xclient.data.l[1] = long(serverTime(dpy));
    ev.xclient.data.l[2] = 0;
    const bool sent = XSendEvent(dpy, DefaultRootWindow(dpy), False,
                                 SubstructureRedirectMask | SubstructureNotifyMask, &ev) != 0;
    XFlush(dpy);
    return sent;
}

bool X11WindowSystem::runsTerminal(const RunningApp& app)
{
    return ProcessInfo::holdsTerminal(app.pid);
}

QCoro::Task<std::optional<bool>> X11WindowSystem::answersPing(quint64 window, int ms)
{
    Display* main = X11Connection::display();
    if (!main || window == 0)
        co_return std::nullopt;
    const Atom ping = XInternAtom(main, "_NET_WM_PING", False);
    const Atom protocolsAtom = XInternAtom(main, "WM_PROTOCOLS", False);
    Atom* protocols = nullptr;
    int count = 0;
    bool supported = false;
    if (XGetWMProtocols(main, Window(window), &protocols, &count)) {
        for (int i = 0; i < count; ++i)
            supported = supported || protocols[i] == ping;
        XFree(protocols);
    }
    if (!supported)
        co_return std::nullopt;

    // A connection of its own, listening on the root window, where the
    // answer comes back (toolkits send it for substructure or for structure
    // notification); nothing else reads its events.
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        co_return std::nullopt;
    const Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask | StructureNotifyMask);
    static long stamp = 0;
    const long mine = ++stamp;
    XEvent ev {};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = Window(window);
    ev.xclient.message_type = protocolsAtom;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(ping);
    ev.xclient.data.l[1] = mine;
    ev.xclient.data.l[2] = long(window);
    XSendEvent(dpy, Window(window), False, NoEventMask, &ev);
    XFlush(dpy);

    QElapsedTimer clock;
    clock.start();
    bool answered = false;
    while (!answered && clock.elapsed() < ms) {
        auto pause = QCoro::sleepFor(std::chrono::milliseconds(20));
        co_await pause;
        XEvent got;
        while (XCheckTypedWindowEvent(dpy, root, ClientMessage, &got)) {
            answered = answered
                || (got.xclient.message_type == protocolsAtom && Atom(got.xclient.data.l[0]) == ping
                    && got.xclient.data.l[1] == mine && Window(got.xclient.data.l[2]) == Window(window));
        }
    }
    XCloseDisplay(dpy);
    co_return answered;
}
