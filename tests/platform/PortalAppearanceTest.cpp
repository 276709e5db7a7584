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

    void change(const QString& ns, const QString& key, const QVariant& value)
    {
        values.insert(ns + QLatin1Char(' ') + key, value);
        Q_EMIT SettingChanged(ns, key, QDBusVariant(value));
    }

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

Q_SIGNALS:
    void SettingChanged(const QString& ns, const QString& key, const QDBusVariant& value);
};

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
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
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
        portal.change(a11y, QStringLiteral("high-contrast"), false);
        ASSERT_TRUE(spinUntil([&] { return !window.systemIncreasedContrast(); }, 5000));
        portal.change(a11y, QStringLiteral("high-contrast"), true);
        ASSERT_TRUE(spinUntil([&] { return window.systemIncreasedContrast(); }, 5000));
    }
    {
        // A portal with its own contrast key: that key decides.
        portal.values.insert(a11y + QStringLiteral(" high-contrast"), true);
        portal.values.insert(appearance + QStringLiteral(" contrast"), 0u);
        PortalAppearance desktop;
        portal.change(appearance, QStringLiteral("contrast"), 1u);
        ASSERT_TRUE(spinUntil([&] { return desktop.increasedContrast(); }, 5000));
        portal.change(appearance, QStringLiteral("contrast"), 0u);
        ASSERT_TRUE(spinUntil([&] { return !desktop.increasedContrast(); }, 5000));
        // GNOME's switch is heard, and passed over: once a later change is
        // in, the contrast is still off.
        portal.change(a11y, QStringLiteral("high-contrast"), true);
        portal.change(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), false);
        ASSERT_TRUE(spinUntil([&] { return desktop.reduceMotion(); }, 5000));
        EXPECT_FALSE(desktop.increasedContrast());
    }
    bus.unregisterService(service);
    QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
}

#include "PortalAppearanceTest.moc"
