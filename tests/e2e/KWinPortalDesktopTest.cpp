// Whole dictations on KWin through the desktop portal, headless: the
// shortcut held or tapped on a keyboard of the portal's remote desktop session (KWin
// sees real key presses and reports them through the portal's global
// shortcuts, repeats and all), speech into the virtual microphone, and the
// text pasted with keys of Vocelle's own remote desktop session into a Qt
// and a GTK 3 window, while the pill stays off the focus.
#include "e2e/AppUi.h"
#include "e2e/EndToEndRun.h"
#include "e2e/SpokenDictation.h"

#include "platform/ActiveFrame.h"
#include "platform/DesktopTests.h"
#include "platform/KWinSession.h"
#include "platform/PortalPointer.h"
#include "platform/PortalSession.h"
#include "platform/SwaySession.h"
#include "platform/portal/DesktopPortal.h"
#include "platform/portal/RemoteDesktopKeyEvents.h"
#include "platform/wayland/WaylandWindowSystem.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTemporaryDir>

#include <xkbcommon/xkbcommon-keysyms.h>

#include <gtest/gtest.h>

namespace {

// The application whose window is active now, for a failure's message.
std::string activeNow()
{
    const RunningApp app = WaylandWindowSystem::activeFrameApp();
    return app.pid == 0 ? std::string("none") : app.name.toStdString() + " (" + std::to_string(app.pid) + ")";
}

const QString modelsDir = QStringLiteral(VOCELLE_TEST_MODELS_DIR);
class KWinPortalDesktop : public SpokenDictation {
protected:
    void SetUp() override
    {
        SpokenDictation::SetUp();
        if (!ready())
            return;
        QString why;
        ASSERT_TRUE(kwin.start(&why)) << why.toStdString();
        // Vocelle registers its id with the portal first (1.19 on).
        clientEnvironment = kwin.clientEnvironment();
        ASSERT_TRUE(entry.addTo(&clientEnvironment));
        environment = std::make_unique<ScopedEnvironment>(clientEnvironment);
        ASSERT_TRUE(portal.start(PortalSession::Backend::Kde, clientEnvironment,
                                 DesktopPortal::globalShortcutsInterface(), &why))
            << why.toStdString();
        // The user has let Vocelle, and the keyboard and pointer that stand
        // in for the user's own here (the test's sessions, by Vocelle's id
        // or none), control the desktop for good: KDE 6 asks no more (5.27
        // never asks).
        ASSERT_TRUE(portal.authorizeRemoteDesktop({QString(), QStringLiteral(VOCELLE_APP_ID)}, &why)) << why.toStdString();
        // A clipboard manager reads every new content, as users' do.
        reader = std::make_unique<ClipboardReader>(clientEnvironment);
        ASSERT_TRUE(reader->running()) << "wl-paste is not installed (scripts/setup installs it)";
        keys = std::make_unique<RemoteDesktopKeyEvents>(QString());
        keys->start();
        ASSERT_TRUE(spinUntil([&] { return keys->state() != RemoteDesktopKeyEvents::State::Starting; }, desktopPatienceMs))
            << "the remote desktop session was never answered\n" << portal.log().toStdString();
        ASSERT_TRUE(keys->available()) << "no remote desktop session\n" << portal.log().toStdString()
                                       << "\nkwin:\n" << kwin.log().toStdString();
    }

    // The default dictation shortcut, Super+Shift+Space.
    void shortcut(bool down)
    {
        const quint32 order[] = {XKB_KEY_Super_L, XKB_KEY_Shift_L, XKB_KEY_space};
        if (down) {
            for (const quint32 k : order)
                keys->postKeysym(k, true);
        } else {
            for (auto it = std::rbegin(order); it != std::rend(order); ++it)
                keys->postKeysym(*it, false);
        }
        ASSERT_TRUE(spinUntil([&] { return keys->idle(); }, desktopPatienceMs));
    }

