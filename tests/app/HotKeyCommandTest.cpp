#include "app/HotKeyCommand.h"

#include "platform/CommandHotKeyService.h"

#include "platform/DesktopTarget.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr quint32 space = 49;
constexpr quint32 command = 256, shift = 512, option = 2048, control = 4096;

DesktopSession::Info session(std::initializer_list<const char*> globals, const char* desktop)
{
    QStringList names;
    for (const char* g : globals)
        names.append(QString::fromLatin1(g));
    return DesktopSession::describe(DesktopSession::Kind::Wayland, names, QString::fromLatin1(desktop));
}

} // namespace

TEST(HotKeyCommand, ActionFromTheArguments)
{
    EXPECT_EQ(HotKeyCommand::actionIn({"vocelle", "--hotkey", "press"}), "press");
    EXPECT_EQ(HotKeyCommand::actionIn({"vocelle", "--hotkey=toggle"}), "toggle");
    EXPECT_EQ(HotKeyCommand::actionIn({"vocelle", "--hotkey"}), "?"); // forward() refuses it
    EXPECT_EQ(HotKeyCommand::actionIn({"vocelle"}), QString());
    EXPECT_EQ(HotKeyCommand::actionIn({"vocelle", "press"}), QString());
}

TEST(HotKeyCommand, BindingLinesForSway)
{
    EXPECT_EQ(HotKeyCommand::bindingKeys(space, command | shift), "Mod4+Shift+space");
    EXPECT_EQ(HotKeyCommand::bindingKeys(space, command | control | option | shift), "Mod4+Ctrl+Mod1+Shift+space");
    EXPECT_EQ(HotKeyCommand::bindingKeys(0, control), "Ctrl+a"); // key code 0 is A
    EXPECT_EQ(HotKeyCommand::bindingKeys(9999, command), QString());
    EXPECT_EQ(HotKeyCommand::swayBindings(space, command | shift, "/usr/bin/vocelle"),
              QStringList({"bindsym --no-repeat Mod4+Shift+space exec /usr/bin/vocelle --hotkey press",
                           "bindsym --release Mod4+Shift+space exec /usr/bin/vocelle --hotkey release"}));
}

TEST(HotKeyCommand, SetupByDesktop)
{
    const auto sway = HotKeyCommand::setupFor(
        session({"zwlr_layer_shell_v1", "zwp_virtual_keyboard_manager_v1"}, "sway"), space, command | shift, "vocelle");
    EXPECT_TRUE(sway.needed);
    EXPECT_FALSE(sway.tapOnly);
    EXPECT_TRUE(sway.note.contains("sway presses the shortcut")) << sway.note.toStdString();
    EXPECT_EQ(sway.lines.count('\n'), 1);
    EXPECT_TRUE(sway.lines.contains("--hotkey release"));
    // The default shortcut is sway's own "floating toggle": said so.
    EXPECT_TRUE(sway.note.contains("already uses Mod4+Shift+space (floating toggle)")) << sway.note.toStdString();
    constexpr quint32 dKey = 2;
    const auto free = HotKeyCommand::setupFor(
        session({"zwlr_layer_shell_v1", "zwp_virtual_keyboard_manager_v1"}, "sway"), dKey, command | shift, "vocelle");
    EXPECT_FALSE(free.note.contains("already uses")) << free.note.toStdString();
    EXPECT_TRUE(free.lines.contains("Mod4+Shift+d")) << free.lines.toStdString();

    // No key bindings of the compositor to run it: a custom shortcut runs
    // the command on the press alone.
    for (const auto& info : {session({"gtk_shell1"}, "GNOME"), session({"org_kde_plasma_shell"}, "KDE")}) {
        const auto setup = HotKeyCommand::setupFor(info, space, command | shift, "vocelle");
        EXPECT_TRUE(setup.needed);
        EXPECT_TRUE(setup.tapOnly);
        EXPECT_EQ(setup.lines, "vocelle --hotkey toggle");
        EXPECT_TRUE(setup.note.contains("Tap to toggle only"));
    }

    DesktopSession::Info x11;
    x11.kind = DesktopSession::Kind::X11;
    EXPECT_FALSE(HotKeyCommand::setupFor(x11, space, command | shift, "vocelle").needed);
}

