#pragma once

#include "platform/KeyEvents.h"

#include <QList>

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
    // Key codes that had no symbols and now carry one for typing.
    QList<unsigned char> m_borrowed;
};
