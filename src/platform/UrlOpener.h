#pragma once

#include <QUrl>

#include <functional>

// Opens web pages, mail drafts and folders in the desktop's own programs:
// through the desktop portal's OpenURI where a portal runs (so nothing more
// need be installed for it), else the way Qt does (xdg-open, the desktop's
// own opener, a browser). Main thread.
namespace UrlOpener {

// Routes QDesktopServices::openUrl, and so QML's Qt.openUrlExternally, for
// web, mail and file addresses through open(). Once, at start.
void install();

void open(const QUrl& url);

// Replaces the way taken without a portal (tests); none restores Qt's.
void setFallback(std::function<void(const QUrl&)> fallback);

} // namespace UrlOpener
