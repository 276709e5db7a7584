#pragma once

#include <QString>

#include <functional>

// The desktop's file manager. Main thread.
namespace FileManager {

// Shows `path` (a file or a folder) selected in the file manager, through its
// "show these items" call; where none answers, opens the folder that holds
// it. Returns at once: the call is answered later, and `done` then learns
// whether the file manager showed it (false: the folder is opened instead).
// Where nothing can open the folder either, the failure is reported
// (UrlOpener::reportFailure) with `path` itself, so the user learns where
// it is.
void reveal(const QString& path, std::function<void(bool shown)> done = {});

} // namespace FileManager
