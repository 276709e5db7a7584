#pragma once

// A paste on KWin as the app makes it there: keys through KDE's portal
// (Vocelle's id registered, its remote desktop sessions allowed for good),
// the window in front from KWin's script.
#include "platform/DesktopTarget.h"
#include "platform/KWinSession.h"
#include "platform/PortalSession.h"
#include "platform/SwaySession.h"
#include "platform/WaylandPaste.h"
#include "platform/portal/DesktopPortal.h"
#include "platform/portal/RemoteDesktopKeyEvents.h"

#include <memory>

struct KWinPortalPaste {
  // Brings it all up on a started `kwin`; false with `why` set when a part
  // did not come.
  bool start(const KWinSession &kwin, QString *why) {
    clientEnvironment = kwin.clientEnvironment();
    if (!entry.addTo(&clientEnvironment)) {
      *why = QStringLiteral("the launcher entry could not be written");
      return false;
    }
    environment = std::make_unique<ScopedEnvironment>(clientEnvironment);
    if (!portal.start(PortalSession::Backend::Kde, clientEnvironment,
                      DesktopPortal::remoteDesktopInterface(), why) ||
        !portal.authorizeRemoteDesktop(
            {QString(), QStringLiteral(VOCELLE_APP_ID)}, why))
      return false;
    paste = std::make_unique<WaylandPaste>(kwin.display());
    keys = std::make_unique<RemoteDesktopKeyEvents>(QString());
    // The layouts as this KWin tells them (the process's shared connection
    // is to the first compositor it met).
    keys->setKeymapFrom(&paste->connection);
    keys->start();
    spinUntil(
        [&] {
          return keys->state() != RemoteDesktopKeyEvents::State::Starting;
        },
        desktopPatienceMs);
    if (!keys->available()) {
      *why = QStringLiteral("no remote desktop session\n") + portal.log();
      return false;
    }
    if (!paste->windows.followKWin()) {
      *why = QStringLiteral("KWin's script tells no window in front");
      return false;
    }
    return true;
  }
  Paster::Services services() { return paste->services(keys.get()); }
  std::optional<RunningApp> frontmostApp() {
    return paste->windows.frontmostApp();
  }

  LauncherEntry entry;
  QList<QPair<QString, QString>> clientEnvironment;
  std::unique_ptr<ScopedEnvironment> environment;
  PortalSession portal;
  std::unique_ptr<RemoteDesktopKeyEvents> keys;
  std::unique_ptr<WaylandPaste> paste;
};
