#pragma once

#include <QUrl>

#include <functional>

// Opens web pages, mail drafts and folders in the desktop's own programs:
// through the desktop portal's OpenURI where a portal runs (so nothing more
// need be installed for it), else the way Qt does (xdg-open, the desktop's
// own opener, a browser). Where neither can (a bare window manager without
// xdg-utils), the user is told, not only the terminal. Main thread.
namespace UrlOpener {

// Routes QDesktopServices::openUrl, and so QML's Qt.openUrlExternally, for
// web, mail and file addresses through open(). Once, at start.
void install();

// `failed` runs once nothing could open it; without one, the failure goes
// to the one set by setOnFailure().
void open(const QUrl& url, std::function<void()> failed = {});

// Told of every address nothing could open (none: only the terminal hears).
void setOnFailure(std::function<void(const QUrl&)> onFailure);
void reportFailure(const QUrl& url);

// Replaces the way taken without a portal (tests): true when it opened the
// address. None restores Qt's.
void setFallback(std::function<bool(const QUrl&)> fallback);
// Off: the portal is not asked, as on a desktop without one (tests, where
// the session bus may start a real one).
void setPortalForTesting(bool use);

} // namespace UrlOpener
