// The pill's offers as desktop notifications, where no pill can be shown:
// each action does what its notification named, however late it is
// clicked; a newer offer takes the older one's place.
#include "app/SessionFakes.h"
#include "fakes/FakeNotifications.h"
#include "platform/DesktopTarget.h"
#include "shell/NotificationOffers.h"
#include "vocabulary/Vocabulary.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <gtest/gtest.h>

namespace {

const QString service = FakeNotifications::service();
const QString path = FakeNotifications::path();

QStringList variantsOf(const QString& term)
{
    for (const VocabTerm& t : Vocabulary::load()) {
        if (t.term == term)
            return t.variants;
    }
    return {};
}

} // namespace

TEST(NotificationOffers, EachActionDoesWhatItsNotificationNamed)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus (run under scripts/with-desktop)";
    if (QDBusConnection::sessionBus().interface()->isServiceRegistered(service))
        GTEST_SKIP() << "a notification server runs on this bus";
    clearDataFolder();
    Vocabulary::add(QStringLiteral("gnocchi"), {QStringLiteral("nokey")}, QStringLiteral("auto"));

    // Served on a connection of its own, as another program's would be.
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("notifications"));
    FakeNotifications server;
    ASSERT_TRUE(bus.registerObject(path, &server, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(service));

    NotificationOffers offers(nullptr);
    ASSERT_TRUE(offers.start());
    // A word learned on its own: Undo forgets it.
    offers.offerLearn(QStringLiteral("gnocchi"), QStringLiteral("nokey"), true);
    ASSERT_TRUE(spinUntil([&] { return offers.shown() == 1; }, 10000));
    EXPECT_EQ(server.shown.value(0).summary, QString::fromUtf8("Learned \u201cgnocchi\u201d"));
    EXPECT_EQ(server.shown.value(0).actions, QStringList({"undo", "Undo"}));

    // A click on an action it never offered, or on another notification,
    // does nothing.
    FakeNotifications::click(bus, 1, QStringLiteral("learn"));
    FakeNotifications::click(bus, 9, QStringLiteral("undo"));
    drainEvents();
    EXPECT_EQ(variantsOf(QStringLiteral("gnocchi")), QStringList {QStringLiteral("nokey")});
    FakeNotifications::click(bus, 1, QStringLiteral("undo"));
    EXPECT_TRUE(spinUntil([] { return !variantsOf(QStringLiteral("gnocchi")).contains(QStringLiteral("nokey")); }, 10000));

    // A correction to learn takes the notification's place; Learn, clicked
    // after the session stopped offering it, still learns it.
    offers.offerLearn(QStringLiteral("Kubernetes"), QStringLiteral("cooper netties"), false);
    ASSERT_TRUE(spinUntil([&] { return server.shown.size() == 2 && offers.shown() == 2; }, 10000));
    EXPECT_EQ(server.shown.value(1).replaces, 1u);
    EXPECT_EQ(server.shown.value(1).actions, QStringList({"learn", "Learn"}));
    FakeNotifications::click(bus, 2, QStringLiteral("learn"));
    EXPECT_TRUE(spinUntil([] { return variantsOf(QStringLiteral("Kubernetes")).contains(QStringLiteral("cooper netties")); },
                          10000));

    bus.unregisterService(service);
    QDBusConnection::disconnectFromBus(QStringLiteral("notifications"));
}

