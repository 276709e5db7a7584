// The built application under a real X server: it shows its main window,
// quits cleanly on SIGTERM, and a second copy on the same data folder does
// not run: it brings the first one's window forward and ends. Without a tray
// to go back to, a closed window comes back that way too.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include "platform/CommandHotKeyService.h"
#include "platform/DesktopTarget.h"
#include "platform/WindowStack.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <functional>

namespace {

QByteArray textProperty(Display* d, Window w, const char* name, Atom type)
{
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom atom = XInternAtom(d, name, False);
    if (XGetWindowProperty(d, w, atom, 0, 1024, False, type, &actual, &format, &count, &after, &data) != Success)
        return {};
    QByteArray value;
    if (data && format == 8)
        value = QByteArray(reinterpret_cast<const char*>(data), int(count));
    if (data)
        XFree(data);
    return value;
}

long pidOf(Display* d, Window w)
{
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom atom = XInternAtom(d, "_NET_WM_PID", False);
    long pid = 0;
    if (XGetWindowProperty(d, w, atom, 0, 1, False, XA_CARDINAL, &actual, &format, &count, &after, &data) == Success
        && data && format == 32 && count == 1)
        pid = *reinterpret_cast<long*>(data);
    if (data)
        XFree(data);
    return pid;
}

bool viewable(Display* d, Window w)
{
    XWindowAttributes a {};
    return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

// Whether a shown window of the process (or without a process id) in the
// tree under `w` is titled `title`.
bool findTitled(Display* d, Window w, const QByteArray& title, long pid, int depth = 0)
{
    const QByteArray name = textProperty(d, w, "_NET_WM_NAME", XInternAtom(d, "UTF8_STRING", False));
    const QByteArray legacy = textProperty(d, w, "WM_NAME", AnyPropertyType);
    if ((name == title || legacy == title) && (pidOf(d, w) == 0 || pidOf(d, w) == pid) && viewable(d, w))
        return true;
    if (depth > 3)
        return false;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = findTitled(d, children[i], title, pid, depth + 1);
    if (children)
        XFree(children);
    return found;
}

bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (done())
            return true;
        QThread::msleep(100);
    }
    return done();
}

// The program's environment on the test desktop, with its own home.
QProcessEnvironment appEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

// Starts the program; with `captured` what it prints is kept for the test,
// else it goes to the test's own error output.
void startApp(QProcess& app, const QProcessEnvironment& env, bool captured)
{
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(captured ? QProcess::MergedChannels : QProcess::ForwardedErrorChannel);
    app.start(QStringLiteral(VOCELLE_APP_PATH), {});
}

// Starts the program a second time and waits for it to end: it brings the
// first one's window forward and exits 0.
void startAgainExpectingHandOver(const QProcessEnvironment& env)
{
    QProcess again;
    startApp(again, env, true);
    ASSERT_TRUE(again.waitForFinished(40000)) << "the second start kept running";
    EXPECT_EQ(again.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(again.exitCode(), 0) << again.readAll().toStdString();
}

// Writes the settings a returning user's home holds.
bool writeConfig(const QTemporaryDir& home, const QByteArray& json)
{
    QFile config(home.filePath(QStringLiteral(".vocelle/config.json")));
    return QDir(home.path()).mkpath(QStringLiteral(".vocelle")) && config.open(QIODevice::WriteOnly)
        && config.write(json) == json.size();
}

// A session bus of the test's own (no other test's Vocelle on it): its
// address, empty when dbus-daemon did not start or named none.
QByteArray startOwnBus(QProcess& daemon)
{
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                QStringLiteral("--nopidfile"), QStringLiteral("--print-address")});
    if (!daemon.waitForStarted(5000))
        return {};
    QByteArray address;
    while (!address.contains('\n') && daemon.waitForReadyRead(10000))
        address += daemon.readAllStandardOutput();
    return address.trimmed();
}

} // namespace

TEST(AppLaunch, ShowsWindowQuitsOnSigtermAndRunsOnce)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X server (DISPLAY is not set)";
    Display* d = XOpenDisplay(nullptr);
    ASSERT_TRUE(d);

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QProcessEnvironment env = appEnvironment(home.path());
    QProcess app;
    startApp(app, env, false);
    ASSERT_TRUE(app.waitForStarted(10000));
    const long pid = long(app.processId());

    const bool shown = waitFor([&] { return findTitled(d, DefaultRootWindow(d), "Vocelle", pid); }, 30000);
    EXPECT_TRUE(shown) << "no top-level window titled Vocelle";

    startAgainExpectingHandOver(env);
    EXPECT_EQ(app.state(), QProcess::Running);

    ::kill(pid_t(pid), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(20000)) << "SIGTERM did not end the application";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    XCloseDisplay(d);
}

