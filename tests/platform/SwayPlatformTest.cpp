// Our Wayland layers against a real sway and a real KWin: the data-control
// clipboard on both, the virtual keyboard typing into a real Qt window on
// sway (KWin gives clients no virtual keyboard), the pill's layer surface
// taking clicks on sway, and the running applications on KWin, which lists
// no windows to clients.
#include "insertion/Paster.h"
#include "platform/ActiveFrame.h"
#include "platform/AtspiAccessibility.h"
#include "platform/DesktopTarget.h"
#include "platform/DesktopTests.h"
#include "platform/KWinPortalPaste.h"
#include "platform/KWinSession.h"
#include "platform/PortalSession.h"
#include "platform/SwaySession.h"
#include "platform/WaylandPaste.h"
#include "platform/portal/DesktopPortal.h"
#include "platform/portal/RemoteDesktopKeyEvents.h"
#include "platform/wayland/KWinActiveWindow.h"
#include "platform/wayland/WaylandClipboard.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandKeyEvents.h"
#include "platform/wayland/WaylandWindowSystem.h"
#include "shell/LayerShellPill.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QImage>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>

#include <wayland-client.h>

#include <atomic>
#include <cstring>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// What we offer is read by another client, which counts as fetched; the
// selection stays ours until another client takes it; what another client
// offers comes back whole in a snapshot. (The other client runs on a thread
// of its own: a client reading waits for the one offering.)
void checkClipboard(const QString& display_)
{
    WaylandConnection ours(display_);
    ASSERT_TRUE(ours.connected());
    WaylandClipboard clipboard(&ours);
    ASSERT_TRUE(clipboard.available()) << "the compositor offers no data control";

    const quint64 token = clipboard.write({{{QStringLiteral("text/plain"), QByteArray("caf\xc3\xa9")}}});
    EXPECT_TRUE(clipboard.holds(token)); // the compositor made it the selection
    EXPECT_TRUE(clipboard.unchangedSince(token));
    EXPECT_FALSE(clipboard.fetchedSince(token));
    const QString display = display_;
    EXPECT_EQ(waylandClipboardText(display), QStringLiteral("caf\u00e9"));
    EXPECT_TRUE(spinUntil([&] { return clipboard.fetchedSince(token); }, desktopPatienceMs));
    // Who read it is told by the pipe it went into: this process, not another.
    EXPECT_TRUE(clipboard.fetchedBy(token, RunningApp {qint64(::getpid()), {}, {}, 0}));
    EXPECT_FALSE(clipboard.fetchedBy(token, RunningApp {1, {}, {}, 0}));

    // Another client's content takes over.
    std::atomic<bool> done = false;
    std::unique_ptr<QThread> writer(QThread::create([&done, display] {
        WaylandConnection theirs(display);
        WaylandClipboard other(&theirs);
        other.write({{{QStringLiteral("text/plain"), QByteArray("theirs")},
                      {QStringLiteral("text/html"), QByteArray("<b>theirs</b>")}}});
        theirs.dispatchUntil([&done] { return done.load(); }, desktopPatienceMs);
    }));
    writer->start();
    EXPECT_TRUE(spinUntil([&] { return !clipboard.unchangedSince(token); }, desktopPatienceMs));
    const QList<Clipboard::Item> snapshot = QCoro::waitFor(clipboard.snapshot()).value_or(QList<Clipboard::Item> {});
    done = true;
    writer->wait(desktopPatienceMs);
    ASSERT_EQ(snapshot.size(), 1);
    EXPECT_TRUE(snapshot.first().contains({QStringLiteral("text/html"), QByteArray("<b>theirs</b>")}));
    EXPECT_TRUE(snapshot.first().contains({QStringLiteral("text/plain"), QByteArray("theirs")}));
}

class SwayPlatform : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_DESKTOP();
        QString why;
        ASSERT_TRUE(sway.start(&why)) << why.toStdString();
        environment = std::make_unique<ScopedEnvironment>(sway.clientEnvironment());
    }

    SwaySession sway;
    std::unique_ptr<ScopedEnvironment> environment;
};

