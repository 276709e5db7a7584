// Whole dictations on mutter (GNOME's compositor), headless: the shortcut
// tapped through a custom shortcut's command (`vocelle --hotkey toggle`:
// GNOME has no global shortcuts for programs before 48), the text pasted
// at the caret of a Qt and a GTK 3 window, while no window of ours takes the
// focus: the pill is drawn by a process of Vocelle's on mutter's X server,
// which takes no focus either and holds the clipboard as an X client (GNOME
// has no clipboard a Wayland client without the focus could offer); the
// paste chord goes through the desktop portal's remote desktop session.
//
// GNOME asks the user in a dialog of its own before a program may control
// the keyboard. Only the tests whose subject is that question answer it
// (over AT-SPI, as a user would). The typing tests start as a returning
// user where the portal remembers the answer (its RemoteDesktop version 2
// on, Debian 13): the grant is in the portal's permission store and
// Vocelle holds its restore token, so no dialog shows. Debian 12's portal
// (1.16, version 1) remembers no answer: there the typing tests share one
// Vocelle, allowed once when it starts, as a user of it is.
#include "e2e/AppUi.h"
#include "e2e/EndToEndRun.h"
#include "e2e/SpokenDictation.h"
#include "e2e/StallProbe.h"
#include "fakes/AtspiTree.h"

#include "platform/ActiveFrame.h"
#include "platform/Accessibility.h"
#include "platform/Desktop.h"
#include "platform/DesktopTests.h"
#include "platform/MutterSession.h"
#include "platform/PortalSession.h"
#include "platform/SwaySession.h"
#include "insertion/Paster.h"
#include "platform/portal/DesktopPortal.h"
#include "platform/portal/RemoteDesktopKeyEvents.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandWindowSystem.h"
#include "vocabulary/Vocabulary.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <xkbcommon/xkbcommon-keysyms.h>

#include <iostream>

#include <csignal>

namespace {

const QString modelsDir = QStringLiteral(VOCELLE_TEST_MODELS_DIR);
const QString sessionStarted = QStringLiteral("keys: remote desktop session started");
const QString allowSwitch = QStringLiteral("Allow remote interaction");

// Mutter and GNOME's desktop portal, with Vocelle's launcher entry (the
// portal knows its id by it); the test's environment is the compositor's
// client environment while it lasts.
struct MutterDesktop {
    explicit MutterDesktop(InputSources keyboard = {})
        : mutter(keyboard)
        , sources(std::move(keyboard))
    {
    }

    bool start(QString* why)
    {
        if (!mutter.start(why))
            return false;
        clientEnvironment = mutter.clientEnvironment();
        if (!launcher.addTo(&clientEnvironment)) {
            *why = QStringLiteral("the launcher entry cannot be written");
            return false;
        }
        environment = std::make_unique<ScopedEnvironment>(clientEnvironment);
        return portal.start(PortalSession::Backend::Gnome, clientEnvironment, DesktopPortal::remoteDesktopInterface(),
                            why);
    }

    std::string transcript(const EndToEndRun& run) const
    {
        return (QStringLiteral("statuses: ") + run.statusTexts().join(QStringLiteral(" | ")) + QStringLiteral("\noutput:\n")
                + run.appOutput() + QStringLiteral("\nmutter:\n") + mutter.log() + QStringLiteral("\nportal:\n")
                + portal.log())
            .toStdString();
    }

