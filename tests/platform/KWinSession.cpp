#include "platform/KWinSession.h"

#include "platform/DesktopTarget.h"
#include "platform/ProcessInfo.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

KWinSession::KWinSession(bool globalShortcuts, bool xwayland)
    : CompositorSession(QStringLiteral("kwin"), QStringLiteral("KDE"))
    , globalShortcuts_(globalShortcuts)
    , xwayland_(xwayland)
{
}

KWinSession::~KWinSession()
{
    stopProcess(pipewire_, 3000);
}

bool KWinSession::startPipeWire(QString* why)
{
    // Installed where the portal needs it (Debian 13): none on Debian 12.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pipewire"));
    if (program.isEmpty())
        return true;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
    env.insert(QStringLiteral("HOME"), dir_.path());
    pipewire_.setProcessEnvironment(env);
    pipewire_.setProcessChannelMode(QProcess::MergedChannels);
    pipewire_.setStandardOutputFile(dir_.filePath(QStringLiteral("pipewire.log")));
    pipewire_.start(program, {});
    const QString socket = dir_.filePath(QStringLiteral("pipewire-0"));
    if (!pipewire_.waitForStarted(5000)
        || !spinUntil([&] { return pipewire_.state() != QProcess::Running || QFile::exists(socket); }, 10000)
        || pipewire_.state() != QProcess::Running) {
        QFile log(dir_.filePath(QStringLiteral("pipewire.log")));
        *why = QStringLiteral("pipewire did not come up:\n")
            + (log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll().right(2000)) : QString());
        return false;
    }
    return true;
}

void KWinSession::setLayouts(const QStringList& layouts, int current)
{
    layouts_ = layouts;
    currentLayout_ = current;
}

bool KWinSession::start(QString* why)
{
    auto fail = [why](const QString& text) {
        *why = text;
        return false;
    };
    const QString installed = QStandardPaths::findExecutable(QStringLiteral("kwin_wayland"));
    if (installed.isEmpty())
        return fail(QStringLiteral("kwin_wayland is not installed (scripts/setup installs it)"));
    if (!dir_.isValid())
        return fail(QStringLiteral("no temporary folder"));
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString program = dir_.filePath(QStringLiteral("kwin_wayland"));
    if (!QFile::copy(installed, program))
        return fail(QStringLiteral("cannot copy kwin_wayland"));
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (globalShortcuts_ && !startPipeWire(why))
        return false;
    // KWin offers its restricted protocols (the screencast the portal's
    // remote desktop sessions need, from Plasma 6 on) only to a program whose
    // launcher entry it finds, and KDE Frameworks 6 list the entries only
    // through an applications menu, which a session without Plasma lacks.
    const QString menus = dir_.filePath(QStringLiteral("config/menus"));
    QFile menu(menus + QStringLiteral("/applications.menu"));
    if (!QDir().mkpath(menus) || !menu.open(QIODevice::WriteOnly)
        || menu.write("<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
                      " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
                      "<Menu><Name>Applications</Name><DefaultAppDirs/><DefaultDirectoryDirs/>"
                      "<Include><All/></Include></Menu>\n") < 0)
        return fail(QStringLiteral("cannot write the applications menu"));
    menu.close();
    if (!layouts_.isEmpty()) {
        QFile keyboard(dir_.filePath(QStringLiteral("config/kxkbrc")));
        if (!keyboard.open(QIODevice::WriteOnly)
            || keyboard.write("[Layout]\nUse=true\nLayoutList=" + layouts_.join(QLatin1Char(',')).toUtf8() + "\n") < 0)
            return fail(QStringLiteral("cannot write the keyboard layouts"));
    }

    QStringList args {QStringLiteral("--virtual"), QStringLiteral("--no-lockscreen"), QStringLiteral("--socket"),
                      QStringLiteral("wayland-kwin"), QStringLiteral("--width"), QStringLiteral("1280"),
                      QStringLiteral("--height"), QStringLiteral("800")};
    if (!globalShortcuts_)
        args << QStringLiteral("--no-global-shortcuts");
    if (xwayland_)
        args << QStringLiteral("--xwayland");
    if (!launch(program, args, QStringLiteral("wayland-kwin"),
                {{QStringLiteral("KWIN_COMPOSE"), QStringLiteral("Q")}}, // software compositing
                why))
        return false;
    // The layout in use, as the user's layout switcher picks it.
    if (currentLayout_ > 0) {
        const bool picked = spinUntil([&] {
            QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.keyboard"), QStringLiteral("/Layouts"),
                                                               QStringLiteral("org.kde.KeyboardLayouts"),
                                                               QStringLiteral("setLayout"));
            call.setArguments({uint(currentLayout_)});
            const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
            return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
        }, 10000);
        if (!picked)
            return fail(QStringLiteral("KWin did not switch the keyboard layout"));
    }
    if (!xwayland_)
        return true;
    // KWin's X server is its child: its display and authority file are on
    // its command line.
    QStringList command;
    const bool found = spinUntil([&] {
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            const qint64 child = entry.toLongLong();
            if (child <= 0 || ProcessInfo::parentPid(child) != pid() || ProcessInfo::name(child) != QLatin1String("Xwayland"))
                continue;
            QFile line(QStringLiteral("/proc/%1/cmdline").arg(child));
            if (line.open(QIODevice::ReadOnly))
                command = QString::fromLocal8Bit(line.readAll()).split(QLatin1Char('\0'));
            return true;
        }
        return false;
    }, 20000);
    const qsizetype display = command.indexOf(QRegularExpression(QStringLiteral("^:[0-9]+$")));
    if (!found || display < 0)
        return fail(QStringLiteral("KWin's X server never came up:\n") + log());
    extraClientEnvironment_ = {{QStringLiteral("DISPLAY"), command.at(display)}};
    const qsizetype auth = command.indexOf(QStringLiteral("-auth"));
    if (auth >= 0 && auth + 1 < command.size())
        extraClientEnvironment_.append({QStringLiteral("XAUTHORITY"), command.at(auth + 1)});
    return true;
}

QList<QPair<QString, QString>> KWinSession::clientEnvironment() const
{
    // The PipeWire daemon beside KWin, for the portal and its backend.
    QList<QPair<QString, QString>> environment = CompositorSession::clientEnvironment();
    environment.append({QStringLiteral("PIPEWIRE_RUNTIME_DIR"), dir_.path()});
    return environment;
}
