// A newcomer's first start of the real application on the private desktop:
// the first-run sheet shows by itself, its steps are walked over AT-SPI the
// way a screen-reader user walks them, the choices land in config.json and
// vocabulary.json, switching the desktop's accessibility on turns the
// permission row to granted, and then a first dictation from the home
// screen's record button lands in the target program. Under a window
// manager the sheet stays in front of the main window whatever is clicked,
// and comes back with it from being minimized.
#include "e2e/AppUi.h"
#include "e2e/EndToEndRun.h"
#include "platform/DesktopTarget.h"
#include "platform/DesktopTests.h"
#include "platform/WindowStack.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <memory>
#include <optional>

namespace {

const QString modelsDir = QStringLiteral(VOCELLE_TEST_MODELS_DIR);

// Switches the session's accessibility (org.a11y.Status.IsEnabled).
bool setAccessibility(bool on)
{
    QDBusMessage msg = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    msg << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(on));
    return QDBusConnection::sessionBus().call(msg, QDBus::Block, 2000).type() == QDBusMessage::ReplyMessage;
}

// The desktop's accessibility is left on for the tests after this one.
struct AccessibilityBackOn {
    ~AccessibilityBackOn() { setAccessibility(true); }
};

QJsonObject readJson(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

QStringList vocabularyTerms(const QString& home)
{
    QFile f(home + QStringLiteral("/.vocelle/vocabulary.json"));
    QStringList out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QJsonValue& v : QJsonDocument::fromJson(f.readAll()).array())
        out << v.toObject().value(QStringLiteral("term")).toString();
    return out;
}

// A newcomer's first start under openbox, up to the sheet over the window.
class FirstStart {
public:
    bool start(QString* why)
    {
        if (!WindowManager::present()) {
            *why = QStringLiteral("openbox did not come up");
            return false;
        }
        EndToEndRun::Setup setup;
        setup.speechFile = modelsDir + QStringLiteral("/whisper-tiny.bin");
        setup.style = QStringLiteral("raw");
        setup.waitUntilIdle = false;
        setup.onboarded = false;
        run_ = std::make_unique<EndToEndRun>(setup);
        if (!run_->start(why))
            return false;
        if (!spinUntil([&] { return main() && sheet(); }, 30000)) {
            *why = QStringLiteral("the window and its sheet never showed\n") + run_->appOutput();
            return false;
        }
        return true;
    }
    std::optional<WindowStack::Client> main() const { return WindowStack::titled(run_->pid(), "Vocelle"); }
    std::optional<WindowStack::Client> sheet() const
    {
        return WindowStack::titled(run_->pid(), "Welcome to Vocelle");
    }
    bool sheetInFront() const { return WindowStack::above(run_->pid(), "Welcome to Vocelle", "Vocelle"); }
    EndToEndRun& run() { return *run_; }

private:
    WindowManager wm_;
    std::unique_ptr<EndToEndRun> run_;
};

} // namespace