TEST_F(SwayPlatform, ClipboardTellsWhenItWasRead)
{
    checkClipboard(sway.display());
}

// The clipboard belongs to a client that never answers: the snapshot gives
// up on it while the event loop goes on turning, and says it read nothing
// (which is no empty clipboard to put back).
TEST_F(SwayPlatform, HungClipboardOwnerHoldsNothingUp)
{
    WaylandConnection ours(sway.display());
    WaylandClipboard clipboard(&ours);
    const quint64 copied = clipboard.write({{{QStringLiteral("text/plain"), QByteArray("ours")}}});

    std::atomic<bool> offered = false;
    std::atomic<bool> done = false;
    const QString display = sway.display();
    std::unique_ptr<QThread> hung(QThread::create([&offered, &done, display] {
        WaylandConnection theirs(display);
        WaylandClipboard other(&theirs);
        other.write({{{QStringLiteral("text/plain"), QByteArray("never")},
                      {QStringLiteral("text/html"), QByteArray("<b>never</b>")}}});
        offered = true;
        // Never reads the compositor's requests for the content.
        while (!done)
            QThread::msleep(20);
    }));
    hung->start();
    ASSERT_TRUE(spinUntil([&] { return offered && !clipboard.unchangedSince(copied); }, desktopPatienceMs));
    EXPECT_FALSE(clipboard.holds(copied));

    bool turned = false;
    EXPECT_EQ(snapshotWatchingTheLoop(clipboard, &turned), std::nullopt);
    EXPECT_TRUE(turned);
    done = true;
    hung->wait(desktopPatienceMs);
}

// Typed text lands as written, characters of the layout and characters on
// borrowed keys alike, a line break as a line of its own in a chat's field
// that sends on Return (nothing sent), and the paste chord works in a Qt
// window.
TEST_F(SwayPlatform, VirtualKeyboardTypesIntoAQtWindow)
{
    DesktopTarget target;
    ASSERT_TRUE(target.startTextField({QStringLiteral("--chat")}));
    ASSERT_TRUE(spinUntil([&] { return sway.focusedPid() == target.pid(); }, desktopPatienceMs))
        << sway.focusedPid() << " " << target.pid();
    ASSERT_TRUE(target.waitUntilActive()); // the window hands the keyboard on to its field
    WaylandConnection connection(sway.display());
    WaylandKeyEvents keys(&connection);
    ASSERT_TRUE(keys.available());

    const QString text = QStringLiteral("Caf\u00e9 \u2192 na\u00efve,\n100% sure!");
    qsizetype typed = 0;
    while (typed < text.size()) {
        const qsizetype n = keys.typeText(text.mid(typed));
        ASSERT_GT(n, 0);
        typed += n;
        // The target reads a borrowed key's symbol on the press: the keys
        // are given back once it shows what they typed.
        ASSERT_TRUE(target.waitForText(text.left(typed))) << "got: " << target.text().toStdString();
        keys.releaseSpareKeys();
    }
    EXPECT_TRUE(target.waitForText(text, desktopPatienceMs)) << "got: " << target.text().toStdString();
    EXPECT_TRUE(target.sent().isEmpty()) << "Return sent " << target.sent().join(QStringLiteral(" | ")).toStdString();

    // Select all and paste it back over itself with the chord.
    WaylandClipboard clipboard(&connection);
    const quint64 token = clipboard.write({{{QStringLiteral("text/plain"), QByteArray("pasted")}}});
    keys.releaseHeldModifiers();
    keys.post(KeyEvents::Key::Control, true);
    keys.postKeysym(0x61 /* a */, true);
    keys.postKeysym(0x61, false);
    keys.post(KeyEvents::Key::V, true);
    keys.post(KeyEvents::Key::V, false);
    keys.post(KeyEvents::Key::Control, false);
    keys.flush();
    EXPECT_TRUE(target.waitForText(QStringLiteral("pasted"), desktopPatienceMs)) << target.text().toStdString();
    EXPECT_TRUE(clipboard.fetchedSince(token));
}

