// A package upgrade while the real application runs: its program file is
// replaced (renamed over, as the package manager does). The running copy
// offers "Restart to finish updating" as a notification and in About;
// starting the program again only raises it, with the offer again; the
// notification's Restart ends it and starts the new file in its place,
// holding the lock again.
#include "e2e/AppUi.h"
#include "e2e/InstalledCopy.h"
#include "fakes/FakeNotifications.h"
#include "platform/DesktopTarget.h"
#include "platform/DesktopTests.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#undef signals
#include <atspi/atspi.h>

#include <csignal>

#include <unistd.h>

namespace {

const QString service = FakeNotifications::service();
const QString path = FakeNotifications::path();

} // namespace

TEST(InstalledUpdateDesktop, ReplacedProgramIsOfferedAndRestartedInto)
{
    REQUIRE_DESKTOP();
    if (atspi_init() > 1)
        GTEST_SKIP() << "no accessibility bus";
    if (QDBusConnection::sessionBus().interface()->isServiceRegistered(service))
        GTEST_SKIP() << "a notification server runs on this bus";
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("notifications"));
    FakeNotifications server;
    ASSERT_TRUE(bus.registerObject(path, &server, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(service));

    // An installed copy of its own, run from there.
    const InstalledCopy installed;
    ASSERT_TRUE(installed.ok());
    const QString launcher = installed.launcher();
    QTemporaryDir home;
    bool written = false;
    QProcessEnvironment env = AppUi::returningUser(home.path(), &written);
    ASSERT_TRUE(written);
    env.remove(QStringLiteral("VOCELLE_PROGRAM"));
    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(launcher, {});
    ASSERT_TRUE(app.waitForStarted(10000));
    const qint64 pid = app.processId();
    {
        AppUi ui(pid);
        ASSERT_TRUE(spinUntil([&] { return ui.names(ATSPI_ROLE_LIST_ITEM).contains("About"); }, desktopPatienceMs));
        ASSERT_TRUE(ui.show("About"));
        EXPECT_TRUE(ui.shownNames(ATSPI_ROLE_PUSH_BUTTON).contains("Check now"));
        EXPECT_FALSE(ui.shownNames(ATSPI_ROLE_PUSH_BUTTON).contains("Restart to finish updating"));

        const ino_t newFile = installed.upgrade();
        ASSERT_NE(newFile, ino_t(0));

        ASSERT_TRUE(spinUntil([&] { return !server.shown.isEmpty(); }, desktopPatienceMs)) << "no notification";
        EXPECT_EQ(server.shown.first().summary, "Vocelle was updated");
        EXPECT_EQ(server.shown.first().actions, (QStringList {"restart", "Restart"}));
        EXPECT_TRUE(spinUntil([&] { return ui.shownNames(ATSPI_ROLE_PUSH_BUTTON).contains("Restart"); },
                              desktopPatienceMs));
        EXPECT_TRUE(ui.shownNames(ATSPI_ROLE_PUSH_BUTTON).contains("Restart to finish updating")); // the sidebar's
        EXPECT_FALSE(ui.shownNames(ATSPI_ROLE_PUSH_BUTTON).contains("Check now"));

        // Started again (the new program): it raises the old copy, which offers
        // the restart once more.
        QProcess again;
        again.setProcessEnvironment(env);
        again.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        again.start(launcher, {});
        ASSERT_TRUE(again.waitForFinished(20000));
        EXPECT_EQ(again.exitCode(), 0);
        EXPECT_TRUE(spinUntil([&] { return server.shown.size() == 2; }, desktopPatienceMs));

        // Restart, from the notification: the same process, now the new file.
        FakeNotifications::click(bus, uint(server.shown.size()), QStringLiteral("restart"));
        EXPECT_TRUE(spinUntil([&] { return installed.runs(pid, newFile); }, desktopPatienceMs))
            << InstalledCopy::exeOf(pid).toStdString();
    }
    AppUi restarted(pid);
    EXPECT_TRUE(spinUntil([&] { return restarted.names(ATSPI_ROLE_LIST_ITEM).contains("About"); }, desktopPatienceMs))
        << "the new program shows no window";
    EXPECT_EQ(app.state(), QProcess::Running);
    QLockFile lock(home.filePath(QStringLiteral(".vocelle/vocelle.lock")));
    lock.setStaleLockTime(0);
    EXPECT_FALSE(lock.tryLock(0)) << "the new program holds no lock";
    EXPECT_FALSE(restarted.shownNames(ATSPI_ROLE_PUSH_BUTTON).contains("Restart to finish updating"));

    ::kill(pid_t(pid), SIGTERM);
    EXPECT_TRUE(app.waitForFinished(20000));
    EXPECT_EQ(app.exitCode(), 0);
    bus.unregisterService(service);
    QDBusConnection::disconnectFromBus(QStringLiteral("notifications"));
}

