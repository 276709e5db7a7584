#include "platform/PortalSession.h"

#include "platform/DesktopTarget.h"
#include "platform/portal/DesktopPortal.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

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

bool PortalSession::start(Backend backend, const QList<QPair<QString, QString>>& environment, const QString& interface,
                          QString* why)
{
    const QString portal = firstExisting({QStringLiteral("/usr/libexec/xdg-desktop-portal"),
                                          QStringLiteral("/usr/lib/xdg-desktop-portal")});
    const QString implementation = backend == Backend::Kde
        ? firstExisting({QStringLiteral("/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde"),
                         QStringLiteral("/usr/libexec/xdg-desktop-portal-kde")})
        : firstExisting({QStringLiteral("/usr/libexec/xdg-desktop-portal-gnome")});
    if (portal.isEmpty() || implementation.isEmpty()) {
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
    // A backend the test bus started for an earlier test holds the name in
    // its own environment: it goes first (it is this private session's own).
    const QString backendName = backend == Backend::Kde ? QStringLiteral("org.freedesktop.impl.portal.desktop.kde")
                                                        : QStringLiteral("org.freedesktop.impl.portal.desktop.gnome");
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (bus->isServiceRegistered(backendName).value()) {
        const uint stale = bus->servicePid(backendName).value();
        if (stale > 1)
            ::kill(pid_t(stale), SIGTERM);
        spinUntil([&] { return !bus->isServiceRegistered(backendName).value(); }, 5000);
    }
    const auto launch = [&](const QString& program, const QStringList& args, const QString& logName) {
        auto p = std::make_shared<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->setStandardOutputFile(dir_.filePath(logName));
        p->start(program, args);
        processes_.append(p);
        return p->waitForStarted(5000);
    };
    // GNOME 48 on: the dialog that asks the user about new shortcuts is a
    // program of its own, which the backend asks on the bus.
    const QString shortcutsDialog = backend == Backend::Gnome
        ? firstExisting({QStringLiteral("/usr/libexec/gnome-control-center-global-shortcuts-provider")})
        : QString();
    if (!shortcutsDialog.isEmpty()) {
        const QString name = QStringLiteral("org.gnome.Settings.GlobalShortcutsProvider");
        if (const uint stale = bus->servicePid(name).value(); stale > 1) {
            ::kill(pid_t(stale), SIGTERM);
            spinUntil([&] { return !bus->isServiceRegistered(name).value(); }, 5000);
        }
        if (!launch(shortcutsDialog, {}, QStringLiteral("dialog.log"))) {
            *why = QStringLiteral("the shortcuts dialog's program did not start");
            return false;
        }
        dialogPid_ = processes_.last()->processId();
    }
    // --replace: a copy the bus started meanwhile for someone else gives way.
    if (!launch(implementation, backend == Backend::Gnome ? QStringList {QStringLiteral("--replace")} : QStringList {},
                QStringLiteral("backend.log"))) {
        *why = QStringLiteral("the portal backend did not start");
        return false;
    }
    backendPid_ = processes_.last()->processId();
    // Asked only once their names are owned: a call before that would have
    // the bus start another copy in its own environment.
    const auto owned = [this](const QString& name) {
        const qint64 pid = processes_.last()->processId();
        return spinUntil([&] { return qint64(QDBusConnection::sessionBus().interface()->servicePid(name).value()) == pid; },
                         15000);
    };
    if (!owned(backendName)) {
        *why = QStringLiteral("the portal backend never came up:\n") + log();
        return false;
    }
    // Replaces a portal the bus may have started for an earlier test.
    if (!launch(portal, {QStringLiteral("--replace")}, QStringLiteral("portal.log"))) {
        *why = QStringLiteral("xdg-desktop-portal did not start");
        return false;
    }
    if (!owned(QStringLiteral("org.freedesktop.portal.Desktop"))
        || !spinUntil([&] { return DesktopPortal::version(interface) > 0; }, 15000)) {
        *why = QStringLiteral("the portal never offered ") + interface + QStringLiteral(":\n") + log();
        return false;
    }
    return true;
}

QString PortalSession::log() const
{
    QString out;
    for (const QString& name : {QStringLiteral("dialog.log"), QStringLiteral("backend.log"), QStringLiteral("portal.log")}) {
        QFile f(dir_.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out += name + QStringLiteral(":\n") + QString::fromUtf8(f.readAll().right(3000)) + QLatin1Char('\n');
    }
    return out;
}
