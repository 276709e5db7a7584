#pragma once

#include "platform/KeyEvents.h"

#include <QHash>
#include <QList>

typedef struct _XDisplay Display;

// Key events through the XTest extension, with key codes looked up in the
// current keymap so other layouts find their own keys.
class XTestKeyEvents final : public KeyEvents {
public:
    bool available() override;
    void releaseHeldModifiers() override;
    bool modifiersHeld() override;
    bool post(Key key, bool down) override;
    void flush() override;
    qsizetype typeText(const QString& text) override;
    void releaseSpareKeys() override;

private:
    // The key that types `sym` unshifted in the layout in use, else a
    // spare key made to carry it; 0 where none is spare.
    unsigned char chordKey(Display* dpy, unsigned long sym);

    // Key codes that had no symbols and now carry one for typing.
    QList<unsigned char> m_borrowed;
    // Spare key codes that carry a paste chord's letter, kept for the next
    // chord.
    QHash<unsigned long, unsigned char> m_chordKeys;
};