// A click on the main window's title bar, or in the window, never puts it
// over its sheet (the sheet is the main window's own transient), nor takes
// the keyboard from it: Return still presses the sheet's focused button.
TEST(OnboardingDesktop, SheetStaysInFrontOfTheMainWindow)
{
    REQUIRE_DESKTOP();
    if (atspi_init() > 1)
        GTEST_SKIP() << "no accessibility bus";
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    FirstStart first;
    QString why;
    ASSERT_TRUE(first.start(&why)) << why.toStdString();
    const WindowStack::Client main = *first.main();
    EXPECT_EQ(first.sheet()->transientFor, main.id) << "the sheet is not transient for the main window";
    // A sheet of one size: the window manager offers no maximize button.
    const QStringList actions = WindowStack::allowedActions(first.sheet()->id);
    for (const char* none : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
        EXPECT_FALSE(actions.contains(QLatin1String(none))) << actions.join(' ').toStdString();
    ASSERT_TRUE(spinUntil([&] { return first.sheetInFront(); }, desktopPatienceMs));

    ASSERT_TRUE(WindowStack::clickTitleBar(main.id));
    WindowStack::settle();
    EXPECT_TRUE(first.sheetInFront()) << "a click on the title bar put the main window over its sheet";
    EXPECT_NE(WindowStack::active(), main.id) << "the blocked main window took the keyboard";

    // In the window's body, beside the sheet (the sidebar's foot).
    AppUi ui(first.run().pid());
    ASSERT_TRUE(spinUntil([&] { return ui.shownNames(ATSPI_ROLE_HEADING).contains("Welcome to Vocelle"); },
                          desktopPatienceMs));
    ASSERT_TRUE(WindowStack::clickAt(main.id, 40, 600));
    WindowStack::settle();
    EXPECT_TRUE(spinUntil([&] { return WindowStack::active() == first.sheet()->id; }, desktopPatienceMs))
        << "a click in the window's body took the keyboard from the sheet";
    EXPECT_TRUE(first.sheetInFront());
    WindowStack::tapKey(XK_Return);
    EXPECT_TRUE(spinUntil([&] { return ui.shownNames(ATSPI_ROLE_HEADING).contains("Make it easy to read"); },
                          desktopPatienceMs))
        << "Return did not press Next: " << ui.shownNames(ATSPI_ROLE_HEADING).join(" | ").toStdString();

    // openbox keeps a close button on every dialog: it puts the flow away
    // for now, leaving the window, and stores nothing.
    WindowStack::close(first.sheet()->id);
    EXPECT_TRUE(spinUntil([&] { return !first.sheet(); }, desktopPatienceMs)) << "the close button did nothing";
    EXPECT_TRUE(first.main());
    EXPECT_TRUE(first.run().running());
    EXPECT_FALSE(readJson(first.run().home() + QStringLiteral("/.vocelle/config.json")).value("onboarded").toBool());
}

// Minimized, then its sheet too: starting the program again brings both
// back, the sheet in front with the keyboard.
TEST(OnboardingDesktop, StartedAgainTheWindowComesBackWithItsSheet)
{
    REQUIRE_DESKTOP();
    FirstStart first;
    QString why;
    ASSERT_TRUE(first.start(&why)) << why.toStdString();
    // A window manager drops a minimize asked of a window it has not taken
    // in yet: asked again until it is done.
    const auto minimize = [](const auto& window) {
        const auto iconic = [&] {
            const auto w = window();
            return w && w->iconic;
        };
        return spinUntil([&] {
            if (const auto w = window(); w && !w->iconic)
                WindowStack::iconify(w->id);
            return spinUntil(iconic, 1000);
        }, desktopPatienceMs);
    };
    ASSERT_TRUE(minimize([&] { return first.main(); })) << "the window never minimized";
    ASSERT_TRUE(minimize([&] { return first.sheet(); })) << "the sheet never minimized";

    QString output;
    EXPECT_EQ(first.run().startAgain(60000, &output), 0) << output.toStdString();
    EXPECT_TRUE(spinUntil([&] { return !first.main()->iconic && !first.sheet()->iconic; }, 10000))
        << "minimized still: the window " << first.main()->iconic << ", the sheet " << first.sheet()->iconic;
    EXPECT_TRUE(spinUntil([&] { return first.sheetInFront() && WindowStack::active() == first.sheet()->id; }, 10000))
        << "the sheet is not in front with the keyboard";
    EXPECT_TRUE(first.run().running());
}

TEST(OnboardingDesktop, NewcomerWalksTheSetupThenDictates)
{
    REQUIRE_DESKTOP();
    if (qEnvironmentVariableIsEmpty("VOCELLE_TEST_PULSE_DIR"))
        GTEST_SKIP() << "needs the audio server of scripts/with-desktop";
    if (atspi_init() > 1)
        GTEST_SKIP() << "no accessibility bus";
    QTemporaryDir folder;
    const QString speech = EndToEndRun::speak(QStringLiteral("Book the train to Lyon for Friday morning."), folder.path());
    ASSERT_FALSE(speech.isEmpty()) << "espeak-ng could not speak";

    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    EndToEndRun::Setup setup;
    setup.speechModel = QStringLiteral("small.en");
    setup.speechFile = modelsDir + QStringLiteral("/whisper-tiny.bin");
    setup.style = QStringLiteral("raw");
    setup.waitUntilIdle = false;
    setup.onboarded = false;
    EndToEndRun run(setup);
    QString why;
    ASSERT_TRUE(run.start(&why)) << why.toStdString();
    const QString configFile = run.home() + QStringLiteral("/.vocelle/config.json");
    const auto config = [&] { return readJson(configFile); };

    // The sheet shows by itself on the first start.
    AppUi ui(run.pid());
    ASSERT_TRUE(spinUntil([&] { return ui.shownNames(ATSPI_ROLE_HEADING).contains("Welcome to Vocelle"); }, 30000))
        << ui.shownNames(ATSPI_ROLE_HEADING).join(" | ").toStdString() << "\n" << run.appOutput().toStdString();
    EXPECT_FALSE(ui.shownNames(ATSPI_ROLE_PUSH_BUTTON).contains("Back"));
    const auto next = [&](const char* button, const char* heading) {
        return ui.press(ATSPI_ROLE_PUSH_BUTTON, button)
            && spinUntil([&] { return ui.shownNames(ATSPI_ROLE_HEADING).contains(heading); }, desktopPatienceMs);
    };

    // Reading: the typeface is stored the moment it is picked.
    ASSERT_TRUE(next("Next", "Make it easy to read"));
    ASSERT_TRUE(ui.press(ATSPI_ROLE_RADIO_BUTTON, "Lexend"));
    EXPECT_TRUE(spinUntil([&] { return config().value("uiFont").toString() == "lexend"; }, desktopPatienceMs));

    ASSERT_TRUE(next("Next", "Your voice never leaves this computer"));

    // Permissions: with the desktop's accessibility off the row offers to
    // turn it on; once it is on, the 1.5 s poll shows it granted.
    AccessibilityBackOn restore;
    ASSERT_TRUE(setAccessibility(false));
    ASSERT_TRUE(next("Next", "Two quick permissions"));
    EXPECT_TRUE(ui.shownNames(ATSPI_ROLE_LABEL).contains("Microphone: Granted"))
        << ui.shownNames(ATSPI_ROLE_LABEL).join(" | ").toStdString();
    ASSERT_TRUE(spinUntil([&] { return ui.shownNames(ATSPI_ROLE_PUSH_BUTTON).contains("Turn On"); }, desktopPatienceMs))
        << ui.shownNames(ATSPI_ROLE_PUSH_BUTTON).join(" | ").toStdString();
    ASSERT_TRUE(ui.press(ATSPI_ROLE_PUSH_BUTTON, "Turn On"));
    // One poll interval, and the time the bus takes to tell us.
    ASSERT_TRUE(spinUntil([&] { return ui.shownNames(ATSPI_ROLE_LABEL).contains("Accessibility: Granted"); },
                          desktopPatienceMs))
        << ui.shownNames(ATSPI_ROLE_LABEL).join(" | ").toStdString();

    // Field of work: stored with its pack on Next.
    ASSERT_TRUE(next("Next", "What's your field?"));
    ASSERT_TRUE(ui.press(ATSPI_ROLE_RADIO_BUTTON, "IT / MSP"));
    ASSERT_TRUE(next("Next", "Any words of your own?"));
    EXPECT_EQ(config().value("industry").toString(), "msp");
    EXPECT_EQ(config().value("wordPacks").toArray(), QJsonArray {"msp"});

    // Own words: typed, then added to the dictionary by Finish.
    ASSERT_TRUE(ui.typeInPlace("Your own words", "Kestrel, Orbitline"));
    ASSERT_TRUE(next("Finish", "You're all set"));
    EXPECT_TRUE(spinUntil([&] {
        const QStringList terms = vocabularyTerms(run.home());
        return terms.contains("Kestrel") && terms.contains("Orbitline");
    }, desktopPatienceMs)) << vocabularyTerms(run.home()).join(" | ").toStdString();

    ASSERT_TRUE(ui.press(ATSPI_ROLE_PUSH_BUTTON, "Start dictating"));
    EXPECT_TRUE(spinUntil([&] { return config().value("onboarded").toBool(); }, desktopPatienceMs));
    EXPECT_TRUE(spinUntil([&] { return !ui.shownNames(ATSPI_ROLE_HEADING).contains("You're all set"); },
                          desktopPatienceMs));

    // The first dictation: started from the home screen, spoken while the
    // target program is in front, stopped from the home screen.
    const qsizetype from = run.statuses().size();
    ASSERT_TRUE(spinUntil([&] { return ui.press(ATSPI_ROLE_PUSH_BUTTON, "Start dictation"); }, desktopPatienceMs))
        << ui.shownNames(ATSPI_ROLE_PUSH_BUTTON).join(" | ").toStdString();
    ASSERT_TRUE(run.waitForStatus(QStringLiteral("Listening\u2026"), desktopPatienceMs, from))
        << run.appOutput().toStdString();
    run.focusTarget();
    EndToEndRun::playAndWait(speech);
    ASSERT_TRUE(ui.press(ATSPI_ROLE_PUSH_BUTTON, "Stop dictation"));
    ASSERT_TRUE(spinUntil([&] { return !run.target().text().trimmed().isEmpty(); }, 60000))
        << run.statusTexts(from).join(" | ").toStdString() << "\n" << run.appOutput().toStdString();
    ASSERT_TRUE(spinUntil([&] { return run.history().size() == 1; },
                          desktopPatienceMs)) << run.appOutput().toStdString();
    const QJsonArray history = run.history();
    EXPECT_TRUE(run.target().text().endsWith(history.first().toObject().value("text").toString()))
        << run.target().text().toStdString();

    QString how;
    EXPECT_TRUE(run.terminate(20000, &how)) << how.toStdString();
}
