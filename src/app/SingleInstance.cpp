#include "app/SingleInstance.h"

#include "storage/DataFolder.h"

bool SingleInstance::acquire()
{
    if (!DataFolder::ensure())
        return false;
    lock_ = std::make_unique<QLockFile>(lockPath());
    lock_->setStaleLockTime(0); // a lock is stale only when its process is gone
    if (lock_->tryLock(0))
        return true;
    lock_.reset();
    return false;
}

QString SingleInstance::lockPath() const
{
    return DataFolder::file(QStringLiteral("vocelle.lock"));
}
