#include "ui/InstalledUpdateSingleton.h"

#include "app/AppDelegate.h"
#include "shell/InstalledUpdate.h"

InstalledUpdateSingleton* InstalledUpdateSingleton::create(QQmlEngine*, QJSEngine*)
{
    static InstalledUpdateSingleton* instance = new InstalledUpdateSingleton;
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    instance->follow(InstalledUpdate::running());
    return instance;
}

void InstalledUpdateSingleton::follow(InstalledUpdate* watch)
{
    if (watch_ == watch)
        return;
    if (watch_)
        disconnect(watch_, nullptr, this, nullptr);
    watch_ = watch;
    if (watch_)
        connect(watch_, &InstalledUpdate::readyChanged, this, &InstalledUpdateSingleton::readyChanged);
    Q_EMIT readyChanged();
}

bool InstalledUpdateSingleton::ready() const
{
    return watch_ && watch_->ready();
}

void InstalledUpdateSingleton::restart()
{
    if (ready())
        AppDelegate::restart();
}