// The application in front (its process from the accessibility bus, its id
// from the compositor's window list), the running applications, and each
// change of the active window.
TEST_F(SwayPlatform, FrontmostAndRunningApps)
{
    // A seat with a keyboard, as every desktop has: toolkits call a window
    // active once it has the keyboard.
    WaylandConnection connection(sway.display());
    WaylandKeyEvents keyboard(&connection);
    ASSERT_TRUE(keyboard.available());
    DesktopTarget qt, gtk;
    ASSERT_TRUE(qt.startTextField());
    ASSERT_TRUE(gtk.startGtk({QStringLiteral("--gtk"), QStringLiteral("3")}));
    ASSERT_TRUE(spinUntil([&] { return sway.focusedPid() == gtk.pid(); }, desktopPatienceMs));
    WaylandWindowSystem windows(&connection);
    QList<RunningApp> activated;
    WaylandActivationWatcher watcher(&connection, [&](const RunningApp& app) { activated.append(app); });

    std::optional<RunningApp> front;
    ASSERT_TRUE(spinUntil([&] { return (front = windows.frontmostApp()) && front->pid == gtk.pid(); },
                          desktopPatienceMs));
    EXPECT_FALSE(front->appId.isEmpty());
    EXPECT_NE(front->window, 0u);

    ASSERT_TRUE(sway.message({QStringLiteral("[pid=%1]").arg(qt.pid()), QStringLiteral("focus")}));
    ASSERT_TRUE(spinUntil([&] { return !activated.isEmpty() && activated.last().pid == qt.pid(); }, desktopPatienceMs));
    front = windows.frontmostApp();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->pid, qt.pid());
    EXPECT_EQ(front->name, QStringLiteral("vocelle-text-target"));

    // Both windows are listed, oldest first; and one can be brought forward.
    const QList<RunningApp> running = windows.runningApps();
    ASSERT_EQ(running.size(), 2);
    EXPECT_EQ(running.first().appId, front->appId);
    RunningApp back = running.last();
    EXPECT_TRUE(windows.activate(back));
    EXPECT_TRUE(spinUntil([&] { return sway.focusedPid() == gtk.pid(); }, desktopPatienceMs));
}

// Reading what arrived never waits for more: between the socket notifier
// seeing the socket readable and its handler, a roundtrip (the frontmost
// application's lookup) may have read everything, and the program would
// then hang until the compositor next had something to say.
TEST_F(SwayPlatform, ReadingEventsNeverWaitsForMore)
{
    WaylandConnection connection(sway.display());
    ASSERT_TRUE(connection.roundtrip()); // nothing is left to read
    std::unique_ptr<QThread> reader(QThread::create([&connection] { connection.readEvents(); }));
    reader->start();
    const bool returned = reader->wait(2000);
    if (!returned) {
        // Wakes it: the compositor answers a sync.
        wl_callback* sync = wl_display_sync(connection.display());
        wl_display_flush(connection.display());
        reader->wait(desktopPatienceMs);
        wl_callback_destroy(sync);
    }
    EXPECT_TRUE(returned) << "reading waited for the compositor";
}