// With no tray on the desktop, the closed window stays within reach
// (minimized), and starting the program again brings it back in front.
TEST(AppLaunch, WithoutATrayStartingAgainBringsTheClosedWindowBack)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X server (DISPLAY is not set)";
    WindowManager wm;
    ASSERT_TRUE(WindowManager::present()) << "openbox did not come up";
    QTemporaryDir home;
    ASSERT_TRUE(writeConfig(home, R"({"onboarded": true, "checkForUpdates": false})"));
    const QProcessEnvironment env = appEnvironment(home.path());
    QProcess app;
    startApp(app, env, false);
    ASSERT_TRUE(app.waitForStarted(10000));
    const qint64 pid = app.processId();
    ASSERT_TRUE(spinUntil([&] { return WindowStack::titled(pid, "Vocelle").has_value(); }, 30000));
    const unsigned long main = WindowStack::titled(pid, "Vocelle")->id;

    WindowStack::close(main);
    EXPECT_TRUE(spinUntil([&] {
        const auto w = WindowStack::titled(pid, "Vocelle");
        return w && w->iconic;
    }, 10000)) << "the closed window is not within reach, minimized";
    ASSERT_EQ(app.state(), QProcess::Running) << "closing the window ended the program";

    startAgainExpectingHandOver(env);
    EXPECT_TRUE(spinUntil([&] {
        const auto w = WindowStack::titled(pid, "Vocelle");
        return w && !w->iconic && WindowStack::active() == w->id;
    }, 10000)) << "the window did not come back in front";

    stopProcess(app, 20000);
}

// A first run closed before its end (the title bar's button) comes back in
// front when the program is started again.
TEST(AppLaunch, AnUnfinishedSetupComesBackWhenStartedAgain)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X server (DISPLAY is not set)";
    WindowManager wm;
    ASSERT_TRUE(WindowManager::present()) << "openbox did not come up";
    QTemporaryDir home;
    ASSERT_TRUE(writeConfig(home, R"({"checkForUpdates": false})"));
    const QProcessEnvironment env = appEnvironment(home.path());
    QProcess app;
    startApp(app, env, false);
    ASSERT_TRUE(app.waitForStarted(10000));
    const qint64 pid = app.processId();
    const QString welcome = QStringLiteral("Welcome to Vocelle");
    ASSERT_TRUE(spinUntil([&] { return WindowStack::titled(pid, welcome).has_value(); }, 30000));

    WindowStack::close(WindowStack::titled(pid, welcome)->id);
    ASSERT_TRUE(spinUntil([&] { return !WindowStack::titled(pid, welcome).has_value(); }, 10000));
    ASSERT_TRUE(WindowStack::titled(pid, "Vocelle").has_value()) << "closing the setup closed the window";

    startAgainExpectingHandOver(env);
    EXPECT_TRUE(spinUntil([&] {
        const auto w = WindowStack::titled(pid, welcome);
        return w && WindowStack::active() == w->id;
    }, 10000)) << "the setup did not come back in front";

    stopProcess(app, 20000);
}

namespace {

// The desktop's notification server, as far as a start that fails needs it.
class Notifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList bodies;

public Q_SLOTS:
    uint Notify(const QString&, uint, const QString&, const QString&, const QString& body, const QStringList&,
                const QVariantMap&, int)
    {
        bodies.append(body);
        return uint(bodies.size());
    }
};

} // namespace

// Where the data folder, or the lock file in it, cannot be made, the
// program says what stopped it (a read-only file system, something in the
// lock file's place, also a pipe that would hang the start), not that
// another copy is running; on
// the terminal, and, for a start from the application menu, in the
// desktop's notifications. (A mount namespace of its own holds the mounts;
// without the right to make one the test is skipped.)
namespace {

// Starts the program offscreen in a mount namespace of its own, after
// `mount` (a shell command) has put its disks in place; exit 77 when that
// cannot be done.
void startInAMountNamespace(QProcess& app, const QString& home, const char* mount)
{
    QProcessEnvironment env = appEnvironment(home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
        QString::fromUtf8(mount) + QStringLiteral(" || exit 77; exec \"$0\""), QStringLiteral(VOCELLE_APP_PATH)});
}

} // namespace

