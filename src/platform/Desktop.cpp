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

std::function<bool()> xReady;
std::function<bool(const QString&)> xCopy;
Clipboard* xBoard = nullptr;

// On Wayland without data control: whether a clipboard of ours on the
// compositor's X server can be had now.
bool throughX()
{
    const DesktopSession::Info& session = DesktopSession::current();
    return session.kind == DesktopSession::Kind::Wayland && !session.dataControl && xReady && xReady();
}

// The clipboard routed through the X server while it can be, else Qt's
// (which works only while a window of ours has the focus). A token names
// the content of the last write of either.
class RoutedClipboard final : public Clipboard {
public:
    QCoro::Task<std::optional<QList<Item>>> snapshot(Selection which) override { return board().snapshot(which); }
    quint64 write(const QList<Item>& items) override
    {
        last_ = &board();
        inner_ = last_->write(items);
        return ++token_;
    }
    bool unchangedSince(quint64 token) override
    {
        return token == token_ && last_ == &board() && last_->unchangedSince(inner_);
    }
    bool holds(quint64 token) override { return token == token_ && last_ == &board() && last_->holds(inner_); }
    bool answered(quint64 token) override { return token != token_ || last_ != &board() || last_->answered(inner_); }
    QCoro::Task<bool> responsive() override { return board().responsive(); }
    bool fetchedSince(quint64 token) override
    {
        return token != token_ || last_ != &board() || last_->fetchedSince(inner_);
    }
    bool fetchedBy(quint64 token, const RunningApp& app) override
    {
        return token != token_ || last_ != &board() || last_->fetchedBy(inner_, app);
    }
    bool seenFetchedBy(quint64 token, const RunningApp& app) override
    {
        return token == token_ && last_ == &board() && last_->seenFetchedBy(inner_, app);
    }
    bool offerSelection(const QString& text) override { return last_ == &board() && last_->offerSelection(text); }
    void restoreSelection(const QList<Item>& items) override { board().restoreSelection(items); }
    QString text() override { return board().text(); }
    QCoro::Task<> settle(quint64 token) override
    {
        if (token == token_ && last_ == &board())
            return last_->settle(inner_);
        return Clipboard::settle(token);
    }

private:
    Clipboard& board() { return throughX() && xBoard ? *xBoard : qt_; }

    QtClipboard qt_;
    Clipboard* last_ = nullptr;
    quint64 inner_ = 0;
    quint64 token_ = 0;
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
            if (DesktopSession::current().compositor == DesktopSession::Compositor::Mutter)
                windows->followXwayland();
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
            // Without data control only our X client offers the clipboard
            // to a focused target: without it, the text is typed.
            if (!session.dataControl)
                keys->setTypesInsteadOfPasting(std::function<bool()>([] { return !throughX(); }));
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

void routeClipboard(std::function<bool()> ready, std::function<bool(const QString&)> copy, Clipboard* board)
{
    xReady = std::move(ready);
    xCopy = std::move(copy);
    xBoard = board;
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
        // Wayland without data control: through our X client while it
        // runs; Qt's works only while a window of ours has the focus.
        if (DesktopSession::current().kind == DesktopSession::Kind::Wayland)
            return new RoutedClipboard;
        return new QtClipboard;
    }();
    return *instance;
}

} // namespace Desktop