// The pill lets clicks through to the window underneath until it is made
// clickable, then takes them where it was told to; and clicked or not, it
// never takes the keyboard from the window the text is for.
TEST_F(SwayPlatform, PillTakesClicksOnlyWhereItIsClickableAndNeverTheFocus)
{
    WaylandConnection connection(sway.display());
    WaylandKeyEvents keyboard(&connection);
    ASSERT_TRUE(keyboard.available());
    VirtualPointer pointer(sway.display());
    ASSERT_TRUE(pointer.available()) << "sway offers no virtual pointer";
    DesktopTarget target;
    ASSERT_TRUE(target.startTextField());
    ASSERT_TRUE(spinUntil([&] { return sway.focusedPid() == target.pid(); }, desktopPatienceMs));

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\n"
                      "Rectangle { color: 'firebrick'; property int clicks: 0\n"
                      "  MouseArea { anchors.fill: parent; onClicked: parent.clicks++ } }",
                      QUrl());
    QPointer<QQuickItem> scene;
    LayerShellPill pill(&connection);
    ASSERT_TRUE(pill.build([&](QQuickRenderControl* control) {
        auto* window = new QQuickWindow(control);
        scene = qobject_cast<QQuickItem*>(component.create());
        if (!scene)
            return static_cast<QQuickWindow*>(nullptr);
        scene->setParentItem(window->contentItem());
        return window;
    })) << component.errorString().toStdString();
    // 300 × 60 points, 96 above the bottom of the output, centred.
    pill.show(QSize(300, 60), 96);
    spinFor(500);
    const int middle = 800 - 96 - 30;
    const auto clicks = [&] { return scene ? scene->property("clicks").toInt() : -1; };

    pointer.click(640, middle);
    spinFor(300);
    EXPECT_EQ(clicks(), 0) << "the pill took a click while not clickable";

    // Clickable on its left half only.
    pill.setInputRegion(QRegion(0, 0, 150, 60));
    spinFor(200);
    pointer.click(560, middle);
    EXPECT_TRUE(spinUntil([&] { return clicks() == 1; }, desktopPatienceMs)) << clicks();
    pointer.click(720, middle);
    spinFor(300);
    EXPECT_EQ(clicks(), 1) << "the pill took a click outside its clickable part";

    EXPECT_EQ(sway.focusedPid(), target.pid());
    EXPECT_EQ(activeFramePid(), target.pid());
}

