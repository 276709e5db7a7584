#include "platform/X11WindowButtons.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPlatformSurfaceEvent>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The Motif window manager hints, as window managers read them.
constexpr unsigned long hintsFunctions = 1L << 0;
constexpr unsigned long hintsDecorations = 1L << 1;
constexpr unsigned long functionMove = 1L << 2;
constexpr unsigned long decorationBorder = 1L << 1;
constexpr unsigned long decorationTitle = 1L << 3;

void writeHints(QWindow* window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* dpy = x11 ? x11->display() : nullptr;
    if (!dpy || !window->handle())
        return;
    const Atom hints = XInternAtom(dpy, "_MOTIF_WM_HINTS", False);
    // flags, functions, decorations, input mode, status
    const long value[5] = {long(hintsFunctions | hintsDecorations), long(functionMove),
                           long(decorationBorder | decorationTitle), 0, 0};
    XChangeProperty(dpy, Window(window->winId()), hints, hints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value), 5);
    XFlush(dpy);
}

// Writes the hints each time the window's X window is made, before it is
// mapped, after Qt has written its own.
class Keeper : public QObject {
public:
    explicit Keeper(QWindow* window)
        : QObject(window)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::PlatformSurface
            && static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType()
                == QPlatformSurfaceEvent::SurfaceCreated)
            writeHints(static_cast<QWindow*>(watched));
        return false;
    }
};

} // namespace

namespace X11WindowButtons {

void moveOnly(QWindow* window)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb")
        || window->findChild<Keeper*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    window->installEventFilter(new Keeper(window));
    writeHints(window);
}

} // namespace X11WindowButtons
