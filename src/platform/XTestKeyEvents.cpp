#include "platform/XTestKeyEvents.h"

#include "platform/X11Connection.h"

#include <QHash>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <optional>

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
    case KeyEvents::Key::Insert: return XK_Insert;
    case KeyEvents::Key::Y: return XK_y;
    }
    return NoSymbol;
}

// The key symbol that types a character: Latin-1 as itself, the rest of
// Unicode in the 0x01000000 range.
KeySym keysymOfChar(char32_t c)
{
    if (c == '\n' || c == '\r')
        return XK_Return;
    if (c == '\t')
        return XK_Tab;
    if (c < 0x20 || (c >= 0x7f && c < 0xa0))
        return NoSymbol;
    if (c < 0x100)
        return KeySym(c);
    return KeySym(0x01000000 | c);
}

// The core keyboard mapping, read afresh from the server.
struct CoreKeymap {
    int minCode = 0;
    int maxCode = 0;
    int perCode = 0;
    KeySym* syms = nullptr;

    explicit CoreKeymap(Display* dpy)
    {
        XDisplayKeycodes(dpy, &minCode, &maxCode);
        syms = XGetKeyboardMapping(dpy, KeyCode(minCode), maxCode - minCode + 1, &perCode);
    }
    ~CoreKeymap()
    {
        if (syms)
            XFree(syms);
    }
    CoreKeymap(const CoreKeymap&) = delete;
    CoreKeymap& operator=(const CoreKeymap&) = delete;

    KeySym at(int code, int index) const
    {
        return index < perCode ? syms[(code - minCode) * perCode + index] : NoSymbol;
    }
    bool empty(int code) const
    {
        for (int i = 0; i < perCode; ++i) {
            if (at(code, i) != NoSymbol)
                return false;
        }
        return true;
    }
};

// The group in use as the core map holds it: the first two groups, two
// levels each; a later one reads as the first.
int coreGroup(const XkbStateRec& state)
{
    return state.group < 2 ? state.group : 0;
}

struct Press {
    KeyCode code = 0;
    bool shift = false;
};

} // namespace

KeyCode XTestKeyEvents::chordKey(Display* dpy, KeySym sym)
{
    // Read afresh: the layouts may have changed since the last chord.
    const CoreKeymap map(dpy);
    if (!map.syms)
        return 0;
    XkbStateRec state {};
    XkbGetState(dpy, XkbUseCoreKbd, &state);
    const int group = coreGroup(state);
    for (int code = map.minCode; code <= map.maxCode; ++code) {
        if (map.at(code, 2 * group) == sym)
            return KeyCode(code);
    }
    if (const KeyCode kept = m_chordKeys.value(sym); kept != 0 && map.at(kept, 0) == sym)
        return kept;
    for (int code = map.maxCode; code >= map.minCode; --code) {
        if (map.empty(code)) {
            // Shifted, the capital, as on a key of its own: a terminal's
            // Ctrl+Shift+V is no Ctrl+V.
            KeySym cases[2] = {NoSymbol, NoSymbol};
            XConvertCase(sym, &cases[0], &cases[1]);
            XChangeKeyboardMapping(dpy, code, 2, cases, 1);
            XSync(dpy, False);
            m_chordKeys.insert(sym, KeyCode(code));
            return KeyCode(code);
        }
    }
    return 0;
}