// Windows off the accessibility bus (a terminal, a GTK window with its
// bridge off), where sway alone says whose window has the focus: a paste the
// window took lands once, and is told as pasted; two lines go into no
// terminal, and wait on the clipboard whole.
TEST_F(SwayPlatform, PasteLandsOnceInWindowsOffTheBus)
{
    QString missing;
    ASSERT_TRUE(havePrograms({QStringLiteral("foot")}, &missing)) << "foot is missing: run scripts/setup";
    WaylandPaste paste(sway.display());
    WaylandWindowSystem& windows = paste.windows;
    ASSERT_TRUE(paste.keys.available());
    const Paster::Services services = paste.services();
    // A clipboard manager reads every new content, as users' do.
    ClipboardReader manager(sway.clientEnvironment());
    ASSERT_TRUE(manager.running());
    const QString line = QStringLiteral("Hello world, this is a test.");
    using R = Paster::Result;

    DesktopTarget foot;
    ASSERT_TRUE(foot.startFoot());
    ASSERT_TRUE(spinUntil([&] { return sway.focusedPid() == foot.pid(); }, desktopPatienceMs));
    std::optional<RunningApp> front = windows.frontmostApp();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->pid, foot.pid());
    Paster::Outcome out = QCoro::waitFor(Paster::paste(line, front, services));
    EXPECT_EQ(out.result, R::unconfirmed) << Paster::describe(out.result).toStdString();
    EXPECT_TRUE(foot.waitForText(line)) << foot.text().toStdString();
    spinFor(500); // typed keys would follow at once
    EXPECT_EQ(foot.text(), line);

    out = QCoro::waitFor(Paster::paste(QStringLiteral("echo one\necho two"), front, services));
    EXPECT_EQ(out.result, R::fallback) << Paster::describe(out.result).toStdString();
    EXPECT_EQ(out.how, "clipboard-only");
    EXPECT_EQ(waylandClipboardText(sway.display()), QStringLiteral("echo one\necho two"));
    EXPECT_EQ(foot.text(), line);

    DesktopTarget gtk;
    {
        ScopedEnvironment offTheBus({{QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1")}});
        ASSERT_TRUE(gtk.startGtk({QStringLiteral("--gtk"), QStringLiteral("3")}));
    }
    ASSERT_TRUE(spinUntil([&] { return sway.focusedPid() == gtk.pid(); }, desktopPatienceMs));
    front = windows.frontmostApp();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->pid, gtk.pid());
    out = QCoro::waitFor(Paster::paste(line, front, services));
    EXPECT_EQ(out.result, R::unconfirmed) << Paster::describe(out.result).toStdString();
    EXPECT_TRUE(gtk.waitForText(line)) << gtk.text().toStdString();
    spinFor(500);
    EXPECT_EQ(gtk.text(), line);
}

// The user's layout has no Latin letters (Hebrew alone, or Russian first):
// our keyboard, which carries that layout, has the paste chord's keys all
// the same, and GTK, Qt and Chromium (which takes Ctrl with a borrowed key
// for no Ctrl+V) take the paste.
TEST_F(SwayPlatform, PasteChordOnALayoutWithoutLatinLetters)
{
    static const QString textarea = QStringLiteral(
        "<!doctype html><html><body><textarea id=f></textarea><script>const f = document.getElementById('f');"
        "const r = () => console.log('text ' + JSON.stringify([f.value]));"
        "f.addEventListener('input', r); f.focus(); r();</script></body></html>");
    const QList<QPair<const char*, std::function<bool(DesktopTarget&)>>> targets {
        {"GTK", [](DesktopTarget& t) { return t.startGtk({QStringLiteral("--gtk"), QStringLiteral("3")}); }},
        {"Qt", [](DesktopTarget& t) { return t.startTextField(); }},
        {"Chromium", [](DesktopTarget& t) { return t.startChromium(textarea) && t.waitForText(QString()); }},
    };
    for (const char* layout : {"il", "ru,us"}) {
        SCOPED_TRACE(layout);
        ScopedEnvironment keyboard({{QStringLiteral("XKB_DEFAULT_LAYOUT"), QString::fromLatin1(layout)}});
        WaylandPaste paste(sway.display());
        const QString line = QStringLiteral("Hello world, this is a test.");
        for (const auto& [name, start] : targets) {
            SCOPED_TRACE(name);
            DesktopTarget target;
            ASSERT_TRUE(start(target));
            ASSERT_TRUE(spinUntil([&] { return sway.focusedPid() == target.pid(); }, desktopPatienceMs));
            spinFor(1000); // the window hands the keyboard on to its field
            const Paster::Outcome out = QCoro::waitFor(Paster::paste(line, paste.windows.frontmostApp(), paste.services()));
            EXPECT_TRUE(out.result == Paster::Result::confirmed || out.result == Paster::Result::unconfirmed)
                << Paster::describe(out.result).toStdString();
            EXPECT_TRUE(target.waitForText(line)) << target.text().toStdString();
            spinFor(300);
            EXPECT_EQ(target.text(), line);
        }
    }
}

// X clients on sway's X server (xterm, and xterm under a class no list
// knows, as an unknown terminal): sway itself fetches the clipboard for
// them, which counts as their fetch; the paste lands once, by the keys
// that paste there, and is told as pasted.
TEST(SwayXwayland, PasteIntoXTerminalsLandsOnce)
{
    REQUIRE_DESKTOP();
    QString missing;
    ASSERT_TRUE(havePrograms({QStringLiteral("xterm"), QStringLiteral("Xwayland")}, &missing))
        << missing.toStdString() << " is missing: run scripts/setup";
    SwaySession sway({}, true);
    QString why;
    ASSERT_TRUE(sway.start(&why)) << why.toStdString();
    ScopedEnvironment environment(sway.clientEnvironment());
    WaylandPaste paste(sway.display());
    WaylandWindowSystem& windows = paste.windows;
    const Paster::Services services = paste.services();
    const QString line = QStringLiteral("Hello world, this is a test.");
    for (const QStringList& options : {QStringList {}, QStringList {QStringLiteral("-class"), QStringLiteral("Strange")}}) {
        const std::string name = options.isEmpty() ? "xterm" : "an unknown terminal";
        DesktopTarget xterm;
        ASSERT_TRUE(xterm.startXterm(options)) << name;
        ASSERT_TRUE(spinUntil([&] { return sway.focusedPid() == xterm.pid(); }, desktopPatienceMs)) << name;
        const std::optional<RunningApp> front = windows.frontmostApp();
        ASSERT_TRUE(front && front->pid == xterm.pid()) << name;
        const Paster::Outcome out = QCoro::waitFor(Paster::paste(line, front, services));
        EXPECT_EQ(out.result, Paster::Result::unconfirmed) << name << ": " << Paster::describe(out.result).toStdString();
        EXPECT_TRUE(xterm.waitForText(line)) << name << ": " << xterm.text().toStdString();
        spinFor(500); // typed keys would follow at once
        EXPECT_EQ(xterm.text(), line) << name;
    }
}

// Into each target, seen to fetch the text from the clipboard (its process,
// or the X server it is a client of, holds the pipe) but not read back:
// the user's own copy (a text and an image, offered by another client) is
// on the clipboard again two seconds later, byte for byte, as after a
// confirmed paste.
struct FetchingTarget {
    const char* name;
    std::function<bool(DesktopTarget&)> start;
};

void expectTheUsersCopyBack(const QString& display, const QList<FetchingTarget>& targets,
                            const std::function<std::optional<RunningApp>()>& frontmost,
                            const Paster::Services& services)
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 40));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const Clipboard::Item users {{QStringLiteral("text/plain"), QByteArray("the user's own copy")},
                                 {QStringLiteral("image/png"), png}};
    const QString line = QStringLiteral("hello there");
    for (const FetchingTarget& t : targets) {
        SCOPED_TRACE(t.name);
        DesktopTarget target;
        ASSERT_TRUE(t.start(target));
        std::optional<RunningApp> front;
        ASSERT_TRUE(spinUntil([&] { return (front = frontmost()) && front->pid == target.pid(); }, desktopPatienceMs));
        WaylandCopy copied(display, users);
        ASSERT_TRUE(copied.offered());
        const Paster::Outcome out = QCoro::waitFor(Paster::paste(line, front, services));
        EXPECT_EQ(out.result, Paster::Result::unconfirmed) << Paster::describe(out.result).toStdString();
        EXPECT_FALSE(out.keptOnClipboard);
        EXPECT_TRUE(target.waitForText(line)) << target.text().toStdString();
        spinFor(2000);
        const QList<Clipboard::Item> now = waylandClipboard(display).value_or(QList<Clipboard::Item> {});
        ASSERT_EQ(now.size(), 1) << "nothing on the clipboard";
        EXPECT_TRUE(now.first().contains(users.at(0))) << "the user's text is not back";
        EXPECT_TRUE(now.first().contains(users.at(1))) << "the user's image is not back";
    }
}

