#include "platform/XTestKeyEvents.h"

#include "platform/X11Connection.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// The evdev key code of the key at the V position, for keymaps without a "v".
constexpr KeyCode kFallbackV = 55;

KeySym keysymOf(KeyEvents::Key key)
{
    switch (key) {
    case KeyEvents::Key::Control: return XK_Control_L;
    case KeyEvents::Key::Shift: return XK_Shift_L;
    case KeyEvents::Key::V: return XK_v;
    case KeyEvents::Key::Return: return XK_Return;
    }
    return NoSymbol;
}

} // namespace

bool XTestKeyEvents::available()
{
    static const bool present = [] {
        Display* dpy = X11Connection::display();
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        return dpy && XTestQueryExtension(dpy, &eventBase, &errorBase, &major, &minor);
    }();
    return present;
}

void XTestKeyEvents::releaseHeldModifiers()
{
    Display* dpy = X11Connection::display();
    if (!dpy)
        return;
    char keys[32] = {};
    XQueryKeymap(dpy, keys);
    XModifierKeymap* map = XGetModifierMapping(dpy);
    if (!map)
        return;
    for (int i = 0; i < 8 * map->max_keypermod; ++i) {
        const KeyCode code = map->modifiermap[i];
        if (code != 0 && (keys[code / 8] & (1 << (code % 8))))
            XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    }
    XFreeModifiermap(map);
    XSync(dpy, False);
}

bool XTestKeyEvents::post(Key key, bool down)
{
    if (!available())
        return false;
    Display* dpy = X11Connection::display();
    KeyCode code = XKeysymToKeycode(dpy, keysymOf(key));
    if (code == 0 && key == Key::V)
        code = kFallbackV;
    if (code == 0)
        return false;
    return XTestFakeKeyEvent(dpy, code, down ? True : False, CurrentTime) != 0;
}

void XTestKeyEvents::flush()
{
    if (Display* dpy = X11Connection::display())
        XSync(dpy, False);
}
