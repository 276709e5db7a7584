// The program users start. `vocelle --hotkey ACTION`, which a desktop's key
// binding runs on every press and release, is handed to the running
// application over the session bus from here, without loading the
// application's libraries (Qt's GUI, the speech and language models): the
// key reaches it within milliseconds. --version and --help are answered
// here too, and a command line it cannot use, or a start (or a shortcut
// nobody took) without a display to show windows on, is refused here with a
// word of why. Anything else (a start, a shortcut nobody answered, an
// unknown action) goes to the application itself, which this process
// becomes.
#include "launcher/CommandLine.h"

#include <dbus/dbus.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

enum class Sent { delivered, unheard, failed };

// Errors that say the call reached no handler: the application then retries
// it and says what it makes of the failure.
bool reachedNobody(const char* error)
{
    for (const char* name : {DBUS_ERROR_SERVICE_UNKNOWN, DBUS_ERROR_NAME_HAS_NO_OWNER, DBUS_ERROR_UNKNOWN_METHOD,
                             DBUS_ERROR_UNKNOWN_OBJECT, DBUS_ERROR_UNKNOWN_INTERFACE, DBUS_ERROR_INVALID_ARGS}) {
        if (std::strcmp(error, name) == 0)
            return true;
    }
    return false;
}

// The dictation shortcut's strokes have methods of their own; every other
// action goes by its word.
Sent send(const char* action)
{
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    if (!bus) {
        dbus_error_free(&error);
        return Sent::unheard;
    }
    dbus_connection_set_exit_on_disconnect(bus, false);
    const char* method = "Shortcut";
    if (std::strcmp(action, "press") == 0)
        method = "Press";
    else if (std::strcmp(action, "release") == 0)
        method = "Release";
    else if (std::strcmp(action, "toggle") == 0)
        method = "Toggle";
    Sent sent = Sent::unheard;
    DBusMessage* call = dbus_message_new_method_call(VOCELLE_APP_ID, "/HotKey", VOCELLE_APP_ID ".HotKey", method);
    if (call) {
        bool ready = true;
        if (std::strcmp(method, "Shortcut") == 0)
            ready = dbus_message_append_args(call, DBUS_TYPE_STRING, &action, DBUS_TYPE_INVALID);
        // Not started by the bus: it would hand the key to a program that is
        // only starting, and in an environment of the bus's own.
        dbus_message_set_auto_start(call, false);
        DBusMessage* reply = ready ? dbus_connection_send_with_reply_and_block(bus, call, 3000, &error) : nullptr;
        if (reply) {
            sent = Sent::delivered;
            dbus_message_unref(reply);
        } else if (dbus_error_is_set(&error) && !reachedNobody(error.name)) {
            // It may have been heard (a late answer): sending it again could
            // press the key twice.
            std::fprintf(stderr, "[Vocelle] Vocelle did not take the shortcut (%s)\n", error.message);
            sent = Sent::failed;
        }
        dbus_message_unref(call);
    }
    dbus_error_free(&error);
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return sent;
}

// This program's own file, symbolic links resolved.
std::string self()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    buffer[n] = '\0';
    return buffer;
}

// The application: in its private folder when installed, in app/ beside
// this program in a build folder.
std::string application(const std::string& program)
{
    const std::string dir = program.substr(0, program.rfind('/') + 1);
    for (const char* relative : {VOCELLE_APP_FROM_LAUNCHER, "app/vocelle"}) {
        const std::string path = dir + relative;
        if (::access(path.c_str(), X_OK) == 0)
            return path;
    }
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    using Kind = CommandLine::Reading::Kind;
    const CommandLine::Reading reading = CommandLine::read(argc, argv);
    if (CommandLine::answer(reading))
        return 0;
    if (reading.kind == Kind::refused) {
        std::fprintf(stderr, "[Vocelle] %s: %s\n\n%s",
                     reading.refused[0] == '-' ? "Unknown option" : "Unexpected argument", reading.refused,
                     CommandLine::usage);
        return CommandLine::usageStatus;
    }
    if (reading.kind == Kind::hotKey && reading.action) {
        switch (send(reading.action)) {
        case Sent::delivered: return 0;
        case Sent::failed: return 1;
        case Sent::unheard: break;
        }
    }
    // Without a display the toolkit would end the application with a
    // message about reinstalling it, and a shortcut nobody took would start
    // one that cannot show.
    const bool starts = reading.kind == Kind::start || (reading.kind == Kind::hotKey && reading.action);
    if (starts && !CommandLine::displayReachable()) {
        std::fprintf(stderr, "%s\n", CommandLine::noDisplay);
        return 1;
    }
    const std::string program = self();
    const std::string app = application(program);
    if (app.empty()) {
        std::fprintf(stderr, "[Vocelle] The application is missing beside %s.\n", program.c_str());
        return 1;
    }
    // The application names this program wherever it names itself (the
    // binding lines, the autostart entry).
    ::setenv("VOCELLE_PROGRAM", program.c_str(), 1);
    ::execv(app.c_str(), argv);
    std::fprintf(stderr, "[Vocelle] %s could not be started: %s\n", app.c_str(), std::strerror(errno));
    return 1;
}
