// The pill that a process of its own draws (mutter) looks like the rest of
// the application: the state it is sent carries the look, and every change
// of the theme, the typeface or the reading comfort is sent on at once, over
// the session bus, to the process's view, which draws with it.
#include "app/DictationModel.h"
#include "app/SessionFakes.h"
#include "platform/DesktopTarget.h"
#include "shell/HUDController.h"
#include "shell/XwaylandPill.h"
#include "ui/PillView.h"
#include "ui/theme/ThemeManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>

#include <gtest/gtest.h>

TEST(XwaylandPill, EveryChangeOfTheLookReachesThePillsView)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus (run under scripts/with-desktop)";
    clearDataFolder();
    FakeSession fakes;
    DictationModel model(fakes.services());

    // The application's side: its look, and the pill's end of the bus.
    ThemeManager look(nullptr);
    look.setTheme(AppTheme::ebonDark);
    XwaylandPill pill(&model);
    pill.setLook([&look] { return look.look(); });
    QObject::connect(&look, &ThemeManager::lookChanged, &pill, &XwaylandPill::lookChanged);
    QDBusConnection app = QDBusConnection::sessionBus();
    ASSERT_TRUE(app.registerObject(XwaylandPill::objectPath(), &pill, QDBusConnection::ExportScriptableSlots));
    pill.acceptPillForTesting(QCoreApplication::applicationPid());

    // The pill process's side, on a connection of its own: its view over a
    // look of its own, read once, as the process reads it when it starts.
    QDBusConnection side = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("pill-side"));
    ASSERT_TRUE(side.isConnected());
    ThemeManager drawn(nullptr);
    PillSession session;
    HUDController hud;
    PillView view(session, hud, drawn, app.baseService());
    ASSERT_TRUE(side.registerObject(XwaylandPill::viewPath(), &view, QDBusConnection::ExportScriptableSlots));

    QDBusMessage attach = QDBusMessage::createMethodCall(app.baseService(), XwaylandPill::objectPath(),
                                                         QStringLiteral("app.vocelle.Vocelle.Pill"),
                                                         QStringLiteral("Attach"));
    QDBusPendingCall attaching = side.asyncCall(attach, 10000);
    ASSERT_TRUE(spinUntil([&] { return attaching.isFinished(); }, 10000));
    const QDBusReply<QVariantMap> state(attaching.reply());
    ASSERT_TRUE(state.isValid()) << state.error().message().toStdString();
    ASSERT_TRUE(pill.attached());
    view.apply(state.value());
    EXPECT_EQ(drawn.theme(), AppTheme::ebonDark);

    // Changed in the application: the pill takes each at once.
    look.setTheme(AppTheme::ebonLight);
    EXPECT_TRUE(spinUntil([&] { return drawn.theme() == AppTheme::ebonLight; }, 10000));
    look.setFont(AppFont::lexend);
    const ReadingComfort roomy {1.3, 0.5, 4, true};
    look.setComfort(roomy);
    look.setSystemIncreasedContrast(true);
    EXPECT_TRUE(spinUntil([&] { return drawn.comfort() == roomy; }, 10000));
    EXPECT_EQ(drawn.font(), AppFont::lexend);
    EXPECT_EQ(drawn.family(), look.family());
    EXPECT_TRUE(drawn.systemIncreasedContrast());
    EXPECT_EQ(drawn.palette(), look.palette()); // the high-contrast light palette

    side.unregisterObject(XwaylandPill::viewPath());
    app.unregisterObject(XwaylandPill::objectPath());
    QDBusConnection::disconnectFromBus(QStringLiteral("pill-side"));
}
