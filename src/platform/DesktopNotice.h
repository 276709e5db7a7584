#pragma once

#include <QString>

// A message in the desktop's notification area (org.freedesktop.Notifications),
// for what the program has to say when it has no window to say it in: a
// start from the application menu shows no terminal.
namespace DesktopNotice {

// Waits (briefly) until the notification server has it; false when there is
// none, or it did not answer.
bool show(const QString& summary, const QString& body);

} // namespace DesktopNotice