    std::string transcript(const EndToEndRun& run) const
    {
        return (QStringLiteral("statuses: ") + run.statusTexts().join(QStringLiteral(" | ")) + QStringLiteral("\noutput:\n")
                + run.appOutput() + QStringLiteral("\nkwin:\n") + kwin.log() + QStringLiteral("\nportal:\n") + portal.log())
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
                              QStringLiteral("vocelle.status.debug=true;vocelle.hud.info=true;"
                                             "vocelle.hotkey.portal.info=true;vocelle.keys.portal.info=true")});
        s.startTarget = std::move(startTarget);
        s.targetLast = true;
        return s;
    }

    // Starts Vocelle and the target; the portal has taken the shortcut and
    // granted the keys.
    void start(EndToEndRun& run)
    {
        QString why;
        ASSERT_TRUE(run.start(&why)) << why.toStdString() << "\n" << transcript(run);
        ASSERT_TRUE(spinUntil([&] {
            return run.appOutput().contains(QStringLiteral("hotkey: portal shortcuts bound"))
                && run.appOutput().contains(QStringLiteral("keys: remote desktop session started"));
        }, desktopPatienceMs)) << transcript(run);
    }

    void tapShortcut()
    {
        shortcut(true);
        spinFor(60);
        shortcut(false);
    }

    // One dictation, held or tapped: press and release come through the
    // portal, the pill leaves the target its focus, the text lands once at
    // the caret, verified.
    void dictate(EndToEndRun& run, bool hold)
    {
        const qint64 target = run.target().pid();
        ASSERT_TRUE(spinUntil([&] { return WaylandWindowSystem::activeFrameApp().pid == target; }, desktopPatienceMs))
            << "the target (" << target << ") is not active; the active one: " << activeNow() << "\n" << transcript(run);
        const QString before = run.target().text();
        const qsizetype from = run.statuses().size();
        const qsizetype pills = run.appOutput().count(QStringLiteral("pill: on the overlay layer"));
        const qsizetype pasted = run.appOutput().count(QStringLiteral("insertion: pasted, confirmed"));
        const qsizetype entries = run.history().size();
        if (hold)
            shortcut(true);
        else
            tapShortcut();
        ASSERT_TRUE(run.waitForStatus(QStringLiteral("Listening\u2026"), desktopPatienceMs, from)) << transcript(run);
        ASSERT_TRUE(spinUntil([&] {
            return run.appOutput().count(QStringLiteral("pill: on the overlay layer")) > pills;
        }, desktopPatienceMs)) << "the pill never showed\n" << transcript(run);
        EndToEndRun::playAndWait(speech);
        EXPECT_EQ(activeFramePid(), target) << "the pill took the focus";
        if (hold)
            shortcut(false);
        else
            tapShortcut();
        ASSERT_TRUE(spinUntil([&] { return run.target().text() != before; }, 240000)) << transcript(run);
        ASSERT_TRUE(run.waitForStatus(QStringLiteral("Ready"), 60000, from + 1)) << transcript(run);
        const QJsonArray history = run.historyWith(entries + 1);
        ASSERT_EQ(history.size(), entries + 1) << transcript(run);
        const QString text = history.first().toObject().value(QStringLiteral("text")).toString();
        ASSERT_FALSE(text.isEmpty());
        spinFor(500);
        const QString after = run.target().text();
        EXPECT_TRUE(after == before + text || after == before + QStringLiteral(" ") + text)
            << after.toStdString() << "\n" << transcript(run);
        EXPECT_EQ(run.appOutput().count(QStringLiteral("insertion: pasted, confirmed")), pasted + 1) << transcript(run);
    }

    KWinSession kwin {true};
    LauncherEntry entry;
    QList<QPair<QString, QString>> clientEnvironment;
    PortalSession portal;
    std::unique_ptr<ScopedEnvironment> environment;
    std::unique_ptr<ClipboardReader> reader;
    std::unique_ptr<RemoteDesktopKeyEvents> keys;
};

