#include "insertion/PermissionCheck.h"

#include "platform/PlatformWording.h"
#include "platform/Accessibility.h"
#include "platform/Desktop.h"
#include "platform/KeyEvents.h"
#include "platform/SettingsTool.h"
#include "platform/DesktopSession.h"
#include "platform/X11Connection.h"
#include "platform/portal/RemoteDesktopKeyEvents.h"
#include "platform/wayland/WaylandConnection.h"

#include <QDBusConnection>

namespace PermissionCheck {

DesktopAccess probe(KeyEvents& keys, Accessibility& access)
{
    DesktopAccess out;
    // The display server the keys go through: X, or the Wayland compositor.
    if (DesktopSession::current().kind == DesktopSession::Kind::Wayland) {
        out.wayland = true;
        out.xServer = WaylandConnection::shared() != nullptr;
    } else {
        out.xServer = X11Connection::display() != nullptr;
    }
    // While the desktop still asks the user (a consent dialog on screen),
    // nothing is missing yet: only a refusal is.
    const RemoteDesktopKeyEvents* remote = RemoteDesktopKeyEvents::active();
    const bool asking = out.wayland && remote && &keys == remote
        && (remote->state() == RemoteDesktopKeyEvents::State::Idle
            || remote->state() == RemoteDesktopKeyEvents::State::Starting);
    out.xTest = out.xServer && (keys.available() || asking);
    out.remoteDesktop = out.wayland && remote && &keys == remote;
    out.clipboardWithoutFocus = !out.wayland || DesktopSession::current().dataControl;
    out.sessionBus = QDBusConnection::sessionBus().isConnected();
    out.accessibilityBus = access.available();
    out.accessibilityOn = out.accessibilityBus && access.switchedOn();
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
        return QString::fromUtf8(PlatformWording::permissionMicrophoneAdvice);
    if (!access.xServer) {
        return QString::fromUtf8(access.wayland ? PlatformWording::permissionNoCompositorAdvice
                                                : PlatformWording::permissionNoXServerAdvice);
    }
    if (!access.xTest && access.remoteDesktop) {
        return QString::fromUtf8(access.clipboardWithoutFocus ? PlatformWording::permissionRemoteDesktopAdvice
                                                              : PlatformWording::permissionRemoteDesktopAdviceInApp);
    }
    if (!access.xTest) {
        return QString::fromUtf8(access.wayland ? PlatformWording::permissionNoVirtualKeyboardAdvice
                                                : PlatformWording::permissionNoXTestAdvice);
    }
    if (!access.accessibilityBus) {
        return QString::fromUtf8(access.sessionBus ? PlatformWording::permissionNoAccessibilityBusAdvice
                                                   : PlatformWording::permissionNoSessionBusAdvice);
    }
    if (!access.accessibilityOn)
        return QString::fromUtf8(PlatformWording::permissionAccessibilityOffAdvice);
    return {};
}

QString message(PermissionProblem problem, const DesktopAccess& access)
{
    const QString help = advice(problem, access);
    if (problem == PermissionProblem::microphone)
        return help;
    // Refused the keyboard where nothing of ours can set the clipboard:
    // neither typed nor copied.
    const bool inApp = !access.xTest && access.remoteDesktop && !access.clipboardWithoutFocus;
    const QString lead = QString::fromUtf8(inApp ? PlatformWording::homeNotTyped : PlatformWording::homePasteFallback);
    return help.isEmpty() ? lead : lead + QLatin1Char(' ') + help;
}

void openSettings(PermissionProblem problem)
{
    if (problem == PermissionProblem::accessibility) {
        Desktop::accessibility().switchOn();
        return;
    }
    // The desktop's own sound settings, where inputs are chosen and unmuted.
    SettingsTool::open(SettingsTool::Pane::sound);
}

} // namespace PermissionCheck