TEST(AppStartProblems, SaysWhatStoppedIt)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("notifications"));
    Notifications server;
    const bool serving = bus.isConnected()
        && bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server, QDBusConnection::ExportAllSlots)
        && bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    struct Case {
        const char* name;
        const char* mount;
        QString says;
    };
    const QString folder = home.path() + QStringLiteral("/.vocelle");
    const Case cases[] = {
        {"home read-only", R"(mount -t tmpfs -o ro none "$HOME")",
         folder + QStringLiteral(" cannot be created: Read-only file system")},
        {"data folder read-only",
         R"(mkdir -m 700 "$HOME/.vocelle" && mount --bind "$HOME/.vocelle" "$HOME/.vocelle" && )"
         R"(mount -o remount,bind,ro "$HOME/.vocelle")",
         folder + QStringLiteral("/vocelle.lock cannot be written: Read-only file system")},
        {"a folder in the lock file's place", R"(mkdir -p -m 700 "$HOME/.vocelle/vocelle.lock")",
         folder + QStringLiteral("/vocelle.lock cannot be made: a folder is in its place")},
        {"a pipe in the lock file's place", R"(mkdir -p -m 700 "$HOME/.vocelle" && mkfifo "$HOME/.vocelle/vocelle.lock")",
         folder + QStringLiteral("/vocelle.lock cannot be made: something that is not a file is in its place")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        server.bodies.clear();
        QProcess app;
        startInAMountNamespace(app, home.path(), c.mount);
        // The notification is answered here meanwhile.
        QElapsedTimer waited;
        waited.start();
        while (app.state() != QProcess::NotRunning && waited.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            app.waitForFinished(20);
        }
        ASSERT_EQ(app.state(), QProcess::NotRunning);
        const QString said = QString::fromUtf8(app.readAll());
        if (app.exitCode() == 77 || (app.exitCode() != 0 && said.contains(QLatin1String("unshare"))))
            GTEST_SKIP() << "no mount namespace here: " << said.toStdString();
        EXPECT_EQ(app.exitCode(), 1) << said.toStdString();
        EXPECT_TRUE(said.contains(c.says)) << said.toStdString();
        EXPECT_FALSE(said.contains(QLatin1String("already running"))) << said.toStdString();
        if (serving) {
            ASSERT_EQ(server.bodies.size(), 1);
            EXPECT_TRUE(server.bodies.first().contains(c.says)) << server.bodies.first().toStdString();
        }
    }
}

namespace {

// Whether process `pid` holds a whole-file lock (flock), by the kernel's list.
bool holdsALock(qint64 pid)
{
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    const QRegularExpression held(QStringLiteral("^\\d+: FLOCK\\s+ADVISORY\\s+WRITE %1 ").arg(pid));
    for (const QByteArray& line : locks.readAll().split('\n')) {
        if (held.match(QString::fromLatin1(line)).hasMatch())
            return true;
    }
    return false;
}

} // namespace

