#include "platform/X11InputShape.h"

#include <QGuiApplication>
#include <QRegion>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shapeconst.h>

#include <vector>

namespace X11InputShape {

bool set(QWindow* window, const QRegion& region)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    // Qt's own connection, so the request follows Qt's own shape requests
    // for the window in order.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* dpy = x11 ? x11->display() : nullptr;
    if (!dpy)
        return false;
    std::vector<XRectangle> rectangles;
    rectangles.reserve(std::size_t(region.rectCount()));
    for (const QRect& r : region) {
        rectangles.push_back({short(r.x()), short(r.y()), static_cast<unsigned short>(r.width()),
                              static_cast<unsigned short>(r.height())});
    }
    const XserverRegion shape = XFixesCreateRegion(dpy, rectangles.data(), int(rectangles.size()));
    XFixesSetWindowShapeRegion(dpy, Window(window->winId()), ShapeInput, 0, 0, shape);
    XFixesDestroyRegion(dpy, shape);
    XFlush(dpy);
    return true;
}

} // namespace X11InputShape
