#pragma once

class Accessibility;
class Clipboard;
class KeyEvents;
class QString;
class WindowSystem;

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

} // namespace Desktop
