#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// Keeps a second copy of the application from running against the same data
// folder, where both would overwrite each other's files.
class SingleInstance {
public:
    // Takes the lock file in the data folder (created 0700 when missing).
    // False when another live instance holds it or the folder is unusable.
    bool acquire();
    QString lockPath() const;

private:
    std::unique_ptr<QLockFile> lock_;
};
