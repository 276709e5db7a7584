#include "platform/KWinSession.h"

#include <QFile>
#include <QStandardPaths>

KWinSession::KWinSession(bool globalShortcuts)
    : CompositorSession(QStringLiteral("kwin"), QStringLiteral("KDE"))
    , globalShortcuts_(globalShortcuts)
{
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

    QStringList args {QStringLiteral("--virtual"), QStringLiteral("--no-lockscreen"), QStringLiteral("--socket"),
                      QStringLiteral("wayland-kwin"), QStringLiteral("--width"), QStringLiteral("1280"),
                      QStringLiteral("--height"), QStringLiteral("800")};
    if (!globalShortcuts_)
        args << QStringLiteral("--no-global-shortcuts");
    return launch(program, args, QStringLiteral("wayland-kwin"),
                  {{QStringLiteral("KWIN_COMPOSE"), QStringLiteral("Q")}}, // software compositing
                  why);
}
