#include "platform/MutterSession.h"

#include "platform/DesktopTarget.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>

MutterSession::MutterSession()
    : dir_(QDir::tempPath() + QStringLiteral("/vocelle-mutter-XXXXXX"))
{
}

MutterSession::~MutterSession()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(2000);
        }
    }
}

bool MutterSession::start(QString* why)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("mutter"));
    if (program.isEmpty()) {
        *why = QStringLiteral("mutter is not installed (scripts/setup installs it)");
        return false;
    }
    if (!dir_.isValid()) {
        *why = QStringLiteral("no temporary folder");
        return false;
    }
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
    env.insert(QStringLiteral("HOME"), dir_.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("DISPLAY"));
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setStandardOutputFile(dir_.filePath(QStringLiteral("mutter.log")));
    process_.start(program, {QStringLiteral("--headless"), QStringLiteral("--wayland"), QStringLiteral("--no-x11"),
                             QStringLiteral("--wayland-display=wayland-mutter"),
                             QStringLiteral("--virtual-monitor"), QStringLiteral("1280x800")});
    if (!process_.waitForStarted(5000)) {
        *why = QStringLiteral("mutter did not start");
        return false;
    }
    display_ = dir_.filePath(QStringLiteral("wayland-mutter"));
    const bool up = spinUntil([this] { return process_.state() != QProcess::Running || QFile::exists(display_); },
                              20000);
    if (!up || process_.state() != QProcess::Running) {
        *why = QStringLiteral("mutter did not come up:\n") + log();
        return false;
    }
    return true;
}

QList<QPair<QString, QString>> MutterSession::clientEnvironment() const
{
    return {
        {QStringLiteral("WAYLAND_DISPLAY"), display_},
        {QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland")},
        {QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME")},
        {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland")},
        {QStringLiteral("GDK_BACKEND"), QStringLiteral("wayland")},
        {QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software")},
    };
}

QString MutterSession::log() const
{
    QFile file(dir_.filePath(QStringLiteral("mutter.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().right(4000)) : QString();
}
