// Whole dictations on sway, headless: the shortcut held or tapped through
// the compositor's own key bindings (which run `vocelle --hotkey …`), speech
// into the virtual microphone, the text typed into a Qt and a GTK 3 window
// through the virtual keyboard and the data-control clipboard, and the pill
// on the overlay layer while the target keeps the focus; the style the user
// gave the target's application, and an edit made in the field afterwards
// learned.
#include "e2e/AppUi.h"
#include "e2e/EndToEndRun.h"
#include "e2e/PillButtons.h"
#include "e2e/SpokenDictation.h"

#include "platform/ActiveFrame.h"
#include "platform/Accessibility.h"
#include "platform/Desktop.h"
#include "platform/DesktopTests.h"
#include "platform/SwaySession.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandKeyEvents.h"
#include "platform/wayland/WaylandWindowSystem.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

#include <xkbcommon/xkbcommon-keysyms.h>

#include <gtest/gtest.h>

namespace {

const QString modelsDir = QStringLiteral(VOCELLE_TEST_MODELS_DIR);

std::string transcript(const EndToEndRun& run, const SwaySession& sway)
{
    return (QStringLiteral("statuses: ") + run.statusTexts().join(QStringLiteral(" | ")) + QStringLiteral("\noutput:\n")
            + run.appOutput() + QStringLiteral("\nsway:\n") + sway.log())
        .toStdString();
}

class SwayDesktop : public SpokenDictation {
protected:
    void SetUp() override
    {
        SpokenDictation::SetUp();
        if (!ready())
            return;
        // No bindings yet: the user copies them from Vocelle's screen.
        sway = std::make_unique<SwaySession>();
        QString why;
        ASSERT_TRUE(sway->start(&why)) << why.toStdString();
        environment = std::make_unique<ScopedEnvironment>(sway->clientEnvironment());
        // A clipboard manager reads every new content, as users' do.
        reader = std::make_unique<ClipboardReader>(sway->clientEnvironment());
        ASSERT_TRUE(reader->running()) << "wl-paste is not installed (scripts/setup installs it)";
        keyboard = std::make_unique<WaylandConnection>(sway->display());
        ASSERT_TRUE(keyboard->connected());
        keys = std::make_unique<WaylandKeyEvents>(keyboard.get());
        ASSERT_TRUE(keys->available()) << "sway offers no virtual keyboard";
    }

    // The shortcut on the test's own virtual keyboard: sway's bindings see
    // it. Super+Shift and the key: Space dictates, A asks, Escape cancels.
    void shortcut(bool down, quint32 key = XKB_KEY_space)
    {
        if (down) {
            keys->postKeysym(XKB_KEY_Super_L, true);
            keys->postKeysym(XKB_KEY_Shift_L, true);
            keys->postKeysym(key, true);
        } else {
            keys->postKeysym(key, false);
            keys->postKeysym(XKB_KEY_Shift_L, false);
            keys->postKeysym(XKB_KEY_Super_L, false);
        }
        keys->flush();
    }

    // Starts Vocelle and binds its shortcuts from its own screen. Gives the
    // lines.
    QStringList startAndBind(EndToEndRun& run)
    {
        QString why;
        if (!run.start(&why)) {
            [&] { FAIL() << why.toStdString() << "\n" << transcript(run, *sway); }();
            return {};
        }
        return bindFromScreen(run);
    }

    // What a new user does on sway: opens Settings → General, copies the
    // two lines shown there with its Copy button (pressed as a screen
    // reader presses it: no input event of ours that sway's own clipboard
    // would ask for), pastes them into sway's configuration and reloads
    // it. Gives the lines.
    QStringList bindFromScreen(EndToEndRun& run)
    {
        QStringList copied;
        bindLines(run, &copied);
        return copied;
    }

