#include "ui/settings/AboutSettingsModel.h"

#include "app/A11yAnnounce.h"
#include "app/DictationModel.h"
#include "platform/PlatformWording.h"
#include "shell/UpdateCheck.h"
#include "ui/settings/Legal.h"

#include <QCoreApplication>

void AboutSettingsModel::setSession(DictationModel* session)
{
    if (session_ == session)
        return;
    if (session_)
        disconnect(session_, nullptr, this, nullptr);
    session_ = session;
    if (session_) {
        connect(session_, &DictationModel::configChanged, this, [this] {
            Q_EMIT settingsChanged();
            Q_EMIT updateChanged(); // the download link follows the beta switch
        });
        connect(session_, &DictationModel::updateVersionChanged, this, &AboutSettingsModel::updateChanged);
        connect(session_, &DictationModel::updateCheckingChanged, this, [this] {
            Q_EMIT updateChanged();
            // A check that ends says how, also to a screen-reader user.
            if (!session_->updateChecking() && session_->updateCheckOutcome())
                A11yAnnounce::say(updateAvailable() ? updateText() : checkResult(), false);
        });
    }
    Q_EMIT sessionChanged();
    Q_EMIT settingsChanged();
    Q_EMIT updateChanged();
}

bool AboutSettingsModel::checkForUpdates() const { return session_ && session_->config().checkForUpdates; }
bool AboutSettingsModel::betaUpdates() const { return session_ && session_->config().betaUpdates; }

// No update framework runs here, so there is no automatic-check flag of its
// own to follow; the session's release-feed check reads the stored value.
void AboutSettingsModel::setCheckForUpdates(bool on)
{
    if (session_)
        session_->update(QStringLiteral("checkForUpdates"), QJsonValue(on));
}

void AboutSettingsModel::setBetaUpdates(bool on)
{
    if (session_)
        session_->update(QStringLiteral("betaUpdates"), QJsonValue(on));
}

QString AboutSettingsModel::versionText() const
{
    return tr("Version ") + (session_ ? session_->currentVersion() : QStringLiteral("0"));
}

bool AboutSettingsModel::updateAvailable() const
{
    return session_ && session_->updateVersion().has_value();
}

QString AboutSettingsModel::updateText() const
{
    if (!updateAvailable())
        return {};
    return tr("Update available: v") + *session_->updateVersion();
}

QUrl AboutSettingsModel::downloadUrl() const
{
    return UpdateCheck::downloadPage(betaUpdates());
}

bool AboutSettingsModel::updateChecking() const
{
    return session_ && session_->updateChecking();
}

QString AboutSettingsModel::checkResult() const
{
    if (!session_ || session_->updateChecking() || updateAvailable())
        return {};
    const std::optional<ReleaseFeedAnswer::Problem> outcome = session_->updateCheckOutcome();
    if (!outcome)
        return {};
    const QString host = UpdateCheck::webHost();
    switch (*outcome) {
    case ReleaseFeedAnswer::Problem::none:
        return tr("You're up to date.");
    case ReleaseFeedAnswer::Problem::offline:
        return tr("Couldn't check: no connection to %1.").arg(host);
    case ReleaseFeedAnswer::Problem::unreadable:
        return tr("Couldn't check: %1 sent no version list Vocelle can read.").arg(host);
    case ReleaseFeedAnswer::Problem::noAddress:
        return tr("Couldn't check: this build of Vocelle names no place to check.");
    }
    return {};
}

QString AboutSettingsModel::runningVersionText() const
{
    return tr("A newer Vocelle is installed; this window still runs version %1.").arg(UpdateCheck::currentVersion());
}

void AboutSettingsModel::checkNow()
{
    if (session_)
        session_->checkForUpdatesNow();
}

void AboutSettingsModel::runSetupAgain()
{
    if (session_)
        session_->runSetupAgain();
}

void AboutSettingsModel::announceCopied()
{
    A11yAnnounce::say(tr("Diagnostics copied"), false);
}

QString AboutSettingsModel::checkCaption() const
{
    return tr("About once a day, from") + QLatin1Char(' ') + UpdateCheck::webHost()
        + tr(". Nothing you dictate is sent.");
}

QString AboutSettingsModel::checkExplanation() const
{
    return tr(PlatformWording::aboutCheckExplanationStart)
        + QLatin1Char(' ') + UpdateCheck::webHost()
        + tr(PlatformWording::aboutCheckExplanationEnd);
}

QString AboutSettingsModel::privacyText() const { return Legal::privacy(); }
QString AboutSettingsModel::termsText() const { return Legal::terms(); }
