#pragma once

#include "platform/KeyEvents.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct zwp_virtual_keyboard_v1;
class WaylandConnection;

// Key events through a virtual keyboard of the compositor
// (zwp_virtual_keyboard_v1: wlroots compositors and KWin). The keyboard
// carries a whole keymap of the user's layout, so toolkits find every key
// where they expect it; it is made once and kept for the session, since a
// compositor may lose the first key of a keyboard that has just appeared.
class WaylandKeyEvents final : public KeyEvents {
public:
    explicit WaylandKeyEvents(WaylandConnection* connection);
    ~WaylandKeyEvents() override;

    bool available() override;
    void releaseHeldModifiers() override;
    bool post(Key key, bool down) override;
    void flush() override;
    qsizetype typeText(const QString& text) override;
    void releaseSpareKeys() override;
    // False for a chord key the user's layout lacks, which is on a spare key.
    bool layoutHasKey(Key key) override;

    // Presses and releases the key of a keysym (with Shift where its level
    // needs it, or where asked); false when the keymap has no key for it.
    bool tapKeysym(quint32 keysym, bool withShift = false);
    // Presses or releases the key of a keysym without touching Shift.
    bool postKeysym(quint32 keysym, bool down);

    // The keymap text with spare keys carrying the given keysyms, and the
    // key codes (evdev, as the protocol counts) they were put on.
    static QByteArray keymapWithSpareKeys(xkb_keymap* base, const QList<quint32>& keysyms, QList<quint32>* codes);

private:
    struct Place {
        quint32 keycode = 0; // xkb key code (evdev + 8)
        quint32 level = 0;
    };
    bool ensureKeyboard();
    bool sendKeymap(const QByteArray& text);
    void sendKey(quint32 xkbKeycode, bool down);
    void indexKeymap();

    WaylandConnection* connection_;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
    QByteArray baseKeymap_;
    QHash<quint32, Place> places_; // keysym -> first key and level carrying it
    quint32 shiftKeycode_ = 0;
    QHash<quint32, quint32> spare_; // keysym -> xkb key code, while borrowed
    QSet<quint32> chordKeysOff_; // chord keysyms the user's layout lacks
    QSet<quint32> held_; // our keys that are down
    bool failed_ = false;
};
