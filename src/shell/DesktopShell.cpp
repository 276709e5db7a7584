#include "shell/DesktopShell.h"

#include "app/DictationModel.h"
#include "shell/CrashCheck.h"
#include "shell/UpdateCheck.h"
#include "shell/Updater.h"

#include <QDateTime>

DesktopShell::DesktopShell() = default;

void DesktopShell::attachHud(QObject* session)
{
    hud_.attach(qobject_cast<DictationModel*>(session));
}

void DesktopShell::showHud()
{
    hud_.show();
}

void DesktopShell::hideHud()
{
    hud_.hide();
}

void DesktopShell::setHudClickable(bool clickable)
{
    hud_.setClickable(clickable);
}

void DesktopShell::startUpdater(bool automatic)
{
    Updater::shared()->start(automatic);
}

bool DesktopShell::updaterConfigured() const
{
    return Updater::shared()->hasController();
}

void DesktopShell::subscribeAvailable(QObject* context, std::function<void(const std::optional<QString>&)> onVersion)
{
    if (!context || !onVersion)
        return;
    Updater* updater = Updater::shared();
    onVersion(updater->available());
    QObject::connect(updater, &Updater::availableChanged, context, [updater, onVersion] { onVersion(updater->available()); });
}

QCoro::Task<ReleaseFeedAnswer> DesktopShell::readReleaseFeed(bool beta)
{
    return UpdateCheck::read(beta);
}

bool DesktopShell::isNewer(const QString& version, const QString& than)
{
    return UpdateCheck::isNewer(version, than);
}

QString DesktopShell::currentVersion()
{
    return UpdateCheck::currentVersion();
}

std::optional<QString> DesktopShell::recentCrashReport(double sinceEpochMs)
{
    return CrashCheck::recentReport(QDateTime::fromMSecsSinceEpoch(qint64(sinceEpochMs)));
}
