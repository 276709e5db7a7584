#include "launcher/CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace CommandLine {

namespace {

// The toolkit's command-line options (with one dash or two): those that
// take a value, and those that stand alone.
constexpr const char* valued[] = {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                                  "qwindowicon", "qwindowtitle", "session", "style", "stylesheet", "display",
                                  "geometry", "name", "title"};
constexpr const char* flags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// The option's name without its dashes; null for an argument that is no
// option.
const char* optionName(const char* argument)
{
    if (argument[0] != '-' || argument[1] == '\0')
        return nullptr;
    return argument[1] == '-' ? argument + 2 : argument + 1;
}

// How many arguments a toolkit option takes up (1 or 2); 0 for none of its.
int toolkitOption(const char* name, bool valueFollows)
{
    for (const char* flag : flags) {
        if (std::strcmp(name, flag) == 0)
            return 1;
    }
    if (std::strncmp(name, "qmljsdebugger=", 14) == 0)
        return 1;
    for (const char* option : valued) {
        const size_t n = std::strlen(option);
        if (std::strncmp(name, option, n) != 0)
            continue;
        if (name[n] == '=')
            return 1;
        if (name[n] == '\0' && valueFollows)
            return 2;
    }
    return 0;
}

bool connects(int fd, const sockaddr* address, socklen_t length)
{
    // Not blocking: a remote X server that does not answer is given three
    // seconds.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    if (::connect(fd, address, length) == 0)
        return true;
    if (errno != EINPROGRESS)
        return false;
    pollfd p {fd, POLLOUT, 0};
    if (::poll(&p, 1, 3000) != 1)
        return false;
    int error = 0;
    socklen_t size = sizeof error;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

// Connects to a local socket by path; `abstract` names one in the abstract
// namespace.
bool localSocketAnswers(const std::string& path, bool abstract)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    if (path.empty() || path.size() + offset >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    const bool answered = connects(fd, reinterpret_cast<const sockaddr*>(&address), length);
    ::close(fd);
    return answered;
}

bool tcpAnswers(const std::string& host, int port)
{
    addrinfo hints {};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return false;
    bool answered = false;
    for (addrinfo* a = found; a && !answered; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        answered = connects(fd, a->ai_addr, a->ai_addrlen);
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return answered;
}

// The X server named in DISPLAY ([host]:number[.screen]).
bool xServerAnswers()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return false;
    const std::string name = display;
    const size_t colon = name.rfind(':');
    if (colon == std::string::npos)
        return false;
    const std::string host = name.substr(0, colon);
    const int number = std::atoi(name.c_str() + colon + 1);
    if (host.empty() || host == "unix") {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        return localSocketAnswers(path, true) || localSocketAnswers(path, false);
    }
    return tcpAnswers(host, 6000 + number);
}

// The compositor named in WAYLAND_DISPLAY (a socket in XDG_RUNTIME_DIR, or
// a path).
bool compositorAnswers()
{
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if (!display || !*display)
        return false;
    if (display[0] == '/')
        return localSocketAnswers(display, false);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return false;
    return localSocketAnswers(std::string(runtime) + "/" + display, false);
}

} // namespace

Reading read(int argc, char** argv)
{
    Reading reading;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--version") == 0) {
            reading.kind = Reading::Kind::version;
            return reading;
        }
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            reading.kind = Reading::Kind::help;
            return reading;
        }
        if (std::strcmp(argument, "--hotkey") == 0) {
            reading.kind = Reading::Kind::hotKey;
            reading.action = i + 1 < argc ? argv[++i] : nullptr;
            continue;
        }
        if (std::strncmp(argument, "--hotkey=", 9) == 0) {
            reading.kind = Reading::Kind::hotKey;
            reading.action = argument + 9;
            continue;
        }
        const char* name = optionName(argument);
        const int taken = name ? toolkitOption(name, i + 1 < argc) : 0;
        if (taken == 0) {
            reading.kind = Reading::Kind::refused;
            reading.refused = argument;
            return reading;
        }
        i += taken - 1;
    }
    return reading;
}

bool answer(const Reading& reading)
{
    if (reading.kind == Reading::Kind::version)
        std::printf("vocelle %s\n", VOCELLE_VERSION);
    else if (reading.kind == Reading::Kind::help)
        std::fputs(usage, stdout);
    else
        return false;
    return true;
}

bool displayReachable()
{
    // The platforms the toolkit is told to try, in order.
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    bool x11 = true;
    bool wayland = true;
    if (chosen && *chosen) {
        x11 = wayland = false;
        std::string list = chosen;
        size_t start = 0;
        while (start <= list.size()) {
            const size_t end = std::min(list.find(';', start), list.size());
            const std::string platform = list.substr(start, end - start);
            // The name may carry options after a colon.
            const std::string plugin = platform.substr(0, platform.find(':'));
            if (plugin == "xcb")
                x11 = true;
            else if (plugin.rfind("wayland", 0) == 0)
                wayland = true;
            else if (!plugin.empty())
                return true; // offscreen, vnc, …: no display needed
            start = end + 1;
        }
    }
    return (wayland && compositorAnswers()) || (x11 && xServerAnswers());
}

} // namespace CommandLine
