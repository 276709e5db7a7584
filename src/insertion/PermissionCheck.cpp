#include "insertion/PermissionCheck.h"

#include "platform/Accessibility.h"
#include "platform/Desktop.h"
#include "platform/KeyEvents.h"
#include "platform/X11Connection.h"

#include <QProcess>
#include <QStandardPaths>

namespace PermissionCheck {

DesktopAccess probe(KeyEvents& keys, Accessibility& access)
{
    DesktopAccess out;
    out.xServer = X11Connection::display() != nullptr;
    out.xTest = out.xServer && keys.available();
    out.accessibilityBus = access.available();
    return out;
}

DesktopAccess probe()
{
    return probe(Desktop::keyEvents(), Desktop::accessibility());
}

QList<PermissionProblem> problems(bool accessibilityTrusted, MicrophoneStatus microphone)
{
    QList<PermissionProblem> out;
    if (microphone == MicrophoneStatus::restricted || microphone == MicrophoneStatus::denied)
        out.append(PermissionProblem::microphone);
    if (!accessibilityTrusted)
        out.append(PermissionProblem::accessibility);
    return out;
}

QString advice(PermissionProblem problem, const DesktopAccess& access)
{
    if (problem == PermissionProblem::microphone)
        return QStringLiteral("No microphone can be recorded. Check that an input device is plugged in "
                              "and not muted in the sound settings.");
    if (!access.xServer)
        return QStringLiteral("Vocelle needs an X11 session to paste into other apps. Log in to an X11 "
                              "session (DISPLAY is not set or the X server cannot be reached).");
    if (!access.xTest)
        return QStringLiteral("The X server has no XTEST extension, so Vocelle cannot press the paste "
                              "keys. Turn XTEST on in the X server's configuration.");
    if (!access.accessibilityBus)
        return QStringLiteral("The accessibility bus is not running, so Vocelle cannot check or fix its "
                              "pastes. Install at-spi2-core and log in again.");
    return {};
}

void openSettings(PermissionProblem problem)
{
    if (problem == PermissionProblem::accessibility) {
        Desktop::accessibility().switchOn();
        return;
    }
    // The desktop's own sound settings, where inputs are chosen and unmuted.
    const std::pair<const char*, QStringList> tools[] = {
        {"gnome-control-center", {QStringLiteral("sound")}},
        {"pavucontrol", {QStringLiteral("--tab=4")}},
    };
    for (const auto& [tool, arguments] : tools) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
        if (!program.isEmpty() && QProcess::startDetached(program, arguments))
            return;
    }
}

} // namespace PermissionCheck
