#include "ui/PillApp.h"

#include "ui/PillView.h"
#include "ui/QmlModule.h"
#include "ui/theme/BundledFonts.h"
#include "ui/theme/ThemeManager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstring>

namespace {

// Qt ends the process when it cannot reach the X server: asked first.
bool xServerReachable()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reached;
}

} // namespace

namespace PillApp {

bool wanted(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pill") == 0)
            return true;
    }
    return false;
}

int run(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("XDG_SESSION_TYPE", "x11");
    qunsetenv("WAYLAND_DISPLAY");
    if (!xServerReachable()) {
        std::fprintf(stderr, "[Vocelle] The pill has no X server to show on.\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Vocelle"));
    QGuiApplication::setDesktopFileName(QStringLiteral(VOCELLE_APP_ID));
    QGuiApplication::setQuitOnLastWindowClosed(false);

    QDBusConnection bus = QDBusConnection::sessionBus();
    const QDBusReply<QString> owner = bus.isConnected()
        ? bus.interface()->serviceOwner(QStringLiteral(VOCELLE_APP_ID)) : QDBusReply<QString>();
    if (!owner.isValid() || owner.value().isEmpty()) {
        std::fprintf(stderr, "[Vocelle] The pill found no running Vocelle.\n");
        return 2;
    }
    // Ends with the application's connection.
    QDBusServiceWatcher watcher(owner.value(), bus, QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, &app, &QCoreApplication::quit);

    BundledFonts::registerAll();
    ThemeManager::shared();
    QQmlEngine engine;
    QmlModule::prepare(engine);
    PillSession session;
    HUDController hud;
    hud.setTextScale([] { return ThemeManager::shared()->comfort().textScale; });
    hud.setPanelFactory([&engine, &session] { return QmlModule::makeHudView(engine, &session); });
    hud.attachView([&session] {
        return session.value(QStringLiteral("config")).toMap().value(QStringLiteral("hudLivePreview")).toBool();
    });
    // The look as read from the settings now; the application sends every change.
    PillView view(session, hud, *ThemeManager::shared(), owner.value());
    if (!bus.registerObject(XwaylandPill::viewPath(), &view, QDBusConnection::ExportScriptableSlots))
        return 2;
    QDBusMessage attach = QDBusMessage::createMethodCall(owner.value(), XwaylandPill::objectPath(),
                                                         QStringLiteral("app.vocelle.Vocelle.Pill"),
                                                         QStringLiteral("Attach"));
    const QDBusReply<QVariantMap> state = bus.call(attach, QDBus::Block, 10000);
    if (!state.isValid()) {
        std::fprintf(stderr, "[Vocelle] The pill was not let in: %s\n", qPrintable(state.error().message()));
        return 2;
    }
    // The window is made on the next turn of the loop.
    QTimer::singleShot(0, &app, [&view, initial = state.value()] { view.apply(initial); });
    const int status = app.exec();
    bus.unregisterObject(XwaylandPill::viewPath());
    return status;
}

} // namespace PillApp