// A full data folder, where not even the lock file can be written (also in
// place of one a killed copy left), keeps the program from nothing: it
// starts, and a second start on the same folder finds it running. (A mount
// namespace of its own holds the small disk; without the right to make one
// the test is skipped.)
TEST(AppStartProblems, AFullDataFolderStartsAndRunsOnce)
{
    const struct {
        const char* name;
        const char* mount;
    } cases[] = {
        {"data folder full",
         R"(mkdir -m 700 "$HOME/.vocelle" && mount -t tmpfs -o size=4k,mode=700 none "$HOME/.vocelle" && )"
         R"({ head -c 8192 /dev/zero > "$HOME/.vocelle/filler"; true; })"},
        {"a lock a killed copy left on a full disk",
         R"(mkdir -m 700 "$HOME/.vocelle" && mount -t tmpfs -o size=8k,mode=700 none "$HOME/.vocelle" && )"
         R"x(printf '2147483646\nvocelle\n%s\n' "$(hostname)" > "$HOME/.vocelle/vocelle.lock" && )x"
         R"({ head -c 16384 /dev/zero > "$HOME/.vocelle/filler" 2>/dev/null; true; })"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QProcess app;
        startInAMountNamespace(app, home.path(), c.mount);
        ASSERT_TRUE(app.waitForStarted(10000));
        // The lock taken: the program runs on.
        const bool locked = waitFor([&] { return app.state() != QProcess::Running || holdsALock(app.processId()); }, 30000);
        if (app.state() != QProcess::Running) {
            const QString said = QString::fromUtf8(app.readAll());
            if (app.exitCode() == 77 || said.contains(QLatin1String("unshare")))
                GTEST_SKIP() << "no mount namespace here: " << said.toStdString();
            FAIL() << "it did not start: " << said.toStdString();
        }
        ASSERT_TRUE(locked) << "no lock taken";

        // A second start on the same full folder (in the first one's mount
        // namespace) finds the first running.
        QProcess again;
        again.setProcessEnvironment(app.processEnvironment());
        again.setProcessChannelMode(QProcess::MergedChannels);
        again.start(QStringLiteral("nsenter"), {QStringLiteral("-t"), QString::number(app.processId()),
            QStringLiteral("-m"), QStringLiteral("--"), QStringLiteral(VOCELLE_APP_PATH)});
        ASSERT_TRUE(again.waitForFinished(40000)) << "the second start kept running";
        const QString second = QString::fromUtf8(again.readAll());
        EXPECT_TRUE(second.contains(QLatin1String("already running"))) << second.toStdString();

        ::kill(pid_t(app.processId()), SIGTERM);
        ASSERT_TRUE(app.waitForFinished(20000)) << "SIGTERM did not end it";
        EXPECT_EQ(app.exitCode(), 0) << app.readAll().toStdString();
    }
}

// --version and --help answer and end at once, in the launcher itself (the
// application's libraries, Qt and the compute library among them, are never
// loaded): no window, no first-run sheet, nothing written to a new
// account's home. The help names every action --hotkey takes. An option
// nobody takes is refused with the usage; the toolkit's own options are
// handed on. Without a display to show windows on, the launcher and the
// application started directly each say so in one line and end, instead of
// the toolkit aborting; so does a shortcut's command that nothing running
// took.
TEST(AppCommandLine, AnswersRefusesAndNeedsADisplay)
{
    const QString launcher = QStringLiteral(VOCELLE_APP_PATH);
    const QString application = QFileInfo(launcher).dir().filePath(QStringLiteral("app/vocelle"));
    enum class Graphics { offscreen, none, unreachable };
    const struct {
        const char* name;
        QString program;
        QStringList arguments;
        Graphics display;
        int status;
        QString out; // the whole standard output, when given
        QString says; // in the output, or the error output when out is not given
    } cases[] = {
        {"version", launcher, {"--version"}, Graphics::offscreen, 0, "vocelle " VOCELLE_VERSION "\n", {}},
        {"help", launcher, {"--help"}, Graphics::offscreen, 0, {}, "Usage: vocelle"},
        {"-h", launcher, {"-h"}, Graphics::offscreen, 0, {}, "--hotkey ACTION"},
        {"toolkit options", launcher, {"-platform", "offscreen", "--reverse", "--version"}, Graphics::offscreen, 0,
         "vocelle " VOCELLE_VERSION "\n", {}},
        {"unknown option", launcher, {"--bogus"}, Graphics::offscreen, 2, "", "Unknown option: --bogus\nUsage: vocelle"},
        {"an argument", launcher, {"notes.txt"}, Graphics::offscreen, 2, "", "Unexpected argument: notes.txt"},
        {"no display", launcher, {}, Graphics::none, 1, "", "needs a graphical session"},
        {"a display nobody answers", launcher, {}, Graphics::unreachable, 1, "", "needs a graphical session"},
        // Nothing runs to take the shortcut, and nothing could be started.
        {"a shortcut, no display", launcher, {"--hotkey", "press"}, Graphics::none, 1, "", "needs a graphical session"},
        {"application, no display", application, {}, Graphics::none, 1, "", "needs a graphical session"},
    };
    // On a bus of its own: another test's Vocelle would take the shortcut.
    QProcess busDaemon;
    const QByteArray address = startOwnBus(busDaemon);
    ASSERT_FALSE(address.isEmpty()) << "no bus of the test's own (is dbus-daemon installed?)";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QProcessEnvironment env = appEnvironment(home.path());
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(address));
        if (c.display == Graphics::offscreen) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        } else {
            env.remove(QStringLiteral("WAYLAND_DISPLAY"));
            env.remove(QStringLiteral("DISPLAY"));
            if (c.display == Graphics::unreachable)
                env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":4711"));
        }
        if (c.program == launcher)
            env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(c.program, c.arguments);
        const bool ended = app.waitForFinished(20000);
        if (!ended)
            stopProcess(app, 5000);
        ASSERT_TRUE(ended) << "it started instead of answering";
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), c.status);
        const QString out = QString::fromUtf8(app.readAllStandardOutput());
        const QString err = QString::fromUtf8(app.readAllStandardError());
        QStringList said = err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        said.removeIf([](const QString& line) { return line.contains(QRegularExpression(QStringLiteral("^\\s*\\d+:"))); });
        if (!c.out.isNull()) {
            EXPECT_EQ(out, c.out);
        }
        if (!c.says.isEmpty()) {
            EXPECT_TRUE((c.out.isNull() ? out : said.join(QLatin1Char('\n'))).contains(c.says))
                << out.toStdString() << said.join(QLatin1Char('\n')).toStdString();
        }
        if (c.status == 1) {
            EXPECT_EQ(said.size(), 1) << said.join(QLatin1Char('\n')).toStdString();
        }
        if (c.program == launcher) {
            EXPECT_FALSE(err.contains(QStringLiteral("libQt6"))) << "the application was loaded";
            EXPECT_FALSE(err.contains(QStringLiteral("ggml"))) << "the compute library was loaded";
        }
        if (c.arguments.contains(QStringLiteral("--help"))) {
            for (const QString& action : CommandHotKeyService::actions())
                EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("(?<![\\w-])%1(?![\\w-])").arg(action))))
                    << action.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral(".vocelle"))));
    }
    stopProcess(busDaemon, 5000);
}

