#include "platform/X11StartupNotice.h"

#include <QList>

#include <cstring>

#include <X11/Xlib.h>

namespace X11StartupNotice {

namespace {

constexpr int chunkSize = 20; // the data of one client message

// A value quoted where it holds what would end it.
QByteArray quoted(const QByteArray& value)
{
    if (!value.contains(' ') && !value.contains('"') && !value.contains('\\'))
        return value;
    QByteArray out = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

} // namespace

QList<QByteArray> removeChunks(const QByteArray& id)
{
    // The message ends with its NUL.
    QByteArray message = "remove: ID=" + quoted(id);
    message.append('\0');
    QList<QByteArray> chunks;
    for (qsizetype at = 0; at < message.size(); at += chunkSize)
        chunks.append(message.mid(at, chunkSize).leftJustified(chunkSize, '\0'));
    return chunks;
}

bool remove(Display* display, const QByteArray& id)
{
    if (!display || id.isEmpty())
        return false;
    const Window root = DefaultRootWindow(display);
    // The messages name a window of the sender's.
    XSetWindowAttributes attributes {};
    attributes.override_redirect = True;
    const Window from = XCreateWindow(display, root, -100, -100, 1, 1, 0, CopyFromParent, InputOnly,
                                      CopyFromParent, CWOverrideRedirect, &attributes);
    const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
    const QList<QByteArray> chunks = removeChunks(id);
    for (qsizetype i = 0; i < chunks.size(); ++i) {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = from;
        event.xclient.message_type = i == 0 ? begin : more;
        event.xclient.format = 8;
        std::memcpy(event.xclient.data.b, chunks.at(i).constData(), chunkSize);
        XSendEvent(display, root, False, PropertyChangeMask, &event);
    }
    XDestroyWindow(display, from);
    XSync(display, False);
    return true;
}

} // namespace X11StartupNotice
