#pragma once

#include <QStringList>

#include <optional>

// The desktop's own settings program for a topic, when one is installed.
namespace SettingsTool {

enum class Pane { sound, accessibility };

// Program and arguments of the first tool on PATH for the pane; none when
// the desktop has none.
std::optional<QStringList> command(Pane pane);

// Starts it, detached; false when there is none or it cannot start.
bool open(Pane pane);

} // namespace SettingsTool