// Chromium off the accessibility bus.
FetchingTarget chromiumOffTheBus()
{
    static const QString field = QStringLiteral(
        "<!doctype html><html><body><input id=f><script>const f = document.getElementById('f');"
        "const r = () => console.log('text ' + JSON.stringify([f.value]));"
        "f.addEventListener('input', r); f.focus(); r();</script></body></html>");
    return {"Chromium off the accessibility bus",
            [](DesktopTarget& t) { return t.startChromium(field, false) && t.waitForText(QString()); }};
}

bool haveFetchingTargets()
{
    QString missing;
    const bool have = havePrograms({QStringLiteral("chromium"), QStringLiteral("foot"), QStringLiteral("xterm"),
                                    QStringLiteral("Xwayland")},
                                   &missing);
    EXPECT_TRUE(have) << missing.toStdString() << " is missing: run scripts/setup";
    return have;
}

TEST(SwayClipboard, TheUsersCopyComesBackWhereverTheTargetTookTheText)
{
    REQUIRE_DESKTOP();
    if (!haveFetchingTargets())
        return;
    SwaySession sway({}, true);
    QString why;
    ASSERT_TRUE(sway.start(&why)) << why.toStdString();
    ScopedEnvironment environment(sway.clientEnvironment());
    WaylandPaste paste(sway.display());
    const QList<FetchingTarget> targets {
        chromiumOffTheBus(),
        {"foot", [](DesktopTarget& t) { return t.startFoot(); }},
        {"xterm", [](DesktopTarget& t) { return t.startXterm(); }},
    };
    expectTheUsersCopyBack(sway.display(), targets, [&] { return paste.windows.frontmostApp(); },
                           paste.services());
}

