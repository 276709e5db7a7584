#pragma once

#include <QString>

// The private temporary folder that holds recordings: a folder of the user's
// cache folder, mode 0700, never the shared /tmp.
namespace RecordingFolder {

// The folder, created (mode 0700) when missing; empty when it cannot be
// made private.
QString ensure();
// The folder's path, whether or not it exists.
QString path();
// A new recording location: "vocelle-" + an upper-case UUID + ".caf".
QString newRecordingPath();
// Whether the disk that holds the folder (or would) is about full: less
// than a megabyte left for this user.
bool outOfSpace();

} // namespace RecordingFolder