// Repeats from a key held down are dropped, a release that overtook its
// press makes a tap, a toggle is a tap; only the dictation shortcut hears
// the commands.
TEST(CommandHotKeyService, PressReleaseAndToggle)
{
    CommandHotKeyService service;
    QList<HotKeyService::Event> dictation, ask;
    service.registerKey(1, space, command | shift, [&](HotKeyService::Event e) { dictation.append(e); });
    service.registerKey(3, space, control, [&](HotKeyService::Event e) { ask.append(e); });
    using E = HotKeyService::Event;

    EXPECT_FALSE(service.heardCommand());
    service.Press();
    service.Press();
    service.Release();
    service.Release();
    EXPECT_EQ(dictation, QList<E>({E::Pressed, E::Released}));
    EXPECT_TRUE(service.heardCommand());

    // A quick tap whose release overtook its press is still a tap, and
    // leaves the key up.
    dictation.clear();
    service.Release();
    EXPECT_TRUE(dictation.isEmpty());
    service.Press();
    EXPECT_EQ(dictation, QList<E>({E::Pressed, E::Released}));
    dictation.clear();
    service.Press();
    EXPECT_EQ(dictation, QList<E>({E::Pressed})); // held now
    service.Release();

    dictation.clear();
    service.Toggle();
    EXPECT_EQ(dictation, QList<E>({E::Pressed, E::Released}));
    dictation.clear();
    service.Press();
    service.Toggle(); // while held: lets go
    EXPECT_EQ(dictation, QList<E>({E::Pressed, E::Released}));
    EXPECT_TRUE(ask.isEmpty());

    dictation.clear();
    service.setSuspended(true);
    service.Toggle();
    EXPECT_TRUE(dictation.isEmpty());
}

// `vocelle --hotkey` reaches the instance on the session bus, and starts the
// program when none runs.
TEST(CommandHotKeyService, CommandsArriveOverTheBus)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus (run under scripts/with-desktop)";
    QString why;
    const QString none = QStringLiteral("/nonexistent/vocelle");
    EXPECT_EQ(HotKeyCommand::forward(QStringLiteral("sideways"), &why, none), 2);
    if (QDBusConnection::sessionBus().interface()->isServiceRegistered(CommandHotKeyService::busName()))
        GTEST_SKIP() << "another instance holds the name";

    // Nobody listens: the program is started (not handed the key), with a
    // plain word; a release has nothing to start; a program that cannot be
    // started is said so.
    QTemporaryDir dir;
    const QString started = dir.filePath(QStringLiteral("started"));
    const QString program = dir.filePath(QStringLiteral("vocelle"));
    {
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\n").arg(started).toUtf8());
    }
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    why.clear();
    EXPECT_EQ(HotKeyCommand::forward(QStringLiteral("release"), &why, program), 0);
    EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    EXPECT_EQ(HotKeyCommand::forward(QStringLiteral("press"), &why, program), 0);
    EXPECT_TRUE(why.startsWith(QStringLiteral("Vocelle was not running: starting it now."))) << why.toStdString();
    EXPECT_TRUE(spinUntil([&] { return QFile::exists(started); }, 5000));
    QFile log(started);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), QByteArray("\n")) << "started once, with no arguments";
    EXPECT_EQ(HotKeyCommand::forward(QStringLiteral("toggle"), &why, none), 1);
    EXPECT_TRUE(why.contains(QStringLiteral("could not be started"))) << why.toStdString();

    // A copy that has the name but takes no commands (on X11 it holds the
    // key itself) is said so, not in the bus's words.
    {
        QDBusConnection x11 = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("x11-copy"));
        ASSERT_TRUE(x11.registerService(CommandHotKeyService::busName()));
        EXPECT_EQ(HotKeyCommand::forward(QStringLiteral("press"), &why, none), 1);
        EXPECT_TRUE(why.startsWith(QStringLiteral("Vocelle is running but does not take the shortcut"))) << why.toStdString();
        x11.unregisterService(CommandHotKeyService::busName());
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("x11-copy"));

    CommandHotKeyService service;
    ASSERT_TRUE(service.publish());
    QList<HotKeyService::Event> events;
    service.registerKey(1, space, command | shift, [&](HotKeyService::Event e) { events.append(e); });
    EXPECT_EQ(HotKeyCommand::forward(QStringLiteral("press"), &why, none), 0) << why.toStdString();
    EXPECT_EQ(HotKeyCommand::forward(QStringLiteral("release"), &why, none), 0) << why.toStdString();
    EXPECT_EQ(events, QList<HotKeyService::Event>({HotKeyService::Event::Pressed, HotKeyService::Event::Released}));
}
