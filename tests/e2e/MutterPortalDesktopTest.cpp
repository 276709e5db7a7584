// Whole dictations on mutter (GNOME's compositor, before GNOME 48), headless:
// the shortcut tapped through a custom shortcut's command (`vocelle --hotkey
// toggle`: GNOME has no global shortcuts for programs before 48), GNOME's
// consent dialog for the desktop portal's remote desktop answered over
// AT-SPI as a user would, and the text typed at the caret of a Qt and a
// GTK 3 window (GNOME has no clipboard a program without the focus could
// offer), while no window of ours takes the focus.
#include "e2e/AppUi.h"
#include "e2e/EndToEndRun.h"
#include "e2e/SpokenDictation.h"
#include "fakes/AtspiTree.h"

#include "platform/DesktopTests.h"
#include "platform/MutterSession.h"
#include "platform/PortalSession.h"
#include "platform/SwaySession.h"
#include "platform/portal/DesktopPortal.h"
#include "platform/wayland/WaylandWindowSystem.h"

#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString modelsDir = QStringLiteral(VOCELLE_TEST_MODELS_DIR);
class MutterPortalDesktop : public SpokenDictation {
protected:
    void SetUp() override
    {
        SpokenDictation::SetUp();
        if (!ready())
            return;
        QString why;
        ASSERT_TRUE(mutter.start(&why)) << why.toStdString();
        clientEnvironment = mutter.clientEnvironment();
        ASSERT_TRUE(launcher.addTo(&clientEnvironment));
        environment = std::make_unique<ScopedEnvironment>(clientEnvironment);
        ASSERT_TRUE(portal.start(PortalSession::Backend::Gnome, clientEnvironment,
                                 DesktopPortal::remoteDesktopInterface(), &why))
            << why.toStdString();
    }

    std::string transcript(const EndToEndRun& run) const
    {
        return (QStringLiteral("statuses: ") + run.statusTexts().join(QStringLiteral(" | ")) + QStringLiteral("\noutput:\n")
                + run.appOutput() + QStringLiteral("\nmutter:\n") + mutter.log() + QStringLiteral("\nportal:\n")
                + portal.log())
            .toStdString();
    }

    EndToEndRun::Setup setup(std::function<bool(DesktopTarget&)> startTarget)
    {
        EndToEndRun::Setup s;
        s.speechFile = modelsDir + QStringLiteral("/whisper-tiny.bin");
        s.languageModelFile = modelsDir + QStringLiteral("/llama-tiny.gguf");
        s.style = QStringLiteral("raw");
        s.environment = clientEnvironment;
        s.environment.append({QStringLiteral("QT_LOGGING_RULES"),
                              QStringLiteral("vocelle.status.debug=true;vocelle.keys.portal.info=true;vocelle.home.info=true")});
        s.startTarget = std::move(startTarget);
        s.targetLast = true;
        return s;
    }

