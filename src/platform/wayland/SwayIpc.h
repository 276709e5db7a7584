#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// sway's own IPC socket (SWAYSOCK): the one place on sway that says which
// process owns the window with the keyboard focus, whether or not that
// program is on the accessibility bus.
namespace SwayIpc {

// The process of the focused window; 0 when sway has no window focused
// (an empty workspace); none where there is no sway to ask, or it did not
// answer in time.
std::optional<qint64> focusedPid(const QString& socket = qEnvironmentVariable("SWAYSOCK"));

// The focused window's process in a tree as GET_TREE gives it.
qint64 focusedPidIn(const QJsonObject& node);

// Has sway give the keyboard to the window of process `pid` titled `title`
// (its first window where none has that title), switching to its workspace:
// sway's own rule for a program's activation request only marks the window
// urgent, by default, so a window the user asked for (started again, opened
// from the tray) is focused this way too. False where there is no sway, no
// such window, or sway refused.
bool focusWindow(qint64 pid, const QString& title, const QString& socket = qEnvironmentVariable("SWAYSOCK"));

// sway's id of that window in a tree as GET_TREE gives it; 0 for none.
qint64 windowIn(const QJsonObject& node, qint64 pid, const QString& title);

// One message as the protocol frames it, and the payload of a reply of
// that type once `buffer` holds all of it (none before).
QByteArray frame(quint32 type, const QByteArray& payload = {});
std::optional<QByteArray> reply(const QByteArray& buffer, quint32 type);

inline constexpr quint32 runCommand = 0;
inline constexpr quint32 getTree = 4;

} // namespace SwayIpc
