#pragma once

#include <QString>

#include <optional>

// The one folder that holds every user file: ~/.vocelle/.
namespace DataFolder {

// Absolute path of the folder (it may not exist yet).
QString path();

// Absolute path of a file inside the folder.
QString file(const QString& name);

// Vocelle's folder in the user's cache folder ($XDG_CACHE_HOME/vocelle, else
// ~/.cache/vocelle), whether or not it exists.
QString cachePath();

// Vocelle's folder in the user's runtime folder ($XDG_RUNTIME_DIR/vocelle,
// held in memory, the user's alone); empty when there is no runtime folder.
// It is the user's, not the home folder's: the names of what a data folder
// keeps there end in runtimeTag(), which says whose it is.
QString runtimePath();
QString runtimeTag();

// Bytes the user may still write on the disk that holds the folder (or
// the nearest folder above it that exists); nothing when unknown.
std::optional<qint64> freeBytes(const QString& folder = path());

// Creates the folder with mode 0700 when missing; true when it is usable
// afterwards: a real folder (not a symlink), owned by the user, mode 0700.
bool ensure();

// Why the folder cannot be used; empty when ensure() would succeed.
QString problem();

// Makes `folder` a private folder of the user: missing levels are created
// 0700 whatever the umask; the folder itself must not be a symlink and must
// belong to the user, and its mode is forced to 0700. Empty when it is
// usable, else the reason it is not.
QString ensurePrivate(const QString& folder);

// Removes temporary files that interrupted writes of the stores left behind
// ("<name>.json.XXXXXX"). Call once at start, holding the instance lock.
void removeStaleTemporaries();

} // namespace DataFolder
