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

// One message as the protocol frames it, and the payload of a reply of
// that type once `buffer` holds all of it (none before).
QByteArray frame(quint32 type, const QByteArray& payload = {});
std::optional<QByteArray> reply(const QByteArray& buffer, quint32 type);

inline constexpr quint32 getTree = 4;

} // namespace SwayIpc