    EndToEndRun::Setup setup(std::function<bool(DesktopTarget&)> startTarget) const
    {
        EndToEndRun::Setup s;
        s.speechFile = modelsDir + QStringLiteral("/whisper-tiny.bin");
        s.languageModelFile = modelsDir + QStringLiteral("/llama-tiny.gguf");
        s.style = QStringLiteral("raw");
        s.environment = clientEnvironment;
        // GNOME's settings as the user's: the input sources among them.
        s.environment.append({QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile")});
        s.environment.append({QStringLiteral("QT_LOGGING_RULES"),
                              QStringLiteral("vocelle.status.debug=true;vocelle.keys.portal.info=true;vocelle.home.info=true;"
                                             "vocelle.hud.info=true")});
        s.startTarget = std::move(startTarget);
        s.targetLast = true;
        return s;
    }

    // Whether GNOME's question is on show.
    bool dialogShown() const
    {
        return AppUi(portal.backendPid()).names(ATSPI_ROLE_CHECK_BOX).join(QLatin1Char('|')).contains(allowSwitch);
    }

    // GNOME asks whether Vocelle may control the keyboard: the user allows
    // remote interaction and shares. GNOME 43's switch now and then ignores
    // its accessible action (it stays off and Share is never offered): then
    // Vocelle is quit, which closes its request (the portal ends the
    // session, and the dialog with it), and started again asks from a fresh
    // session; at most `attempts` times, each logged. True once Vocelle's
    // session started; otherwise `failure` tells what each attempt met.
    bool allowKeyboard(EndToEndRun& run, QString* failure, int attempts = 3) const
    {
        QString met;
        const auto fail = [&](const QString& last) {
            *failure = met + last;
            return false;
        };
        for (int attempt = 1; attempt <= attempts; ++attempt) {
            AppUi dialog(portal.backendPid());
            if (!spinUntil([&] { return dialog.act(ATSPI_ROLE_CHECK_BOX, allowSwitch); }, 20000))
                return fail(QStringLiteral("no consent dialog\n") + QString::fromStdString(transcript(run)));
            // Share is offered once remote interaction is allowed (on a busy
            // machine, a while later).
            QString what;
            if (!spinUntil([&] { return dialog.act(ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Share")); }, desktopPatienceMs)) {
                what = QStringLiteral("the switch says it is ")
                    + (dialog.checked(ATSPI_ROLE_CHECK_BOX, allowSwitch) ? QStringLiteral("on") : QStringLiteral("off"))
                    + QStringLiteral(" and Share is not offered");
            } else if (!spinUntil([&] { return run.appOutput().contains(sessionStarted); }, desktopPatienceMs)) {
                what = QStringLiteral("Share was pressed, but no session started");
            } else {
                return true;
            }
            std::cerr << "consent, attempt " << attempt << " of " << attempts << ": " << what.toStdString()
                      << (attempt < attempts ? "; asking again from a fresh session" : "") << std::endl;
            met += QStringLiteral("attempt %1: ").arg(attempt) + what + QStringLiteral("\naccessible:\n")
                + AtspiTree::outline(portal.backendPid()) + QLatin1Char('\n');
            if (attempt == attempts)
                break;
            QString how;
            if (!run.terminate(desktopPatienceMs, &how))
                run.kill();
            if (!spinUntil([&] { return !dialogShown(); }, desktopPatienceMs))
                return fail(QStringLiteral("the dialog stayed after Vocelle quit\n"));
            if (!run.launch(&how))
                return fail(QStringLiteral("Vocelle did not start again: ") + how);
        }
        return fail(QString::fromStdString(transcript(run)));
    }

    // Writes the user's input sources into GNOME's settings of the run.
    bool keepInputSources(const EndToEndRun& run) const
    {
        QFile keyfile(run.home() + QStringLiteral("/.config/glib-2.0/settings/keyfile"));
        return QDir().mkpath(QFileInfo(keyfile).path()) && keyfile.open(QIODevice::WriteOnly)
            && keyfile.write(sources.keyfileGroup()) > 0;
    }

    MutterSession mutter;
    InputSources sources;
    LauncherEntry launcher;
    QList<QPair<QString, QString>> clientEnvironment;
    PortalSession portal;
    std::unique_ptr<ScopedEnvironment> environment;
};

// The process drawing Vocelle's pill: a child of Vocelle started with
// --pill; 0 while there is none.
qint64 pillPid(qint64 app)
{
    QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (processes.hasNext()) {
        const QString dir = processes.next();
        QFile stat(dir + QStringLiteral("/stat"));
        QFile cmdline(dir + QStringLiteral("/cmdline"));
        if (!stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid …: the comm may hold spaces.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.value(1).toLongLong() == app && cmdline.readAll().split('\0').contains("--pill"))
            return QFileInfo(dir).fileName().toLongLong();
    }
    return 0;
}

// Whether the process has ended (a zombie nobody reaped has).
bool ended(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

const QString doneName = QStringLiteral("Done, insert dictation");
const QString cancelName = QStringLiteral("Cancel dictation");

// Whether the pill shows a button of that name, placed at the bottom centre
// of the 1280 × 800 monitor, 96 points above its bottom.
bool pillShows(qint64 app, const QString& button)
{
    const qint64 pid = pillPid(app);
    if (pid == 0)
        return false;
    AppUi pill(pid);
    bool placed = false;
    pill.with(ATSPI_ROLE_PUSH_BUTTON, button, [&](AtspiAccessible* acc) {
        AtspiComponent* component = atspi_accessible_get_component_iface(acc);
        if (!component)
            return;
        if (AtspiRect* r = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr)) {
            placed = r->width > 0 && r->x >= 640 - 150 && r->x + r->width <= 640 + 150 && r->y >= 800 - 96 - 88
                && r->y + r->height <= 800 - 96;
            g_free(r);
        }
        g_object_unref(component);
    });
    return placed && pill.shownNames(ATSPI_ROLE_PUSH_BUTTON).contains(button);
}

// One tapped dictation into `target`, whose window is active: the shortcut
// tapped, the sentence spoken while the pill shows and the target keeps the
// keyboard, the shortcut tapped again.
void tapAndSpeak(EndToEndRun& run, const MutterDesktop& desktop, qint64 target, const QString& speech, qsizetype from)
{
    ASSERT_TRUE(spinUntil([&] { return WaylandWindowSystem::activeFrameApp().pid == target; }, desktopPatienceMs))
        << "the target never became active\n" << desktop.transcript(run);
    ASSERT_TRUE(EndToEndRun::hotKeyCommand(QStringLiteral("toggle")));
    ASSERT_TRUE(run.waitForStatus(QStringLiteral("Listening\u2026"), desktopPatienceMs, from)) << desktop.transcript(run);
    EXPECT_TRUE(spinUntil([&] { return pillShows(run.pid(), cancelName); }, desktopPatienceMs))
        << "no pill while recording\n" << desktop.transcript(run);
    EndToEndRun::playAndWait(speech);
    // Nothing of ours took the focus.
    EXPECT_EQ(activeFramePid(), target) << desktop.transcript(run);
    ASSERT_TRUE(EndToEndRun::hotKeyCommand(QStringLiteral("toggle")));
}

QString tokenFile(const EndToEndRun& run)
{
    return run.home() + QStringLiteral("/.vocelle/remote-desktop-token");
}

// A returning user's history, whose last dictation is `text`.
bool keepLastDictation(const EndToEndRun& run, const QString& text)
{
    const QJsonObject entry {{"id", "last"}, {"at", 1.7e12}, {"raw", text}, {"text", text}, {"words", 3},
                             {"speakMs", 2000}, {"procMs", 100}, {"activeMs", 1500}, {"app", "Chat"}};
    QFile history(run.home() + QStringLiteral("/.vocelle/history.json"));
    return QDir().mkpath(QFileInfo(history).path()) && history.open(QIODevice::WriteOnly)
        && history.write(QJsonDocument(QJsonArray {entry}).toJson()) > 0;
}

// What the insertion's line of the log says of the paste that follows the
// first `lines` lines of the application's output ("" when there is none in
// time).
QString outcomeAfter(EndToEndRun& run, qsizetype lines)
{
    QString outcome;
    spinUntil([&] {
        for (const QString& line : run.appOutput().split(QLatin1Char('\n')).mid(lines)) {
            if (line.contains(QStringLiteral("insertion: ")))
                outcome = line.mid(line.lastIndexOf(QStringLiteral("insertion: ")) + 11);
        }
        return !outcome.isEmpty();
    }, desktopPatienceMs);
    return outcome;
}

// The last dictation pasted by the paste-last shortcut's command into the
// window in front: its outcome.
QString pasteLast(EndToEndRun& run)
{
    const qsizetype lines = run.appOutput().count(QLatin1Char('\n'));
    if (!EndToEndRun::hotKeyCommand(QStringLiteral("paste-last")))
        return {};
    return outcomeAfter(run, lines);
}

// A small image in a file, as a user copies one; its bytes.
QByteArray writeSmallPng(const QString& path)
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 40));
    if (!image.save(path, "PNG"))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A page whose one field reports its text.
QString page(const char* field)
{
    return QStringLiteral("<!doctype html><html><body>%1<script>const f = document.getElementById('f');"
                          "const r = () => console.log('text ' + JSON.stringify([f.value]));"
                          "f.addEventListener('input', r); f.focus(); r();</script></body></html>")
        .arg(QLatin1String(field));
}

// The consent itself, and its refusal: each test starts Vocelle anew, and
// GNOME asks.
class MutterPortalDesktop : public SpokenDictation {
protected:
    void SetUp() override
    {
        SpokenDictation::SetUp();
        if (!ready())
            return;
        QString why;
        ASSERT_TRUE(desktop.start(&why)) << why.toStdString();
    }

    MutterDesktop desktop;
};

// The user allows Vocelle the keyboard in GNOME's dialog: its session
// starts. Where the portal remembers the answer, Vocelle keeps the token it
// gave and, started again, has the keyboard without being asked.
TEST_F(MutterPortalDesktop, AllowedInTheDialogTheKeyboardIsGivenAndRemembered)
{
    EndToEndRun run(desktop.setup({}));
    QString why;
    ASSERT_TRUE(run.start(&why)) << why.toStdString() << "\n" << desktop.transcript(run);
    QString failure;
    ASSERT_TRUE(desktop.allowKeyboard(run, &failure)) << failure.toStdString();
    if (DesktopPortal::version(DesktopPortal::remoteDesktopInterface()) < 2)
        return; // Debian 12's portal asks on every start.

    QFile token(tokenFile(run));
    ASSERT_TRUE(spinUntil([&] { return token.exists() && token.size() > 0; }, desktopPatienceMs))
        << "no restore token kept\n" << desktop.transcript(run);
    ASSERT_TRUE(run.terminate(desktopPatienceMs, &why)) << why.toStdString();
    ASSERT_TRUE(run.launch(&why)) << why.toStdString() << "\n" << desktop.transcript(run);
    EXPECT_TRUE(spinUntil([&] { return run.appOutput().contains(sessionStarted); }, desktopPatienceMs))
        << (desktop.dialogShown() ? "GNOME asked again\n" : "") << desktop.transcript(run);
}

// The user refuses GNOME's request for the keyboard: no warning while the
// question is open; after the refusal the home screen says Vocelle cannot
// paste, and a dictation says what happened and offers the text behind the
// pill's Copy.
TEST_F(MutterPortalDesktop, RefusedKeyboardIsToldAndTheTextOffered)
{
    EndToEndRun run(desktop.setup({}));
    QString why;
    ASSERT_TRUE(run.start(&why)) << why.toStdString() << "\n" << desktop.transcript(run);
    AppUi dialog(desktop.portal.backendPid());
    ASSERT_TRUE(spinUntil([&] { return !dialog.names(ATSPI_ROLE_PUSH_BUTTON).filter(QStringLiteral("Share")).isEmpty(); },
                          20000))
        << "no consent dialog\n" << desktop.transcript(run);
    const QString warning = QString::fromUtf8("Vocelle can\u2019t paste into other apps");
    AppUi app(run.pid());
    const auto warned = [&] {
        for (const AtspiRole role : {ATSPI_ROLE_LABEL, ATSPI_ROLE_STATIC, ATSPI_ROLE_HEADING}) {
            if (app.shownNames(role).contains(warning))
                return true;
        }
        return false;
    };
    spinFor(1000);
    EXPECT_FALSE(warned()) << "warned while the question was still open";
    ASSERT_TRUE(dialog.act(ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Cancel"))) << desktop.transcript(run);
    EXPECT_TRUE(spinUntil(warned, desktopPatienceMs)) << "no warning after the refusal\n" << desktop.transcript(run);

    const qsizetype from = run.statuses().size();
    tapAndSpeak(run, desktop, run.target().pid(), speech, from);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(run.waitForStatus(QString::fromUtf8("Keyboard not allowed \u2014 copy it"), 240000, from))
        << desktop.transcript(run);
    // Offered for a few seconds: Copy is pressed as soon as it shows.
    ASSERT_TRUE(spinUntil([&] { return pillShows(run.pid(), QStringLiteral("Copy")); }, 3000))
        << "no Copy on the pill\n" << desktop.transcript(run);
    // The pill's Copy, pressed as a screen reader presses it, copies it
    // while the target keeps the keyboard.
    ASSERT_TRUE(AppUi(pillPid(run.pid())).press(ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Copy")));
    ASSERT_TRUE(run.waitForStatus(QString::fromUtf8("Copied \u2713"), desktopPatienceMs, from)) << desktop.transcript(run);
    EXPECT_EQ(activeFramePid(), run.target().pid()) << "the pill took the keyboard\n"
        << desktop.transcript(run);
    EXPECT_FALSE(run.statusTexts(from).join(QLatin1Char('|')).contains(QStringLiteral("Accessibility is off")));
    EXPECT_EQ(run.target().text(), QString());

    // Vocelle killed outright: its pill's process goes with it.
    const qint64 pill = pillPid(run.pid());
    ASSERT_NE(pill, 0) << desktop.transcript(run);
    run.kill();
    EXPECT_TRUE(spinUntil([&] { return ended(pill); }, desktopPatienceMs))
        << "the pill's process outlived Vocelle";
}

// Typed lines neither send nor run anything. A returning user's last
// dictation, two lines, goes in by the paste-last shortcut's command: into
// a chat's field that sends on Return as two lines, nothing sent; into a
// terminal not at all (its Return would run the first line): there it is
// offered whole, for the terminal's own paste.
TEST_F(MutterPortalDesktop, TypedLinesNeitherSendNorRun)
{
    const QString lines = QStringLiteral("Milk and eggs.\nBread.");
    // The windows open once the keyboard is allowed: the newest window has
    // the focus, whatever the consent dialog left it to.
    EndToEndRun::Setup setup = desktop.setup([](DesktopTarget&) { return true; });
    // Paste last dictation: Ctrl+Super+V, a custom shortcut running its command.
    setup.settings = {{"pasteLastHotKeyCode", 9}, {"pasteLastHotKeyModifiers", 4096 | 256}};
    EndToEndRun run(setup);
    const QJsonObject entry {{"id", "lines"}, {"at", 1.7e12}, {"raw", lines}, {"text", lines}, {"words", 3},
                             {"speakMs", 2000}, {"procMs", 100}, {"activeMs", 1500}, {"app", "Chat"}};
    QFile history(run.home() + QStringLiteral("/.vocelle/history.json"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(history).path()) && history.open(QIODevice::WriteOnly)
                && history.write(QJsonDocument(QJsonArray {entry}).toJson()) > 0);
    history.close();
    QString why;
    ASSERT_TRUE(run.start(&why)) << why.toStdString() << "\n" << desktop.transcript(run);
    QString failure;
    ASSERT_TRUE(desktop.allowKeyboard(run, &failure)) << failure.toStdString();

    DesktopTarget chat;
    ASSERT_TRUE(chat.startTextField({QStringLiteral("--chat")}));
    ASSERT_TRUE(spinUntil([&] { return WaylandWindowSystem::activeFrameApp().pid == chat.pid(); }, desktopPatienceMs))
        << desktop.transcript(run);
    qsizetype from = run.statuses().size();
    ASSERT_TRUE(EndToEndRun::hotKeyCommand(QStringLiteral("paste-last")));
    ASSERT_TRUE(run.waitForStatus(QStringLiteral("Pasted your last dictation"), desktopPatienceMs, from))
        << desktop.transcript(run);
    EXPECT_TRUE(chat.waitForText(lines)) << chat.text().toStdString();
    EXPECT_TRUE(chat.sent().isEmpty()) << "Return sent " << chat.sent().join(QStringLiteral(" | ")).toStdString();

    DesktopTarget terminal;
    ASSERT_TRUE(terminal.startXfceTerminal());
    ASSERT_TRUE(spinUntil([&] { return WaylandWindowSystem::activeFrameApp().pid == terminal.pid(); }, desktopPatienceMs))
        << desktop.transcript(run);
    from = run.statuses().size();
    ASSERT_TRUE(EndToEndRun::hotKeyCommand(QStringLiteral("paste-last")));
    ASSERT_TRUE(run.waitForStatus(QString::fromUtf8("Couldn't insert \u2014 copy it"), desktopPatienceMs, from))
        << desktop.transcript(run);
    EXPECT_TRUE(run.appOutput().contains(QStringLiteral("a line break would run a command)"))) << desktop.transcript(run);
    spinFor(500);
    EXPECT_TRUE(terminal.text().isEmpty()) << "keys went into the terminal: " << terminal.text().toStdString();
}

// A newcomer puts the first-run setup away unfinished and goes on in
// another window. Started again from a launcher (with the activation token
// GNOME's app grid gets), Vocelle comes forward with the setup on show.
TEST_F(MutterPortalDesktop, AnUnfinishedSetupComesForwardFromALauncher)
{
    EndToEndRun::Setup setup = desktop.setup([](DesktopTarget&) { return true; });
    setup.onboarded = false;
    EndToEndRun run(setup);
    QString why;
    ASSERT_TRUE(run.start(&why)) << why.toStdString() << "\n" << desktop.transcript(run);
    QString failure;
    ASSERT_TRUE(desktop.allowKeyboard(run, &failure)) << failure.toStdString();
    AppUi ui(run.pid());
    const QString welcome = QStringLiteral("Welcome to Vocelle");
    const auto setupShown = [&] {
        for (const AtspiRole role : {ATSPI_ROLE_DIALOG, ATSPI_ROLE_FRAME, ATSPI_ROLE_WINDOW}) {
            if (ui.shownNames(role).contains(welcome))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(spinUntil(setupShown, desktopPatienceMs)) << desktop.transcript(run);
    // Put away for now (Ctrl+W, as its window's close does).
    ASSERT_TRUE(spinUntil([&] { return WaylandWindowSystem::activeFrameApp().pid == run.pid(); }, desktopPatienceMs))
        << desktop.transcript(run);
    ASSERT_TRUE(desktop.mutter.key(XKB_KEY_Control_L, true) && desktop.mutter.key(XKB_KEY_w, true)
                && desktop.mutter.key(XKB_KEY_w, false) && desktop.mutter.key(XKB_KEY_Control_L, false));
    ASSERT_TRUE(spinUntil([&] { return !setupShown(); }, desktopPatienceMs))
        << "accessible:\n" << AtspiTree::outline(run.pid()).toStdString() << desktop.transcript(run);

    DesktopTarget field;
    ASSERT_TRUE(field.startTextField());
    ASSERT_TRUE(spinUntil([&] { return WaylandWindowSystem::activeFrameApp().pid == field.pid(); }, desktopPatienceMs))
        << desktop.transcript(run);
    QTemporaryDir entries;
    const QString entry = run.launcherEntry(entries.path());
    ASSERT_FALSE(entry.isEmpty());
    DesktopTarget launcher;
    ASSERT_TRUE(launcher.startGtk({QStringLiteral("--gtk"), QStringLiteral("3"), QStringLiteral("--launch-on-key"),
                                   entry}));
    ASSERT_TRUE(spinUntil([&] { return WaylandWindowSystem::activeFrameApp().pid == launcher.pid(); }, desktopPatienceMs))
        << "the launcher never became active\n" << desktop.transcript(run);
    ASSERT_TRUE(desktop.mutter.key(XKB_KEY_a, true) && desktop.mutter.key(XKB_KEY_a, false));
    EXPECT_TRUE(spinUntil([&] { return WaylandWindowSystem::activeFrameApp().pid == run.pid(); }, desktopPatienceMs))
        << "Vocelle did not come forward\n" << desktop.transcript(run);
    EXPECT_TRUE(setupShown());
}

// By hand (--gtest_also_run_disabled_tests): each text pasted with Paste
// last dictation into each kind of window, and a table of what the window
// holds afterwards and what Vocelle said of it; per text, what the user had
// on the clipboard before, and whether it is back.
TEST_F(MutterPortalDesktop, DISABLED_InsertionTable)
{
    const QStringList texts {QStringLiteral("Hello world, this is a test."), QStringLiteral("Milk and eggs.\nBread."),
                             QString::fromUtf8("caf\u00e9 \u2014 \u201cok\u201d \u2713"),
                             QStringLiteral("Hello world,\tthis is a test.")};
    const QStringList gtk {QStringLiteral("--gtk"), QStringLiteral("3")};
    // Programs on mutter's X server are not looked for on the test's own:
    // they are given a moment to show.
    const auto shown = [](bool started) {
        spinFor(3000);
        return started;
    };
    const QList<QPair<QString, std::function<bool(DesktopTarget&)>>> targets {
        {"GTK entry", [&](DesktopTarget& t) { return t.startGtk(gtk); }},
        {"GTK text view, Send button",
         [&](DesktopTarget& t) { return t.startGtk(gtk + QStringList {"--widget", "textview", "--send-button"}); }},
        {"Qt line edit", [](DesktopTarget& t) { return t.startTextField(); }},
        {"Qt chat field (Return sends)", [](DesktopTarget& t) { return t.startTextField({QStringLiteral("--chat")}); }},
        {"GTK text view that rewrites quotes",
         [&](DesktopTarget& t) { return t.startGtk(gtk + QStringList {"--widget", "textview", "--rewrite"}); }},
        {"Chromium textarea",
         [&](DesktopTarget& t) { return shown(t.startChromium(page("<textarea id=f></textarea>")) || true); }},
        {"Chromium input", [&](DesktopTarget& t) { return shown(t.startChromium(page("<input id=f size=60>")) || true); }},
        {"xfce4-terminal", [](DesktopTarget& t) { return t.startXfceTerminal(); }},
        {"foot", [](DesktopTarget& t) { return t.startFoot(); }},
        {"xterm running sh", [&](DesktopTarget& t) { return shown(t.startXterm() || true); }},
        {"unknown terminal (xterm, class Strange)",
         [&](DesktopTarget& t) { return shown(t.startXterm({QStringLiteral("-class"), QStringLiteral("Strange")}) || true); }},
        {"GTK entry off the bus", [&](DesktopTarget& t) {
             ScopedEnvironment off({{QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1")}});
             return t.startGtk(gtk);
         }},
    };
    const auto json = [](const QString& t) { return QString::fromUtf8(QJsonDocument(QJsonArray {t}).toJson(QJsonDocument::Compact)); };
    const QString users = QStringLiteral("the user's own copy");
    std::unique_ptr<DesktopTarget> copier;
    QStringList table;
    for (const QString& text : texts) {
        EndToEndRun::Setup setup = desktop.setup([](DesktopTarget&) { return true; });
        setup.settings = {{"pasteLastHotKeyCode", 9}, {"pasteLastHotKeyModifiers", 4096 | 256}};
        EndToEndRun run(setup);
        ASSERT_TRUE(keepLastDictation(run, text));
        QString why;
        ASSERT_TRUE(run.start(&why)) << why.toStdString();
        ASSERT_TRUE(desktop.allowKeyboard(run, &why)) << why.toStdString();
        ASSERT_TRUE(spinUntil([&] { return run.appOutput().contains(QStringLiteral("pill: attached")); }, desktopPatienceMs));
        // The user copies something (once mutter has a keyboard).
        if (!copier) {
            copier = std::make_unique<DesktopTarget>();
            ASSERT_TRUE(copier->startTextField({QStringLiteral("--copy"), users, QStringLiteral("--report-clipboard")}));
            ASSERT_TRUE(spinUntil([&] { return copier->clipboard() == users; }, desktopPatienceMs));
        }
        for (const auto& [kind, start] : targets) {
            DesktopTarget target;
            ASSERT_TRUE(start(target)) << kind.toStdString();
            spinUntil([&] { return WaylandWindowSystem::activeFrameApp().pid == target.pid(); }, 5000);
            spinFor(500);
            QString outcome = pasteLast(run);
            spinFor(2500);
            outcome.remove(QRegularExpression(QStringLiteral("app=[^,]*, pid=\\d+, \\d+ ms, ?")));
            QString cell = json(target.text());
            if (!target.sent().isEmpty())
                cell += QStringLiteral(" SENT ") + json(target.sent().join(QStringLiteral(" | ")));
            table.append(QStringLiteral("| %1 | %2 | %3 | %4 |").arg(kind, json(text), cell, outcome));
        }
        DesktopTarget reader;
        ASSERT_TRUE(reader.startTextField({QStringLiteral("--report-clipboard")}));
        spinUntil([&] { return !reader.clipboard().isEmpty(); }, 5000);
        table.append(QStringLiteral("| (the user's clipboard afterwards) | %1 | %2 | |").arg(json(text), json(reader.clipboard())));
    }
    std::cout << "| target | text | field afterwards | outcome |\n|---|---|---|---|\n"
              << table.join(QLatin1Char('\n')).toStdString() << std::endl;
}

// By hand (--gtest_also_run_disabled_tests): a line and two lines pasted
// with Paste last dictation into each kind of window, on each keyboard
// layout a user may have in use (GNOME's input sources: us; Russian in use
// among us and Russian; Hebrew alone): what the window holds (a terminal:
// the bytes its shell was given), what Vocelle said of it, and what the
// user's clipboard (a text and a picture, copied before each paste) holds
// two seconds after.
TEST(MutterLayoutTable, DISABLED_Layouts)
{
    REQUIRE_DESKTOP();
    const struct {
        const char* name;
        InputSources sources;
    } layouts[] = {
        {"us", {}},
        {"ru in use among us,ru", {{QStringLiteral("us"), QStringLiteral("ru")}, 1}},
        {"he (il) alone", {{QStringLiteral("il")}, 0}},
    };
    const QList<QPair<const char*, QString>> texts {{"one line", QStringLiteral("Hello world, it's a test - really.")},
                                                    {"two lines", QStringLiteral("echo one\necho two")}};
    const QStringList gtk {QStringLiteral("--gtk"), QStringLiteral("3")};
    const QList<QPair<const char*, std::function<bool(DesktopTarget&)>>> targets {
        {"GTK entry", [&](DesktopTarget& t) { return t.startGtk(gtk); }},
        {"Qt line edit", [](DesktopTarget& t) { return t.startTextField(); }},
        {"Chromium textarea", [](DesktopTarget& t) { return t.startChromium(page("<textarea id=f></textarea>")); }},
        {"xterm running sh", [](DesktopTarget& t) { return t.startXterm(); }},
        {"foot", [](DesktopTarget& t) { return t.startFoot(); }},
        {"Emacs with M-x shell", [](DesktopTarget& t) { return t.startEmacs(true); }},
        {"GTK entry off the bus", [&](DesktopTarget& t) {
             ScopedEnvironment off({{QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1")}});
             return t.startGtk(gtk);
         }},
    };
    const auto cell = [](QString t) {
        QString out;
        for (const QChar c : t) {
            out += c == QLatin1Char('\n') ? QStringLiteral("\\n")
                : c.unicode() < 0x20 ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                : c == QLatin1Char('|') ? QStringLiteral("\\|") : QString(c);
        }
        return QStringLiteral("`%1`").arg(out);
    };
    const QString users = QStringLiteral("the user's own copy");
    for (const auto& layout : layouts) {
        MutterDesktop desktop(layout.sources);
        QString why;
        ASSERT_TRUE(desktop.start(&why)) << why.toStdString();
        std::cout << "\n### GNOME (mutter), " << layout.name
                  << "\n\n| target | text | holds | outcome | user's clipboard 2 s after |\n|---|---|---|---|---|"
                  << std::endl;
        QString userImage;
        for (const auto& [textName, text] : texts) {
            EndToEndRun::Setup setup = desktop.setup([](DesktopTarget&) { return true; });
            setup.settings = {{"pasteLastHotKeyCode", 9}, {"pasteLastHotKeyModifiers", 4096 | 256}};
            EndToEndRun run(setup);
            ASSERT_TRUE(keepLastDictation(run, text));
            ASSERT_TRUE(desktop.keepInputSources(run));
            ASSERT_TRUE(run.start(&why)) << why.toStdString();
            ASSERT_TRUE(desktop.allowKeyboard(run, &why)) << why.toStdString();
            ASSERT_TRUE(spinUntil([&] { return run.appOutput().contains(QStringLiteral("pill: attached")); }, desktopPatienceMs));
            for (const auto& [kind, start] : targets) {
                // The user copies a text and a picture, then goes to the window.
                DesktopTarget copier;
                ASSERT_TRUE(copier.startTextField({QStringLiteral("--copy"), users, QStringLiteral("--with-image"),
                                                   QStringLiteral("--report-clipboard")}));
                spinUntil([&] { return copier.clipboard() == users && !copier.clipboardImage().isEmpty(); }, 10000);
                if (userImage.isEmpty())
                    userImage = copier.clipboardImage();
                DesktopTarget target;
                if (!start(target)) {
                    std::cout << "| " << kind << " | " << textName << " | (did not start) | | |" << std::endl;
                    continue;
                }
                spinUntil([&] { return WaylandWindowSystem::activeFrameApp().pid == target.pid(); }, 5000);
                spinFor(1500);
                QString outcome = pasteLast(run);
                outcome.remove(QRegularExpression(QStringLiteral("app=[^,]*, pid=\\d+, \\d+ ms, ?")));
                spinFor(2000);
                QString holds = cell(target.text());
                if (!target.sent().isEmpty())
                    holds += QStringLiteral(" SENT ") + cell(target.sent().join(QStringLiteral(" / ")));
                DesktopTarget reader;
                ASSERT_TRUE(reader.startTextField({QStringLiteral("--report-clipboard")}));
                spinUntil([&] { return !reader.clipboard().isEmpty() || !reader.clipboardImage().isEmpty(); }, 5000);
                spinFor(300);
                QString clipboard = reader.clipboard() == users ? QStringLiteral("user's text") : cell(reader.clipboard());
                if (!reader.clipboardImage().isEmpty())
                    clipboard += reader.clipboardImage() == userImage ? QStringLiteral(" + user's image")
                                                                      : QStringLiteral(" + another image");
                std::cout << "| " << kind << " | " << textName << " | " << holds.toStdString() << " | "
                          << outcome.toStdString() << " | " << clipboard.toStdString() << " |" << std::endl;
            }
        }
    }
}

// The typing tests share one Vocelle, started once with the keyboard
// allowed: by the grant the portal keeps where it keeps one, otherwise by
// the user's answer to the dialog. Each test opens its own window.
class MutterPortalTyping : public SpokenDictation {
protected:
    static void SetUpTestSuite()
    {
        failure = new QString;
        // Without the private desktop each test skips.
        if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("VOCELLE_TEST_PULSE_DIR"))
            return;
        desktop = new MutterDesktop;
        if (!desktop->start(failure))
            return;
        // No window of the run's own: the tests open theirs.
        run = new EndToEndRun(desktop->setup([](DesktopTarget&) { return true; }));
        const bool remembers = DesktopPortal::version(DesktopPortal::remoteDesktopInterface()) >= 2;
        if (remembers) {
            const QString token = desktop->portal.rememberRemoteDesktop(QStringLiteral(VOCELLE_APP_ID), failure);
            if (token.isEmpty())
                return;
            if (!keepToken(*run, token)) {
                *failure = QStringLiteral("cannot write the restore token");
                return;
            }
        }
        if (!run->start(failure))
            return;
        if (!remembers) {
            std::cerr << "the portal remembers no grant: the user allows the keyboard once" << std::endl;
            desktop->allowKeyboard(*run, failure);
        } else if (!spinUntil([] { return run->appOutput().contains(sessionStarted); }, desktopPatienceMs)) {
            *failure = (desktop->dialogShown() ? QStringLiteral("GNOME asked although the grant was kept\n") : QString())
                + QString::fromStdString(desktop->transcript(*run));
        }
    }

    static void TearDownTestSuite()
    {
        delete run;
        run = nullptr;
        delete desktop;
        desktop = nullptr;
        delete failure;
        failure = nullptr;
    }

    // Where a returning user's Vocelle keeps the token the portal gave it.
    static bool keepToken(const EndToEndRun& r, const QString& token)
    {
        const QString folder = QFileInfo(tokenFile(r)).path();
        QFile file(tokenFile(r));
        return QDir().mkpath(folder)
            && QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
            && file.open(QIODevice::WriteOnly) && file.write(token.toUtf8()) > 0;
    }

    void SetUp() override
    {
        SpokenDictation::SetUp();
        if (!ready())
            return;
        ASSERT_TRUE(failure->isEmpty()) << failure->toStdString();
        ASSERT_TRUE(run->running()) << "Vocelle is not running\n" << desktop->transcript(*run);
    }

    // One tapped dictation into `target`, whose window has just opened:
    // pasted once at the caret from the clipboard of the pill's process (not
    // typed), verified in the field.
    void tapAndDictate(DesktopTarget& target)
    {
        const qsizetype entries = run->history().size();
        const qsizetype pasted = run->appOutput().count(QStringLiteral("insertion: pasted, confirmed"));
        const qsizetype typed = run->appOutput().count(QStringLiteral(", typed)"));
        const qsizetype from = run->statuses().size();
        tapAndSpeak(*run, *desktop, target.pid(), speech, from);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(spinUntil([&] { return !target.text().isEmpty(); }, 240000)) << desktop->transcript(*run);
        ASSERT_TRUE(run->waitForStatus(QStringLiteral("Ready"), 60000, from + 1)) << desktop->transcript(*run);
        const QJsonArray history = run->historyWith(entries + 1);
        ASSERT_EQ(history.size(), entries + 1) << desktop->transcript(*run);
        const QString text = history.first().toObject().value(QStringLiteral("text")).toString();
        ASSERT_FALSE(text.isEmpty());
        spinFor(500);
        EXPECT_EQ(target.text(), text) << desktop->transcript(*run);
        EXPECT_EQ(run->appOutput().count(QStringLiteral("insertion: pasted, confirmed")), pasted + 1)
            << desktop->transcript(*run);
        EXPECT_EQ(run->appOutput().count(QStringLiteral(", typed)")), typed) << desktop->transcript(*run);
    }

    static inline QString* failure = nullptr;
    static inline MutterDesktop* desktop = nullptr;
    static inline EndToEndRun* run = nullptr;
};

TEST_F(MutterPortalTyping, TapPastedIntoAQtWindow)
{
    DesktopTarget target;
    ASSERT_TRUE(target.startTextField());
    tapAndDictate(target);
}

TEST_F(MutterPortalTyping, TapPastedIntoAGtk3Window)
{
    DesktopTarget target;
    ASSERT_TRUE(target.startGtk({QStringLiteral("--gtk"), QStringLiteral("3")}));
    tapAndDictate(target);
}

// A window whose focused control is a button: no keys go into it (they
// would press it), and the text is offered instead, on the pill.
TEST_F(MutterPortalTyping, NoKeysIntoAButton)
{
    DesktopTarget target;
    ASSERT_TRUE(target.startGtk({QStringLiteral("--gtk"), QStringLiteral("3"), QStringLiteral("--widget"),
                                 QStringLiteral("button")}));
    const qsizetype from = run->statuses().size();
    const qsizetype told = run->appOutput().count(QStringLiteral("the focused control takes no text"));
    tapAndSpeak(*run, *desktop, target.pid(), speech, from);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(run->waitForStatus(QString::fromUtf8("Couldn't insert \u2014 copy it"), 240000, from))
        << desktop->transcript(*run);
    EXPECT_EQ(run->appOutput().count(QStringLiteral("the focused control takes no text")), told + 1)
        << desktop->transcript(*run);
    spinFor(500);
    EXPECT_EQ(target.text(), QString()) << "typed keys pressed the button\n" << desktop->transcript(*run);
}

// A window that swallows the keys never gets the paste: the text goes in
// at the caret through accessibility instead, whole and once, and nothing
// is left on offer.
TEST_F(MutterPortalTyping, PasteTheWindowSwallowsGoesInAtTheCaretOnce)
{
    DesktopTarget target;
    ASSERT_TRUE(target.startGtk({QStringLiteral("--gtk"), QStringLiteral("3"), QStringLiteral("--drop-keys")}));
    const qsizetype entries = run->history().size();
    const qsizetype spliced = run->appOutput().count(QStringLiteral("insertion: spliced (how=ax"));
    const qsizetype from = run->statuses().size();
    tapAndSpeak(*run, *desktop, target.pid(), speech, from);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(spinUntil([&] { return !target.text().isEmpty(); }, 240000)) << desktop->transcript(*run);
    ASSERT_TRUE(run->waitForStatus(QStringLiteral("Ready"), 60000, from + 1)) << desktop->transcript(*run);
    const QJsonArray history = run->historyWith(entries + 1);
    ASSERT_EQ(history.size(), entries + 1);
    const QString text = history.first().toObject().value(QStringLiteral("text")).toString();
    spinFor(500);
    EXPECT_EQ(target.text(), text) << desktop->transcript(*run);
    EXPECT_EQ(run->appOutput().count(QStringLiteral("insertion: spliced (how=ax")), spliced + 1)
        << desktop->transcript(*run);
    EXPECT_FALSE(run->statusTexts(from).contains(QString::fromUtf8("Couldn't insert \u2014 copy it")));
}

// The pill's Cancel and Done, pressed as a screen reader or a switch user
// presses them: Cancel leaves the field and the history alone, Done ends
// the recording and the words land; the target keeps the keyboard.
TEST_F(MutterPortalTyping, ThePillsCancelAndDone)
{
    DesktopTarget target;
    ASSERT_TRUE(target.startTextField());
    for (const bool done : {false, true}) {
        const QString button = done ? doneName : cancelName;
        SCOPED_TRACE(button.toStdString());
        const qsizetype entries = run->history().size();
        const qsizetype from = run->statuses().size();
        ASSERT_TRUE(spinUntil([&] { return WaylandWindowSystem::activeFrameApp().pid == target.pid(); }, desktopPatienceMs))
            << "the target never became active\n" << desktop->transcript(*run);
        ASSERT_TRUE(EndToEndRun::hotKeyCommand(QStringLiteral("toggle")));
        ASSERT_TRUE(run->waitForStatus(QStringLiteral("Listening\u2026"), desktopPatienceMs, from)) << desktop->transcript(*run);
        ASSERT_TRUE(spinUntil([&] { return pillShows(run->pid(), button); }, desktopPatienceMs))
            << "no " << button.toStdString() << " on the pill\n" << desktop->transcript(*run);
        if (done)
            EndToEndRun::playAndWait(speech);
        ASSERT_TRUE(AppUi(pillPid(run->pid())).press(ATSPI_ROLE_PUSH_BUTTON, button)) << desktop->transcript(*run);
        if (!done) {
            ASSERT_TRUE(run->waitForStatus(QStringLiteral("Cancelled"), desktopPatienceMs, from)) << desktop->transcript(*run);
            ASSERT_TRUE(run->waitForStatus(QStringLiteral("Ready"), desktopPatienceMs, from + 1)) << desktop->transcript(*run);
            EXPECT_EQ(target.text(), QString());
            EXPECT_EQ(run->history().size(), entries);
        } else {
            ASSERT_TRUE(run->waitForStatus(QStringLiteral("Transcribing\u2026"), desktopPatienceMs, from))
                << "Done did not end the recording\n" << desktop->transcript(*run);
            ASSERT_TRUE(spinUntil([&] { return !target.text().isEmpty(); }, 240000)) << desktop->transcript(*run);
            ASSERT_TRUE(run->waitForStatus(QStringLiteral("Ready"), 60000, from + 1)) << desktop->transcript(*run);
            const QJsonArray history = run->historyWith(entries + 1);
            ASSERT_EQ(history.size(), entries + 1) << desktop->transcript(*run);
            // Typed key by key: the field may still be catching up.
            const QString text = history.first().toObject().value(QStringLiteral("text")).toString();
            EXPECT_TRUE(target.waitForText(text)) << target.text().toStdString() << " is not " << text.toStdString();
            // The training log's record of it says the pill ended it.
            const QJsonValue id = history.first().toObject().value(QStringLiteral("id"));
            const auto record = [&] {
                const QList<QJsonObject> log = run->trainingLog();
                for (auto it = log.crbegin(); it != log.crend(); ++it) {
                    if (it->value(QStringLiteral("id")) == id)
                        return *it;
                }
                return QJsonObject();
            };
            EXPECT_TRUE(spinUntil([&] { return !record().isEmpty(); }, 10000));
            EXPECT_EQ(record().value(QStringLiteral("stop")).toString(), QStringLiteral("pill"));
        }
        EXPECT_EQ(activeFramePid(), target.pid()) << "the pill took the keyboard\n"
            << desktop->transcript(*run);
    }
}

// Words of a typed dictation the user corrects in the field. A correction
// worth asking about (the word heard is a real word) is offered on the
// pill, and its Learn adds the term to the dictionary; one learned on its
// own is reported there, and its Undo takes the term back out. Both are
// pressed as a screen reader presses them, while the target keeps the
// keyboard.
TEST_F(MutterPortalTyping, CorrectionsAreLearnedAndUndoneFromThePill)
{
    using Verdict = VocabularyServices::LearnVerdict;
    const auto vocabulary = [&] {
        QFile file(run->home() + QStringLiteral("/.vocelle/vocabulary.json"));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).array() : QJsonArray();
    };
    const auto variantsOf = [&](const QString& term) {
        for (const QJsonValue& entry : vocabulary()) {
            if (entry.toObject().value(QStringLiteral("term")).toString() == term)
                return entry.toObject().value(QStringLiteral("variants")).toArray();
        }
        return QJsonArray();
    };
    // What the edit watcher reported, for a failure's message.
    const auto corrections = [&] {
        QStringList seen;
        for (const QJsonObject& record : run->trainingLog()) {
            if (record.value(QStringLiteral("event")).toString() == QStringLiteral("correction"))
                seen.append(record.value(QStringLiteral("from")).toString() + QStringLiteral(" -> ")
                            + record.value(QStringLiteral("to")).toString());
        }
        return seen.join(QStringLiteral(", "));
    };
    for (const Verdict verdict : {Verdict::ask, Verdict::learn}) {
        const bool asked = verdict == Verdict::ask;
        SCOPED_TRACE(asked ? "asked" : "learned on its own");
        DesktopTarget target;
        ASSERT_TRUE(target.startTextField());
        tapAndDictate(target);
        if (HasFatalFailure())
            return;

        // The first word, or pair of words, heard that the user's made-up
        // name for it gets the verdict wanted for.
        const QString before = target.text();
        QString heard;
        QString term;
        const QStringList words = before.split(QRegularExpression(QStringLiteral("[^A-Za-z]+")), Qt::SkipEmptyParts);
        const auto titled = [](const QString& w) { return w.left(1).toUpper() + w.mid(1).toLower(); };
        for (qsizetype i = 0; i < words.size() && heard.isEmpty(); ++i) {
            QList<QPair<QString, QString>> tries {{words[i], titled(words[i]) + QStringLiteral("Hub")}};
            if (i + 1 < words.size())
                tries.append({words[i] + QLatin1Char(' ') + words[i + 1], titled(words[i]) + titled(words[i + 1])});
            for (const auto& [from, to] : tries) {
                if (heard.isEmpty() && before.contains(from) && Vocabulary::learnVerdict(from, to) == verdict) {
                    heard = from;
                    term = to;
                }
            }
        }
        ASSERT_FALSE(heard.isEmpty()) << "nothing to correct that way in " << before.toStdString();

        Accessibility& access = Desktop::accessibility();
        const AccessibleRef field = access.focusedElement(target.pid());
        ASSERT_TRUE(field);
        const int at = int(before.indexOf(heard));
        ASSERT_TRUE(access.replaceText(field, {at, int(heard.size())}, term));
        QString expected = before;
        expected.replace(at, heard.size(), term);
        ASSERT_TRUE(target.waitForText(expected, desktopPatienceMs)) << target.text().toStdString();

        const QString button = (asked ? QStringLiteral("Learn ") : QStringLiteral("Undo learning ")) + term;
        ASSERT_TRUE(spinUntil([&] {
            const qint64 pill = pillPid(run->pid());
            return pill != 0 && AppUi(pill).shownNames(ATSPI_ROLE_PUSH_BUTTON).contains(button);
        }, desktopPatienceMs)) << "no " << button.toStdString() << " on the pill; corrections seen: "
                               << corrections().toStdString() << "\n" << desktop->transcript(*run);
        if (!asked) {
            EXPECT_TRUE(variantsOf(term).contains(QJsonValue(heard)))
                << term.toStdString() << " was not learned on its own";
        }
        ASSERT_TRUE(AppUi(pillPid(run->pid())).press(ATSPI_ROLE_PUSH_BUTTON, button)) << desktop->transcript(*run);
        EXPECT_TRUE(spinUntil([&] { return variantsOf(term).contains(QJsonValue(heard)) == asked; }, desktopPatienceMs))
            << term.toStdString() << (asked ? " was not learned: " : " was not taken back out: ")
            << QJsonDocument(vocabulary()).toJson(QJsonDocument::Compact).toStdString() << "\n"
            << desktop->transcript(*run);
        EXPECT_EQ(activeFramePid(), target.pid()) << "the pill took the keyboard\n"
            << desktop->transcript(*run);
        EXPECT_EQ(target.text(), expected);
    }
}

// The pill's process comes back when it dies.
TEST_F(MutterPortalTyping, ThePillsProcessComesBackWhenItDies)
{
    qint64 pid = 0;
    ASSERT_TRUE(spinUntil([&] { return (pid = pillPid(run->pid())) != 0; }, desktopPatienceMs)) << desktop->transcript(*run);
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    qint64 again = 0;
    EXPECT_TRUE(spinUntil([&] { return (again = pillPid(run->pid())) != 0 && again != pid; }, desktopPatienceMs))
        << "no pill after its process died\n" << desktop->transcript(*run);
    const qsizetype from = run->statuses().size();
    ASSERT_TRUE(EndToEndRun::hotKeyCommand(QStringLiteral("toggle")));
    ASSERT_TRUE(run->waitForStatus(QStringLiteral("Listening\u2026"), desktopPatienceMs, from)) << desktop->transcript(*run);
    EXPECT_TRUE(spinUntil([&] { return pillShows(run->pid(), cancelName); }, desktopPatienceMs))
        << "the new pill does not show\n" << desktop->transcript(*run);
    ASSERT_TRUE(EndToEndRun::hotKeyCommand(QStringLiteral("cancel")));
    ASSERT_TRUE(run->waitForStatus(QStringLiteral("Cancelled"), desktopPatienceMs, from)) << desktop->transcript(*run);
}

// Started again, Vocelle's running copy brings its window forward only with
// the activation token a launcher got for the user's key press. The launcher
// starts Vocelle from its own launcher entry, as GNOME's app grid does: GLib
// asks the compositor for a token only where the entry asks for startup
// notification. A start from a terminal, which has none, says so rather
// than promising it.
TEST_F(MutterPortalTyping, StartedAgainFromALauncherItsWindowComesForward)
{
    QString said;
    ASSERT_EQ(run->startAgain(desktopPatienceMs, &said), 0) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("The desktop gave this start no activation token"))) << said.toStdString();

    QTemporaryDir entries;
    const QString entry = run->launcherEntry(entries.path());
    ASSERT_FALSE(entry.isEmpty());
    DesktopTarget launcher;
    ASSERT_TRUE(launcher.startGtk({QStringLiteral("--gtk"), QStringLiteral("3"), QStringLiteral("--launch-on-key"),
                                   entry}));
    ASSERT_TRUE(spinUntil([&] { return WaylandWindowSystem::activeFrameApp().pid == launcher.pid(); }, desktopPatienceMs))
        << "the launcher never became active\n" << desktop->transcript(*run);
    ASSERT_TRUE(desktop->mutter.key(XKB_KEY_a, true) && desktop->mutter.key(XKB_KEY_a, false));
    EXPECT_TRUE(spinUntil([&] { return WaylandWindowSystem::activeFrameApp().pid == run->pid(); }, desktopPatienceMs))
        << "Vocelle's window did not come forward\n" << desktop->transcript(*run);
}

// GNOME's own High Contrast switch, turned on and off as the user turns it
// (GNOME 48's portal says it as its contrast key too; GNOME 43's has none):
// each time, the window's Appearance page says it shows the high-contrast
// theme, and the pill's process is sent the look with it.
TEST_F(MutterPortalTyping, GnomesHighContrastReachesTheWindowAndThePill)
{
    EndToEndRun& run = *this->run;
    QProcess monitor;
    monitor.setProcessChannelMode(QProcess::MergedChannels);
    monitor.start(QStringLiteral("dbus-monitor"),
                  {QStringLiteral("--session"),
                   QStringLiteral("type='method_call',interface='app.vocelle.Vocelle.PillView',member='Update'")});
    ASSERT_TRUE(monitor.waitForStarted(5000));
    QString sent;
    const auto pillTold = [&](bool on) {
        sent += QString::fromUtf8(monitor.readAll());
        static const QRegularExpression contrast(QStringLiteral(R"("increasedContrast"\s*variant\s*boolean (\w+))"));
        QString last;
        for (auto it = contrast.globalMatch(sent); it.hasNext();)
            last = it.next().captured(1);
        return last == (on ? QStringLiteral("true") : QStringLiteral("false"));
    };
    AppUi ui(run.pid());
    const auto windowSays = [&] {
        for (const AtspiRole role : {ATSPI_ROLE_LABEL, ATSPI_ROLE_STATIC, ATSPI_ROLE_TEXT}) {
            for (const QString& name : ui.shownNames(role)) {
                if (name.startsWith(QString::fromUtf8("The desktop's \u201chigh contrast\u201d setting is on")))
                    return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(spinUntil([&] {
        return ui.names(ATSPI_ROLE_HEADING).contains(QStringLiteral("Appearance")) || ui.show(QStringLiteral("Appearance"));
    }, 30000)) << desktop->transcript(run);
    EXPECT_FALSE(windowSays());
    for (const bool on : {true, false}) {
        QString why;
        ASSERT_TRUE(desktop->portal.setGnomeSetting(QStringLiteral("org.gnome.desktop.a11y.interface"),
                                                    QStringLiteral("high-contrast"), on ? QStringLiteral("true") : QStringLiteral("false"), &why))
            << why.toStdString();
        EXPECT_TRUE(spinUntil([&] { return windowSays() == on; }, desktopPatienceMs))
            << "the window did not follow High Contrast " << (on ? "on" : "off") << "\n" << desktop->transcript(run);
        EXPECT_TRUE(spinUntil([&] { return pillTold(on); }, desktopPatienceMs))
            << "the pill was not sent High Contrast " << (on ? "on" : "off") << "\n" << sent.right(3000).toStdString();
    }
    monitor.terminate();
    monitor.waitForFinished(5000);
}

// Without global shortcuts for programs, Settings → General lists a custom
// shortcut for each shortcut with its command, dictation on keys GNOME
// leaves free; each command, run as GNOME
// runs it, works its shortcut: a tap starts dictation, an Ask or a
// translated dictation, and the cancel command cancels each.
TEST_F(MutterPortalTyping, EveryShortcutByItsCustomShortcutCommand)
{
    EndToEndRun& run = *this->run;
    const qsizetype entries = run.history().size();
    AppUi ui(run.pid());
    QStringList lines;
    ASSERT_TRUE(spinUntil([&] {
        if (!ui.names(ATSPI_ROLE_HEADING).contains(QStringLiteral("General")) && !ui.show(QStringLiteral("General")))
            return false;
        for (const AtspiRole role : {ATSPI_ROLE_LABEL, ATSPI_ROLE_STATIC, ATSPI_ROLE_TEXT}) {
            for (const QString& name : ui.shownNames(role)) {
                if (name.startsWith(QStringLiteral("Dictate (")))
                    lines = name.split(QLatin1Char('\n'));
            }
        }
        return !lines.isEmpty();
    }, 30000)) << "no custom shortcuts on Settings → General\n" << desktop->transcript(run);
    QMap<QString, QStringList> commands; // by shortcut name
    for (const QString& line : std::as_const(lines)) {
        const qsizetype colon = line.indexOf(QStringLiteral("): "));
        ASSERT_GT(colon, 0) << line.toStdString();
        commands.insert(line.section(QStringLiteral(" ("), 0, 0), QProcess::splitCommand(line.mid(colon + 3)));
    }
    EXPECT_EQ(commands.keys(), QStringList({"Ask AI", "Cancel", "Dictate", "Translate"}));
    // Not GNOME's own "previous input source" (Shift+Super+Space).
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("Dictate (Ctrl+Super+Space): "))) << lines.first().toStdString();
    EXPECT_EQ(commands.value(QStringLiteral("Dictate")).value(0), QStringLiteral(VOCELLE_APP_PATH));
    const auto runCommand = [](const QStringList& command) {
        QProcess p;
        p.start(command.value(0), command.mid(1));
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    const struct {
        const char* shortcut;
        QString started;
    } starts[] = {
        {"Dictate", QStringLiteral("Listening\u2026")},
        {"Ask AI", QStringLiteral("Ask \u2014 speak your request")},
        {"Translate", QStringLiteral("Listening\u2026")},
    };
    for (const auto& start : starts) {
        const qsizetype from = run.statuses().size();
        ASSERT_TRUE(runCommand(commands.value(QLatin1String(start.shortcut)))) << start.shortcut;
        ASSERT_TRUE(run.waitForStatus(start.started, desktopPatienceMs, from)) << start.shortcut << "\n" << desktop->transcript(run);
        ASSERT_TRUE(runCommand(commands.value(QStringLiteral("Cancel"))));
        ASSERT_TRUE(run.waitForStatus(QStringLiteral("Cancelled"), desktopPatienceMs, from))
            << start.shortcut << "\n" << desktop->transcript(run);
    }
    EXPECT_EQ(run.history().size(), entries);
}

// Pasted on GNOME as on the other desktops: the text on the clipboard of the
// pill's process (an X client of mutter's X server, whose clipboard mutter
// hands to Wayland windows), the paste chord through the portal's keyboard,
// the user's own clipboard put back after. Each text is a returning user's
// last dictation, pasted by the paste-last shortcut's command: it lands
// whole and once, nothing of it typed, and is told as it happened, in a
// field that writes it its own way too. One mutter for the suite; one
// Vocelle a text (GNOME 43's portal asks again on every start).
class MutterPortalPaste : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startDesktop({}); }

    static void startDesktop(const InputSources& sources)
    {
        failure = new QString;
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            return;
        desktop = new MutterDesktop(sources);
        desktop->start(failure);
    }

    static void TearDownTestSuite()
    {
        delete desktop;
        desktop = nullptr;
        delete failure;
        failure = nullptr;
    }

    void SetUp() override
    {
        REQUIRE_DESKTOP();
        ASSERT_TRUE(failure->isEmpty()) << failure->toStdString();
    }

    // Vocelle, `text` its last dictation, allowed the keyboard, its pill
    // up; no window of its own.
    std::unique_ptr<EndToEndRun> start(const QString& text)
    {
        // Paste last dictation has no keys in Vocelle's settings ("Not set",
        // the default): the user's own custom shortcut runs its command.
        auto run = std::make_unique<EndToEndRun>(desktop->setup([](DesktopTarget&) { return true; }));
        QString why;
        EXPECT_TRUE(keepLastDictation(*run, text));
        EXPECT_TRUE(desktop->keepInputSources(*run));
        EXPECT_TRUE(run->start(&why)) << why.toStdString();
        EXPECT_TRUE(desktop->allowKeyboard(*run, &why)) << why.toStdString();
        EXPECT_TRUE(spinUntil([&] { return run->appOutput().contains(QStringLiteral("pill: attached")); },
                              desktopPatienceMs))
            << desktop->transcript(*run);
        return run;
    }

    // Each case's text pasted by paste-last into a window just started:
    // what the window holds, how the outcome begins and why (where given).
    // A window Vocelle cannot see is one only while no window it saw came
    // before it in the run (paste-last goes to the last one seen).
    struct Case {
        const char* target;
        std::function<bool(DesktopTarget&)> start;
        QString text;
        QString holds;
        QString outcome;
        QString why = {};
    };
    void pasteEach(const QList<Case>& cases)
    {
        std::unique_ptr<EndToEndRun> run;
        QString last;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.target) + " <- " + c.text.toStdString());
            if (!run || last != c.text) {
                run.reset();
                run = start(last = c.text);
                ASSERT_TRUE(run->running());
            }
            DesktopTarget target;
            ASSERT_TRUE(c.start(target));
            // The newest window has the keyboard; one Vocelle cannot see
            // tells nobody.
            spinUntil([&] { return WaylandWindowSystem::activeFrameApp().pid == target.pid(); }, 5000);
            spinFor(500);
            const QString outcome = pasteLast(*run);
            EXPECT_TRUE(outcome.startsWith(c.outcome)) << outcome.toStdString();
            EXPECT_TRUE(outcome.endsWith(c.why + QLatin1Char(')'))) << outcome.toStdString();
            if (!c.holds.isEmpty())
                EXPECT_TRUE(target.waitForText(c.holds)) << target.text().toStdString();
            spinFor(500);
            EXPECT_EQ(target.text(), c.holds) << "once, whole, nothing else";
            EXPECT_TRUE(target.sent().isEmpty()) << "sent " << target.sent().join(QStringLiteral(" | ")).toStdString();
        }
    }

    static bool offTheBus(DesktopTarget& target)
    {
        ScopedEnvironment off({{QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1")}});
        return target.startGtk({QStringLiteral("--gtk"), QStringLiteral("3")});
    }

    static inline QString* failure = nullptr;
    static inline MutterDesktop* desktop = nullptr;
};

// A window Vocelle cannot see (off the accessibility bus: mutter names no
// windows) may be a terminal, which hands any paste chord to its program as
// a control character: none goes there. A line is typed; two lines are left
// whole on the clipboard, nothing typed. Debian's Emacs (emacs-gtk) yanks
// the text with Ctrl+Y, where its Ctrl+V would scroll.
TEST_F(MutterPortalPaste, NoPasteChordWhereItWouldNotPaste)
{
    const QString line = QStringLiteral("ls -l");
    const QString lines = QStringLiteral("echo one\necho two");
    const auto foot = [](DesktopTarget& t) { return t.startFoot(); };
    const auto emacs = [](DesktopTarget& t) { return t.startEmacs(); };
    const QString typed = QStringLiteral("typed, unconfirmed (how=system-events");
    const QString offered = QStringLiteral("fallback (how=clipboard-only");
    pasteEach({
        {"foot", foot, line, line, typed},
        {"GTK entry off the bus", offTheBus, line, line, typed},
        {"Emacs", emacs, line, line, QStringLiteral("pasted, unconfirmed (how=system-events, app=emacs-gtk")},
        {"foot", foot, lines, QString(), offered},
        {"GTK entry off the bus", offTheBus, lines, QString(), offered},
    });
}

// A Russian layout in use, among us and ru as GNOME applies them: the paste
// lands at once, in Emacs too (whose Ctrl+Y by its key's place would be Ctrl
// with a Cyrillic letter); text is typed only where the layout in use has
// keys for all of it (mutter drops any other key), else left whole.
class MutterRussianLayoutPaste : public MutterPortalPaste {
protected:
    static void SetUpTestSuite() { startDesktop({{QStringLiteral("us"), QStringLiteral("ru")}, 1}); }
};

TEST_F(MutterRussianLayoutPaste, ChordByPlaceTypedTextByTheLayoutInUse)
{
    const QString latin = QStringLiteral("Hello world.");
    const QString cyrillic = QString::fromUtf8("\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440.");
    const QString confirmed = QStringLiteral("pasted, confirmed (how=system-events");
    const auto gtk = [](DesktopTarget& t) { return t.startGtk({QStringLiteral("--gtk"), QStringLiteral("3")}); };
    const auto qt = [](DesktopTarget& t) { return t.startTextField(); };
    const auto emacs = [](DesktopTarget& t) { return t.startEmacs(true); };
    pasteEach({
        {"GTK entry off the bus", offTheBus, latin, QString(), QStringLiteral("fallback (how=clipboard-only"),
         QStringLiteral("the keyboard layout lacks some of its characters")},
        {"GTK entry", gtk, latin, latin, confirmed},
        {"Qt line edit", qt, latin, latin, confirmed},
        {"Emacs with a shell", emacs, latin, latin, QStringLiteral("pasted, unconfirmed (how=system-events, app=emacs-gtk")},
        {"GTK entry off the bus", offTheBus, cyrillic, cyrillic, QStringLiteral("typed, unconfirmed")},
    });
}

TEST_F(MutterPortalPaste, LandsWholeOnceAndTheUsersClipboardComesBack)
{
    const QString users = QStringLiteral("the user's own copy");
    const QStringList gtk {QStringLiteral("--gtk"), QStringLiteral("3")};
    // Characters no keyboard layout types, and what the language model's
    // cleanup writes; lines.
    const QString marks = QString::fromUtf8("Caf\u00e9 \u2014 \u201cok\u201d \u2713 it's late - see you");
    const QString lines = QStringLiteral("Milk and eggs.\nBread.");
    const QString confirmed = QStringLiteral("pasted, confirmed (how=system-events");
    const struct {
        QString text;
        QStringList options; // a GTK window's; xterm where empty
        QString holds;
        QString outcome; // how it starts
    } cases[] = {
        {marks, gtk, marks, confirmed},
        // A word processor's autocorrect: its own quote and dash.
        {marks, gtk + QStringList {"--widget", "textview", "--rewrite"},
         QString::fromUtf8("Caf\u00e9 \u2014 \u201cok\u201d \u2713 it\u2019s late \u2013 see you"), confirmed},
        // Its Send is next in the focus order: pressed by nothing.
        {lines, gtk + QStringList {"--widget", "textview", "--send-button"}, lines, confirmed},
        // xterm on mutter's X server (mutter 44 on puts it in a frame drawn
        // by a program of its own) is known for a terminal: no line goes in
        // to run, no paste chord of another program's goes in as a control
        // character; the text is left on the clipboard, offered.
        {lines, {}, QString(), QStringLiteral("fallback (how=clipboard-only")},
    };
    std::unique_ptr<EndToEndRun> run;
    std::unique_ptr<DesktopTarget> copier;
    QString last;
    for (const auto& c : cases) {
        const bool xterm = c.options.isEmpty();
        SCOPED_TRACE((xterm ? QStringLiteral("xterm") : c.options.join(QLatin1Char(' '))).toStdString() + " <- "
                     + c.text.toStdString());
        if (!run || last != c.text) {
            run.reset();
            run = start(last = c.text);
            if (HasFailure())
                return;
        }
        // The user copies something (once mutter has a keyboard: the
        // portal's session gives it one).
        if (!copier) {
            copier = std::make_unique<DesktopTarget>();
            ASSERT_TRUE(copier->startTextField({QStringLiteral("--copy"), users, QStringLiteral("--report-clipboard")}));
            ASSERT_TRUE(spinUntil([&] { return copier->clipboard() == users; }, desktopPatienceMs)) << "the user's copy";
        }
        DesktopTarget target;
        if (xterm) {
            // Known as Vocelle knows the window in front.
            WaylandWindowSystem windows(nullptr);
            windows.followXwayland();
            ASSERT_TRUE(target.startXterm());
            ASSERT_TRUE(spinUntil([&] {
                const std::optional<RunningApp> front = windows.frontmostApp();
                return front && front->pid == target.pid();
            }, desktopPatienceMs))
                << "xterm's window is not known as the one in front\n" << desktop->transcript(*run);
        } else {
            ASSERT_TRUE(target.startGtk(c.options));
            ASSERT_TRUE(spinUntil([&] { return WaylandWindowSystem::activeFrameApp().pid == target.pid(); },
                                  desktopPatienceMs))
                << desktop->transcript(*run);
        }
        const QString outcome = pasteLast(*run);
        EXPECT_TRUE(outcome.startsWith(c.outcome)) << outcome.toStdString();
        EXPECT_FALSE(outcome.contains(QStringLiteral("typed"))) << outcome.toStdString();
        EXPECT_TRUE(target.waitForText(c.holds)) << target.text().toStdString();
        spinFor(300);
        EXPECT_EQ(target.text(), c.holds) << "once, whole";
        EXPECT_TRUE(target.sent().isEmpty()) << "sent " << target.sent().join(QStringLiteral(" | ")).toStdString();
        if (!c.outcome.startsWith(confirmed))
            continue;

        // The user's own copy is on the clipboard again, for a window
        // focused next.
        DesktopTarget reader;
        ASSERT_TRUE(reader.startTextField({QStringLiteral("--report-clipboard")}));
        EXPECT_TRUE(spinUntil([&] { return reader.clipboard() == users; }, desktopPatienceMs))
            << "the clipboard holds \"" << reader.clipboard().toStdString() << "\"";
    }
}

// Pastes that nothing reads back on GNOME: xterm on mutter's X server
// (which pastes the primary selection) and a terminal. Each fetches the
// text from the clipboard of the pill's process, which counts the read:
// the user's own copy, text and image byte for byte, is on the clipboard
// again two seconds later, as after a confirmed paste.
TEST_F(MutterPortalPaste, TheUsersCopyComesBackWhereverTheTargetTookTheText)
{
    const QString text = QStringLiteral("hello there");
    const std::unique_ptr<EndToEndRun> run = start(text);
    if (HasFailure())
        return;
    const QString users = QStringLiteral("the user's own copy");
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("copied.png"));
    const QByteArray png = writeSmallPng(image);
    ASSERT_FALSE(png.isEmpty());
    struct Case {
        const char* name;
        std::function<bool(DesktopTarget&)> start;
    };
    const Case cases[] = {
        {"xterm", [](DesktopTarget& t) { return t.startXterm(); }},
        {"xfce4-terminal", [](DesktopTarget& t) { return t.startXfceTerminal(); }},
    };
    WaylandWindowSystem windows(nullptr);
    windows.followXwayland();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopTarget copier;
        ASSERT_TRUE(copier.startTextField({QStringLiteral("--copy"), users, QStringLiteral("--copy-png"), image,
                                           QStringLiteral("--report-clipboard")}));
        ASSERT_TRUE(spinUntil([&] { return copier.clipboard() == users && copier.clipboardPng() == png; },
                              desktopPatienceMs))
            << "the user's copy";
        DesktopTarget target;
        ASSERT_TRUE(c.start(target));
        ASSERT_TRUE(spinUntil([&] {
            const std::optional<RunningApp> front = windows.frontmostApp();
            return front && front->pid == target.pid();
        }, desktopPatienceMs))
            << "the target is not known as the window in front\n" << desktop->transcript(*run);
        const QString outcome = pasteLast(*run);
        EXPECT_TRUE(outcome.startsWith(QStringLiteral("pasted, unconfirmed"))) << outcome.toStdString();
        EXPECT_TRUE(target.waitForText(text)) << target.text().toStdString();
        spinFor(2000);
        DesktopTarget reader;
        ASSERT_TRUE(reader.startTextField({QStringLiteral("--report-clipboard")}));
        EXPECT_TRUE(spinUntil([&] { return reader.clipboard() == users; }, desktopPatienceMs))
            << "the clipboard holds \"" << reader.clipboard().toStdString() << "\"";
        EXPECT_EQ(reader.clipboardPng(), png) << "the user's image is not back";
    }
}

// The longest Vocelle's window may wait for an answer while a process it
// deals with is stopped (with room for a loaded machine).
constexpr qint64 kMostWaitMs = 250;

// The pill's process stops (as a process swapped out or stopped for a
// while does). Stopped once the target has the keys but before it asks
// for the text: Vocelle's window answers all along, the text goes in no
// other way meanwhile (no typing, no writing at the caret), and once the
// process goes on the target takes the paste, once, and the user's copy
// comes back. Stopped before a paste: no key goes out, the text is left to
// copy, and nothing lands when the process goes on; the user's copy stays.
// The longest wait of Vocelle's window is printed.
TEST_F(MutterPortalPaste, AStoppedPillHoldsNothingUpAndNothingLandsTwice)
{
    const QString text = QStringLiteral("hello there");
    const std::unique_ptr<EndToEndRun> run = start(text);
    if (HasFailure())
        return;
    const QString users = QStringLiteral("the user's own copy");
    DesktopTarget copier;
    ASSERT_TRUE(copier.startTextField({QStringLiteral("--copy"), users, QStringLiteral("--report-clipboard")}));
    ASSERT_TRUE(spinUntil([&] { return copier.clipboard() == users; }, desktopPatienceMs));
    const qint64 pill = pillPid(run->pid());
    ASSERT_NE(pill, 0);
    StallProbe stalls(run->pid());
    ASSERT_TRUE(stalls.watching()) << "Vocelle is not on the accessibility bus";
    qint64 longest = 0;
    const auto measured = [&](const char* while_, bool stopped = true) {
        std::cerr << "Vocelle's window waited at most " << stalls.longestMs() << " ms " << while_ << std::endl;
        if (stopped)
            longest = std::max(longest, stalls.longestMs());
    };
    const auto clipboardHolds = [&](const QString& expected) {
        DesktopTarget reader;
        return reader.startTextField({QStringLiteral("--report-clipboard")})
            && spinUntil([&] { return reader.clipboard() == expected; }, desktopPatienceMs);
    };
    // For comparison: the waits of a window with nothing to do, on this
    // machine now.
    stalls.restart();
    spinFor(3000);
    measured("with nothing to do", false);
    {
        SCOPED_TRACE("stopped while the target has the keys");
        DesktopTarget target;
        // The target does not ask for the text for a second and a half
        // after the first key.
        ASSERT_TRUE(target.startGtk({QStringLiteral("--gtk"), QStringLiteral("3"), QStringLiteral("--busy-on-key"),
                                     QStringLiteral("1500")}));
        ASSERT_TRUE(spinUntil([&] { return WaylandWindowSystem::activeFrameApp().pid == target.pid(); },
                              desktopPatienceMs));
        const qsizetype lines = run->appOutput().size();
        ASSERT_TRUE(EndToEndRun::hotKeyCommand(QStringLiteral("paste-last")));
        ASSERT_TRUE(spinUntil([&] { return target.wentBusy(); }, desktopPatienceMs)) << desktop->transcript(*run);
        stalls.restart();
        ASSERT_EQ(::kill(pid_t(pill), SIGSTOP), 0);
        spinFor(4000);
        measured("with the pill stopped after the keys");
        const QString meanwhile = run->appOutput().mid(lines);
        EXPECT_TRUE(target.text().isEmpty()) << "went in while the pill was stopped: " << target.text().toStdString();
        EXPECT_FALSE(meanwhile.contains(QStringLiteral("typed"))) << meanwhile.toStdString();
        EXPECT_TRUE(meanwhile.contains(QStringLiteral("insertion: failed (how=clipboard-only")))
            << meanwhile.toStdString();
        ASSERT_EQ(::kill(pid_t(pill), SIGCONT), 0);
        stalls.restart();
        EXPECT_TRUE(target.waitForText(text)) << target.text().toStdString();
        EXPECT_TRUE(spinUntil([&] { return run->appOutput().mid(lines).contains(QStringLiteral("insertion: landed late")); },
                              desktopPatienceMs))
            << run->appOutput().mid(lines).toStdString();
        spinFor(1000);
        EXPECT_EQ(target.text(), text) << "once";
        measured("once the pill went on", false);
        EXPECT_TRUE(clipboardHolds(users)) << "the user's copy is not back";
    }
    {
        SCOPED_TRACE("stopped before the paste");
        DesktopTarget target;
        ASSERT_TRUE(target.startGtk({QStringLiteral("--gtk"), QStringLiteral("3")}));
        ASSERT_TRUE(spinUntil([&] { return WaylandWindowSystem::activeFrameApp().pid == target.pid(); },
                              desktopPatienceMs));
        stalls.restart();
        ASSERT_EQ(::kill(pid_t(pill), SIGSTOP), 0);
        const QString outcome = pasteLast(*run);
        spinFor(500);
        measured("with the pill stopped before the paste");
        EXPECT_TRUE(outcome.startsWith(QStringLiteral("fallback (how=clipboard-only"))) << outcome.toStdString();
        EXPECT_TRUE(target.text().isEmpty()) << "typed: " << target.text().toStdString();
        ASSERT_EQ(::kill(pid_t(pill), SIGCONT), 0);
        spinFor(3000);
        EXPECT_TRUE(target.text().isEmpty()) << "landed once the pill went on: " << target.text().toStdString();
        EXPECT_TRUE(clipboardHolds(users)) << "the user's copy was overwritten";
    }
    std::cerr << "Vocelle's window waited at most " << longest << " ms with the pill stopped" << std::endl;
    EXPECT_LT(longest, kMostWaitMs);
}

// A program on the accessibility bus has stopped answering (a frozen
// one). Elsewhere: the window in front is still found, and the text pasted
// and seen, once. In front: Vocelle's window answers all along, no paste
// chord goes to the window, and the text lands there at most once when it
// goes on. How long the paste took and the longest wait of Vocelle's window
// are printed.
TEST_F(MutterPortalPaste, AFrozenProgramHoldsNothingUp)
{
    const QString text = QStringLiteral("hello there");
    const std::unique_ptr<EndToEndRun> run = start(text);
    if (HasFailure())
        return;
    DesktopTarget elsewhere;
    ASSERT_TRUE(elsewhere.startGtk({QStringLiteral("--gtk"), QStringLiteral("3")}));
    ASSERT_TRUE(spinUntil([&] { return WaylandWindowSystem::activeFrameApp().pid == elsewhere.pid(); },
                          desktopPatienceMs));
    StallProbe stalls(run->pid());
    ASSERT_TRUE(stalls.watching()) << "Vocelle is not on the accessibility bus";
    // Once with every program answering, for comparison.
    enum class Stopped { none, elsewhere, inFront };
    for (const Stopped stopped : {Stopped::none, Stopped::elsewhere, Stopped::inFront}) {
        const char* name = stopped == Stopped::none ? "every program answering"
            : stopped == Stopped::elsewhere         ? "a program elsewhere stopped"
                                                    : "the program in front stopped";
        SCOPED_TRACE(name);
        DesktopTarget target;
        ASSERT_TRUE(target.startGtk({QStringLiteral("--gtk"), QStringLiteral("3")}));
        ASSERT_TRUE(spinUntil([&] { return WaylandWindowSystem::activeFrameApp().pid == target.pid(); },
                              desktopPatienceMs));
        const qint64 frozen = stopped == Stopped::elsewhere ? elsewhere.pid()
            : stopped == Stopped::inFront                   ? target.pid()
                                                            : 0;
        if (frozen)
            ASSERT_EQ(::kill(pid_t(frozen), SIGSTOP), 0);
        stalls.restart();
        QString outcome;
        const qsizetype lines = run->appOutput().count(QLatin1Char('\n'));
        if (stopped == Stopped::inFront) {
            ASSERT_TRUE(EndToEndRun::hotKeyCommand(QStringLiteral("paste-last")));
            spinFor(2000);
        } else {
            outcome = pasteLast(*run);
            spinFor(500);
        }
        const qint64 longest = stalls.longestMs();
        if (frozen)
            ASSERT_EQ(::kill(pid_t(frozen), SIGCONT), 0);
        // What the paste waits for in the stopped program comes once it goes on.
        if (outcome.isEmpty())
            outcome = outcomeAfter(*run, lines);
        std::cerr << name << ": " << outcome.toStdString() << "; Vocelle's window waited at most " << longest
                  << " ms" << std::endl;
        if (stopped == Stopped::inFront) {
            EXPECT_FALSE(outcome.isEmpty());
            EXPECT_FALSE(outcome.startsWith(QStringLiteral("pasted"))) << outcome.toStdString();
            spinFor(2000);
            EXPECT_TRUE(target.text().isEmpty() || target.text() == text) << target.text().toStdString();
        } else {
            EXPECT_TRUE(outcome.startsWith(QStringLiteral("pasted, confirmed"))) << outcome.toStdString();
            EXPECT_TRUE(target.waitForText(text)) << target.text().toStdString();
            spinFor(300);
            EXPECT_EQ(target.text(), text) << "once";
        }
        if (frozen)
            EXPECT_LT(longest, kMostWaitMs);
    }
}

// Typed text on mutter, as GNOME on Wayland types every dictation: keys of
// the test's own remote desktop session, allowed in GNOME's dialog, into
// windows that rewrite what they are given, send on a button next in the
// focus order, or hold one line. Each text lands whole or the field is
// left as it was, and the outcome says which.
class MutterTypedText : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_DESKTOP();
        QString why;
        ASSERT_TRUE(desktop.start(&why)) << why.toStdString();
        ASSERT_TRUE(allowKeys(&why)) << why.toStdString();
        windows = std::make_unique<WaylandWindowSystem>(WaylandConnection::shared());
    }

    // GNOME asks whether the test may control the keyboard: allowed as a
    // user allows it. GNOME 43's switch now and then ignores its action:
    // then the session is closed, which closes the dialog, and asked anew.
    bool allowKeys(QString* failure)
    {
        for (int attempt = 1; attempt <= 3; ++attempt) {
            keys = std::make_unique<RemoteDesktopKeyEvents>(QString());
            keys->setTypesInsteadOfPasting(true);
            keys->start();
            AppUi dialog(desktop.portal.backendPid());
            const bool shared = spinUntil([&] { return dialog.act(ATSPI_ROLE_CHECK_BOX, allowSwitch); }, 20000)
                && spinUntil([&] { return dialog.act(ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Share")); }, desktopPatienceMs);
            if (shared && spinUntil([&] { return keys->available(); }, desktopPatienceMs))
                return true;
            keys.reset();
            spinUntil([&] { return !desktop.dialogShown(); }, desktopPatienceMs);
        }
        *failure = QStringLiteral("the keyboard was never allowed\nportal:\n") + desktop.portal.log()
            + QStringLiteral("\nmutter:\n") + desktop.mutter.log();
        return false;
    }

    // The text typed into the window in front, once `target` is.
    Paster::Outcome type(const DesktopTarget& target, const QString& text, QStringList* offered)
    {
        EXPECT_TRUE(spinUntil([&] { return WaylandWindowSystem::activeFrameApp().pid == target.pid(); }, desktopPatienceMs))
            << "the target never became active";
        Paster::Services services {windows.get(), keys.get(), &Desktop::accessibility(), &Desktop::clipboard(), {}};
        services.offer = [offered](const QString& t) {
            offered->append(t);
            return true;
        };
        return QCoro::waitFor(Paster::paste(text, windows->frontmostApp(), services));
    }

    MutterDesktop desktop;
    std::unique_ptr<RemoteDesktopKeyEvents> keys;
    std::unique_ptr<WaylandWindowSystem> windows;
};

TEST_F(MutterTypedText, LandsWholeOrLeavesTheFieldAsItWas)
{
    using R = Paster::Result;
    const QStringList gtk {QStringLiteral("--gtk"), QStringLiteral("3")};
    struct Case {
        const char* name;
        bool qt;
        QStringList options;
        const char* text;
        R result;
        const char* holds; // what the field holds afterwards
    };
    const Case cases[] = {
        // An autocorrect's curly quote and dash: the dictation landed.
        {"a field that rewrites", false, gtk + QStringList {"--rewrite"}, "It's late - see you", R::confirmed,
         "It\u2019s late \u2013 see you"},
        // The tab would move the focus to Send, and the next space press it.
        {"a tab before a Send button", false, gtk + QStringList {"--send-button"}, "Hello world,\tthis is a test",
         R::fallback, ""},
        {"characters off the layout", false, gtk, "caf\u00e9 \u2014 \u201cok\u201d \u2713", R::fallback, ""},
        // Shift+Return would end the line edit's one line.
        {"lines into a line edit", true, {}, "Milk and eggs.\nBread.", R::fallback, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopTarget target;
        ASSERT_TRUE(c.qt ? target.startTextField(c.options) : target.startGtk(c.options));
        QStringList offered;
        const QString text = QString::fromUtf8(c.text);
        const Paster::Outcome out = type(target, text, &offered);
        EXPECT_EQ(Paster::describe(out.result), Paster::describe(c.result));
        spinFor(500);
        EXPECT_EQ(target.text(), QString::fromUtf8(c.holds));
        EXPECT_TRUE(target.sent().isEmpty()) << "sent " << target.sent().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(offered, c.result == R::confirmed ? QStringList() : QStringList {text});
    }
}

} // namespace
