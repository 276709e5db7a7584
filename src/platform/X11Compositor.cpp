#include "platform/X11Compositor.h"

#include "platform/X11Connection.h"

#include <X11/Xlib.h>

#include <string>

namespace X11Compositor {

bool running()
{
    Display* display = X11Connection::display();
    if (!display)
        return false;
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.c_str(), False);
    return selection != None && XGetSelectionOwner(display, selection) != None;
}

} // namespace X11Compositor