TEST_F(KWinPortalDesktop, HoldAndTapIntoAQtWindow)
{
    EndToEndRun run(setup({}));
    start(run);
    if (HasFatalFailure())
        return;
    dictate(run, true);
    if (HasFatalFailure())
        return;
    dictate(run, false);
}

// A dictation into a window whose focused control is a button, with a
// clipboard reader running: no keys go into the button, and the text is
// offered on the pill (its Copy on show to a screen reader); a click on the
// pill leaves the keyboard with the user's window (KWin would activate a
// layer surface it takes for a window).
TEST_F(KWinPortalDesktop, IntoAButtonTheTextIsOfferedAndAClickOnThePillKeepsTheFocus)
{
    EndToEndRun run(setup([](DesktopTarget& t) {
        return t.startGtk({QStringLiteral("--gtk"), QStringLiteral("3"), QStringLiteral("--widget"), QStringLiteral("button")});
    }));
    start(run);
    if (HasFatalFailure())
        return;
    // The pointer's portal session is set up first: the offer shows for a
    // few seconds only.
    PortalPointer pointer(false);
    ASSERT_TRUE(spinUntil([&] { return pointer.settled(); }, desktopPatienceMs)) << portal.log().toStdString();
    ASSERT_TRUE(pointer.ready()) << portal.log().toStdString();
    const qint64 target = run.target().pid();
    ASSERT_TRUE(spinUntil([&] { return WaylandWindowSystem::activeFrameApp().pid == target; }, 10000))
        << "the target (" << target << ") is not active; the active one: " << activeNow() << "\n" << transcript(run);
    const qsizetype from = run.statuses().size();
    shortcut(true);
    ASSERT_TRUE(run.waitForStatus(QStringLiteral("Listening\u2026"), 10000, from)) << transcript(run);
    EndToEndRun::playAndWait(speech);
    shortcut(false);
    ASSERT_TRUE(run.waitForStatus(QString::fromUtf8("Couldn't insert \u2014 copy it"), 240000, from)) << transcript(run);
    // A screen reader finds the offer's Copy on show.
    AppUi ui(run.pid());
    EXPECT_TRUE(spinUntil([&] { return ui.shownNames(ATSPI_ROLE_PUSH_BUTTON).contains(QStringLiteral("Copy")); }, 2000))
        << "no Copy on show; buttons: " << ui.names(ATSPI_ROLE_PUSH_BUTTON).join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(run.appOutput().contains(QStringLiteral("insertion: fallback (how=clipboard-only"))) << transcript(run);
    EXPECT_TRUE(run.appOutput().contains(QStringLiteral("the focused control takes no text)"))) << transcript(run);
    EXPECT_EQ(run.target().text(), QString()) << "the button was pressed";

    // The user clicks the offer on the pill (bottom centre of the output,
    // 300x88 with the live preview, 96 up from the bottom).
    ASSERT_TRUE(pointer.moveTo(640, 800 - 96 - 44)) << portal.log().toStdString();
    ASSERT_TRUE(pointer.click()) << portal.log().toStdString();
    ASSERT_TRUE(spinUntil([&] { return run.appOutput().contains(QStringLiteral("pill: pressed")); }, 5000))
        << "the click missed the pill\n" << transcript(run);
    QElapsedTimer watched;
    watched.start();
    while (watched.elapsed() < 1500) {
        ASSERT_EQ(activeFramePid(), target) << "the pill took the keyboard\n" << transcript(run);
        spinFor(50);
    }
    EXPECT_FALSE(run.appOutput().contains(QStringLiteral("landed late"))) << transcript(run);
}

