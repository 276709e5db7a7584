#include "platform/X11HotKeyService.h"

#include "platform/X11Connection.h"

#include <QSocketNotifier>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <utility>

namespace {

// X errors on our connection are collected instead of ending the process
// (Xlib's default handler exits). The handler is process-wide, so it is
// installed only around our own requests and hands other displays on.
Display* trapDisplay = nullptr;
int trappedError = 0;
XErrorHandler previousHandler = nullptr;

int trapHandler(Display* d, XErrorEvent* e)
{
    if (d == trapDisplay) {
        if (trappedError == 0)
            trappedError = e->error_code;
        return 0;
    }
    return previousHandler ? previousHandler(d, e) : 0;
}

class ErrorTrap {
public:
    explicit ErrorTrap(Display* d)
        : display_(d)
    {
        trapDisplay = d;
        trappedError = 0;
        previousHandler = XSetErrorHandler(trapHandler);
    }
    // Waits for the server's answers; returns the first error code, 0 when none.
    int finish()
    {
        XSync(display_, False);
        XSetErrorHandler(previousHandler);
        previousHandler = nullptr;
        trapDisplay = nullptr;
        return trappedError;
    }
    ~ErrorTrap()
    {
        if (trapDisplay == display_)
            finish();
    }

private:
    Display* display_;
};

constexpr unsigned int modifierBits = ShiftMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;
// Every modifier bit of the core protocol, Lock included.
constexpr unsigned int allModifierBits = modifierBits | LockMask;

} // namespace

unsigned long X11HotKeyService::keysymFor(quint32 keyCode)
{
    switch (keyCode) {
    case 0: return XK_a;
    case 11: return XK_b;
    case 8: return XK_c;
    case 2: return XK_d;
    case 14: return XK_e;
    case 3: return XK_f;
    case 5: return XK_g;
    case 4: return XK_h;
    case 34: return XK_i;
    case 38: return XK_j;
    case 40: return XK_k;
    case 37: return XK_l;
    case 46: return XK_m;
    case 45: return XK_n;
    case 31: return XK_o;
    case 35: return XK_p;
    case 12: return XK_q;
    case 15: return XK_r;
    case 1: return XK_s;
    case 17: return XK_t;
    case 32: return XK_u;
    case 9: return XK_v;
    case 13: return XK_w;
    case 7: return XK_x;
    case 16: return XK_y;
    case 6: return XK_z;
    case 18: return XK_1;
    case 19: return XK_2;
    case 20: return XK_3;
    case 21: return XK_4;
    case 23: return XK_5;
    case 22: return XK_6;
    case 26: return XK_7;
    case 28: return XK_8;
    case 25: return XK_9;
    case 29: return XK_0;
    case 49: return XK_space;
    case 36: return XK_Return;
    case 48: return XK_Tab;
    case 53: return XK_Escape;
    case 51: return XK_BackSpace;
    case 117: return XK_Delete;
    case 115: return XK_Home;
    case 119: return XK_End;
    case 116: return XK_Page_Up;
    case 121: return XK_Page_Down;
    case 123: return XK_Left;
    case 124: return XK_Right;
    case 125: return XK_Down;
    case 126: return XK_Up;
    case 122: return XK_F1;
    case 120: return XK_F2;
    case 99: return XK_F3;
    case 118: return XK_F4;
    case 96: return XK_F5;
    case 97: return XK_F6;
    case 98: return XK_F7;
    case 100: return XK_F8;
    case 101: return XK_F9;
    case 109: return XK_F10;
    case 103: return XK_F11;
    case 111: return XK_F12;
    case 105: return XK_F13;
    case 107: return XK_F14;
    case 113: return XK_F15;
    case 106: return XK_F16;
    case 64: return XK_F17;
    case 79: return XK_F18;
    case 80: return XK_F19;
    case 90: return XK_F20;
    case 50: return XK_grave;
    case 27: return XK_minus;
    case 24: return XK_equal;
    case 33: return XK_bracketleft;
    case 30: return XK_bracketright;
    case 42: return XK_backslash;
    case 41: return XK_semicolon;
    case 39: return XK_apostrophe;
    case 43: return XK_comma;
    case 47: return XK_period;
    case 44: return XK_slash;
    default: return 0;
    }
}

