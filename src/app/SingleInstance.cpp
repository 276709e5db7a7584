#include "app/SingleInstance.h"

#include "storage/DataFolder.h"

#include <QFile>

#include <sys/stat.h>

bool SingleInstance::acquire()
{
    if (!DataFolder::ensure())
        return false;
    lock_ = std::make_unique<QLockFile>(lockPath());
    lock_->setStaleLockTime(0); // a lock is stale only when its process is gone
    if (lock_->tryLock(0)) {
        // QLockFile creates it under the umask; keep it private like the rest.
        ::chmod(QFile::encodeName(lockPath()).constData(), 0600);
        return true;
    }
    lock_.reset();
    return false;
}

QString SingleInstance::lockPath() const
{
    return DataFolder::file(QStringLiteral("vocelle.lock"));
}
