#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

// The drawing keeps compiled shaders on disk, under the cache folder: the
// graphics driver's own cache and the toolkit's. The driver maps its cache
// files into memory, and a write to such a page on a disk with no room ends
// the process (SIGBUS). Where the folder of a cache is short of room when
// the program starts, that cache is left off: shaders are compiled anew
// instead.
namespace ShaderDiskCache {

// Less free room than this on a cache's disk, and it is left off.
constexpr qint64 leastRoom = qint64(64) << 20;

struct Decision {
    QList<QPair<QByteArray, QByteArray>> environment; // variables to set
    bool toolkitCacheOff = false;                     // the toolkit's attribute as well
};

// `variable` reads the environment (empty: not set); `freeBytes` gives the
// free room of the disk that holds a folder (or would, once made). A cache
// the user has switched on or off is left as it is.
Decision decide(const std::function<QString(const char*)>& variable,
                const std::function<std::optional<qint64>(const QString&)>& freeBytes);

// Decides for this process and applies it, for it and what it starts:
// before the application object is made.
void keepOffAFullDisk();

} // namespace ShaderDiskCache
