#include "platform/PortalSession.h"

#include "platform/DesktopTarget.h"
#include "platform/portal/DesktopPortal.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QUuid>

#include <csignal>
#include <sys/types.h>

namespace {

QString firstExisting(const QStringList& paths)
{
    for (const QString& p : paths) {
        if (QFile::exists(p))
            return p;
    }
    return {};
}

// Ends a copy of `name`'s service that the test bus started for an earlier
// test in its own environment (it is this private session's own).
void endStale(const QString& name)
{
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (const uint stale = bus->servicePid(name).value(); stale > 1) {
        ::kill(pid_t(stale), SIGTERM);
        spinUntil([&] { return !bus->isServiceRegistered(name).value(); }, 5000);
    }
}

} // namespace

bool LauncherEntry::addTo(QList<QPair<QString, QString>>* environment)
{
    QDir().mkpath(data_.filePath(QStringLiteral("applications")));
    QFile entry(data_.filePath(QStringLiteral("applications/" VOCELLE_APP_ID ".desktop")));
    if (!entry.open(QIODevice::WriteOnly)
        || entry.write("[Desktop Entry]\nType=Application\nName=Vocelle\nExec=" VOCELLE_APP_PATH "\n") < 0)
        return false;
    environment->append({QStringLiteral("XDG_DATA_DIRS"), data_.path() + QStringLiteral(":/usr/local/share:/usr/share")});
    return true;
}

PortalSession::PortalSession() = default;

PortalSession::~PortalSession()
{
    for (auto it = processes_.rbegin(); it != processes_.rend(); ++it)
        stopProcess(**it, 3000);
}


bool PortalSession::launch(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                           const QString& logName)
{
    auto p = std::make_shared<QProcess>();
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->setStandardOutputFile(dir_.filePath(logName));
    p->start(program, args);
    processes_.append(p);
    return p->waitForStarted(5000);
}

bool PortalSession::ownedByLast(const QString& name)
{
    const qint64 pid = processes_.last()->processId();
    return spinUntil([&] { return qint64(QDBusConnection::sessionBus().interface()->servicePid(name).value()) == pid; },
                     15000);
}

bool PortalSession::start(Backend backend, const QList<QPair<QString, QString>>& environment, const QString& interface,
                          QString* why)
{
    const QString portal = firstExisting({QStringLiteral("/usr/libexec/xdg-desktop-portal"),
                                          QStringLiteral("/usr/lib/xdg-desktop-portal")});
    const QString implementation = backend == Backend::Kde
        ? firstExisting({QStringLiteral("/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde"),
                         QStringLiteral("/usr/libexec/xdg-desktop-portal-kde")})
        : firstExisting({QStringLiteral("/usr/libexec/xdg-desktop-portal-gnome")});
    const QString store = firstExisting({QStringLiteral("/usr/libexec/xdg-permission-store"),
                                         QStringLiteral("/usr/lib/xdg-permission-store")});
    if (portal.isEmpty() || implementation.isEmpty() || store.isEmpty()) {
        *why = QStringLiteral("the desktop portal is not installed (scripts/setup installs it)");
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : environment)
        env.insert(name, value);
    // The KDE backend is a Qt 5 program: the variables meant for ours stay out.
    env.remove(QStringLiteral("QT_QUICK_BACKEND"));
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));

    // The permission store, in place of one the bus may have started: a
    // private one, empty.
    QProcessEnvironment storeEnv = env;
    storeEnv.insert(QStringLiteral("XDG_DATA_HOME"), dir_.filePath(QStringLiteral("data")));
    if (!launch(store, {QStringLiteral("--replace")}, storeEnv, QStringLiteral("store.log"))
        || !ownedByLast(QStringLiteral("org.freedesktop.impl.portal.PermissionStore"))) {
        *why = QStringLiteral("the permission store never came up:\n") + log();
        return false;
    }
    // GNOME's backend and its dialogs keep the user's choices (shortcuts)
    // in settings of their own, empty too.
    // Without animations: a GTK switch turns on at the end of its
    // animation, which a dialog mutter draws no frames for never reaches,
    // and the consent dialog's switch stayed off.
    if (backend == Backend::Gnome) {
        env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
        if (!setGnomeSetting(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"),
                             QStringLiteral("false"), why))
            return false;
    }
    // GNOME 48 on: the dialog that asks the user about new shortcuts is a
    // program of its own, which the backend asks on the bus.
    const QString shortcutsDialog = backend == Backend::Gnome
        ? firstExisting({QStringLiteral("/usr/libexec/gnome-control-center-global-shortcuts-provider")})
        : QString();
    if (!shortcutsDialog.isEmpty()) {
        endStale(QStringLiteral("org.gnome.Settings.GlobalShortcutsProvider"));
        if (!launch(shortcutsDialog, {}, env, QStringLiteral("dialog.log"))) {
            *why = QStringLiteral("the shortcuts dialog's program did not start");
            return false;
        }
        dialogPid_ = processes_.last()->processId();
    }
    // --replace: a copy the bus started meanwhile for someone else gives way.
    // Asked only once its name is owned: a call before that would have the
    // bus start another copy in its own environment.
    const QString backendName = backend == Backend::Kde ? QStringLiteral("org.freedesktop.impl.portal.desktop.kde")
                                                        : QStringLiteral("org.freedesktop.impl.portal.desktop.gnome");
    endStale(backendName);
    if (!launch(implementation, backend == Backend::Gnome ? QStringList {QStringLiteral("--replace")} : QStringList {},
                env, QStringLiteral("backend.log"))
        || !ownedByLast(backendName)) {
        *why = QStringLiteral("the portal backend never came up:\n") + log();
        return false;
    }
    backendPid_ = processes_.last()->processId();
    // Replaces a portal the bus may have started for an earlier test.
    if (!launch(portal, {QStringLiteral("--replace")}, env, QStringLiteral("portal.log"))
        || !ownedByLast(QStringLiteral("org.freedesktop.portal.Desktop"))
        || !spinUntil([&] { return DesktopPortal::version(interface) > 0; }, 15000)) {
        *why = QStringLiteral("the portal never offered ") + interface + QStringLiteral(":\n") + log();
        return false;
    }
    return true;
}

