// XTest key events into a real window, and the frontmost-application lookup.
#include "insertion/Paster.h"
#include "platform/Clipboard.h"
#include "platform/Desktop.h"
#include "platform/DesktopTarget.h"
#include "platform/DesktopTests.h"
#include "platform/KeyEvents.h"
#include "platform/WindowSystem.h"
#include "platform/SwaySession.h"
#include "platform/X11ActivationWatcher.h"
#include "platform/X11Connection.h"
#include "platform/X11StartupNotice.h"
#include "platform/X11WindowSystem.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

TEST(XKeys, FrontmostApplicationFromActiveWindow)
{
    REQUIRE_DESKTOP();
    DesktopTarget target;
    ASSERT_TRUE(target.startTextField());
    target.focus();
    const auto front = Desktop::windowSystem().frontmostApp();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->window, target.window());
    EXPECT_GT(front->pid, 0);
    EXPECT_EQ(front->appId, "vocelle-text-target");
}

// A toolkit's desktop-file id counts only where a desktop file of that id
// exists: Qt 6.8 names the executable in both for a program that sets none,
// and the WM_CLASS class says more then. Each id is looked at with the other
// one naming no desktop file.
TEST(XKeys, AToolkitsDesktopIdCountsOnlyWithItsDesktopFile)
{
    REQUIRE_DESKTOP();
    DesktopTarget target;
    ASSERT_TRUE(target.startTextField());
    QTemporaryDir data;
    ScopedEnvironment environment({{QStringLiteral("XDG_DATA_HOME"), data.path()}});
    QDir().mkpath(data.filePath("applications"));
    Display* dpy = X11Connection::display();
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    const auto set = [&](const char* property, const QByteArray& id) {
        XChangeProperty(dpy, target.window(), XInternAtom(dpy, property, False), utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(id.constData()), int(id.size()));
        XSync(dpy, False);
    };
    const char* properties[] = {"_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE"};
    for (int i = 0; i < 2; ++i) {
        const char* property = properties[i];
        const QByteArray id = QByteArray("org.example.") + QByteArray(property).toLower();
        set(properties[1 - i], "vocelle-text-target-executable");
        set(property, id);
        EXPECT_EQ(X11WindowSystem::appOfWindow(target.window())->appId, "vocelle-text-target") << property;
        QFile entry(data.filePath("applications/" + QString::fromLatin1(id) + ".desktop"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Example\nExec=true\n");
        entry.close();
        EXPECT_EQ(X11WindowSystem::appOfWindow(target.window())->appId, QString::fromLatin1(id)) << property;
        ASSERT_TRUE(entry.remove());
    }
}

TEST(XKeys, ActivationWatcherReportsEachNewActiveWindow)
{
    REQUIRE_DESKTOP();
    QList<RunningApp> seen;
    X11ActivationWatcher watcher([&](const RunningApp& app) { seen.append(app); });
    ASSERT_TRUE(watcher.watching());
    DesktopTarget first, second;
    ASSERT_TRUE(first.startTextField());
    ASSERT_TRUE(second.startXterm());
    first.focus();
    ASSERT_TRUE(spinUntil([&] { return !seen.isEmpty() && seen.last().window == first.window(); }, desktopPatienceMs));
    EXPECT_EQ(seen.last().appId, "vocelle-text-target");
    EXPECT_GT(seen.last().pid, 0);
    second.focus();
    ASSERT_TRUE(spinUntil([&] { return seen.last().window == second.window(); }, desktopPatienceMs));
    EXPECT_EQ(seen.last().appId, "xterm");
}

TEST(XKeys, PasteChordReachesFocusedWindowDespiteHeldModifier)
{
    REQUIRE_DESKTOP();
    KeyEvents& keys = Desktop::keyEvents();
    ASSERT_TRUE(keys.available());
    DesktopTarget target;
    ASSERT_TRUE(target.startTextField());
    target.focus();
    Desktop::clipboard().write({Clipboard::Item {{"text/plain", "typed by keys"}}});

    // The user still holds Shift from the hot key.
    keys.post(KeyEvents::Key::Shift, true);
    keys.flush();
    ASSERT_TRUE(Paster::postCommandV(keys));
    EXPECT_TRUE(target.waitForText("typed by keys"));

    ASSERT_TRUE(QCoro::waitFor(Paster::postCommandVKeyPress(keys)));
    EXPECT_TRUE(target.waitForText("typed by keystyped by keys"));
}

// A start that hands over to the running copy ends the launcher's busy
// pointer itself: the "remove" message for its startup id, quoted where
// the id holds a space or a quote, reaches the root window whole, however
// many client messages it takes.
TEST(XKeys, StartupNoticeRemoveReachesTheRootWindow)
{
    REQUIRE_DESKTOP();
    Display* listener = XOpenDisplay(nullptr);
    ASSERT_TRUE(listener);
    XSelectInput(listener, DefaultRootWindow(listener), PropertyChangeMask);
    XSync(listener, False);
    const QByteArray id = "launcher/1 2\"3_TIME42";
    ASSERT_TRUE(X11StartupNotice::remove(X11Connection::display(), id));
    const Atom begin = XInternAtom(listener, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(listener, "_NET_STARTUP_INFO", False);
    QByteArray message;
    QDeadlineTimer deadline(5000);
    while (!message.contains('\0') && !deadline.hasExpired()) {
        if (!XPending(listener)) {
            QThread::msleep(10);
            continue;
        }
        XEvent event;
        XNextEvent(listener, &event);
        if (event.type != ClientMessage || event.xclient.format != 8)
            continue;
        if (event.xclient.message_type == begin)
            message.clear();
        else if (event.xclient.message_type != more)
            continue;
        message.append(event.xclient.data.b, 20);
    }
    XCloseDisplay(listener);
    EXPECT_EQ(message.left(message.indexOf('\0')), QByteArray("remove: ID=\"launcher/1 2\\\"3_TIME42\""));
}

} // namespace
