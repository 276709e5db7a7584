#include "platform/SettingsTool.h"

#include <QProcess>
#include <QStandardPaths>

namespace SettingsTool {

namespace {

Opener& currentOpener()
{
    static Opener opener = startDetached;
    return opener;
}

} // namespace

std::optional<QStringList> command(Pane pane)
{
    // The sound pane is opened for the microphone: pavucontrol's fourth tab
    // lists the inputs.
    static const QList<QStringList> sound {
        {QStringLiteral("gnome-control-center"), QStringLiteral("sound")},
        {QStringLiteral("pavucontrol"), QStringLiteral("--tab=4")},
        {QStringLiteral("systemsettings"), QStringLiteral("kcm_pulseaudio")},
        {QStringLiteral("systemsettings5"), QStringLiteral("kcm_pulseaudio")},
    };
    static const QList<QStringList> accessibility {
        {QStringLiteral("gnome-control-center"), QStringLiteral("universal-access")},
        {QStringLiteral("systemsettings"), QStringLiteral("kcm_access")},
        {QStringLiteral("systemsettings5"), QStringLiteral("kcm_access")},
    };
    for (const QStringList& candidate : pane == Pane::sound ? sound : accessibility) {
        const QString program = QStandardPaths::findExecutable(candidate.first());
        if (!program.isEmpty())
            return QStringList {program} + candidate.mid(1);
    }
    return std::nullopt;
}

bool open(Pane pane)
{
    const auto cmd = command(pane);
    return cmd && currentOpener()(*cmd);
}

bool startDetached(const QStringList& command)
{
    if (command.isEmpty())
        return false;
    QProcess process;
    process.setProgram(command.first());
    process.setArguments(command.mid(1));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

Opener setOpener(Opener opener)
{
    Opener previous = std::move(currentOpener());
    currentOpener() = opener ? std::move(opener) : Opener(startDetached);
    return previous;
}

} // namespace SettingsTool
