// Quitting the real application where no tray shows its Quit (the private
// desktop runs no tray host, as GNOME and bare window managers do not):
// Ctrl+Q in the main window or in a sheet over it, and Quit at the foot of
// the sidebar, end it cleanly (exit status 0, its lock file gone).
#include "e2e/AppUi.h"
#include "fakes/AtspiTree.h"
#include "platform/DesktopTarget.h"
#include "platform/DesktopTests.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#undef signals
#include <atspi/atspi.h>

#include <X11/keysym.h>

namespace {

class QuitDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_DESKTOP();
        if (atspi_init() > 1)
            GTEST_SKIP() << "no accessibility bus";
        ASSERT_TRUE(home.isValid());
        bool written = false;
        app.setProcessEnvironment(AppUi::returningUser(home.path(), &written));
        ASSERT_TRUE(written);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(QStringLiteral(VOCELLE_APP_PATH), {});
        ASSERT_TRUE(app.waitForStarted(10000));
        ui = std::make_unique<AppUi>(app.processId());
        ASSERT_TRUE(spinUntil([&] { return ui->names(ATSPI_ROLE_LIST_ITEM).contains("About"); }, desktopPatienceMs));
        EXPECT_TRUE(locked()) << "the running copy holds no lock";
    }

    void TearDown() override
    {
        ui.reset();
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(10000);
        }
    }

    QString lockPath() const { return home.filePath(QStringLiteral(".vocelle/vocelle.lock")); }
    bool locked() const
    {
        QLockFile lock(lockPath());
        lock.setStaleLockTime(0);
        return !lock.tryLock(0);
    }

    // Gives the window in front the X focus and waits until the
    // application says one of its windows is active.
    bool focusApp()
    {
        DesktopTarget::focusWindowOf(app.processId());
        return spinUntil([&] {
            bool active = false;
            for (AtspiAccessible* frame : ui->shown(ATSPI_ROLE_FRAME)) {
                AtspiStateSet* states = atspi_accessible_get_state_set(frame);
                active = active || (states && atspi_state_set_contains(states, ATSPI_STATE_ACTIVE));
                if (states)
                    g_object_unref(states);
                g_object_unref(frame);
            }
            return active;
        }, desktopPatienceMs);
    }

    void expectCleanEnd()
    {
        ASSERT_TRUE(app.waitForFinished(20000)) << "still running";
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0);
        EXPECT_FALSE(QFile::exists(lockPath())) << "the lock file was left behind";
        EXPECT_FALSE(locked());
    }

    QTemporaryDir home;
    QProcess app;
    std::unique_ptr<AppUi> ui;
};

} // namespace

TEST_F(QuitDesktop, CtrlQInTheMainWindow)
{
    ASSERT_TRUE(focusApp());
    AppUi::chord(XK_Control_L, XK_q);
    expectCleanEnd();
}

// The sheet is asked to close first, as before the tray's Quit.
TEST_F(QuitDesktop, CtrlQInASheet)
{
    ASSERT_TRUE(ui->show("About"));
    ASSERT_TRUE(ui->press(ATSPI_ROLE_PUSH_BUTTON, "Privacy Policy"));
    ASSERT_TRUE(spinUntil([&] { return ui->shownNames(ATSPI_ROLE_HEADING).contains("Privacy Policy"); },
                          desktopPatienceMs));
    // The sheet takes the keyboard as it comes up.
    ASSERT_TRUE(spinUntil([&] {
        bool active = false;
        for (const AtspiRole role : {ATSPI_ROLE_DIALOG, ATSPI_ROLE_FRAME, ATSPI_ROLE_WINDOW}) {
            ui->with(role, "Privacy Policy", [&](AtspiAccessible* sheet) {
                AtspiStateSet* states = atspi_accessible_get_state_set(sheet);
                active = active || (states && atspi_state_set_contains(states, ATSPI_STATE_ACTIVE));
                if (states)
                    g_object_unref(states);
            });
        }
        return active;
    }, desktopPatienceMs));
    AppUi::chord(XK_Control_L, XK_q);
    expectCleanEnd();
}

TEST_F(QuitDesktop, QuitInTheSidebar)
{
    ASSERT_TRUE(ui->names(ATSPI_ROLE_PUSH_BUTTON).contains("Quit Vocelle"));
    ASSERT_TRUE(ui->press(ATSPI_ROLE_PUSH_BUTTON, "Quit Vocelle"));
    expectCleanEnd();
}