std::optional<quint32> X11HotKeyService::keyCodeFor(unsigned long keysym)
{
    // Letters are stored by their key, whatever the case.
    if (keysym >= XK_A && keysym <= XK_Z)
        keysym += XK_a - XK_A;
    static const QHash<unsigned long, quint32> codes = [] {
        QHash<unsigned long, quint32> h;
        for (quint32 code = 0; code < 128; ++code) {
            if (const unsigned long sym = keysymFor(code))
                h.insert(sym, code);
        }
        return h;
    }();
    const auto it = codes.constFind(keysym);
    if (it == codes.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<quint32> X11HotKeyService::keyCodeForScanCode(quint32 scanCode)
{
    Display* display = X11Connection::display();
    if (!display || scanCode < 8 || scanCode > 255)
        return std::nullopt;
    return keyCodeFor(XkbKeycodeToKeysym(display, KeyCode(scanCode), 0, 0));
}

X11HotKeyService::X11HotKeyService(QObject* parent)
    : QObject(parent)
{
    display_ = XOpenDisplay(nullptr);
    if (!display_)
        return;
    root_ = DefaultRootWindow(display_);
    // A held key then repeats as presses only, which are dropped below.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display_, True, &supported);
    detectableRepeat_ = supported;
    loadModifierMasks();
    notifier_ = new QSocketNotifier(ConnectionNumber(display_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &X11HotKeyService::readEvents);
    heldBeforeWatch_.setInterval(100);
    connect(&heldBeforeWatch_, &QTimer::timeout, this, &X11HotKeyService::watchHeldBefore);
}

X11HotKeyService::~X11HotKeyService()
{
    if (!display_)
        return;
    if (!suspended_) {
        for (const auto& g : std::as_const(grabs_))
            letGo(*g);
    }
    delete notifier_;
    XCloseDisplay(display_);
}

void X11HotKeyService::loadModifierMasks()
{
    XModifierKeymap* map = XGetModifierMapping(display_);
    if (map) {
        for (int mod = 0; mod < 8; ++mod) {
            for (int k = 0; k < map->max_keypermod; ++k) {
                const KeyCode kc = map->modifiermap[mod * map->max_keypermod + k];
                if (kc == 0)
                    continue;
                const KeySym sym = XkbKeycodeToKeysym(display_, kc, 0, 0);
                const unsigned int bit = 1u << mod;
                if (sym == XK_Super_L || sym == XK_Super_R)
                    superMask_ |= bit;
                else if (sym == XK_Alt_L || sym == XK_Alt_R)
                    altMask_ |= bit;
                else if (sym == XK_Num_Lock)
                    numLockMask_ |= bit;
            }
        }
        XFreeModifiermap(map);
    }
    // Usual layout when the server's map does not say.
    if (!superMask_)
        superMask_ = Mod4Mask;
    if (!altMask_)
        altMask_ = Mod1Mask;
    if (!numLockMask_)
        numLockMask_ = Mod2Mask;
}

X11HotKeyService::Grab* X11HotKeyService::findGrab(unsigned int keycode, unsigned int mods, bool anyModifiers)
{
    for (const auto& g : std::as_const(grabs_)) {
        if (g->keycode == keycode && g->mods == mods && g->anyModifiers == anyModifiers)
            return g.get();
    }
    return nullptr;
}

bool X11HotKeyService::grab(unsigned int keycode, unsigned int mods)
{
    const unsigned int variants[] = {0, LockMask, numLockMask_, LockMask | numLockMask_};
    ErrorTrap trap(display_);
    for (const unsigned int extra : variants)
        XGrabKey(display_, int(keycode), mods | extra, root_, False, GrabModeAsync, GrabModeAsync);
    if (trap.finish() == 0)
        return true;
    // Taken by another client (BadAccess): take back what we did get.
    ungrab(keycode, mods);
    return false;
}

bool X11HotKeyService::grabWithAnyModifiers(unsigned int keycode)
{
    {
        ErrorTrap trap(display_);
        XGrabKey(display_, int(keycode), AnyModifier, root_, False, GrabModeAsync, GrabModeAsync);
        if (trap.finish() == 0)
            return true;
    }
    // Another client holds the key with some modifiers (a desktop's own
    // shortcut; the server then grabs none): every other combination, one
    // by one, those it holds failing.
    if (!grab(keycode, 0))
        return false;
    ErrorTrap trap(display_);
    for (unsigned int mods = 1; mods <= allModifierBits; ++mods)
        XGrabKey(display_, int(keycode), mods, root_, False, GrabModeAsync, GrabModeAsync);
    trap.finish();
    return true;
}

bool X11HotKeyService::take(const Grab& g)
{
    return g.anyModifiers ? grabWithAnyModifiers(g.keycode) : grab(g.keycode, g.mods);
}

void X11HotKeyService::letGo(const Grab& g)
{
    if (!g.anyModifiers) {
        ungrab(g.keycode, g.mods);
        return;
    }
    ErrorTrap trap(display_);
    XUngrabKey(display_, int(g.keycode), AnyModifier, root_);
    trap.finish();
}

bool X11HotKeyService::isDown(unsigned int keycode)
{
    char keys[32] = {};
    XQueryKeymap(display_, keys);
    return keycode < 256 && (keys[keycode / 8] & (1 << (keycode % 8)));
}

bool X11HotKeyService::grabFresh(Grab& g)
{
    // Down before and after the grab: held from before it, so the next
    // press event is the key's repeat. (Down only after: a real press, whose
    // event comes.)
    const bool downBefore = isDown(g.keycode);
    if (!take(g))
        return false;
    if (downBefore && isDown(g.keycode)) {
        g.down = true;
        g.heldBefore = true;
        heldBeforeWatch_.start();
    }
    return true;
}

void X11HotKeyService::watchHeldBefore()
{
    char keys[32] = {};
    XQueryKeymap(display_, keys);
    // The events the server sent before it answered are still of the key
    // held from before (its release among them).
    readEvents();
    bool waiting = false;
    for (const auto& g : std::as_const(grabs_)) {
        if (!g->heldBefore)
            continue;
        if (keys[g->keycode / 8] & (1 << (g->keycode % 8))) {
            waiting = true;
        } else {
            g->heldBefore = false;
            g->down = false;
        }
    }
    if (!waiting)
        heldBeforeWatch_.stop();
}

bool X11HotKeyService::keyDown()
{
    if (!display_ || suspended_)
        return false;
    // Only a key whose press came to us is held by our grab.
    return std::any_of(grabs_.cbegin(), grabs_.cend(),
                       [this](const auto& g) { return g->down && isDown(g->keycode); });
}

void X11HotKeyService::ungrab(unsigned int keycode, unsigned int mods)
{
    const unsigned int variants[] = {0, LockMask, numLockMask_, LockMask | numLockMask_};
    ErrorTrap trap(display_);
    for (const unsigned int extra : variants)
        XUngrabKey(display_, int(keycode), mods | extra, root_);
    trap.finish();
}

quint64 X11HotKeyService::registerKey(quint32 id, quint32 keyCode, quint32 modifiers, Handler handler)
{
    return registerGrab(id, keyCode, modifiers, false, std::move(handler));
}

quint64 X11HotKeyService::registerKeyWithAnyModifiers(quint32 id, quint32 keyCode, Handler handler)
{
    return registerGrab(id, keyCode, 0, true, std::move(handler));
}

quint64 X11HotKeyService::registerGrab(quint32 id, quint32 keyCode, quint32 modifiers, bool anyModifiers,
                                       Handler handler)
{
    if (!display_)
        return 0;
    const KeySym sym = keysymFor(keyCode);
    if (sym == 0)
        return 0;
    const KeyCode keycode = XKeysymToKeycode(display_, sym);
    if (keycode == 0)
        return 0;
    unsigned int mods = 0;
    if (modifiers & 256)
        mods |= superMask_;
    if (modifiers & 512)
        mods |= ShiftMask;
    if (modifiers & 2048)
        mods |= altMask_;
    if (modifiers & 4096)
        mods |= ControlMask;

    const quint64 handle = nextHandle_++;
    if (Grab* existing = findGrab(keycode, mods, anyModifiers)) {
        // Re-registering one shortcut shares the grab; another shortcut on
        // the same keys is refused.
        for (const Registration& r : std::as_const(existing->registrations)) {
            if (r.id != id)
                return 0;
        }
        existing->registrations.append({handle, id, std::move(handler)});
        return handle;
    }
    auto g = std::make_shared<Grab>();
    g->keycode = keycode;
    g->mods = mods;
    g->anyModifiers = anyModifiers;
    // While suspended the grab is made on resume.
    const bool ok = suspended_ || grabFresh(*g);
    scheduleDrain();
    if (!ok)
        return 0;
    g->registrations.append({handle, id, std::move(handler)});
    grabs_.append(g);
    return handle;
}

void X11HotKeyService::unregisterKey(quint64 handle)
{
    if (!display_ || handle == 0)
        return;
    for (qsizetype i = 0; i < grabs_.size(); ++i) {
        Grab* g = grabs_[i].get();
        const auto removed = g->registrations.removeIf([&](const Registration& r) { return r.handle == handle; });
        if (removed == 0)
            continue;
        if (g->registrations.isEmpty()) {
            const std::shared_ptr<Grab> gone = grabs_.takeAt(i);
            if (!suspended_) {
                letGo(*gone);
                // What it let go of may be held for another registration
                // too (the cancel key with the modifiers of a shortcut on
                // the same key): those are taken again.
                for (const auto& other : std::as_const(grabs_)) {
                    if (other->keycode == gone->keycode)
                        take(*other);
                }
            }
            scheduleDrain();
        }
        return;
    }
}

void X11HotKeyService::setSuspended(bool suspended)
{
    if (!display_ || suspended == suspended_)
        return;
    suspended_ = suspended;
    for (const auto& g : std::as_const(grabs_)) {
        if (suspended) {
            letGo(*g);
            g->down = false;
            g->heldBefore = false;
        } else {
            grabFresh(*g); // a key taken meanwhile stays silent
        }
    }
    scheduleDrain();
}

void X11HotKeyService::scheduleDrain()
{
    // XSync may have pulled events into Xlib's queue without waking the notifier.
    if (display_ && XQLength(display_) > 0)
        QMetaObject::invokeMethod(this, &X11HotKeyService::readEvents, Qt::QueuedConnection);
}

void X11HotKeyService::dispatch(Grab* grab, Event event)
{
    if (grab->registrations.isEmpty())
        return;
    const Handler handler = grab->registrations.last().handler; // may unregister itself
    if (handler)
        handler(event);
}

void X11HotKeyService::readEvents()
{
    if (!display_)
        return;
    while (XPending(display_)) {
        XEvent ev;
        XNextEvent(display_, &ev);
        if (ev.type == KeyPress) {
            const unsigned int mods = ev.xkey.state & modifierBits & ~numLockMask_;
            // Keep a shared reference: a handler may unregister the grab.
            // The key with exactly these modifiers comes first; else one
            // held with any. (While a grabbed key is held, every key comes
            // here: the keyboard is ours until it is let go.)
            std::shared_ptr<Grab> g;
            for (const auto& candidate : std::as_const(grabs_)) {
                if (candidate->keycode != ev.xkey.keycode)
                    continue;
                if (!candidate->anyModifiers && candidate->mods == mods)
                    g = candidate;
                else if (candidate->anyModifiers && !g)
                    g = candidate;
            }
            if (!g || g->down)
                continue; // not ours, or auto-repeat of a held key
            g->down = true;
            dispatch(g.get(), Event::Pressed);
        } else if (ev.type == KeyRelease) {
            // Servers without detectable auto-repeat send release + press
            // pairs with one time stamp while a key is held. Elsewhere such
            // a pair is a real release and a new press that came within one
            // millisecond of each other (a busy server handles a quick
            // release and press of synthetic keys together).
            if (!detectableRepeat_ && XEventsQueued(display_, QueuedAfterReading)) {
                XEvent next;
                XPeekEvent(display_, &next);
                if (next.type == KeyPress && next.xkey.keycode == ev.xkey.keycode && next.xkey.time == ev.xkey.time) {
                    XNextEvent(display_, &next);
                    continue;
                }
            }
            std::shared_ptr<Grab> g;
            for (const auto& candidate : std::as_const(grabs_)) {
                if (candidate->keycode == ev.xkey.keycode && candidate->down)
                    g = candidate;
            }
            if (!g)
                continue;
            g->down = false;
            if (std::exchange(g->heldBefore, false))
                continue; // its press was never ours
            dispatch(g.get(), Event::Released);
        }
    }
}