qsizetype XTestKeyEvents::typeText(const QString& text)
{
    if (!available() || text.isEmpty())
        return 0;
    Display* dpy = X11Connection::display();
    const CoreKeymap map(dpy);
    if (!map.syms)
        return 0;
    XkbStateRec state {};
    XkbGetState(dpy, XkbUseCoreKbd, &state);
    const int group = coreGroup(state);
    const bool capsLock = state.locked_mods & LockMask;
    const KeyCode shiftCode = XKeysymToKeycode(dpy, XK_Shift_L);

    QList<int> spare;
    for (int code = map.maxCode; code >= map.minCode; --code) {
        if (map.empty(code))
            spare.append(code);
    }
    QHash<KeySym, KeyCode> borrowed;

    const auto find = [&](KeySym sym) -> std::optional<Press> {
        if (const auto it = borrowed.constFind(sym); it != borrowed.cend())
            return Press {*it, false};
        for (int code = map.minCode; code <= map.maxCode; ++code) {
            for (int level = 0; level < 2; ++level) {
                if (map.at(code, 2 * group + level) == sym) {
                    bool shift = level == 1;
                    KeySym lower = NoSymbol, upper = NoSymbol;
                    XConvertCase(sym, &lower, &upper);
                    if (capsLock && lower != upper)
                        shift = !shift;
                    return Press {KeyCode(code), shift};
                }
            }
        }
        // Not on the layout: a spare key carries it on both levels.
        if (spare.isEmpty() || shiftCode == 0)
            return std::nullopt;
        const KeyCode code = KeyCode(spare.takeLast());
        KeySym both[2] = {sym, sym};
        XChangeKeyboardMapping(dpy, code, 2, both, 1);
        borrowed.insert(sym, code);
        if (!m_borrowed.contains(code))
            m_borrowed.append(code);
        return Press {code, false};
    };

    qsizetype done = 0;
    while (done < text.size()) {
        char32_t c = text.at(done).unicode();
        qsizetype units = 1;
        if (text.at(done).isHighSurrogate() && done + 1 < text.size() && text.at(done + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(done), text.at(done + 1));
            units = 2;
        }
        const KeySym sym = keysymOfChar(c);
        if (sym != NoSymbol) {
            std::optional<Press> press = find(sym);
            if (!press)
                break;
            // A line break adds a line: Return alone would send or run
            // what is there.
            if (sym == XK_Return) {
                if (shiftCode == 0)
                    break;
                press->shift = true;
            }
            if (press->shift)
                XTestFakeKeyEvent(dpy, shiftCode, True, CurrentTime);
            XTestFakeKeyEvent(dpy, press->code, True, CurrentTime);
            XTestFakeKeyEvent(dpy, press->code, False, CurrentTime);
            if (press->shift)
                XTestFakeKeyEvent(dpy, shiftCode, False, CurrentTime);
        }
        done += units;
    }
    XSync(dpy, False);
    return done;
}

void XTestKeyEvents::releaseSpareKeys()
{
    Display* dpy = X11Connection::display();
    if (!dpy || m_borrowed.isEmpty())
        return;
    KeySym none[2] = {NoSymbol, NoSymbol};
    for (const unsigned char code : std::as_const(m_borrowed))
        XChangeKeyboardMapping(dpy, code, 2, none, 1);
    m_borrowed.clear();
    XSync(dpy, False);
}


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

bool XTestKeyEvents::modifiersHeld()
{
    Display* dpy = X11Connection::display();
    if (!dpy)
        return false;
    char keys[32] = {};
    XQueryKeymap(dpy, keys);
    XModifierKeymap* map = XGetModifierMapping(dpy);
    if (!map)
        return false;
    bool held = false;
    for (int i = 0; i < 8 * map->max_keypermod && !held; ++i) {
        const KeyCode code = map->modifiermap[i];
        // Keys down, not locks on: Caps Lock counts only while pressed.
        held = code != 0 && (keys[code / 8] & (1 << (code % 8)));
    }
    XFreeModifiermap(map);
    return held;
}

bool XTestKeyEvents::post(Key key, bool down)
{
    if (!available())
        return false;
    Display* dpy = X11Connection::display();
    // A chord's letter goes on the key that has it in the layout in use:
    // elsewhere it would reach the target as that layout's letter, which
    // Emacs takes for no Ctrl+Y, and toolkits for no Ctrl+V where a layout
    // of another script is alone.
    const bool letter = key == Key::V || key == Key::Y;
    KeyCode code = letter ? chordKey(dpy, keysymOf(key)) : XKeysymToKeycode(dpy, keysymOf(key));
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
