#pragma once

#include "app/ReleaseFeedAnswer.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// What the dictation session needs of the status pill, the update checks
// and the crash check. Main thread; none of these throws. The application
// fills it with the shell (DesktopShell); ShellStandIn serves where no shell
// runs.
class ShellServices {
public:
    virtual ~ShellServices() = default;

    // The floating status pill. `attachHud` keeps the session weakly.
    virtual void attachHud(QObject* session) = 0;
    virtual void showHud() = 0;
    virtual void hideHud() = 0;
    virtual void setHudClickable(bool clickable) = 0;

    // The application update framework.
    virtual void startUpdater(bool automatic) = 0;
    virtual bool updaterConfigured() const = 0;
    // Calls `onVersion` (while `context` lives) with the current and every
    // later newer version the framework finds, none when there is none.
    virtual void subscribeAvailable(QObject* context, std::function<void(const std::optional<QString>&)> onVersion) = 0;

    // The release feed.
    virtual QCoro::Task<ReleaseFeedAnswer> readReleaseFeed(bool beta) = 0;
    virtual bool isNewer(const QString& version, const QString& than) = 0;
    virtual QString currentVersion() = 0;

    // Latest crash report of this program written after the time, if any.
    virtual std::optional<QString> recentCrashReport(double sinceEpochMs) = 0;
};
