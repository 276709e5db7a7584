// GNOME Shell 48 and later, headless: Vocelle registers its application id
// with the desktop portal and binds its shortcuts through the portal's
// global shortcuts; GNOME asks the user once in its own dialog, answered
// here over AT-SPI as a user would. GNOME answers the bind with "failed"
// even after the user added them: what counts is that it lists them. GNOME
// keeps them: Vocelle started again has them bound without a question, and
// the shortcut, pressed on the shell's keyboard, starts a dictation.
#include "e2e/AppUi.h"
#include "e2e/EndToEndRun.h"
#include "fakes/AtspiTree.h"

#include "platform/DesktopTests.h"
#include "platform/GnomeShellSession.h"
#include "platform/PortalSession.h"
#include "platform/SwaySession.h"
#include "platform/portal/DesktopPortal.h"


#include <xkbcommon/xkbcommon-keysyms.h>

#include <gtest/gtest.h>

namespace {

const QString modelsDir = QStringLiteral(VOCELLE_TEST_MODELS_DIR);

TEST(GnomeShellPortalDesktop, TheShortcutsAreBoundThroughTheDesktopsDialog)
{
    REQUIRE_DESKTOP();
    if (GnomeShellSession::installedMajor() < 48)
        GTEST_SKIP() << "needs GNOME Shell 48 or later (Debian 13)";
    GnomeShellSession shell;
    QString why;
    ASSERT_TRUE(shell.start(&why)) << why.toStdString();
    QList<QPair<QString, QString>> environment = shell.clientEnvironment();
    LauncherEntry entry;
    ASSERT_TRUE(entry.addTo(&environment));
    ScopedEnvironment scoped(environment);
    ASSERT_TRUE(spinUntil([] { return DesktopPortal::gnomeShellMajor() >= 48; }, 60000))
        << "GNOME Shell never came up\n" << shell.log().toStdString();
    PortalSession portal;
    ASSERT_TRUE(portal.start(PortalSession::Backend::Gnome, environment, DesktopPortal::globalShortcutsInterface(), &why))
        << why.toStdString();

    EndToEndRun::Setup s;
    s.speechFile = modelsDir + QStringLiteral("/whisper-tiny.bin");
    s.style = QStringLiteral("raw");
    s.environment = environment;
    s.environment.append({QStringLiteral("QT_LOGGING_RULES"),
                          QStringLiteral("vocelle.status.debug=true;vocelle.hotkey.portal.debug=true;vocelle.portal.info=true")});
    EndToEndRun run(s);
    const auto transcript = [&] {
        return (QStringLiteral("output:\n") + run.appOutput() + QStringLiteral("\nshell:\n") + shell.log()
                + QStringLiteral("\nportal:\n") + portal.log())
            .toStdString();
    };
    ASSERT_TRUE(run.start(&why)) << why.toStdString() << "\n" << transcript();
    ASSERT_TRUE(spinUntil([&] { return run.appOutput().contains(QStringLiteral("portal: registered as " VOCELLE_APP_ID)); },
                          20000)) << transcript();
    AppUi dialog(portal.shortcutsDialogPid());
    ASSERT_TRUE(spinUntil([&] { return dialog.act(ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Add")); }, 30000))
        << "no dialog for the new shortcuts\n" << transcript() << "\naccessible:\n"
        << AtspiTree::outline().toStdString();
    EXPECT_TRUE(spinUntil([&] { return run.appOutput().contains(QStringLiteral("hotkey: portal shortcuts bound")); },
                          20000)) << transcript();
    EXPECT_FALSE(run.appOutput().contains(QStringLiteral("hotkey: portal shortcuts not bound"))) << transcript();
    // The desktop reports releases: the screens offer holding the key, now
    // that it is really bound.
    AppUi app(run.pid());
    const QString hold = QString::fromUtf8("Hold to talk, or tap to toggle \u2014 in any app.");
    EXPECT_TRUE(spinUntil([&] { return app.shownNames(ATSPI_ROLE_LABEL).contains(hold); }, 10000))
        << app.shownNames(ATSPI_ROLE_LABEL).join(QLatin1Char('|')).toStdString();

    // A returning user: the shortcuts GNOME kept are bound at once.
    ASSERT_TRUE(run.terminate(desktopPatienceMs, &why)) << why.toStdString();
    ASSERT_TRUE(run.launch(&why)) << why.toStdString() << "\n" << transcript();
    ASSERT_TRUE(spinUntil([&] { return run.appOutput().contains(QStringLiteral("hotkey: portal shortcuts bound")); },
                          20000))
        << (dialog.names(ATSPI_ROLE_PUSH_BUTTON).join(QLatin1Char('|')).contains(QStringLiteral("Add"))
                ? "GNOME asked again\n" : "")
        << transcript();

    // Out of the overview GNOME opens with, then Super+Shift+Space.
    ASSERT_TRUE(shell.key(XKB_KEY_Escape, true) && shell.key(XKB_KEY_Escape, false));
    const qsizetype from = run.statuses().size();
    const quint32 order[] = {XKB_KEY_Super_L, XKB_KEY_Shift_L, XKB_KEY_space};
    for (const quint32 k : order)
        ASSERT_TRUE(shell.key(k, true));
    EXPECT_TRUE(run.waitForStatus(QStringLiteral("Listening\u2026"), 15000, from)) << transcript();
    for (auto it = std::rbegin(order); it != std::rend(order); ++it)
        ASSERT_TRUE(shell.key(*it, false));
}

} // namespace
