#pragma once

#include <QString>

// Display text of a shortcut stored as a virtual key code and a modifier
// mask (bits 256 command, 512 shift, 2048 option, 4096 control).
namespace HotKeyFormat {

// The key's name, or "Key" followed by the code for keys without one.
QString keyName(qint64 code);

// Modifier names (Ctrl, Alt, Shift, Super in that order) joined with "+"
// and followed by the key name, e.g. "Shift+Super+Space".
QString string(qint64 code, qint64 modifiers);

} // namespace HotKeyFormat
