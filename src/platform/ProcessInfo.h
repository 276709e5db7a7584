#pragma once

#include <QString>

// What /proc tells of another process of this user; nothing (empty, 0,
// false) where it cannot be read.
namespace ProcessInfo {

// The process's name as the kernel keeps it (at most 15 characters).
QString name(qint64 pid);
qint64 parentPid(qint64 pid);

// Whether the process holds the controlling side of a pseudo-terminal:
// what a terminal emulator does for the shell it runs.
bool holdsTerminal(qint64 pid);

} // namespace ProcessInfo