    void bindLines(EndToEndRun& run, QStringList* copied)
    {
        AppUi ui(run.pid());
        QStringList lines;
        QString note;
        ASSERT_TRUE(spinUntil([&] {
            if (!ui.names(ATSPI_ROLE_HEADING).contains(QStringLiteral("General")) && !ui.show(QStringLiteral("General")))
                return false;
            QStringList texts;
            for (const AtspiRole role : {ATSPI_ROLE_LABEL, ATSPI_ROLE_STATIC, ATSPI_ROLE_TEXT})
                texts << ui.shownNames(role);
            for (const QString& name : std::as_const(texts)) {
                if (name.startsWith(QStringLiteral("bindsym ")))
                    lines = name.split(QLatin1Char('\n'));
                if (name.contains(QStringLiteral("presses the shortcut")))
                    note = name;
            }
            return !lines.isEmpty();
        }, 30000)) << "no binding lines on Settings → General\n" << transcript(run, *sway);
        // Every shortcut that has keys, and cancel: press and release of the
        // three held to talk, one line for cancel.
        for (const char* action : {"press", "release", "ask-press", "ask-release", "translate-press",
                                   "translate-release", "cancel"}) {
            EXPECT_EQ(lines.filter(QStringLiteral(" --hotkey ") + QLatin1String(action)).size(), 1)
                << action << " in " << lines.join(QLatin1Char('|')).toStdString();
        }
        EXPECT_EQ(lines.size(), 7) << lines.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(note.contains(QStringLiteral("sway presses the shortcuts"))) << note.toStdString();
        // The default keys are sway's own floating toggle: the screen says so.
        EXPECT_TRUE(note.contains(QStringLiteral("floating toggle"))) << note.toStdString();
        // The taskbar switch's reason speaks of sway, not of X11 desktops.
        const QStringList taskbar
            = (ui.names(ATSPI_ROLE_LABEL) + ui.names(ATSPI_ROLE_STATIC)).filter(QStringLiteral("icon there"));
        EXPECT_EQ(taskbar.size(), 1) << taskbar.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(taskbar.join(QString()).startsWith(QStringLiteral("sway has no taskbar")))
            << taskbar.join(QLatin1Char('|')).toStdString();
        for (const QString& line : lines) {
            EXPECT_TRUE(line.contains(QStringLiteral(" exec ") + QStringLiteral(VOCELLE_APP_PATH) + QStringLiteral(" --hotkey ")))
                << line.toStdString();
        }
        ASSERT_TRUE(ui.press(ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Copy the lines that set up the shortcut")));
        const QString joined = lines.join(QLatin1Char('\n'));
        EXPECT_TRUE(spinUntil([&] { return waylandClipboardText(sway->display()) == joined; }, 5000))
            << "the Copy button did not copy the lines: " << waylandClipboardText(sway->display()).toStdString();
        ASSERT_TRUE(sway->addToConfig(lines)) << sway->log().toStdString();
        *copied = lines;
    }

    void tapShortcut(quint32 key = XKB_KEY_space)
    {
        shortcut(true, key);
        spinFor(60);
        shortcut(false, key);
    }

    EndToEndRun::Setup setup(std::function<bool(DesktopTarget&)> startTarget)
    {
        EndToEndRun::Setup s;
        s.speechModel = QStringLiteral("small.en");
        s.speechFile = modelsDir + QStringLiteral("/whisper-tiny.bin");
        s.languageModelFile = modelsDir + QStringLiteral("/llama-tiny.gguf");
        s.style = QStringLiteral("raw");
        s.environment = sway->clientEnvironment();
        s.environment.append({QStringLiteral("QT_LOGGING_RULES"),
                              QStringLiteral("vocelle.status.debug=true;vocelle.hud.info=true")});
        s.startTarget = std::move(startTarget);
        return s;
    }

    // One dictation, held or tapped; the target keeps the focus while the
    // pill shows; the text lands once, verified.
    void dictate(EndToEndRun& run, bool hold, const QString& before)
    {
        const qsizetype from = run.statuses().size();
        const qsizetype entries = run.history().size();
        const qint64 target = run.target().pid();
        const qsizetype pills = run.appOutput().count(QStringLiteral("pill: on the overlay layer"));
        // Vocelle's main window came up last and has the focus: the user
        // goes back to the target first.
        ASSERT_TRUE(focusTarget(run));
        if (hold)
            shortcut(true);
        else
            tapShortcut();
        ASSERT_TRUE(run.waitForStatus(QStringLiteral("Listening\u2026"), desktopPatienceMs, from))
            << transcript(run, *sway);
        ASSERT_TRUE(spinUntil([&] {
            return run.appOutput().count(QStringLiteral("pill: on the overlay layer")) > pills;
        }, desktopPatienceMs)) << "the pill never showed\n" << transcript(run, *sway);
        EndToEndRun::playAndWait(speech);
        // The pill took nothing from the target: the compositor's focus and
        // the target's own active state over AT-SPI.
        EXPECT_EQ(sway->focusedPid(), target);
        EXPECT_EQ(activeFramePid(), target);
        if (hold)
            shortcut(false);
        else
            tapShortcut();
        ASSERT_TRUE(spinUntil([&] { return run.target().text() != before; }, 240000)) << transcript(run, *sway);
        ASSERT_TRUE(run.waitForStatus(QStringLiteral("Ready"), 60000, from + 1)) << transcript(run, *sway);
        // The history is written a moment after Ready.
        const QJsonArray history = run.historyWith(entries + 1);
        ASSERT_EQ(history.size(), entries + 1) << transcript(run, *sway);
        const QString text = history.first().toObject().value(QStringLiteral("text")).toString();
        ASSERT_FALSE(text.isEmpty());
        // Once, at the caret (after what was there), and verified.
        EXPECT_TRUE(spinUntil([&] {
            return run.appOutput().count(QStringLiteral("insertion: pasted, confirmed")) > entries;
        }, desktopPatienceMs)) << transcript(run, *sway);
        const QString after = run.target().text();
        EXPECT_EQ(after, before.isEmpty() || before.back().isSpace() ? before + text : before + QStringLiteral(" ") + text)
            << transcript(run, *sway);
        EXPECT_EQ(run.appOutput().count(QStringLiteral("insertion: pasted, confirmed")),
                  run.history().size()) << transcript(run, *sway);
    }

    // Gives the target the focus back, as the user does after Vocelle's
    // window came up.
    bool focusTarget(EndToEndRun& run)
    {
        const qint64 target = run.target().pid();
        return sway->message({QStringLiteral("[pid=%1]").arg(target), QStringLiteral("focus")})
            && spinUntil([&] { return sway->focusedPid() == target; }, desktopPatienceMs);
    }

    std::unique_ptr<SwaySession> sway;
    std::unique_ptr<ScopedEnvironment> environment;
    std::unique_ptr<ClipboardReader> reader;
    std::unique_ptr<WaylandConnection> keyboard;
    std::unique_ptr<WaylandKeyEvents> keys;
};

// The application id sway itself gives the window of process `pid`.
QString swayAppId(const SwaySession& sway, qint64 pid)
{
    QByteArray tree;
    if (!sway.message({QStringLiteral("-t"), QStringLiteral("get_tree")}, &tree))
        return {};
    std::function<QString(const QJsonObject&)> find = [&](const QJsonObject& node) -> QString {
        if (qint64(node.value(QStringLiteral("pid")).toDouble()) == pid)
            return node.value(QStringLiteral("app_id")).toString();
        for (const char* key : {"nodes", "floating_nodes"}) {
            for (const QJsonValue& child : node.value(QLatin1String(key)).toArray()) {
                if (const QString id = find(child.toObject()); !id.isEmpty())
                    return id;
            }
        }
        return {};
    };
    return find(QJsonDocument::fromJson(tree).object());
}

// The titles of the windows of process `pid` that sway shows.
QStringList swayTitles(const SwaySession& sway, qint64 pid)
{
    QByteArray tree;
    if (!sway.message({QStringLiteral("-t"), QStringLiteral("get_tree")}, &tree))
        return {};
    QStringList titles;
    std::function<void(const QJsonObject&)> collect = [&](const QJsonObject& node) {
        if (qint64(node.value(QStringLiteral("pid")).toDouble()) == pid && node.value(QStringLiteral("visible")).toBool())
            titles << node.value(QStringLiteral("name")).toString();
        for (const char* key : {"nodes", "floating_nodes"}) {
            for (const QJsonValue& child : node.value(QLatin1String(key)).toArray())
                collect(child.toObject());
        }
    };
    collect(QJsonDocument::fromJson(tree).object());
    return titles;
}

// Every dictation gets the style set for the target's application (picked
// from the running applications, as the settings offer them), not the
// general one; a word the user then corrects in the field is learned.
TEST_F(SwayDesktop, HoldAndTapIntoAQtWindowWithItsOwnStyleAndAnEditLearned)
{
    EndToEndRun::Setup s = setup({});
    s.style = QStringLiteral("polished-bullets");
    EndToEndRun run(s);
    startAndBind(run);
    if (HasFatalFailure())
        return;

    const QString appId = swayAppId(*sway, run.target().pid());
    ASSERT_FALSE(appId.isEmpty());
    WaylandWindowSystem windows(keyboard.get());
    bool listed = false;
    for (const RunningApp& app : windows.runningApps())
        listed = listed || app.appId == appId.toLower();
    EXPECT_TRUE(listed) << appId.toStdString() << " is not among the running applications";
    QFile styles(run.home() + QStringLiteral("/.vocelle/app-styles.json"));
    ASSERT_TRUE(styles.open(QIODevice::WriteOnly));
    styles.write(QJsonDocument(QJsonArray {QJsonObject {{QStringLiteral("bundleID"), appId},
                                                        {QStringLiteral("appName"), QStringLiteral("Text target")},
                                                        {QStringLiteral("mode"), QStringLiteral("raw")}}})
                     .toJson());
    styles.close();

    dictate(run, true, {});
    if (HasFatalFailure())
        return;
    dictate(run, false, run.target().text());
    if (HasFatalFailure())
        return;
    QStringList modes;
    for (const QJsonObject& record : run.trainingLog()) {
        if (record.contains(QStringLiteral("final")))
            modes.append(record.value(QStringLiteral("cleanupMode")).toString());
    }
    EXPECT_EQ(modes, QStringList({QStringLiteral("raw"), QStringLiteral("raw")}));

    // The user turns the last two words of the last dictation into a term
    // of their own (two ordinary words become one made-up name, which is
    // worth learning whatever the words were).
    const QString last = run.history().first().toObject().value(QStringLiteral("text")).toString();
    const QRegularExpressionMatch pair
        = QRegularExpression(QStringLiteral("([A-Za-z]+) ([A-Za-z]+)[^A-Za-z]*$")).match(last);
    ASSERT_TRUE(pair.hasMatch()) << last.toStdString();
    const QString words = pair.captured(1) + QLatin1Char(' ') + pair.captured(2);
    const QString corrected = pair.captured(1).toUpper() + pair.captured(2) + QStringLiteral("9");
    Accessibility& access = Desktop::accessibility();
    const AccessibleRef field = access.focusedElement(run.target().pid());
    ASSERT_TRUE(field);
    const QString before = run.target().text();
    const int at = int(before.lastIndexOf(words));
    ASSERT_GE(at, 0);
    ASSERT_TRUE(access.replaceText(field, {at, int(words.size())}, corrected));
    QString expected = before;
    expected.replace(at, words.size(), corrected);
    ASSERT_TRUE(run.target().waitForText(expected, desktopPatienceMs)) << run.target().text().toStdString();
    const auto learned = [&] {
        for (const QJsonObject& record : run.trainingLog()) {
            if (record.value(QStringLiteral("event")).toString() == QStringLiteral("correction"))
                return record;
        }
        return QJsonObject();
    };
    ASSERT_TRUE(spinUntil([&] { return !learned().isEmpty(); }, desktopPatienceMs))
        << transcript(run, *sway);
    EXPECT_EQ(learned().value(QStringLiteral("from")).toString(), words);
    EXPECT_EQ(learned().value(QStringLiteral("to")).toString(), corrected);
}

TEST_F(SwayDesktop, HoldAndTapIntoAGtk3Window)
{
    EndToEndRun run(setup([](DesktopTarget& t) { return t.startGtk({QStringLiteral("--gtk"), QStringLiteral("3")}); }));
    const QStringList lines = startAndBind(run);
    if (HasFatalFailure())
        return;
    dictate(run, true, {});
    if (HasFatalFailure())
        return;
    dictate(run, false, run.target().text());
    if (HasFatalFailure())
        return;
    // What the user copied with Vocelle's own Copy button is back on the
    // clipboard after the dictations, and the reader read every paste.
    EXPECT_EQ(waylandClipboardText(sway->display()), lines.join(QLatin1Char('\n')));
    EXPECT_GE(reader->reads(), 3);
}

// "Copy diagnostics" pressed by a screen reader copies the report, as the
// shortcut's Copy button does. Started again, from a terminal (no
// activation token) or from a launcher (with one), Vocelle's window comes
// forward under sway's default rule for activation requests, which only
// marks a window urgent, and the start says so.
TEST_F(SwayDesktop, CopyDiagnosticsByAScreenReaderAndStartedAgainTheWindowComesForward)
{
    ASSERT_TRUE(sway->message({QStringLiteral("focus_on_window_activation"), QStringLiteral("urgent")}));
    EndToEndRun run(setup({}));
    QString why;
    ASSERT_TRUE(run.start(&why)) << why.toStdString() << "\n" << transcript(run, *sway);
    ASSERT_TRUE(focusTarget(run));
    QString said;
    ASSERT_EQ(run.startAgain(desktopPatienceMs, &said), 0) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("its window is brought forward"))) << said.toStdString();
    EXPECT_TRUE(spinUntil([&] { return sway->focusedPid() == run.pid(); }, 5000))
        << "a start from a terminal left the window behind\n" << transcript(run, *sway);
    QTemporaryDir entries;
    const QString entry = run.launcherEntry(entries.path());
    ASSERT_FALSE(entry.isEmpty());
    DesktopTarget launcher;
    ASSERT_TRUE(launcher.startGtk({QStringLiteral("--gtk"), QStringLiteral("3"), QStringLiteral("--launch-on-key"), entry}));
    ASSERT_TRUE(spinUntil([&] { return sway->focusedPid() == launcher.pid(); }, desktopPatienceMs));
    keys->postKeysym(XKB_KEY_a, true);
    keys->postKeysym(XKB_KEY_a, false);
    keys->flush();
    EXPECT_TRUE(spinUntil([&] { return sway->focusedPid() == run.pid(); }, 5000))
        << "a start from a launcher left the window behind\n" << transcript(run, *sway);

