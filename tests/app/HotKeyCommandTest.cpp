#include "app/HotKeyCommand.h"

#include "platform/CommandHotKeyService.h"
#include "platform/portal/PortalHotKeyService.h"
#include "storage/Config.h"

#include "platform/DesktopTarget.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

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

// Every shortcut's actions, and the words nothing answers to.
TEST(HotKeyCommand, ActionWords)
{
    using S = CommandHotKeyService;
    const struct {
        const char* word;
        quint32 id;
        S::Stroke stroke;
    } known[] = {
        {"press", S::dictationId, S::Stroke::press}, {"release", S::dictationId, S::Stroke::release},
        {"toggle", S::dictationId, S::Stroke::toggle}, {"ask-press", S::askId, S::Stroke::press},
        {"ask-release", S::askId, S::Stroke::release}, {"ask-toggle", S::askId, S::Stroke::toggle},
        {"translate-press", S::translateId, S::Stroke::press}, {"translate-toggle", S::translateId, S::Stroke::toggle},
        {"paste-last", S::pasteLastId, S::Stroke::toggle}, {"style", S::styleId, S::Stroke::toggle},
        {"cancel", S::cancelId, S::Stroke::toggle},
    };
    for (const auto& k : known) {
        const auto command = S::parse(QString::fromLatin1(k.word));
        ASSERT_TRUE(command) << k.word;
        EXPECT_EQ(command->id, k.id) << k.word;
        EXPECT_EQ(command->stroke, k.stroke) << k.word;
        EXPECT_EQ(S::action(k.id, k.stroke), QString::fromLatin1(k.word));
    }
    for (const char* unknown : {"", "ask", "ask-", "asks-press", "paste-last-press", "cancel-toggle", "Press", "sideways"})
        EXPECT_FALSE(S::parse(QString::fromLatin1(unknown))) << unknown;
    EXPECT_EQ(S::actions().size(), 12);
}

TEST(HotKeyCommand, BindingLinesForSway)
{
    EXPECT_EQ(HotKeyCommand::bindingKeys(space, command | shift), "Mod4+Shift+space");
    EXPECT_EQ(HotKeyCommand::bindingKeys(space, command | control | option | shift), "Mod4+Ctrl+Mod1+Shift+space");
    EXPECT_EQ(HotKeyCommand::bindingKeys(0, control), "Ctrl+a"); // key code 0 is A
    EXPECT_EQ(HotKeyCommand::bindingKeys(9999, command), QString());
    EXPECT_EQ(HotKeyCommand::swayBindings({1, "Dictate", space, command | shift}, "/usr/bin/vocelle"),
              QStringList({"bindsym --no-repeat Mod4+Shift+space exec /usr/bin/vocelle --hotkey press",
                           "bindsym --release Mod4+Shift+space exec /usr/bin/vocelle --hotkey release"}));
    EXPECT_EQ(HotKeyCommand::swayBindings({3, "Ask AI", 0, command | shift}, "vocelle"),
              QStringList({"bindsym --no-repeat Mod4+Shift+a exec vocelle --hotkey ask-press",
                           "bindsym --release Mod4+Shift+a exec vocelle --hotkey ask-release"}));
    // A shortcut without a release has one line.
    EXPECT_EQ(HotKeyCommand::swayBindings({2, "Cancel", HotKeyCommand::cancelKeyCode, HotKeyCommand::cancelModifiers},
                                          "vocelle"),
              QStringList({"bindsym --no-repeat Mod4+Shift+Escape exec vocelle --hotkey cancel"}));
    EXPECT_TRUE(HotKeyCommand::swayBindings({5, "Paste last dictation", 9999, 0}, "vocelle").isEmpty());
}

