#pragma once

#include <QString>

#include <optional>

// The names applications give themselves in their desktop files
// (applications/*.desktop under the XDG data folders).
namespace DesktopEntryNames {

// The localized Name of the desktop file whose id equals `appId` (letter
// case aside), else of the one whose StartupWMClass equals `appId` or
// `wmClass`; none when no such file names the application.
std::optional<QString> name(const QString& appId, const QString& wmClass = QString());

} // namespace DesktopEntryNames
