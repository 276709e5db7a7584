#pragma once

#include "platform/DesktopSession.h"

#include <QString>

#include <functional>

// Display text of a shortcut stored as a virtual key code and a modifier
// mask (bits 256 command, 512 shift, 2048 option, 4096 control).
namespace HotKeyFormat {

// The key's name, or "Key" followed by the code for keys without one.
QString keyName(qint64 code);

// Modifier names (Ctrl, Alt, Shift, Super in that order) joined with "+"
// and followed by the key name, e.g. "Shift+Super+Space"; on KDE Plasma in
// its own words and order, "Meta+Shift+Space".
QString string(qint64 code, qint64 modifiers, const DesktopSession::Info& desktop);
// The same for the running desktop. Where the desktop holds the shortcuts
// (and the user may bind other keys in its settings), its own words for the
// keys of the shortcut stored as this code and mask win.
QString string(qint64 code, qint64 modifiers);

// Where the desktop's words come from; an empty answer: ours.
void setDesktopNames(std::function<QString(qint64 code, qint64 modifiers)> names);

} // namespace HotKeyFormat
