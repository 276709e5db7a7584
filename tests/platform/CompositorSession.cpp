#include "platform/CompositorSession.h"

#include "platform/DesktopTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

CompositorSession::CompositorSession(const QString& name, const QString& desktop)
    : dir_(QDir::tempPath() + QStringLiteral("/vocelle-") + name + QStringLiteral("-XXXXXX"))
    , name_(name)
    , desktop_(desktop)
{
}

CompositorSession::~CompositorSession()
{
    // A compositor does not end with a command it runs: it is ended here.
    stopProcess(process_, 5000);
}

bool CompositorSession::launch(const QString& program, const QStringList& arguments, const QString& socket,
                               const QList<QPair<QString, QString>>& environment, QString* why)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
    env.insert(QStringLiteral("HOME"), dir_.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
    for (const auto& [key, value] : environment)
        env.insert(key, value);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("DISPLAY"));
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setStandardOutputFile(dir_.filePath(name_ + QStringLiteral(".log")));
    process_.start(program, arguments);
    if (!process_.waitForStarted(5000)) {
        *why = QFileInfo(program).fileName() + QStringLiteral(" did not start");
        return false;
    }
    display_ = dir_.filePath(socket);
    const bool up = spinUntil([this] { return process_.state() != QProcess::Running || QFile::exists(display_); },
                              20000);
    if (!up || process_.state() != QProcess::Running) {
        *why = name_ + QStringLiteral(" did not come up:\n") + log();
        return false;
    }
    return true;
}

QList<QPair<QString, QString>> CompositorSession::clientEnvironment() const
{
    return QList<QPair<QString, QString>> {
        {QStringLiteral("WAYLAND_DISPLAY"), display_},
        {QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland")},
        {QStringLiteral("XDG_CURRENT_DESKTOP"), desktop_},
        {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland")},
        {QStringLiteral("GDK_BACKEND"), QStringLiteral("wayland")},
        {QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software")},
    } + extraClientEnvironment_;
}

QString CompositorSession::log() const
{
    QFile file(dir_.filePath(name_ + QStringLiteral(".log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().right(4000)) : QString();
}
