#include "platform/SettingsTool.h"

#include <QProcess>
#include <QStandardPaths>

namespace SettingsTool {

std::optional<QStringList> command(Pane pane)
{
    static const QList<QStringList> sound {
        {QStringLiteral("gnome-control-center"), QStringLiteral("sound")},
        {QStringLiteral("pavucontrol")},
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
    return cmd && QProcess::startDetached(cmd->first(), cmd->mid(1));
}

} // namespace SettingsTool
