#pragma once

#include "app/ShellServices.h"

// No status pill, release-feed client or crash lookup: for sessions without
// a desktop shell. Linux has no update framework, so the updater is never
// configured.
class ShellStandIn : public ShellServices {
public:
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
};
