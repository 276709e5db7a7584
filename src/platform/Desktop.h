#pragma once

class Accessibility;
class Clipboard;
class KeyEvents;
class WindowSystem;

// The Linux desktop services, created on first use on the main thread and
// kept for the life of the process.
namespace Desktop {

WindowSystem& windowSystem();
KeyEvents& keyEvents();
Accessibility& accessibility();
Clipboard& clipboard();

} // namespace Desktop
