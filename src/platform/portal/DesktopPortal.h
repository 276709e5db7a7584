#pragma once

#include "platform/DesktopSession.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

// The desktop portal (org.freedesktop.portal.Desktop) on the session bus:
// its requests, which answer through a Response signal of their own object,
// and the choice of which of its services this desktop can really use.
namespace DesktopPortal {

// Response codes of a request.
enum Response : uint { success = 0, cancelled = 1, failed = 2 };

using Done = std::function<void(uint response, const QVariantMap& results)>;

// The connection every session with the portal goes through (requests,
// their sessions' calls and signals). A private one: the portal learns the
// application id from it (org.freedesktop.host.portal.Registry, from
// xdg-desktop-portal 1.19 on) before anything else on it calls the portal,
// which Qt's own connection may have done already. Registered by the first
// request, and again when another portal process has taken the name since;
// without the registry the portal goes by the process's cgroup as before.
QDBusConnection bus();

// Calls `method` of the portal's `interface` with `arguments`, whose last
// one is the options map (a handle token is added to it), and calls `done`
// once with the request's response: `failed` when the call itself fails.
// `done` is not called once `context` is gone.
void request(QObject* context, const QString& interface, const QString& method, QVariantList arguments, Done done);

// Ends a session of any portal interface.
void closeSession(const QString& sessionHandle);

// The version of one of the portal's interfaces; 0 when the portal or the
// interface is missing.
uint version(const QString& interface);

// GNOME Shell's major version on the session bus; 0 when none answers.
int gnomeShellMajor();

inline QString globalShortcutsInterface() { return QStringLiteral("org.freedesktop.portal.GlobalShortcuts"); }
inline QString remoteDesktopInterface() { return QStringLiteral("org.freedesktop.portal.RemoteDesktop"); }

// Whether the session's desktop names itself KDE or GNOME (XDG_CURRENT_DESKTOP
// lists several names separated by colons).
bool isKde(const DesktopSession::Info& session);
bool isGnome(const DesktopSession::Info& session);

// Whether the dictation shortcut goes through the portal's global shortcuts:
// on Wayland, where the portal offers them and the desktop really grabs keys
// for them (KDE; GNOME from version 48 on). A KDE backend installed on
// another desktop answers too, but it cannot grab keys there.
bool useGlobalShortcuts(const DesktopSession::Info& session, uint portalVersion, int gnomeShellMajor);

// Whether keys go through the portal's remote desktop session: on KDE and
// GNOME, whose compositors give clients no virtual keyboard.
bool useRemoteDesktop(const DesktopSession::Info& session, uint portalVersion);

// The diagnostics' words for the paths the portal's services took over.
void amendPaths(DesktopSession::Paths& paths);

} // namespace DesktopPortal
