#pragma once

#include "app/ShellServices.h"
#include "shell/HUDController.h"

// The shell as the session object sees it: the status pill, the release
// feed (no update framework runs on Linux) and the crash check.
class DesktopShell : public ShellServices {
public:
    DesktopShell();

    HUDController& hud() { return hud_; }

    void attachHud(QObject* session) override;
    void showHud() override;
    void hideHud() override;
    void setHudClickable(bool clickable) override;
    void startUpdater(bool automatic) override;
    bool updaterConfigured() const override;
    void subscribeAvailable(QObject* context, std::function<void(const std::optional<QString>&)> onVersion) override;
    QCoro::Task<ReleaseFeedAnswer> readReleaseFeed(bool beta) override;
    bool isNewer(const QString& version, const QString& than) override;
    QString currentVersion() override;
    std::optional<QString> recentCrashReport(double sinceEpochMs) override;

private:
    HUDController hud_;
};
