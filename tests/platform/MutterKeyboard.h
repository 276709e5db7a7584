#pragma once

// A keyboard of mutter's own for the desktop tests: keys pressed through
// mutter's remote desktop on the session bus, which asks nobody, reach the
// focused window as a user's keys do. One session for all keys.
#include <QString>

class MutterKeyboard {
public:
    // Presses or releases a key (an X keysym); false when mutter refused.
    bool key(quint32 keysym, bool down);

private:
    QString session_;
};