    AppUi ui(run.pid());
    ASSERT_TRUE(spinUntil([&] { return ui.show(QStringLiteral("About")); }, desktopPatienceMs)) << transcript(run, *sway);
    ASSERT_TRUE(ui.press(ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Copy diagnostics")));
    EXPECT_TRUE(spinUntil([&] {
        return waylandClipboardText(sway->display()).startsWith(QStringLiteral("Vocelle diagnostics"));
    }, desktopPatienceMs)) << "the clipboard holds: " << waylandClipboardText(sway->display()).toStdString() << "\n"
                           << transcript(run, *sway);
}

// A newcomer closes the first-run setup before its end: Home says it is not
// finished. Started again, Vocelle brings the setup back with its window;
// quit and started anew, it shows the setup again.
TEST_F(SwayDesktop, AnUnfinishedSetupComesBack)
{
    EndToEndRun::Setup first = setup({});
    first.onboarded = false;
    EndToEndRun run(first);
    QString why;
    ASSERT_TRUE(run.start(&why)) << why.toStdString() << "\n" << transcript(run, *sway);
    const QString welcome = QStringLiteral("Welcome to Vocelle");
    const auto setupShown = [&] { return swayTitles(*sway, run.pid()).contains(welcome); };
    ASSERT_TRUE(spinUntil(setupShown, desktopPatienceMs)) << transcript(run, *sway);
    ASSERT_TRUE(sway->message({QStringLiteral("[title=\"%1\"]").arg(welcome), QStringLiteral("kill")}));
    ASSERT_TRUE(spinUntil([&] { return !setupShown(); }, desktopPatienceMs)) << transcript(run, *sway);

    AppUi ui(run.pid());
    const auto homeSays = [&](const QString& text) {
        for (const AtspiRole role : {ATSPI_ROLE_LABEL, ATSPI_ROLE_STATIC, ATSPI_ROLE_TEXT}) {
            if (ui.shownNames(role).contains(text))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(spinUntil([&] { return homeSays(QString::fromUtf8("Setup isn\u2019t finished")); }, desktopPatienceMs))
        << transcript(run, *sway);

    ASSERT_TRUE(focusTarget(run));
    QString said;
    ASSERT_EQ(run.startAgain(desktopPatienceMs, &said), 0) << said.toStdString();
    EXPECT_TRUE(spinUntil(setupShown, desktopPatienceMs)) << "started again, the setup stayed away\n"
                                                          << transcript(run, *sway);
    EXPECT_TRUE(spinUntil([&] { return sway->focusedPid() == run.pid(); }, 5000)) << transcript(run, *sway);

    ASSERT_TRUE(sway->message({QStringLiteral("[title=\"%1\"]").arg(welcome), QStringLiteral("kill")}));
    ASSERT_TRUE(spinUntil([&] { return !setupShown(); }, desktopPatienceMs)) << transcript(run, *sway);
    QString how;
    ASSERT_TRUE(run.terminate(desktopPatienceMs, &how)) << how.toStdString();
    ASSERT_TRUE(run.launch(&why)) << why.toStdString() << "\n" << transcript(run, *sway);
    EXPECT_TRUE(spinUntil(setupShown, desktopPatienceMs)) << "a new start left the setup away\n"
                                                          << transcript(run, *sway);
}

// The other shortcuts by their own lines: cancel (Super+Shift+Escape) ends
// a dictation and leaves nothing behind, also one held to talk when Escape
// went down during the hold (sway then sends the dictation key no release),
// and the next press of the dictation key starts the next dictation; the Ask
// key held while speaking asks, and its release ends the Ask. The dictation
// key's press reaching "Listening…" is timed (printed, not checked).
TEST_F(SwayDesktop, CancelAndAskByTheirOwnKeys)
{
    EndToEndRun run(setup({}));
    startAndBind(run);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(focusTarget(run));
    qsizetype from = run.statuses().size();
    const qint64 pressedAt = run.nowMs();
    shortcut(true);
    ASSERT_TRUE(run.waitForStatus(QStringLiteral("Listening\u2026"), desktopPatienceMs, from)) << transcript(run, *sway);
    const qint64 listening = run.statuses()[run.statusTexts().lastIndexOf(QStringLiteral("Listening\u2026"))].atMs;
    RecordProperty("pressToListeningMs", int(listening - pressedAt));
    std::printf("press to Listening…: %lld ms\n", (long long)(listening - pressedAt));
    // Escape goes down while the dictation key is still held, then the
    // cancel keys as sway binds them.
    keys->postKeysym(XKB_KEY_Escape, true);
    keys->flush();
    spinFor(60);
    keys->postKeysym(XKB_KEY_space, false);
    keys->postKeysym(XKB_KEY_Escape, false);
    keys->flush();
    spinFor(60);
    keys->postKeysym(XKB_KEY_Escape, true);
    keys->postKeysym(XKB_KEY_Escape, false);
    keys->postKeysym(XKB_KEY_Shift_L, false);
    keys->postKeysym(XKB_KEY_Super_L, false);
    keys->flush();
    ASSERT_TRUE(run.waitForStatus(QStringLiteral("Cancelled"), desktopPatienceMs, from)) << transcript(run, *sway);
    EXPECT_EQ(run.target().text(), QString());
    EXPECT_TRUE(run.history().isEmpty());

    from = run.statuses().size();
    tapShortcut();
    ASSERT_TRUE(run.waitForStatus(QStringLiteral("Listening\u2026"), desktopPatienceMs, from))
        << "the next press of the dictation key was lost\n" << transcript(run, *sway);
    tapShortcut(XKB_KEY_Escape);
    ASSERT_TRUE(run.waitForStatus(QStringLiteral("Cancelled"), desktopPatienceMs, from)) << transcript(run, *sway);

    from = run.statuses().size();
    shortcut(true, XKB_KEY_a);
    ASSERT_TRUE(run.waitForStatus(QStringLiteral("Ask \u2014 speak your request"), desktopPatienceMs, from))
        << transcript(run, *sway);
    EndToEndRun::playAndWait(speech);
    shortcut(false, XKB_KEY_a);
    ASSERT_TRUE(run.waitForStatus(QStringLiteral("Thinking\u2026"), desktopPatienceMs, from)) << transcript(run, *sway);
}

// A dictation into a window whose focused control is a button, with a
// clipboard manager reading every new content: no keys go into the button,
// the text is offered for copying (its Copy on show to a screen reader),
// and the manager's reads of it are no paste landing late.
TEST_F(SwayDesktop, IntoAButtonWithAClipboardReaderOffersTheText)
{
    EndToEndRun run(setup([](DesktopTarget& t) {
        return t.startGtk({QStringLiteral("--gtk"), QStringLiteral("3"), QStringLiteral("--widget"), QStringLiteral("button")});
    }));
    startAndBind(run);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(focusTarget(run));
    const int reads = reader->reads();
    const qsizetype from = run.statuses().size();
    shortcut(true);
    ASSERT_TRUE(run.waitForStatus(QStringLiteral("Listening\u2026"), 10000, from)) << transcript(run, *sway);
    EndToEndRun::playAndWait(speech);
    shortcut(false);
    ASSERT_TRUE(run.waitForStatus(QString::fromUtf8("Couldn't insert \u2014 copy it"), 240000, from))
        << transcript(run, *sway);
    // A screen reader finds the offer's Copy on show.
    AppUi ui(run.pid());
    EXPECT_TRUE(spinUntil([&] { return ui.shownNames(ATSPI_ROLE_PUSH_BUTTON).contains(QStringLiteral("Copy")); }, 3000))
        << "no Copy on show; buttons: " << ui.names(ATSPI_ROLE_PUSH_BUTTON).join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(run.appOutput().contains(QStringLiteral("insertion: fallback (how=clipboard-only")))
        << transcript(run, *sway);
    EXPECT_TRUE(run.appOutput().contains(QStringLiteral("the focused control takes no text)"))) << transcript(run, *sway);
    EXPECT_FALSE(run.appOutput().contains(QStringLiteral("insertion: pasted"))) << transcript(run, *sway);
    // No paste is tried: the offer may be out before the reader has read it.
    EXPECT_TRUE(spinUntil([&] { return reader->reads() > reads; }, desktopPatienceMs))
        << "the reader did not read the offer";
    // Nothing lands late either: the reader reads again, the offer stays.
    ASSERT_TRUE(run.waitForStatus(QStringLiteral("Ready"), 15000, from + 1)) << transcript(run, *sway);
    EXPECT_FALSE(run.appOutput().contains(QStringLiteral("landed late"))) << transcript(run, *sway);
}

// The pill's Done and Cancel, each by a click of sway's own pointer and by
// the accessibility action; the clicks leave the keyboard with the target.
// A bar at the bottom of the output keeps its strip: the pill sits above it.
TEST_F(SwayDesktop, PillDoneAndCancelByClickAndByPress)
{
    EndToEndRun run(setup({}));
    startAndBind(run);
    if (HasFatalFailure())
        return;
    constexpr int barHeight = 40;
    ASSERT_TRUE(sway->addToConfig({QStringLiteral("bar {"), QStringLiteral("position bottom"),
                                   QStringLiteral("height %1").arg(barHeight), QStringLiteral("}")}));
    // The bar is up once the workspace no longer reaches the output's bottom.
    ASSERT_TRUE(spinUntil([&] {
        QByteArray out;
        if (!sway->message({QStringLiteral("-t"), QStringLiteral("get_workspaces")}, &out))
            return false;
        const QJsonArray workspaces = QJsonDocument::fromJson(out).array();
        return !workspaces.isEmpty()
            && workspaces.first().toObject().value(QStringLiteral("rect")).toObject().value(QStringLiteral("height")).toInt()
            == 800 - barHeight;
    }, desktopPatienceMs)) << "no bar\n" << transcript(run, *sway);
    VirtualPointer pointer(sway->display());
    ASSERT_TRUE(pointer.available()) << "sway offers no virtual pointer";
    const QString shownLine = QStringLiteral("pill: on the overlay layer, ");
    const QString pressedLine = QStringLiteral("pill: pressed at ");
    PillDriver pill;
    pill.start = [&] {
        const qsizetype from = run.statuses().size();
        const qsizetype shown = run.appOutput().count(shownLine);
        if (!focusTarget(run))
            return false;
        tapShortcut();
        return run.waitForStatus(QStringLiteral("Listening\u2026"), 10000, from)
            && spinUntil([&] { return run.appOutput().count(shownLine) > shown; }, 5000);
    };
    pill.click = [&](AtspiAccessible* button) {
        // sway puts the pill at the bottom centre of its output, 96 points
        // above the bar; the button's place on it is read over the
        // accessibility bus.
        const QString output = run.appOutput();
        const QStringList size = output.mid(output.lastIndexOf(shownLine) + shownLine.size()).section(u'\n', 0, 0)
                                     .split(u'x');
        AtspiComponent* component = atspi_accessible_get_component_iface(button);
        if (!component || size.size() != 2)
            return false;
        AtspiRect* r = atspi_component_get_extents(component, ATSPI_COORD_TYPE_WINDOW, nullptr);
        g_object_unref(component);
        if (!r)
            return false;
        const int x = (1280 - size[0].toInt()) / 2 + r->x + r->width / 2;
        const int y = 800 - barHeight - 96 - size[1].toInt() + r->y + r->height / 2;
        g_free(r);
        const qsizetype pressed = run.appOutput().count(pressedLine);
        pointer.click(x, y);
        return spinUntil([&] { return run.appOutput().count(pressedLine) > pressed; }, 5000);
    };
    pill.transcript = [&] { return transcript(run, *sway); };
    checkPillButtons(run, speech, pill);
    EXPECT_EQ(sway->focusedPid(), run.target().pid());
}

} // namespace
