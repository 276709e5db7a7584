#include "platform/MutterSession.h"

#include "platform/DesktopTarget.h"

#include <QFile>
#include <QStandardPaths>

MutterSession::MutterSession(InputSources sources)
    : CompositorSession(QStringLiteral("mutter"), QStringLiteral("GNOME"))
    , sources_(std::move(sources))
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
    if (!sources_.writeMutterKeymap(dir_.filePath(QStringLiteral("config")))) {
        *why = QStringLiteral("cannot write mutter's keymap");
        return false;
    }
    // Mutter tells the command it runs where its X server is; mutter ends
    // when the command does, so the command waits for mutter.
    const QString x11File = dir_.filePath(QStringLiteral("x11"));
    const QString report = QStringLiteral("printf '%s\\n%s\\n' \"$DISPLAY\" \"$XAUTHORITY\" > '%1.part' && mv '%1.part' '%1'; "
                                          "while kill -0 $PPID 2>/dev/null; do sleep 1; done").arg(x11File);
    if (!launch(program,
                {QStringLiteral("--headless"), QStringLiteral("--wayland"), QStringLiteral("--wayland-display=wayland-mutter"),
                 QStringLiteral("--virtual-monitor"), QStringLiteral("1280x800"), QStringLiteral("--"),
                 QStringLiteral("sh"), QStringLiteral("-c"), report},
                QStringLiteral("wayland-mutter"), {}, why))
        return false;
    QFile file(x11File);
    if (!spinUntil([&] { return file.exists(); }, 20000) || !file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("mutter never said where its X server is:\n") + log();
        return false;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    extraClientEnvironment_ = {{QStringLiteral("DISPLAY"), lines.value(0)}, {QStringLiteral("XAUTHORITY"), lines.value(1)}};
    return true;
}