// A first run put away before its end (Ctrl+W, as its window's close does)
// comes back: Home says so, a second start while another window is in
// front brings the setup forward, and a new start shows it again.
TEST_F(KWinPortalDesktop, AnUnfinishedSetupComesBack)
{
    EndToEndRun::Setup first = setup([](DesktopTarget&) { return true; });
    first.onboarded = false;
    EndToEndRun run(first);
    start(run);
    if (HasFatalFailure())
        return;
    AppUi ui(run.pid());
    const QString welcome = QStringLiteral("Welcome to Vocelle");
    const auto setupShownBy = [&](AppUi& app) {
        for (const AtspiRole role : {ATSPI_ROLE_DIALOG, ATSPI_ROLE_FRAME, ATSPI_ROLE_WINDOW}) {
            if (app.shownNames(role).contains(welcome))
                return true;
        }
        return false;
    };
    const auto setupShown = [&] { return setupShownBy(ui); };
    const auto setupInFront = [&] {
        return setupShown() && WaylandWindowSystem::activeFrameApp().pid == run.pid();
    };
    const auto putAway = [&] {
        ASSERT_TRUE(spinUntil(setupInFront, desktopPatienceMs)) << "active: " << activeNow() << "\n" << transcript(run);
        for (const bool down : {true, false}) {
            keys->postKeysym(down ? XKB_KEY_Control_L : XKB_KEY_w, down);
            keys->postKeysym(down ? XKB_KEY_w : XKB_KEY_Control_L, down);
        }
        ASSERT_TRUE(spinUntil([&] { return keys->idle(); }, desktopPatienceMs));
        ASSERT_TRUE(spinUntil([&] { return !setupShown(); }, desktopPatienceMs)) << transcript(run);
    };
    putAway();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(spinUntil([&] {
        for (const AtspiRole role : {ATSPI_ROLE_LABEL, ATSPI_ROLE_STATIC, ATSPI_ROLE_TEXT}) {
            if (ui.shownNames(role).contains(QString::fromUtf8("Setup isn\u2019t finished")))
                return ui.shownNames(ATSPI_ROLE_PUSH_BUTTON).contains(QStringLiteral("Finish setup"));
        }
        return false;
    }, desktopPatienceMs)) << transcript(run);

    // Another window in front, and Vocelle started again.
    DesktopTarget field;
    ASSERT_TRUE(field.startTextField());
    ASSERT_TRUE(spinUntil([&] { return WaylandWindowSystem::activeFrameApp().pid == field.pid(); }, desktopPatienceMs))
        << "active: " << activeNow() << "\n" << transcript(run);
    QString said;
    ASSERT_EQ(run.startAgain(desktopPatienceMs, &said), 0) << said.toStdString();
    EXPECT_TRUE(spinUntil(setupInFront, desktopPatienceMs))
        << "started again, the setup stayed away; active: " << activeNow() << "\n" << transcript(run);

    putAway();
    if (HasFatalFailure())
        return;
    QString how;
    ASSERT_TRUE(run.terminate(desktopPatienceMs, &how)) << how.toStdString();
    QString why;
    ASSERT_TRUE(run.launch(&why)) << why.toStdString() << "\n" << transcript(run);
    AppUi again(run.pid());
    EXPECT_TRUE(spinUntil([&] { return setupShownBy(again); }, desktopPatienceMs))
        << "a new start left the setup away\n" << transcript(run);
}