// The same on KWin (Chromium, and a GTK window off the accessibility bus),
// as the app meets it there: keys through the portal's remote desktop
// session, the window in front from KWin's script.
TEST(KWinClipboard, TheUsersCopyComesBackWhereverTheTargetTookTheText)
{
    REQUIRE_DESKTOP();
    if (!haveFetchingTargets())
        return;
    KWinSession kwin(true);
    QString why;
    ASSERT_TRUE(kwin.start(&why)) << why.toStdString();
    KWinPortalPaste paste;
    ASSERT_TRUE(paste.start(kwin, &why)) << why.toStdString();
    const QList<FetchingTarget> targets {
        chromiumOffTheBus(),
        {"a GTK window off the accessibility bus",
         [](DesktopTarget& t) {
             ScopedEnvironment offTheBus({{QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1")}});
             return t.startGtk({QStringLiteral("--gtk"), QStringLiteral("3")});
         }},
    };
    expectTheUsersCopyBack(kwin.display(), targets, [&] { return paste.frontmostApp(); }, paste.services());
}

// KWin with Russian in use among us and Russian, or Hebrew alone: the
// chord's keys go by their key codes through the portal, which would reach
// Emacs as Ctrl with a Cyrillic or Hebrew letter, and GTK as no Ctrl+V where
// no layout has a V; both take the paste all the same.
TEST(KWinLayoutPaste, EmacsAndGtkTakeThePasteWithoutLatinLetters)
{
    REQUIRE_DESKTOP();
    const struct {
        QStringList layouts;
        int current;
    } layouts[] = {{{QStringLiteral("us"), QStringLiteral("ru")}, 1}, {{QStringLiteral("il")}, 0}};
    const QList<QPair<const char*, std::function<bool(DesktopTarget&)>>> targets {
        {"Emacs", [](DesktopTarget& t) { return t.startEmacs(true); }},
        {"GTK", [](DesktopTarget& t) { return t.startGtk({QStringLiteral("--gtk"), QStringLiteral("3")}); }},
    };
    const QString line = QStringLiteral("Hello world, this is a test.");
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.layouts.join(QLatin1Char(',')).toStdString());
        KWinSession kwin(true, true);
        kwin.setLayouts(layout.layouts, layout.current);
        QString why;
        ASSERT_TRUE(kwin.start(&why)) << why.toStdString();
        KWinPortalPaste paste;
        ASSERT_TRUE(paste.start(kwin, &why)) << why.toStdString();
        for (const auto& [name, start] : targets) {
            SCOPED_TRACE(name);
            DesktopTarget target;
            ASSERT_TRUE(start(target));
            std::optional<RunningApp> front;
            ASSERT_TRUE(spinUntil([&] { return (front = paste.frontmostApp()) && front->pid == target.pid(); },
                                  desktopPatienceMs));
            spinFor(500);
            const Paster::Outcome out = QCoro::waitFor(Paster::paste(line, front, paste.services()));
            // Pasted by the keys, not spliced in by the accessibility bus.
            EXPECT_TRUE(out.result == Paster::Result::confirmed || out.result == Paster::Result::unconfirmed)
                << Paster::describe(out.result).toStdString();
            EXPECT_TRUE(target.waitForText(line)) << target.text().toStdString();
            spinFor(500);
            EXPECT_EQ(target.text(), line);
        }
    }
}

class KWinPlatform : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_DESKTOP();
        QString why;
        ASSERT_TRUE(kwin.start(&why)) << why.toStdString();
        environment = std::make_unique<ScopedEnvironment>(kwin.clientEnvironment());
    }

    KWinSession kwin;
    std::unique_ptr<ScopedEnvironment> environment;
};

