#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Secure keyboard input held by another application blocks shortcuts that
// use only Shift or Alt. X11 has no way to tell who holds it, so no holder
// is ever reported; the warning text is kept for desktops that can.
namespace SecureInput {

std::optional<QString> holder();

std::optional<QString> message(const std::optional<QString>& holder, const QStringList& shortcuts);

} // namespace SecureInput
