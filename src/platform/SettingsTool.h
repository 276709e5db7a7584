#pragma once

#include <QStringList>

#include <functional>
#include <optional>

// The desktop's own settings program for a topic, when one is installed.
namespace SettingsTool {

enum class Pane { sound, accessibility };

// Program and arguments of the first tool on PATH for the pane; none when
// the desktop has none.
std::optional<QStringList> command(Pane pane);

// Starts the pane's tool through the opener; false when there is none or it
// cannot start.
bool open(Pane pane);

// Starts a program (then its arguments) on its own, its input and output on
// /dev/null: it never holds this program's terminal or pipes, and outlives
// it. False when it cannot start.
bool startDetached(const QStringList& command);

// What starts a tool's command; startDetached unless replaced.
using Opener = std::function<bool(const QStringList& command)>;
// Replaces the opener (tests record instead of starting programs); an empty
// one restores startDetached. Returns the one it replaces.
Opener setOpener(Opener opener);

} // namespace SettingsTool
