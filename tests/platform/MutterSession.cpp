#include "platform/MutterSession.h"

#include <QFile>
#include <QStandardPaths>

MutterSession::MutterSession()
    : CompositorSession(QStringLiteral("mutter"), QStringLiteral("GNOME"))
{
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
    return launch(program,
                  {QStringLiteral("--headless"), QStringLiteral("--wayland"), QStringLiteral("--no-x11"),
                   QStringLiteral("--wayland-display=wayland-mutter"), QStringLiteral("--virtual-monitor"),
                   QStringLiteral("1280x800")},
                  QStringLiteral("wayland-mutter"), {}, why);
}
