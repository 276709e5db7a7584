#include "platform/KWinSession.h"

#include "platform/DesktopTarget.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>

KWinSession::KWinSession(bool globalShortcuts)
    : dir_(QDir::tempPath() + QStringLiteral("/vocelle-kwin-XXXXXX"))
    , globalShortcuts_(globalShortcuts)
{
}

KWinSession::~KWinSession()
{
    // KWin does not end with a command it runs: it is ended here.
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(2000);
        }
    }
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

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
    env.insert(QStringLiteral("HOME"), dir_.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("KWIN_COMPOSE"), QStringLiteral("Q")); // software compositing
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("DISPLAY"));
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setStandardOutputFile(dir_.filePath(QStringLiteral("kwin.log")));
    QStringList args {QStringLiteral("--virtual"), QStringLiteral("--no-lockscreen"), QStringLiteral("--socket"),
                      QStringLiteral("wayland-kwin"), QStringLiteral("--width"), QStringLiteral("1280"),
                      QStringLiteral("--height"), QStringLiteral("800")};
    if (!globalShortcuts_)
        args << QStringLiteral("--no-global-shortcuts");
    process_.start(program, args);
    if (!process_.waitForStarted(5000))
        return fail(QStringLiteral("kwin_wayland did not start"));
    display_ = dir_.filePath(QStringLiteral("wayland-kwin"));
    const bool up = spinUntil([this] { return process_.state() != QProcess::Running || QFile::exists(display_); },
                              20000);
    if (!up || process_.state() != QProcess::Running)
        return fail(QStringLiteral("KWin did not come up:\n") + log());
    return true;
}

QList<QPair<QString, QString>> KWinSession::clientEnvironment() const
{
    return {
        {QStringLiteral("WAYLAND_DISPLAY"), display_},
        {QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland")},
        {QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE")},
        {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland")},
        {QStringLiteral("GDK_BACKEND"), QStringLiteral("wayland")},
        {QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software")},
    };
}

QString KWinSession::log() const
{
    QFile file(dir_.filePath(QStringLiteral("kwin.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().right(4000)) : QString();
}
