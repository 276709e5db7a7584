// The desktop's contrast setting as the portal gives it, on a portal of the
// test's own: GNOME's High Contrast switch where the portal has no contrast
// key of its own, and the portal's key where it has one.
#include "platform/DesktopTarget.h"
#include "platform/PortalAppearance.h"
#include "ui/theme/AppTheme.h"
#include "ui/theme/ThemeManager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QHash>

#include <gtest/gtest.h>

namespace {

// The portal's settings: what Read answers, and SettingChanged.
class FakeSettingsPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    QHash<QString, QVariant> values; // by "namespace key"

public Q_SLOTS:
    QDBusVariant Read(const QString& ns, const QString& key)
    {
        const auto it = values.constFind(ns + QLatin1Char(' ') + key);
        if (it == values.cend()) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("Requested setting not found"));
            return {};
        }
        // The portal wraps the value in one more variant.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(*it)));
    }

};

// What the portal's SettingChanged hands the program (the bus's delivery of
// it is Qt's).
void changed(PortalAppearance& desktop, FakeSettingsPortal& portal, const QString& ns, const char* key,
             const QVariant& value)
{
    portal.values.insert(ns + QLatin1Char(' ') + QLatin1String(key), value);
    QMetaObject::invokeMethod(&desktop, "onSettingChanged", Q_ARG(QString, ns), Q_ARG(QString, QLatin1String(key)),
                              Q_ARG(QDBusVariant, QDBusVariant(value)));
}

const QString a11y = QStringLiteral("org.gnome.desktop.a11y.interface");
const QString appearance = QStringLiteral("org.freedesktop.appearance");

} // namespace

TEST(PortalAppearance, FollowsGnomesHighContrastWhereThePortalHasNoContrastKey)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus (run under scripts/with-desktop)";
    const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    if (QDBusConnection::sessionBus().interface()->isServiceRegistered(service))
        GTEST_SKIP() << "a portal runs on this bus";
    qunsetenv("VOCELLE_INCREASED_CONTRAST");
    qunsetenv("VOCELLE_REDUCE_MOTION");

    // Served on a connection of its own.
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal"));
    FakeSettingsPortal portal;
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                   QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(service));

    {
        // GNOME 43: High Contrast on, no contrast key. The window's look and
        // what the pill's own process is handed both follow it.
        portal.values.insert(a11y + QStringLiteral(" high-contrast"), true);
        PortalAppearance desktop;
        ThemeManager window(&desktop);
        ASSERT_TRUE(spinUntil([&] { return window.systemIncreasedContrast(); }, 5000))
            << "GNOME's High Contrast switch was not followed";
        const QColor highContrastInk = AppThemes::palette(AppThemes::highContrastVariant(window.theme())).ink2;
        EXPECT_EQ(window.palette().ink2, highContrastInk);
        ThemeManager pill(nullptr);
        pill.applyLook(window.look());
        EXPECT_TRUE(pill.systemIncreasedContrast());
        EXPECT_EQ(pill.palette().ink2, highContrastInk);

        // Switched off and on again while running.
        changed(desktop, portal, a11y, "high-contrast", false);
        EXPECT_FALSE(window.systemIncreasedContrast());
        changed(desktop, portal, a11y, "high-contrast", true);
        EXPECT_TRUE(window.systemIncreasedContrast());
    }
    {
        // A portal with its own contrast key: that key decides.
        portal.values.insert(appearance + QStringLiteral(" contrast"), 0u);
        portal.values.insert(QStringLiteral("org.gnome.desktop.interface enable-animations"), false);
        PortalAppearance desktop;
        // Both read: GNOME's switch (on) is passed over.
        ASSERT_TRUE(spinUntil([&] { return desktop.reduceMotion(); }, 5000));
        EXPECT_FALSE(desktop.increasedContrast());
        changed(desktop, portal, appearance, "contrast", 1u);
        EXPECT_TRUE(desktop.increasedContrast());
        changed(desktop, portal, appearance, "contrast", 0u);
        changed(desktop, portal, a11y, "high-contrast", true);
        EXPECT_FALSE(desktop.increasedContrast());
    }
    bus.unregisterService(service);
    QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
}

#include "PortalAppearanceTest.moc"