TEST(HotKeyCommand, SetupByDesktop)
{
    Config config; // the default shortcuts: paste-last and style unset
    const auto sway = HotKeyCommand::setupFor(
        session({"zwlr_layer_shell_v1", "zwp_virtual_keyboard_manager_v1"}, "sway"), HotKeyCommand::bindings(config),
        "vocelle");
    EXPECT_TRUE(sway.needed);
    EXPECT_FALSE(sway.tapOnly);
    EXPECT_TRUE(sway.note.contains("sway presses the shortcuts")) << sway.note.toStdString();
    EXPECT_EQ(sway.lines.split('\n'),
              QStringList({"bindsym --no-repeat Mod4+Shift+space exec vocelle --hotkey press",
                           "bindsym --release Mod4+Shift+space exec vocelle --hotkey release",
                           "bindsym --no-repeat Mod4+Shift+a exec vocelle --hotkey ask-press",
                           "bindsym --release Mod4+Shift+a exec vocelle --hotkey ask-release",
                           "bindsym --no-repeat Mod4+Ctrl+t exec vocelle --hotkey translate-press",
                           "bindsym --release Mod4+Ctrl+t exec vocelle --hotkey translate-release",
                           "bindsym --no-repeat Mod4+Shift+Escape exec vocelle --hotkey cancel"}));
    // The default shortcut is sway's own "floating toggle": said so.
    EXPECT_TRUE(sway.note.contains("already uses Mod4+Shift+space (floating toggle)")) << sway.note.toStdString();
    // The settings page has the keys to change above its note; the first-run
    // setup sends the user there.
    EXPECT_TRUE(sway.note.contains("choose other keys for that shortcut above")) << sway.note.toStdString();
    const auto firstRun = HotKeyCommand::setupFor(
        session({"zwlr_layer_shell_v1", "zwp_virtual_keyboard_manager_v1"}, "sway"), HotKeyCommand::bindings(config),
        "vocelle", HotKeyCommand::ShownOn::firstRun);
    EXPECT_FALSE(firstRun.note.contains("above")) << firstRun.note.toStdString();
    EXPECT_TRUE(firstRun.note.contains("choose other keys for that shortcut in Settings → General"))
        << firstRun.note.toStdString();
    EXPECT_EQ(firstRun.lines, sway.lines);

    // Set shortcuts have their lines; keys sway leaves free are no clash.
    config.hotKeyCode = 2; // D
    config.pasteLastHotKeyCode = 9; // V
    config.pasteLastHotKeyModifiers = control | command;
    const auto free = HotKeyCommand::setupFor(
        session({"zwlr_layer_shell_v1", "zwp_virtual_keyboard_manager_v1"}, "sway"), HotKeyCommand::bindings(config),
        "vocelle");
    EXPECT_FALSE(free.note.contains("already uses")) << free.note.toStdString();
    EXPECT_TRUE(free.lines.contains("--no-repeat Mod4+Shift+d exec vocelle --hotkey press")) << free.lines.toStdString();
    EXPECT_TRUE(free.lines.contains("bindsym --no-repeat Mod4+Ctrl+v exec vocelle --hotkey paste-last\n"))
        << free.lines.toStdString();
    EXPECT_FALSE(free.lines.contains("--hotkey style"));

    // No key bindings of the compositor to run it: a custom shortcut per
    // shortcut runs its command on the press alone.
    // The keys in the desktop's own words: KDE's Meta.
    const struct {
        DesktopSession::Info info;
        QStringList lines;
    } desktops[] = {
        {session({"gtk_shell1"}, "GNOME"),
         {"Dictate (Shift+Super+Space): vocelle --hotkey toggle", "Ask AI (Shift+Super+A): vocelle --hotkey ask-toggle",
          "Translate (Ctrl+Super+T): vocelle --hotkey translate-toggle",
          "Cancel (Shift+Super+Esc): vocelle --hotkey cancel"}},
        {session({"org_kde_plasma_shell"}, "KDE"),
         {"Dictate (Meta+Shift+Space): vocelle --hotkey toggle", "Ask AI (Meta+Shift+A): vocelle --hotkey ask-toggle",
          "Translate (Meta+Ctrl+T): vocelle --hotkey translate-toggle",
          "Cancel (Meta+Shift+Esc): vocelle --hotkey cancel"}},
    };
    for (const auto& d : desktops) {
        const auto setup = HotKeyCommand::setupFor(d.info, HotKeyCommand::bindings(Config {}), "vocelle");
        EXPECT_TRUE(setup.needed);
        EXPECT_TRUE(setup.tapOnly);
        EXPECT_EQ(setup.lines.split('\n'), d.lines);
        EXPECT_TRUE(setup.note.contains("Tap to toggle only"));
    }

    DesktopSession::Info x11;
    x11.kind = DesktopSession::Kind::X11;
    EXPECT_FALSE(HotKeyCommand::setupFor(x11, HotKeyCommand::bindings(Config {}), "vocelle").needed);
}

// What the first run's last step, Home's banner and Settings → General go
// by. The desktop's global shortcuts count only once the desktop lists ours
// as bound: declined, or a binding that failed, leaves the custom shortcuts
// to add, as on desktops without the portal.
TEST(HotKeyCommand, RouteFollowsWhatTheDesktopBound)
{
    using Route = HotKeyCommand::KeyRoute;
    DesktopSession::Info x11;
    x11.kind = DesktopSession::Kind::X11;
    const DesktopSession::Info kde = session({"org_kde_plasma_shell"}, "KDE");
    const DesktopSession::Info sway = session({"zwlr_layer_shell_v1", "zwp_virtual_keyboard_manager_v1"}, "sway");
    const PortalHotKeyService unbound; // the desktop has listed none of ours
    ASSERT_FALSE(unbound.bound());
    const struct {
        const char* name;
        DesktopSession::Info session;
        const PortalHotKeyService* portal;
        bool heard;
        Route route;
    } cases[] = {
        {"X11", x11, nullptr, false, Route::held},
        {"KDE, nothing bound", kde, &unbound, false, Route::bindingsToAdd},
        {"KDE, nothing bound, a custom shortcut ran", kde, &unbound, true, Route::bindingsAdded},
        {"sway before its bindings", sway, nullptr, false, Route::bindingsToAdd},
        {"sway with its bindings", sway, nullptr, true, Route::bindingsAdded},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HotKeyCommand::routeFor(c.session, c.portal, c.heard), c.route) << c.name;
}

