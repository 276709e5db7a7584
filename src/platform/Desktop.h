#pragma once

class Accessibility;
class Clipboard;
class KeyEvents;
class QString;
class WindowSystem;

#include <functional>

// The Linux desktop services, created on first use on the main thread and
// kept for the life of the process.
namespace Desktop {

WindowSystem& windowSystem();
KeyEvents& keyEvents();
Accessibility& accessibility();
Clipboard& clipboard();

// Puts plain text on the clipboard in place of all there was; true once the
// clipboard holds it. Every Copy button copies this way: through the
// compositor's data control where it offers it, which needs no input event
// of ours (sway refuses a selection set without one, as when a screen
// reader presses the button).
bool copyText(const QString& text);

// On Wayland without data control: a client of ours on the compositor's X
// server that holds the clipboard without any focus (the compositor hands
// it to Wayland clients). `ready` tells whether it can now; `copy` puts the
// text there and answers whether it holds it; `board` is that clipboard,
// which a paste then takes its text from. Empty functions: none.
void routeClipboard(std::function<bool()> ready, std::function<bool(const QString&)> copy, Clipboard* board);
// Whether something of ours can set the clipboard while no window of ours
// has the focus.
bool clipboardWithoutFocus();
// Whether clipboard() itself can (not on GNOME on Wayland, where only
// copyText() may find a way, and clipboard() is the routed one while there
// is one).
bool clipboardSettableInBackground();

} // namespace Desktop
