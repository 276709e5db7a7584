#pragma once

#include "platform/KeyEvents.h"

// Key events through the XTest extension, with key codes looked up in the
// current keymap so other layouts find their own keys.
class XTestKeyEvents final : public KeyEvents {
public:
    bool available() override;
    void releaseHeldModifiers() override;
    bool post(Key key, bool down) override;
    void flush() override;
};
