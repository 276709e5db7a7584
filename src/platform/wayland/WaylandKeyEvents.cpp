#include "platform/wayland/WaylandKeyEvents.h"

#include "platform/wayland/WaylandConnection.h"

#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <QElapsedTimer>
#include <QThread>

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

quint32 keysymOf(KeyEvents::Key key)
{
    switch (key) {
    case KeyEvents::Key::Control:
        return XKB_KEY_Control_L;
    case KeyEvents::Key::Shift:
        return XKB_KEY_Shift_L;
    case KeyEvents::Key::V:
        return XKB_KEY_v;
    case KeyEvents::Key::Return:
        return XKB_KEY_Return;
    case KeyEvents::Key::Insert:
        return XKB_KEY_Insert;
    case KeyEvents::Key::Y:
        return XKB_KEY_y;
    }
    return 0;
}

quint32 nowMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return quint32(clock.elapsed());
}

} // namespace

WaylandKeyEvents::WaylandKeyEvents(WaylandConnection* connection)
    : connection_(connection)
{
}

WaylandKeyEvents::~WaylandKeyEvents()
{
    if (keyboard_)
        zwp_virtual_keyboard_v1_destroy(keyboard_);
    if (state_)
        xkb_state_unref(state_);
    if (keymap_)
        xkb_keymap_unref(keymap_);
    if (context_)
        xkb_context_unref(context_);
}

bool WaylandKeyEvents::available()
{
    return ensureKeyboard();
}

