#pragma once

#include <QString>
#include <QStringList>

// The private temporary folders that hold recordings, never the shared
// /tmp: a folder of the user's cache folder, and where its disk has no room,
// one in the user's runtime folder (held in memory). Mode 0700.
namespace RecordingFolder {

// The folder in the cache folder, created (mode 0700) when missing; empty
// when it cannot be made private.
QString ensure();
// The same for any of places().
QString ensure(const QString& folder);
// The folder's path, whether or not it exists.
QString path();
// Every folder a recording may be in, in the order they are tried.
QStringList places();
// A new recording location in `folder`: "vocelle-" + an upper-case UUID + ".caf".
QString newRecordingPath(const QString& folder = path());
// Whether the disk that holds the folder (or would) is about full: less
// than a megabyte left for this user.
bool outOfSpace(const QString& folder = path());

} // namespace RecordingFolder
