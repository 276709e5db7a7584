// A second start hands the running copy the activation token the desktop
// gave it, whichever way the launcher passed it.
#include "app/SingleInstance.h"
#include "platform/DesktopTarget.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>

TEST(SingleInstance, HandsTheStartsActivationTokenToTheRunningCopy)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus (run under scripts/with-desktop)";
    if (QDBusConnection::sessionBus().interface()->isServiceRegistered(SingleInstance::busName()))
        GTEST_SKIP() << "another instance holds the name";
    std::optional<QString> handed;
    SingleInstance running;
    ASSERT_TRUE(running.offerActivation([&](const QString& token) { handed = token; }));

    struct Case {
        const char* name;
        const char* activationToken;
        const char* startupId;
        const char* handed;
    };
    const Case cases[] = {
        {"a Wayland activation token", "wl-token", nullptr, "wl-token"},
        // GLib's launchers pass the token as the startup id.
        {"a startup id alone", nullptr, "glib-token", "glib-token"},
        {"both", "wl-token", "startup-id", "wl-token"},
        {"none (a start from a terminal)", nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.activationToken ? qputenv("XDG_ACTIVATION_TOKEN", c.activationToken) : qunsetenv("XDG_ACTIVATION_TOKEN");
        c.startupId ? qputenv("DESKTOP_STARTUP_ID", c.startupId) : qunsetenv("DESKTOP_STARTUP_ID");
        handed.reset();
        // The call waits for its answer, which this thread's event loop
        // gives: it is made from another thread.
        QString why;
        std::future<bool> activated = std::async(std::launch::async, [&] { return SingleInstance::activateRunning(&why); });
        ASSERT_TRUE(spinUntil([&] { return activated.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000));
        ASSERT_TRUE(activated.get()) << why.toStdString();
        ASSERT_TRUE(handed.has_value());
        EXPECT_EQ(*handed, QString::fromLatin1(c.handed));
    }
    qunsetenv("XDG_ACTIVATION_TOKEN");
    qunsetenv("DESKTOP_STARTUP_ID");
}