bool WaylandKeyEvents::ensureKeyboard()
{
    if (keyboard_)
        return connection_ && connection_->connected();
    if (failed_ || !connection_ || !connection_->virtualKeyboards() || !connection_->seat())
        return false;
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // The layout the user's keyboard has, as the session tells it.
    const QByteArray layout = qEnvironmentVariable("XKB_DEFAULT_LAYOUT", QStringLiteral("us")).toUtf8();
    const QByteArray variant = qEnvironmentVariable("XKB_DEFAULT_VARIANT").toUtf8();
    const xkb_rule_names names {"evdev", "pc105", layout.constData(), variant.isEmpty() ? nullptr : variant.constData(),
                                nullptr};
    keymap_ = context_ ? xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
    if (!keymap_) {
        failed_ = true;
        return false;
    }
    char* text = xkb_keymap_get_as_string(keymap_, XKB_KEYMAP_FORMAT_TEXT_V1);
    baseKeymap_ = QByteArray(text);
    std::free(text);
    indexKeymap();
    // The paste chords' keys stay on the keyboard: a layout of another
    // script (one with no "v") gets spare keys for them.
    QList<quint32> missing;
    for (const KeyEvents::Key key : {Key::Control, Key::Shift, Key::V, Key::Return, Key::Insert, Key::Y}) {
        if (!places_.contains(keysymOf(key)))
            missing.append(keysymOf(key));
    }
    chordKeysOff_ = QSet<quint32>(missing.cbegin(), missing.cend());
    if (!missing.isEmpty()) {
        QList<quint32> codes;
        const QByteArray withChords = keymapWithSpareKeys(keymap_, missing, &codes);
        xkb_keymap* whole = xkb_keymap_new_from_string(context_, withChords.constData(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                                       XKB_KEYMAP_COMPILE_NO_FLAGS);
        if (whole) {
            xkb_keymap_unref(keymap_);
            keymap_ = whole;
            baseKeymap_ = withChords;
            indexKeymap();
        }
    }
    state_ = xkb_state_new(keymap_);
    keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(connection_->virtualKeyboards(),
                                                                        connection_->seat());
    if (!sendKeymap(baseKeymap_)) {
        failed_ = true;
        return false;
    }
    // The compositor may take the first key of a new keyboard as the one
    // that makes it the seat's keyboard: a lone Shift tap goes first.
    if (shiftKeycode_) {
        sendKey(shiftKeycode_, true);
        sendKey(shiftKeycode_, false);
    }
    return connection_->roundtrip();
}

void WaylandKeyEvents::indexKeymap()
{
    places_.clear();
    const xkb_keycode_t min = xkb_keymap_min_keycode(keymap_);
    const xkb_keycode_t max = xkb_keymap_max_keycode(keymap_);
    for (xkb_keycode_t code = min; code <= max; ++code) {
        if (xkb_keymap_num_layouts_for_key(keymap_, code) == 0)
            continue;
        const xkb_level_index_t levels = std::min<xkb_level_index_t>(xkb_keymap_num_levels_for_key(keymap_, code, 0), 2);
        for (xkb_level_index_t level = 0; level < levels; ++level) {
            const xkb_keysym_t* syms = nullptr;
            const int n = xkb_keymap_key_get_syms_by_level(keymap_, code, 0, level, &syms);
            if (n == 1 && !places_.contains(syms[0]))
                places_.insert(syms[0], {code, level});
        }
    }
    shiftKeycode_ = places_.value(XKB_KEY_Shift_L).keycode;
}

bool WaylandKeyEvents::sendKeymap(const QByteArray& text)
{
    const int fd = memfd_create("vocelle-keymap", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    const QByteArray data = text + '\0';
    bool ok = ::write(fd, data.constData(), size_t(data.size())) == data.size();
    if (ok)
        zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, uint32_t(data.size()));
    ::close(fd);
    return ok;
}

void WaylandKeyEvents::sendKey(quint32 xkbKeycode, bool down)
{
    zwp_virtual_keyboard_v1_key(keyboard_, nowMs(), xkbKeycode - 8,
                                down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    xkb_state_update_key(state_, xkbKeycode, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    if (down)
        held_.insert(xkbKeycode);
    else
        held_.remove(xkbKeycode);
    zwp_virtual_keyboard_v1_modifiers(keyboard_, xkb_state_serialize_mods(state_, XKB_STATE_MODS_DEPRESSED),
                                      xkb_state_serialize_mods(state_, XKB_STATE_MODS_LATCHED),
                                      xkb_state_serialize_mods(state_, XKB_STATE_MODS_LOCKED),
                                      xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE));
}

void WaylandKeyEvents::releaseHeldModifiers()
{
    // The user's own keyboard is not ours to release; the compositor gives
    // the target our keyboard's modifiers with our keys. Ours go up here.
    if (!ensureKeyboard())
        return;
    const QSet<quint32> held = held_;
    for (const quint32 code : held)
        sendKey(code, false);
    zwp_virtual_keyboard_v1_modifiers(keyboard_, 0, 0, 0, 0);
    connection_->flush();
}

bool WaylandKeyEvents::postKeysym(quint32 keysym, bool down)
{
    if (!ensureKeyboard())
        return false;
    quint32 code = spare_.value(keysym);
    if (!code)
        code = places_.value(keysym).keycode;
    if (!code)
        return false;
    sendKey(code, down);
    return true;
}

bool WaylandKeyEvents::post(Key key, bool down)
{
    return postKeysym(keysymOf(key), down);
}

bool WaylandKeyEvents::tapKeysym(quint32 keysym, bool withShift)
{
    if (!ensureKeyboard() || (withShift && !shiftKeycode_))
        return false;
    if (const quint32 code = spare_.value(keysym)) {
        if (withShift)
            sendKey(shiftKeycode_, true);
        sendKey(code, true);
        sendKey(code, false);
        if (withShift)
            sendKey(shiftKeycode_, false);
        return true;
    }
    const auto it = places_.constFind(keysym);
    if (it == places_.constEnd())
        return false;
    const bool shifted = (it->level == 1 || withShift) && shiftKeycode_;
    if (shifted)
        sendKey(shiftKeycode_, true);
    sendKey(it->keycode, true);
    sendKey(it->keycode, false);
    if (shifted)
        sendKey(shiftKeycode_, false);
    return true;
}

void WaylandKeyEvents::flush()
{
    if (connection_)
        connection_->roundtrip();
}

QByteArray WaylandKeyEvents::keymapWithSpareKeys(xkb_keymap* base, const QList<quint32>& keysyms,
                                                 QList<quint32>* codes)
{
    char* raw = xkb_keymap_get_as_string(base, XKB_KEYMAP_FORMAT_TEXT_V1);
    QByteArray text(raw);
    std::free(raw);
    // Keys the keymap names but gives no symbols, below 256 so X clients
    // of the compositor can have them too.
    QByteArray lines;
    const xkb_keycode_t max = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(base), 255);
    qsizetype next = 0;
    for (xkb_keycode_t code = max; code >= xkb_keymap_min_keycode(base) && next < keysyms.size(); --code) {
        const char* name = xkb_keymap_key_get_name(base, code);
        if (!name || xkb_keymap_num_layouts_for_key(base, code) != 0)
            continue;
        char symName[64];
        if (xkb_keysym_get_name(keysyms.at(next), symName, sizeof symName) <= 0)
            break;
        lines += QByteArray("    key <") + name + "> { [ " + symName + " ] };\n";
        codes->append(code);
        ++next;
    }
    // The symbols section is the keymap's last: its end is the last "};"
    // before the keymap's own.
    const qsizetype keymapEnd = text.lastIndexOf("};");
    const qsizetype symbolsEnd = keymapEnd > 0 ? text.lastIndexOf("};", keymapEnd - 1) : -1;
    if (symbolsEnd < 0) {
        codes->clear();
        return text;
    }
    text.insert(symbolsEnd, lines);
    return text;
}

qsizetype WaylandKeyEvents::typeText(const QString& text)
{
    if (!ensureKeyboard())
        return 0;
    // Which characters need a spare key: up to the first that cannot have one.
    QList<quint32> wanted;
    const QList<uint> units = text.toUcs4();
    QList<std::pair<quint32, qsizetype>> plan; // keysym (0: skip) and UTF-16 length
    for (const uint ch : units) {
        const qsizetype len = QChar::requiresSurrogates(ch) ? 2 : 1;
        quint32 sym = 0;
        if (ch == '\n' || ch == '\r')
            sym = XKB_KEY_Return;
        else if (ch == '\t')
            sym = XKB_KEY_Tab;
        else if (ch >= 0x20 && ch != 0x7f)
            sym = xkb_utf32_to_keysym(ch);
        if (sym && !places_.contains(sym) && !wanted.contains(sym)) {
            if (wanted.size() >= 16)
                break; // the rest on the next call, after these are released
            wanted.append(sym);
        }
        plan.append({sym, len});
    }
    if (!wanted.isEmpty()) {
        QList<quint32> codes;
        const QByteArray keymap = keymapWithSpareKeys(keymap_, wanted, &codes);
        for (qsizetype i = 0; i < codes.size(); ++i)
            spare_.insert(wanted.at(i), codes.at(i));
        // The compositor hands a new keymap on to the focused client in
        // its own time: keys sent before it has taken it in are lost.
        if (!codes.isEmpty()) {
            sendKeymap(keymap);
            connection_->roundtrip();
            QThread::msleep(30);
        }
    }
    qsizetype typed = 0;
    for (const auto& [sym, len] : plan) {
        // A line break adds a line: Return alone would send or run what
        // is there.
        if (sym && !tapKeysym(sym, sym == XKB_KEY_Return))
            break; // no key for it even so
        typed += len;
    }
    connection_->roundtrip();
    return typed;
}

bool WaylandKeyEvents::layoutHasKey(Key key)
{
    return !ensureKeyboard() || !chordKeysOff_.contains(keysymOf(key));
}

void WaylandKeyEvents::releaseSpareKeys()
{
    if (spare_.isEmpty() || !keyboard_)
        return;
    spare_.clear();
    sendKeymap(baseKeymap_);
    connection_->flush();
}