    // GNOME asks whether Vocelle may control the keyboard: the user allows
    // remote interaction and shares.
    void consent(EndToEndRun& run)
    {
        AppUi dialog(portal.backendPid());
        const QString allow = QStringLiteral("Allow remote interaction");
        ASSERT_TRUE(spinUntil([&] { return dialog.act(ATSPI_ROLE_CHECK_BOX, allow); }, 20000))
            << "no consent dialog\n" << transcript(run) << "\naccessible:\n"
            << AtspiTree::outline(portal.backendPid()).toStdString();
        // Share is offered once remote interaction is allowed (on a busy
        // machine, a while later): wait for it.
        ASSERT_TRUE(spinUntil([&] { return dialog.act(ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Share")); },
                              desktopPatienceMs))
            << "the switch says it is " << (dialog.checked(ATSPI_ROLE_CHECK_BOX, allow) ? "on" : "off") << "\n"
            << transcript(run) << "\naccessible:\n" << AtspiTree::outline(portal.backendPid()).toStdString();
        ASSERT_TRUE(spinUntil([&] {
            return run.appOutput().contains(QStringLiteral("keys: remote desktop session started"));
        }, desktopPatienceMs)) << transcript(run);
    }

    // One tapped dictation into the target, which is active: the shortcut
    // tapped, the sentence spoken, the shortcut tapped again.
    void tapAndSpeak(EndToEndRun& run, qsizetype from)
    {
        const qint64 target = run.target().pid();
        ASSERT_TRUE(spinUntil([&] { return WaylandWindowSystem::activeFrameApp().pid == target; }, desktopPatienceMs))
            << "the target never became active\n" << transcript(run);
        ASSERT_TRUE(EndToEndRun::hotKeyCommand(QStringLiteral("toggle")));
        ASSERT_TRUE(run.waitForStatus(QStringLiteral("Listening\u2026"), desktopPatienceMs, from)) << transcript(run);
        EndToEndRun::playAndWait(speech);
        // Nothing of ours took the focus (no pill window on this desktop).
        EXPECT_EQ(WaylandWindowSystem::activeFrameApp().pid, target) << transcript(run);
        ASSERT_TRUE(EndToEndRun::hotKeyCommand(QStringLiteral("toggle")));
    }

    // Starts Vocelle, lets it type, and speaks one tapped dictation; `from`
    // is where its statuses begin.
    void startAndSpeak(EndToEndRun& run, qsizetype* from)
    {
        QString why;
        ASSERT_TRUE(run.start(&why)) << why.toStdString() << "\n" << transcript(run);
        consent(run);
        if (HasFatalFailure())
            return;
        *from = run.statuses().size();
        tapAndSpeak(run, *from);
    }

    // One tapped dictation: typed once at the caret, verified in the field.
    void tapAndDictate(EndToEndRun& run)
    {
        qsizetype from = 0;
        startAndSpeak(run, &from);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(spinUntil([&] { return !run.target().text().isEmpty(); }, 240000)) << transcript(run);
        ASSERT_TRUE(run.waitForStatus(QStringLiteral("Ready"), 60000, from + 1)) << transcript(run);
        const QJsonArray history = run.historyWith(1);
        ASSERT_EQ(history.size(), 1) << transcript(run);
        const QString text = history.first().toObject().value(QStringLiteral("text")).toString();
        ASSERT_FALSE(text.isEmpty());
        spinFor(500);
        EXPECT_EQ(run.target().text(), text) << transcript(run);
        EXPECT_EQ(run.appOutput().count(QStringLiteral("insertion: pasted, confirmed")), 1) << transcript(run);
        EXPECT_TRUE(run.appOutput().contains(QStringLiteral(", typed)"))) << transcript(run);
    }

    MutterSession mutter;
    // Vocelle's launcher entry, as installed: the portal knows its id by it.
    LauncherEntry launcher;
    QList<QPair<QString, QString>> clientEnvironment;
    PortalSession portal;
    std::unique_ptr<ScopedEnvironment> environment;
};

TEST_F(MutterPortalDesktop, TapTypedIntoAQtWindow)
{
    EndToEndRun run(setup({}));
    tapAndDictate(run);
}

TEST_F(MutterPortalDesktop, TapTypedIntoAGtk3Window)
{
    EndToEndRun run(setup([](DesktopTarget& t) { return t.startGtk({QStringLiteral("--gtk"), QStringLiteral("3")}); }));
    tapAndDictate(run);
}

// Without global shortcuts for programs, Settings → General lists a custom
// shortcut for each shortcut with its command; each command, run as GNOME
// runs it, works its shortcut: a tap starts dictation, an Ask or a
// translated dictation, and the cancel command cancels each.
TEST_F(MutterPortalDesktop, EveryShortcutByItsCustomShortcutCommand)
{
    EndToEndRun run(setup({}));
    QString why;
    ASSERT_TRUE(run.start(&why)) << why.toStdString() << "\n" << transcript(run);
    consent(run);
    if (HasFatalFailure())
        return;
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
    }, 30000)) << "no custom shortcuts on Settings → General\n" << transcript(run);
    QMap<QString, QStringList> commands; // by shortcut name
    for (const QString& line : std::as_const(lines)) {
        const qsizetype colon = line.indexOf(QStringLiteral("): "));
        ASSERT_GT(colon, 0) << line.toStdString();
        commands.insert(line.section(QStringLiteral(" ("), 0, 0), QProcess::splitCommand(line.mid(colon + 3)));
    }
    EXPECT_EQ(commands.keys(), QStringList({"Ask AI", "Cancel", "Dictate", "Translate"}));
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
        ASSERT_TRUE(run.waitForStatus(start.started, desktopPatienceMs, from)) << start.shortcut << "\n" << transcript(run);
        ASSERT_TRUE(runCommand(commands.value(QStringLiteral("Cancel"))));
        ASSERT_TRUE(run.waitForStatus(QStringLiteral("Cancelled"), desktopPatienceMs, from))
            << start.shortcut << "\n" << transcript(run);
    }
    EXPECT_TRUE(run.history().isEmpty());
}

