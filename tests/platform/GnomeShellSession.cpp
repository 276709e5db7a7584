#include "platform/GnomeShellSession.h"

#include "platform/DesktopTarget.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

GnomeShellSession::GnomeShellSession(InputSources sources)
    : CompositorSession(QStringLiteral("gnome-shell"), QStringLiteral("GNOME"))
    , sources_(std::move(sources))
{
}

GnomeShellSession::~GnomeShellSession()
{
    stopProcess(systemBus_, 3000);
}

int GnomeShellSession::installedMajor()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gnome-shell"));
    if (program.isEmpty())
        return 0;
    QProcess shell;
    shell.start(program, {QStringLiteral("--version")});
    if (!shell.waitForFinished(10000))
        return 0;
    const auto match = QRegularExpression(QStringLiteral("(\\d+)\\.")).match(QString::fromUtf8(shell.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

bool GnomeShellSession::start(QString* why)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gnome-shell"));
    if (program.isEmpty()) {
        *why = QStringLiteral("gnome-shell is not installed (scripts/setup installs it on Debian 13)");
        return false;
    }
    if (!dir_.isValid()) {
        *why = QStringLiteral("no temporary folder");
        return false;
    }
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Its system bus: a bus daemon of the session kind on a socket of ours.
    const QString systemSocket = dir_.filePath(QStringLiteral("system_bus_socket"));
    systemBus_.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                      QStringLiteral("--address=unix:path=") + systemSocket});
    if (!systemBus_.waitForStarted(5000) || !spinUntil([&] { return QFile::exists(systemSocket); }, 10000)) {
        *why = QStringLiteral("no system bus for gnome-shell");
        return false;
    }
    // GNOME's own "switch to the previous input source" takes Super+Shift+
    // Space, Vocelle's default shortcut, before any program's global
    // shortcut: off here, as a user who dictates with it sets it.
    const QString settings = dir_.filePath(QStringLiteral("config/glib-2.0/settings"));
    QDir().mkpath(settings);
    QFile keyfile(settings + QStringLiteral("/keyfile"));
    if (!keyfile.open(QIODevice::WriteOnly)) {
        *why = QStringLiteral("cannot write gnome-shell's settings");
        return false;
    }
    keyfile.write("[org/gnome/desktop/wm/keybindings]\nswitch-input-source-backward=@as []\n"
                  "switch-input-source=@as []\n");
    keyfile.write(sources_.keyfileGroup());
    keyfile.close();
    return launch(program,
                  {QStringLiteral("--headless"), QStringLiteral("--wayland"), QStringLiteral("--no-x11"),
                   QStringLiteral("--wayland-display=wayland-gnome-shell"), QStringLiteral("--virtual-monitor"),
                   QStringLiteral("1280x800")},
                  QStringLiteral("wayland-gnome-shell"),
                  {{QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=") + systemSocket},
                   {QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile")},
                   {QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME")},
                   {QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland")}},
                  why);
}

bool GnomeShellSession::key(quint32 keysym, bool down)
{
    return keyboard_.key(keysym, down);
}