QString PortalSession::log() const
{
    QString out;
    for (const QString& name : {QStringLiteral("store.log"), QStringLiteral("dialog.log"), QStringLiteral("backend.log"),
                                QStringLiteral("portal.log")}) {
        QFile f(dir_.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out += name + QStringLiteral(":\n") + QString::fromUtf8(f.readAll().right(3000)) + QLatin1Char('\n');
    }
    return out;
}

bool PortalSession::storeCall(const QStringList& arguments, QString* why)
{
    // gdbus writes the store's values from their text form.
    QProcess gdbus;
    gdbus.setProcessChannelMode(QProcess::MergedChannels);
    gdbus.start(QStringLiteral("gdbus"),
                QStringList {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                             QStringLiteral("org.freedesktop.impl.portal.PermissionStore"), QStringLiteral("--object-path"),
                             QStringLiteral("/org/freedesktop/impl/portal/PermissionStore"), QStringLiteral("--method")}
                    + arguments);
    if (gdbus.waitForFinished(15000) && gdbus.exitStatus() == QProcess::NormalExit && gdbus.exitCode() == 0)
        return true;
    *why = QStringLiteral("the permission store took no ") + arguments.mid(0, 3).join(QLatin1Char(' '))
        + QStringLiteral(": ") + QString::fromUtf8(gdbus.readAll()) + gdbus.errorString();
    return false;
}

bool PortalSession::setGnomeSetting(const QString& schema, const QString& key, const QString& value, QString* why)
{
    QProcess gsettings;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
    gsettings.setProcessEnvironment(env);
    gsettings.setProcessChannelMode(QProcess::MergedChannels);
    gsettings.start(QStringLiteral("gsettings"), {QStringLiteral("set"), schema, key, value});
    if (gsettings.waitForFinished(15000) && gsettings.exitStatus() == QProcess::NormalExit && gsettings.exitCode() == 0)
        return true;
    *why = QStringLiteral("gsettings took no ") + schema + QLatin1Char(' ') + key + QStringLiteral(": ")
        + QString::fromUtf8(gsettings.readAll()) + gsettings.errorString();
    return false;
}

bool PortalSession::authorizeRemoteDesktop(const QStringList& appIds, QString* why)
{
    for (const QString& app : appIds) {
        if (!storeCall({QStringLiteral("org.freedesktop.impl.portal.PermissionStore.SetPermission"),
                        QStringLiteral("kde-authorized"), QStringLiteral("true"), QStringLiteral("remote-desktop"),
                        QStringLiteral("'%1'").arg(app),
                        QStringLiteral("['yes']")},
                       why))
            return false;
    }
    return true;
}

QString PortalSession::rememberRemoteDesktop(const QString& appId, QString* why)
{
    // GNOME's backend restores a session from ("GNOME", format 1, (created,
    // last used, devices, clipboard, screen cast streams)); the portal keeps
    // it under the token, for that program only.
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1000;
    const QString keyboardOnly = QStringLiteral("<('GNOME', uint32 1, <(int64 %1, int64 %1, uint32 1, false, @a(uuv) [])>)>")
                                     .arg(now);
    const QString table = QStringLiteral("remote-desktop");
    const QString method = QStringLiteral("org.freedesktop.impl.portal.PermissionStore.");
    if (!storeCall({method + QStringLiteral("SetValue"), table, QStringLiteral("true"), token, keyboardOnly}, why)
        || !storeCall({method + QStringLiteral("SetPermission"), table, QStringLiteral("true"), token,
                       QStringLiteral("'%1'").arg(appId), QStringLiteral("['yes']")},
                      why))
        return {};
    return token;
}
