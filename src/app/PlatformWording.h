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

// The on-device model stands where the Ask AI texts name another system's
// model and the machine it runs on (UTF-8).
// The assistant's instructions to the model.
inline constexpr const char* assistantInstructions
    = "You are Vocelle's built-in assistant, running entirely on this computer through the on-device model \u2014 "
      "no cloud, no network. Have a natural, helpful, concise conversation: answer questions, help write and edit, "
      "brainstorm, explain. Skip filler openers like \"Sure\" or \"Certainly\" and just respond. Use short "
      "paragraphs or lists when they make the answer clearer.";
// The reply to a message while the model is missing.
inline constexpr const char* askAINeedsModel
    = "Ask AI needs the on-device model \u2014 it is downloaded the first time it's needed; start a new chat once "
      "it's ready.";
// The empty Ask AI window, with and without the model.
inline constexpr const char* chatRunsOnDevice
    = "This runs entirely on this computer through the on-device model \u2014 nothing leaves it. It's a small, fast "
      "model, so think of it as a writing helper, not a search engine.";
inline constexpr const char* chatModelMissingTitle = "The on-device model isn't available";
inline constexpr const char* chatModelMissingBody
    = "The chat needs the on-device model, which is downloaded the first time it's needed. Dictation and cleanup "
      "still work without it.";

} // namespace PlatformWording