// Paste last dictation and Switch cleanup style have no keys of their own
// by default: the desktop binding that runs their command is the user's, and
// still does what they do. Once their keys are set, those keys' handler
// hears it instead, once.
TEST(CommandHotKeyService, ATapWithoutKeysOfItsOwnStillActs)
{
    using S = CommandHotKeyService;
    CommandHotKeyService service;
    int pasted = 0;
    int flipped = 0;
    service.setWithoutKeys(S::pasteLastId, [&] { ++pasted; });
    service.setWithoutKeys(S::styleId, [&] { ++flipped; });
    service.Shortcut(QStringLiteral("paste-last"));
    service.Shortcut(QStringLiteral("style"));
    EXPECT_EQ(pasted, 1);
    EXPECT_EQ(flipped, 1);

    QList<HotKeyService::Event> heard;
    const quint64 handle = service.registerKey(S::pasteLastId, 9, control | command,
                                               [&](HotKeyService::Event e) { heard.append(e); });
    service.Shortcut(QStringLiteral("paste-last"));
    EXPECT_EQ(pasted, 1);
    EXPECT_EQ(heard, QList<HotKeyService::Event>({HotKeyService::Event::Pressed, HotKeyService::Event::Released}));
    service.unregisterKey(handle);
    service.setSuspended(true); // a shortcut being recorded
    service.Shortcut(QStringLiteral("paste-last"));
    EXPECT_EQ(pasted, 1);
    service.setSuspended(false);
    service.Shortcut(QStringLiteral("paste-last"));
    EXPECT_EQ(pasted, 2);
}

// Repeats from a key held down are dropped, a release that overtook its
// press makes a tap, a toggle is a tap; each shortcut's keys are its own,
// and each command reaches the shortcut it names.
TEST(CommandHotKeyService, PressReleaseAndToggle)
{
    using E = HotKeyService::Event;
    using S = CommandHotKeyService;
    CommandHotKeyService service;
    QMap<quint32, QList<E>> heard;
    for (const quint32 id : {S::dictationId, S::cancelId, S::askId, S::pasteLastId})
        service.registerKey(id, space, id, [&heard, id](E e) { heard[id].append(e); });
    const auto events = [&](quint32 id) { return heard.take(id); };

    EXPECT_FALSE(service.heardCommand());
    service.Press();
    service.Press();
    service.Release();
    service.Release();
    EXPECT_EQ(events(S::dictationId), QList<E>({E::Pressed, E::Released}));
    EXPECT_TRUE(service.heardCommand());

    // A quick tap whose release overtook its press is still a tap, and
    // leaves the key up.
    service.Release();
    EXPECT_TRUE(events(S::dictationId).isEmpty());
    service.Press();
    EXPECT_EQ(events(S::dictationId), QList<E>({E::Pressed, E::Released}));
    service.Press();
    EXPECT_EQ(events(S::dictationId), QList<E>({E::Pressed})); // held now

    // The Ask key held meanwhile is a key of its own.
    service.Shortcut(QStringLiteral("ask-press"));
    service.Shortcut(QStringLiteral("ask-press"));
    service.Release();
    service.Shortcut(QStringLiteral("ask-release"));
    EXPECT_EQ(events(S::askId), QList<E>({E::Pressed, E::Released}));
    EXPECT_EQ(events(S::dictationId), QList<E>({E::Released}));

    service.Toggle();
    EXPECT_EQ(events(S::dictationId), QList<E>({E::Pressed, E::Released}));
    service.Press();
    service.Toggle(); // while held: lets go
    EXPECT_EQ(events(S::dictationId), QList<E>({E::Pressed, E::Released}));
    service.Shortcut(QStringLiteral("cancel"));
    service.Shortcut(QStringLiteral("paste-last"));
    service.Shortcut(QStringLiteral("style")); // nobody registered it: nothing
    service.Shortcut(QStringLiteral("sideways"));
    EXPECT_EQ(events(S::cancelId), QList<E>({E::Pressed, E::Released}));
    EXPECT_EQ(events(S::pasteLastId), QList<E>({E::Pressed, E::Released}));
    EXPECT_TRUE(heard.isEmpty());

    service.setSuspended(true);
    service.Toggle();
    service.Shortcut(QStringLiteral("cancel"));
    EXPECT_TRUE(heard.isEmpty());
}

