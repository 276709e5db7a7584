#pragma once

// What `vocelle` takes on its command line, and whether a display to show
// windows on can be reached: read by the program users start (which answers
// before the application's libraries are loaded) and by the application
// itself. Plain C++ and POSIX: the launcher links nothing else.
namespace CommandLine {

inline constexpr const char* usage
    = "Usage: vocelle [--hotkey ACTION | --version | --help]\n\n"
      "Dictation into any app: hold or tap the shortcut, speak, and the text lands at the cursor.\n"
      "Without options it starts Vocelle, or brings the running one's window forward.\n\n"
      "  --hotkey ACTION  work a shortcut of the running Vocelle, for a desktop's own key\n"
      "                   bindings: press, release or toggle (dictation), ask-press,\n"
      "                   ask-release, ask-toggle, translate-press, translate-release,\n"
      "                   translate-toggle, paste-last, style or cancel\n"
      "  --version        print the version and exit\n"
      "  -h, --help       print this help and exit\n";

// Said when no display can be reached, on one line.
inline constexpr const char* noDisplay
    = "[Vocelle] Vocelle needs a graphical session: no X11 or Wayland display can be reached (DISPLAY and "
      "WAYLAND_DISPLAY are not set, or nothing answers there). Start it from your desktop.";

// The exit status of a command line that cannot be used.
inline constexpr int usageStatus = 2;

struct Reading {
    enum class Kind { start, hotKey, version, help, refused };
    Kind kind = Kind::start;
    const char* action = nullptr; // after --hotkey; null when it has none
    const char* refused = nullptr; // the first argument that is not taken
};

// The first of --version, --help or -h answers; --hotkey works a shortcut;
// the toolkit's own options (-platform xcb, -session ID from a session
// manager, …) are handed on. Anything else is refused.
Reading read(int argc, char** argv);

// Prints what --version or --help asks for; false when it asks for neither.
bool answer(const Reading& reading);

// Whether the windowing system the toolkit will use can be reached: a
// platform other than X11 or Wayland chosen in QT_QPA_PLATFORM (offscreen,
// …) needs none; otherwise the Wayland compositor's socket or the X
// server's must answer.
bool displayReachable();

} // namespace CommandLine
