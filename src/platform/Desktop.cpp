#include "platform/Desktop.h"

#include "platform/AtspiAccessibility.h"
#include "platform/DesktopSession.h"
#include "platform/InProcessAccessibility.h"
#include "platform/QtClipboard.h"
#include "platform/X11WindowSystem.h"
#include "platform/XTestKeyEvents.h"
#include "platform/portal/DesktopPortal.h"
#include "platform/portal/RemoteDesktopKeyEvents.h"
#include "storage/DataFolder.h"
#include "platform/wayland/WaylandClipboard.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandKeyEvents.h"
#include "platform/wayland/WaylandWindowSystem.h"

namespace {

// Keys where the desktop lets no client of its own press them.
class NoKeyEvents final : public KeyEvents {
public:
    bool available() override { return false; }
    void releaseHeldModifiers() override {}
    bool post(Key, bool) override { return false; }
    void flush() override {}
};

// Our own Wayland connection in a Wayland session; null on X11.
WaylandConnection* wayland()
{
    if (DesktopSession::current().kind != DesktopSession::Kind::Wayland)
        return nullptr;
    return WaylandConnection::shared();
}

} // namespace

// Never destroyed: at exit the libraries below may already be torn down.
namespace Desktop {

WindowSystem& windowSystem()
{
    static WindowSystem* const instance = []() -> WindowSystem* {
        if (DesktopSession::current().kind == DesktopSession::Kind::Wayland) {
            auto* windows = new WaylandWindowSystem(wayland());
            if (DesktopSession::current().compositor == DesktopSession::Compositor::KWin)
                windows->followKWin();
            return windows;
        }
        return new X11WindowSystem;
    }();
    return *instance;
}

KeyEvents& keyEvents()
{
    static KeyEvents* const instance = []() -> KeyEvents* {
        if (DesktopSession::current().kind != DesktopSession::Kind::Wayland)
            return new XTestKeyEvents;
        const DesktopSession::Info& session = DesktopSession::current();
        if (session.virtualKeyboard)
            return new WaylandKeyEvents(wayland());
        // Compositors without a virtual keyboard for clients (KWin, mutter)
        // take keys through the desktop portal's remote desktop session.
        if (DesktopPortal::useRemoteDesktop(session, DesktopPortal::version(DesktopPortal::remoteDesktopInterface()))) {
            auto* keys = new RemoteDesktopKeyEvents(DataFolder::file(QStringLiteral("remote-desktop-token")));
            // Without data control nothing of ours offers the clipboard to
            // a focused target: the text is typed.
            keys->setTypesInsteadOfPasting(!session.dataControl);
            keys->start();
            return keys;
        }
        return new NoKeyEvents;
    }();
    return *instance;
}

Accessibility& accessibility()
{
    // Our own windows' fields in process, everyone else's over the bus.
    static auto* const instance = new InProcessAccessibility(*new AtspiAccessibility);
    return *instance;
}

namespace {

std::function<bool()> xReady;
std::function<bool(const QString&)> xCopy;

bool throughX()
{
    const DesktopSession::Info& session = DesktopSession::current();
    return session.kind == DesktopSession::Kind::Wayland && !session.dataControl && xReady && xReady();
}

} // namespace

void routeClipboard(std::function<bool()> ready, std::function<bool(const QString&)> copy)
{
    xReady = std::move(ready);
    xCopy = std::move(copy);
}

bool clipboardSettableInBackground()
{
    const DesktopSession::Info& session = DesktopSession::current();
    return session.kind != DesktopSession::Kind::Wayland || session.dataControl;
}

bool clipboardWithoutFocus()
{
    return clipboardSettableInBackground() || throughX();
}

bool copyText(const QString& text)
{
    if (throughX())
        return xCopy(text);
    Clipboard& board = clipboard();
    return board.holds(board.write({{{QStringLiteral("text/plain"), text.toUtf8()}}}));
}

Clipboard& clipboard()
{
    static Clipboard* const instance = []() -> Clipboard* {
        if (DesktopSession::current().dataControl)
            return new WaylandClipboard(wayland());
        // X11; and Wayland without data control, where Qt's clipboard
        // works only while a window of ours has the focus.
        return new QtClipboard;
    }();
    return *instance;
}

} // namespace Desktop
