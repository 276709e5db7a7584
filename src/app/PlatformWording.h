#pragma once

#include <QString>

// Texts worded for this desktop where the look's own wording names another
// system's keys, places or features. Every such text lives here, so they can
// be read and reviewed together; screens take them from here rather than
// spelling them out.
namespace PlatformWording {

// Modifier keys, in the order a shortcut shows them ("Ctrl+Alt+Shift+Super+K").
inline constexpr const char* controlKey = "Ctrl";
inline constexpr const char* optionKey = "Alt";
inline constexpr const char* shiftKey = "Shift";
inline constexpr const char* commandKey = "Super";
// Joins the modifiers and the key of a shortcut.
inline constexpr const char* shortcutJoin = "+";
// The key left of the backspace position on other keyboards' layouts.
inline constexpr const char* deleteBackwardKey = "Backspace";

} // namespace PlatformWording