// The user binds other keys to Dictate in KDE's shortcut settings (here
// through KDE's own shortcut service, as its settings page does): Vocelle
// shows the keys the desktop reports, at once.
TEST_F(KWinPortalDesktop, TheKeysTheDesktopHoldsAreShown)
{
    EndToEndRun run(setup({}));
    start(run);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(spinUntil([&] { return run.appOutput().contains(QStringLiteral("hotkey: the desktop's keys:")); }, 10000))
        << "the portal named no keys\n" << transcript(run);

    // Our component in KDE's shortcut service, found as its settings find it.
    const auto call = [](const QString& path, const QString& iface, const QString& method, const QVariantList& args = {}) {
        QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.kde.kglobalaccel"), path, iface, method);
        m.setArguments(args);
        return QDBusConnection::sessionBus().call(m, QDBus::Block, 5000);
    };
    QString component;
    QStringList seen;
    const QDBusMessage all = call(QStringLiteral("/kglobalaccel"), QStringLiteral("org.kde.KGlobalAccel"),
                                  QStringLiteral("allComponents"));
    for (const QDBusObjectPath& path : qdbus_cast<QList<QDBusObjectPath>>(all.arguments().value(0))) {
        const QDBusMessage names = call(path.path(), QStringLiteral("org.kde.kglobalaccel.Component"),
                                        QStringLiteral("shortcutNames"));
        const QStringList shortcuts = names.arguments().value(0).toStringList();
        seen << path.path() + QStringLiteral(": ") + shortcuts.join(QLatin1Char(','));
        // The path holds the component's name with every character but
        // letters and digits made '_' ("app.vocelle.Vocelle" is at
        // .../app_vocelle_Vocelle); the service knows it by its own name.
        if (shortcuts.contains(QStringLiteral("dictate"))) {
            const QDBusMessage name = call(path.path(), QStringLiteral("org.freedesktop.DBus.Properties"),
                                           QStringLiteral("Get"),
                                           {QStringLiteral("org.kde.kglobalaccel.Component"), QStringLiteral("uniqueName")});
            component = qdbus_cast<QDBusVariant>(name.arguments().value(0)).variant().toString();
            seen << QStringLiteral("(named ") + component + QStringLiteral(")");
        }
    }
    ASSERT_FALSE(component.isEmpty()) << all.errorMessage().toStdString() << " " << seen.join(QLatin1Char(' ')).toStdString();
    // Meta+Shift+D, as Qt codes keys.
    const int metaShiftD = 0x10000000 | 0x02000000 | 0x44;
    const QDBusMessage set = call(QStringLiteral("/kglobalaccel"), QStringLiteral("org.kde.KGlobalAccel"),
                                  QStringLiteral("setForeignShortcut"),
                                  {QStringList {component, QStringLiteral("dictate"), QString(), QString()},
                                   QVariant::fromValue(QList<int> {metaShiftD})});
    ASSERT_NE(set.type(), QDBusMessage::ErrorMessage) << set.errorMessage().toStdString();

    AppUi ui(run.pid());
    const auto shown = [&] {
        for (const QString& name : ui.names(ATSPI_ROLE_PUSH_BUTTON)) {
            if (name.startsWith(QStringLiteral("Dictate shortcut: ")))
                return name.mid(18);
        }
        return QString();
    };
    ASSERT_TRUE(spinUntil([&] { return ui.show(QStringLiteral("General")); }, 20000));
    EXPECT_TRUE(spinUntil([&] { return shown().contains(QLatin1Char('D')) && !shown().contains(QStringLiteral("Space")); },
                          10000))
        << "shown: " << shown().toStdString() << "\n" << transcript(run);
    // The keys of the cancel command, bound in KDE's own settings, in KDE's
    // words.
    QString cancelLine;
    EXPECT_TRUE(spinUntil([&] {
        for (const AtspiRole role : {ATSPI_ROLE_LABEL, ATSPI_ROLE_STATIC, ATSPI_ROLE_TEXT}) {
            for (const QString& name : ui.shownNames(role)) {
                if (name.startsWith(QStringLiteral("Cancel (")))
                    cancelLine = name;
            }
        }
        return cancelLine.startsWith(QStringLiteral("Cancel (Meta+Shift+Esc): "));
    }, 10000)) << cancelLine.toStdString();
}

TEST_F(KWinPortalDesktop, HoldIntoAGtk3Window)
{
    EndToEndRun run(setup([](DesktopTarget& t) { return t.startGtk({QStringLiteral("--gtk"), QStringLiteral("3")}); }));
    start(run);
    if (HasFatalFailure())
        return;
    dictate(run, true);
}

} // namespace