// Without a session bus the application runs, and says once, on the
// terminal, what is off for it (the home screen and the support report say
// it too). A copy started again beside it, on the bus, cannot reach it: it
// says so in a plain sentence, on the terminal and as a notification; the
// bus's own error goes to the terminal only. The bus is one of the test's
// own: no other test's Vocelle or notification server is on it.
TEST(AppCommandLine, SaysWhatIsOffWithoutASessionBus)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess busDaemon;
    const QByteArray address = startOwnBus(busDaemon);
    ASSERT_FALSE(address.isEmpty()) << "no bus of the test's own (is dbus-daemon installed?)";
    QProcessEnvironment env = appEnvironment(home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home.filePath("no-bus"));
    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(VOCELLE_APP_PATH), {});
    QString said;
    EXPECT_TRUE(waitFor([&] {
        app.waitForReadyRead(100);
        said += QString::fromUtf8(app.readAll());
        return said.contains(QStringLiteral("without a session bus")) || app.state() == QProcess::NotRunning;
    }, 30000));
    EXPECT_EQ(said.count(QStringLiteral("[Vocelle] Vocelle started without a session bus, so shortcut commands")), 1)
        << said.toStdString();
    EXPECT_EQ(app.state(), QProcess::Running) << said.toStdString();

    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("notified"));
    Notifications server;
    const bool serving = bus.isConnected()
        && bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server, QDBusConnection::ExportAllSlots)
        && bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    EXPECT_TRUE(serving) << bus.lastError().message().toStdString();
    if (serving) {
        QProcess again;
        again.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment onTheBus = appEnvironment(home.path());
        onTheBus.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        onTheBus.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(address));
        again.setProcessEnvironment(onTheBus);
        again.start(QStringLiteral(VOCELLE_APP_PATH), {});
        QElapsedTimer waited;
        waited.start();
        while (again.state() != QProcess::NotRunning && waited.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            again.waitForFinished(20);
        }
        const QString second = QString::fromUtf8(again.readAll());
        EXPECT_EQ(again.exitCode(), 1) << second.toStdString();
        const QString plain = QStringLiteral("Vocelle is already running, but its window can't be brought forward");
        EXPECT_TRUE(second.contains(plain)) << second.toStdString();
        ASSERT_EQ(server.bodies.size(), 1);
        EXPECT_TRUE(server.bodies.first().startsWith(plain)) << server.bodies.first().toStdString();
        for (const char* raw : {"org.freedesktop", ".service", "was not provided"})
            EXPECT_FALSE(server.bodies.first().contains(QLatin1String(raw))) << server.bodies.first().toStdString();
        EXPECT_FALSE(second.contains(QStringLiteral("running (The name"))) << second.toStdString();
        bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("notified"));
    stopProcess(app, 10000);
    stopProcess(busDaemon, 5000);
}

#include "AppLaunchTest.moc"