TEST_F(KWinPlatform, ClipboardTellsWhenItWasRead)
{
    checkClipboard(kwin.display());
}

// KWin lists no windows to clients: the running applications come from the
// accessibility bus, with the ids the frontmost application gets, so a
// style picked for one of them is the one its dictations get.
TEST_F(KWinPlatform, RunningAppsAndFrontmostFromTheAccessibilityBus)
{
    WaylandConnection connection(kwin.display());
    ASSERT_TRUE(connection.connected());
    ASSERT_EQ(connection.toplevels(), nullptr);
    DesktopTarget qt, gtk;
    ASSERT_TRUE(qt.startTextField());
    ASSERT_TRUE(gtk.startGtk({QStringLiteral("--gtk"), QStringLiteral("3")}));
    WaylandWindowSystem windows(&connection);

    std::optional<RunningApp> front;
    ASSERT_TRUE(spinUntil([&] { return (front = windows.frontmostApp()) && front->pid == gtk.pid(); },
                          desktopPatienceMs))
        << "the newest window never became active";
    QList<RunningApp> running;
    const auto listed = [&](qint64 pid) {
        for (const RunningApp& app : running) {
            if (app.pid == pid)
                return app;
        }
        return RunningApp();
    };
    ASSERT_TRUE(spinUntil([&] {
        running = windows.runningApps();
        return listed(qt.pid()).pid && listed(gtk.pid()).pid;
    }, desktopPatienceMs));
    EXPECT_EQ(listed(gtk.pid()).appId, front->appId);
    EXPECT_FALSE(listed(qt.pid()).appId.isEmpty());
    EXPECT_NE(listed(qt.pid()).appId, front->appId);
    EXPECT_EQ(listed(qt.pid()).name, QStringLiteral("vocelle-text-target"));
}

// A window off the accessibility bus on KWin: its process comes from the
// script KWin runs for us, which only KWin itself can speak for.
TEST_F(KWinPlatform, ActiveWindowsProcessFromKWinsOwnScript)
{
    WaylandConnection connection(kwin.display());
    ASSERT_TRUE(connection.connected());
    WaylandWindowSystem windows(&connection);
    ASSERT_TRUE(windows.followKWin());
    DesktopTarget qt, gtk;
    ASSERT_TRUE(qt.startTextField());
    {
        ScopedEnvironment offTheBus({{QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1")}});
        ASSERT_TRUE(gtk.startGtk({QStringLiteral("--gtk"), QStringLiteral("3")}));
    }
    std::optional<RunningApp> front;
    ASSERT_TRUE(spinUntil([&] { return (front = windows.frontmostApp()) && front->pid == gtk.pid(); },
                          desktopPatienceMs))
        << "front: " << (front ? front->pid : -1) << ", the window off the bus: " << gtk.pid();

    // Another program on the bus cannot say which window is active.
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("other"));
    QDBusMessage spoof = QDBusMessage::createMethodCall(QDBusConnection::sessionBus().baseService(),
                                                        KWinActiveWindow::objectPath,
                                                        QStringLiteral("org.vocelle.KWinActiveWindow"),
                                                        QStringLiteral("activated"));
    spoof.setArguments({QString::number(qt.pid())});
    other.send(spoof);
    spinFor(500);
    front = windows.frontmostApp();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->pid, gtk.pid());
    QDBusConnection::disconnectFromBus(QStringLiteral("other"));
}

} // namespace
