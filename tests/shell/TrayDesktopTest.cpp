// The tray menu as a desktop's tray host sees it: the built application,
// with a status-notifier watcher on the session bus, exports its item and
// menu over D-Bus, and the menu's layout holds the rows.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace {

// The watcher a tray host runs: it only collects the items that register.
class Watcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    QStringList registered;
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return registered; }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service)
    {
        registered << service;
        Q_EMIT StatusNotifierItemRegistered(service);
    }
    void RegisterStatusNotifierHost(const QString&) { }

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierHostRegistered();
};

bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

QString gdbus(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("gdbus"), QStringList {QStringLiteral("call"), QStringLiteral("--session")} + args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(TrayDesktop, MenuIsExportedOverDBus)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "needs an X server and a session bus (run under scripts/with-desktop)";
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("tray-watcher"));
    ASSERT_TRUE(bus.isConnected());
    Watcher watcher;
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                       QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));

    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(QStringLiteral(VOCELLE_APP_PATH), {});
    ASSERT_TRUE(app.waitForStarted(10000));

    const bool registered = waitFor([&] { return !watcher.registered.isEmpty(); }, 30000);
    if (registered) {
        const QString service = watcher.registered.first();
        const QString menuPath = gdbus({QStringLiteral("--dest"), service, QStringLiteral("--object-path"),
                                        QStringLiteral("/StatusNotifierItem"), QStringLiteral("--method"),
                                        QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                                        QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Menu")})
                                     .section(QLatin1Char('\''), 1, 1);
        EXPECT_FALSE(menuPath.isEmpty()) << service.toStdString();
        gdbus({QStringLiteral("--dest"), service, QStringLiteral("--object-path"), menuPath, QStringLiteral("--method"),
               QStringLiteral("com.canonical.dbusmenu.AboutToShow"), QStringLiteral("0")});
        QString layout;
        waitFor([&] {
            layout = gdbus({QStringLiteral("--dest"), service, QStringLiteral("--object-path"), menuPath,
                            QStringLiteral("--method"), QStringLiteral("com.canonical.dbusmenu.GetLayout"), QStringLiteral("--"),
                            QStringLiteral("0"), QStringLiteral("-1"), QStringLiteral("@as []")});
            return layout.contains(QStringLiteral("Quit"));
        }, 30000);
        for (const QString& row : {QStringLiteral("'Dictate  ("), QStringLiteral("'Brainstorm\u2026'"),
                                   QStringLiteral("'Copy last dictation'"), QStringLiteral("'Microphone'"),
                                   QStringLiteral("'System default'"), QStringLiteral("'Cleanup style: "),
                                   QStringLiteral("'Open Vocelle\u2026'"), QStringLiteral("'Quit'")})
            EXPECT_TRUE(layout.contains(row)) << row.toStdString() << " in " << service.toStdString() << " " << menuPath.toStdString() << "\n" << layout.toStdString();
    }
    ::kill(pid_t(app.processId()), SIGTERM);
    EXPECT_TRUE(app.waitForFinished(20000));
    ASSERT_TRUE(registered) << "the application registered no tray item with the watcher";
}

#include "TrayDesktopTest.moc"