// A window whose focused control is a button: no keys are typed into it
// (they would press it), and the text is offered instead.
TEST_F(MutterPortalDesktop, NothingTypedIntoAButton)
{
    EndToEndRun run(setup([](DesktopTarget& t) {
        return t.startGtk({QStringLiteral("--gtk"), QStringLiteral("3"), QStringLiteral("--widget"), QStringLiteral("button")});
    }));
    qsizetype from = 0;
    startAndSpeak(run, &from);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(run.waitForStatus(QString::fromUtf8("Couldn't insert \u2014 copy it"), 240000, from)) << transcript(run);
    EXPECT_TRUE(run.appOutput().contains(QStringLiteral("no text field to type into"))) << transcript(run);
    spinFor(500);
    EXPECT_EQ(run.target().text(), QString()) << "typed keys pressed the button\n" << transcript(run);
}

// Typed text the field never shows (the window swallows the keys) is not
// taken for inserted: the dictation is offered, and since nothing of ours
// without the focus can set the clipboard here, it waits on the home
// screen with its Copy button.
TEST_F(MutterPortalDesktop, TypedTextTheFieldNeverShowsIsOffered)
{
    EndToEndRun run(setup([](DesktopTarget& t) {
        return t.startGtk({QStringLiteral("--gtk"), QStringLiteral("3"), QStringLiteral("--drop-keys")});
    }));
    qsizetype from = 0;
    startAndSpeak(run, &from);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(run.waitForStatus(QString::fromUtf8("Couldn't insert \u2014 copy it in Vocelle"), 240000, from))
        << transcript(run);
    EXPECT_TRUE(run.appOutput().contains(QStringLiteral("insertion: failed (how=clipboard-only"))) << transcript(run);
    EXPECT_EQ(run.target().text(), QString());
    const QJsonArray history = run.historyWith(1);
    ASSERT_EQ(history.size(), 1);
    const QString text = history.first().toObject().value(QStringLiteral("text")).toString();
    ASSERT_FALSE(text.isEmpty());
    AppUi app(run.pid());
    EXPECT_TRUE(spinUntil([&] { return app.shownNames(ATSPI_ROLE_LABEL).contains(text)
                                    || app.shownNames(ATSPI_ROLE_STATIC).contains(text); }, desktopPatienceMs))
        << "the dictation is not on the home screen: " << text.toStdString() << "\n" << transcript(run);
    EXPECT_TRUE(spinUntil([&] { return !app.shownNames(ATSPI_ROLE_PUSH_BUTTON).filter(QStringLiteral("Copy")).isEmpty(); },
                          desktopPatienceMs));
}

// The user refuses GNOME's request for the keyboard: no warning while the
// question is open; after the refusal the home screen says Vocelle cannot
// paste, and a dictation says what happened and offers the text.
TEST_F(MutterPortalDesktop, RefusedKeyboardIsToldAndTheTextOffered)
{
    EndToEndRun run(setup({}));
    QString why;
    ASSERT_TRUE(run.start(&why)) << why.toStdString() << "\n" << transcript(run);
    AppUi dialog(portal.backendPid());
    ASSERT_TRUE(spinUntil([&] { return !dialog.names(ATSPI_ROLE_PUSH_BUTTON).filter(QStringLiteral("Share")).isEmpty(); },
                          20000))
        << "no consent dialog\n" << transcript(run);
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
    ASSERT_TRUE(dialog.act(ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Cancel"))) << transcript(run);
    EXPECT_TRUE(spinUntil(warned, desktopPatienceMs)) << "no warning after the refusal\n" << transcript(run);

    const qsizetype from = run.statuses().size();
    tapAndSpeak(run, from);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(run.waitForStatus(QString::fromUtf8("Keyboard not allowed \u2014 copy it in Vocelle"), 240000, from))
        << transcript(run);
    EXPECT_FALSE(run.statusTexts(from).join(QLatin1Char('|')).contains(QStringLiteral("Accessibility is off")));
    EXPECT_EQ(run.target().text(), QString());
    // The latest dictation, with its Copy button, is on the home screen.
    const QJsonArray history = run.historyWith(1);
    ASSERT_EQ(history.size(), 1);
    const QString text = history.first().toObject().value(QStringLiteral("text")).toString();
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(spinUntil([&] { return app.shownNames(ATSPI_ROLE_LABEL).contains(text)
                                    || app.shownNames(ATSPI_ROLE_STATIC).contains(text); }, desktopPatienceMs))
        << "the latest dictation is not on the home screen: " << text.toStdString() << "\nshown: "
        << app.shownNames(ATSPI_ROLE_LABEL).join(QLatin1Char('|')).toStdString() << "\n" << transcript(run);
    EXPECT_TRUE(spinUntil([&] { return !app.shownNames(ATSPI_ROLE_PUSH_BUTTON).filter(QStringLiteral("Copy")).isEmpty(); },
                          desktopPatienceMs));
}

} // namespace
