#include "platform/KWinSession.h"

#include "platform/DesktopTarget.h"
#include "platform/ProcessInfo.h"
#include "platform/SwaySession.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

#include <xcb/xcb.h>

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
    // KWin listens for X clients itself and holds the display's lock (its
    // pid in /tmp/.X<n>-lock) before any X server runs: KWin 6 starts
    // Xwayland only once a client connects, and one that failed at its start
    // is started again. The display is the one whose lock is KWin's and that
    // answers an X client.
    QString display, tried;
    const bool answered = spinUntil([&] {
        display = kwinsXDisplay();
        if (display.isEmpty())
            return false;
        extraClientEnvironment_ = {{QStringLiteral("DISPLAY"), display}};
        const QString authority = xAuthority();
        if (!authority.isEmpty())
            extraClientEnvironment_.append({QStringLiteral("XAUTHORITY"), authority});
        ScopedEnvironment client(extraClientEnvironment_);
        xcb_connection_t* connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        const int error = xcb_connection_has_error(connection);
        xcb_disconnect(connection);
        tried = QStringLiteral("%1 (authority %2): X connection error %3")
                    .arg(display, authority.isEmpty() ? QStringLiteral("none") : authority)
                    .arg(error);
        return error == 0;
    }, 20000);
    if (!answered)
        return fail(QStringLiteral("KWin's X server never came up")
                    + (tried.isEmpty() ? QStringLiteral(" (no X display of KWin's)") : QStringLiteral(" on ") + tried)
                    + QStringLiteral(":\n") + log());
    return true;
}

QString KWinSession::kwinsXDisplay() const
{
    const QRegularExpression lockName(QStringLiteral("^\\.X([0-9]+)-lock$"));
    const QDir tmp(QStringLiteral("/tmp"));
    for (const QString& entry : tmp.entryList({QStringLiteral(".X*-lock")}, QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch match = lockName.match(entry);
        QFile lock(tmp.filePath(entry));
        if (!match.hasMatch() || !lock.open(QIODevice::ReadOnly) || lock.readAll().trimmed().toLongLong() != pid())
            continue;
        if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X") + match.captured(1)))
            return QLatin1Char(':') + match.captured(1);
    }
    return {};
}

QString KWinSession::xAuthority() const
{
    // Named on a running X server's command line; KWin 6 keeps it in the
    // runtime folder before its X server runs.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const qint64 child = entry.toLongLong();
        if (child <= 0 || ProcessInfo::parentPid(child) != pid() || ProcessInfo::name(child) != QLatin1String("Xwayland"))
            continue;
        QFile line(QStringLiteral("/proc/%1/cmdline").arg(child));
        const QStringList command =
            line.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(line.readAll()).split(QLatin1Char('\0')) : QStringList();
        const qsizetype auth = command.indexOf(QStringLiteral("-auth"));
        if (auth >= 0 && auth + 1 < command.size())
            return command.at(auth + 1);
    }
    const QStringList files = QDir(dir_.path()).entryList({QStringLiteral("xauth_*")}, QDir::Files | QDir::Hidden);
    return files.isEmpty() ? QString() : dir_.filePath(files.first());
}

QList<QPair<QString, QString>> KWinSession::clientEnvironment() const
{
    // The PipeWire daemon beside KWin, for the portal and its backend.
    QList<QPair<QString, QString>> environment = CompositorSession::clientEnvironment();
    environment.append({QStringLiteral("PIPEWIRE_RUNTIME_DIR"), dir_.path()});
    return environment;
}