// sway sends no release for a key held while another key went down (the
// cancel keys pressed during a hold): the held key's next press is a new
// press, not a repeat. A desktop that does send the release still has it
// heard. A key with no press for a second was let go unheard as well; one
// still repeating stays held, also when a take ends.
TEST(CommandHotKeyService, AKeyWhoseReleaseNeverCameCountsAgain)
{
    using E = HotKeyService::Event;
    using S = CommandHotKeyService;
    CommandHotKeyService service;
    QMap<quint32, QList<E>> heard;
    for (const quint32 id : {S::dictationId, S::cancelId})
        service.registerKey(id, space, id, [&heard, id](E e) { heard[id].append(e); });
    const auto events = [&](quint32 id) { return heard.take(id); };

    service.Press();
    service.Shortcut(QStringLiteral("cancel"));
    EXPECT_EQ(events(S::cancelId), QList<E>({E::Pressed, E::Released}));
    service.Press();
    service.Press(); // this one repeats
    EXPECT_EQ(events(S::dictationId), QList<E>({E::Pressed, E::Pressed}));
    service.Release();
    EXPECT_EQ(events(S::dictationId), QList<E>({E::Released}));

    service.Press();
    service.letGoOfHeldKeys(); // a take ended while the key still repeats
    service.Press();
    EXPECT_EQ(events(S::dictationId), QList<E>({E::Pressed}));
    QThread::msleep(1100);
    service.Press();
    EXPECT_EQ(events(S::dictationId), QList<E>({E::Pressed}));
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

    // A copy that has the name but takes no commands (an older version) is
    // said so, not in the bus's words.
    {
        QDBusConnection x11 = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("x11-copy"));
        ASSERT_TRUE(x11.registerService(CommandHotKeyService::busName()));
        EXPECT_EQ(HotKeyCommand::forward(QStringLiteral("press"), &why, none), 1);
        EXPECT_TRUE(why.startsWith(QStringLiteral("Vocelle is running but does not take shortcut commands")))
            << why.toStdString();
        x11.unregisterService(CommandHotKeyService::busName());
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("x11-copy"));

    CommandHotKeyService service;
    ASSERT_TRUE(service.publish());
    using E = HotKeyService::Event;
    QList<E> events, asks;
    service.registerKey(1, space, command | shift, [&](E e) { events.append(e); });
    service.registerKey(3, 0, command | shift, [&](E e) { asks.append(e); });
    EXPECT_EQ(HotKeyCommand::forward(QStringLiteral("press"), &why, none), 0) << why.toStdString();
    EXPECT_EQ(HotKeyCommand::forward(QStringLiteral("release"), &why, none), 0) << why.toStdString();
    EXPECT_EQ(HotKeyCommand::forward(QStringLiteral("ask-toggle"), &why, none), 0) << why.toStdString();
    EXPECT_EQ(events, QList<E>({E::Pressed, E::Released}));
    EXPECT_EQ(asks, QList<E>({E::Pressed, E::Released}));
}

// The program users start hands a command over by itself: the running
// instance hears it, and the application's libraries (Qt among them) are
// never loaded for it.
TEST(CommandHotKeyService, TheLauncherHandsCommandsOverAlone)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus (run under scripts/with-desktop)";
    if (QDBusConnection::sessionBus().interface()->isServiceRegistered(CommandHotKeyService::busName()))
        GTEST_SKIP() << "another instance holds the name";
    CommandHotKeyService service;
    ASSERT_TRUE(service.publish());
    using E = HotKeyService::Event;
    QList<E> cancels;
    service.registerKey(2, 53, 0, [&](E e) { cancels.append(e); });
    for (const char* action : {"cancel", "press"}) {
        QProcess launcher;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        launcher.setProcessEnvironment(env);
        launcher.start(QStringLiteral(VOCELLE_APP_PATH), {QStringLiteral("--hotkey"), QString::fromLatin1(action)});
        ASSERT_TRUE(spinUntil([&] { return launcher.state() == QProcess::NotRunning; }, 10000)) << action;
        EXPECT_EQ(launcher.exitCode(), 0) << action;
        const QString loaded = QString::fromLocal8Bit(launcher.readAllStandardError());
        EXPECT_TRUE(loaded.contains(QStringLiteral("libdbus-1"))) << loaded.left(2000).toStdString();
        EXPECT_FALSE(loaded.contains(QStringLiteral("libQt6"))) << action << ": the application was loaded";
    }
    EXPECT_EQ(cancels, QList<E>({E::Pressed, E::Released}));
}
