#include "ui/screens/home/HomeScreenModel.h"

#include "app/HotKeyCommand.h"
#include "platform/CommandHotKeyService.h"
#include "platform/FileManager.h"
#include "platform/portal/PortalHotKeyService.h"

#include "platform/PlatformWording.h"
#include "platform/SettingsTool.h"
#include "app/Stats.h"
#include "insertion/PermissionCheck.h"
#include "insertion/SecureInput.h"
#include "llm/CleanupStyles.h"
#include "llm/ModelAvailability.h"
#include "ui/screens/stats/StatsScreenModel.h"

#include <QLocale>

namespace {

const QString dash = QStringLiteral("\u2014");

PermissionProblem problemNamed(const QString& name)
{
    return name == QLatin1String("microphone") ? PermissionProblem::microphone : PermissionProblem::accessibility;
}

} // namespace

HomeScreenModel::HomeScreenModel(QObject* parent)
    : QObject(parent)
{
    // The on-device model finished downloading (or went away) meanwhile.
    connect(ModelAvailability::shared(), &ModelAvailability::changed, this, &HomeScreenModel::recomputeRestyle);
    recomputeFigures();
}

void HomeScreenModel::setModel(DictationModel* model)
{
    if (model_ == model)
        return;
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (model_) {
        connect(model_, &DictationModel::historyChanged, this, &HomeScreenModel::recomputeFigures);
        connect(model_, &DictationModel::configChanged, this, &HomeScreenModel::recomputeFigures);
        connect(model_, &DictationModel::derivedChanged, this, &HomeScreenModel::recomputeFigures);
        connect(model_, &DictationModel::secureInputHolderChanged, this, &HomeScreenModel::recomputeBanners);
        connect(model_, &DictationModel::configChanged, this, &HomeScreenModel::recomputeBanners);
        connect(model_, &DictationModel::recleaningChanged, this, &HomeScreenModel::recomputeRestyle);
        connect(model_, &DictationModel::modelReadyChanged, this, &HomeScreenModel::recomputeRestyle);
        connect(model_, &DictationModel::statusChanged, this, &HomeScreenModel::recomputeRestyle);
        connect(model_, &DictationModel::historyChanged, this, &HomeScreenModel::recomputeLatest);
        connect(model_, &DictationModel::lastFinalChanged, this, &HomeScreenModel::recomputeLatest);
    }
    if (CommandHotKeyService* commands = CommandHotKeyService::published())
        connect(commands, &CommandHotKeyService::commandHeard, this, &HomeScreenModel::bannersChanged,
                Qt::UniqueConnection);
    if (PortalHotKeyService* portal = PortalHotKeyService::active())
        connect(portal, &PortalHotKeyService::bindingChanged, this, &HomeScreenModel::bannersChanged,
                Qt::UniqueConnection);
    recomputeFigures();
    recomputeBanners();
    reloadStyles();
    recomputeLatest();
    Q_EMIT modelChanged();
}

void HomeScreenModel::setTimeZone(const QTimeZone& zone)
{
    zone_ = zone;
    recomputeFigures();
}

QString HomeScreenModel::speakingText(qint64 wpm)
{
    return wpm < 1 ? dash : QString::number(wpm);
}

QString HomeScreenModel::endToEndText(qint64 wpm, qint64 typingWpm)
{
    return wpm < 1 ? dash : QStringLiteral("%1 / %2").arg(wpm).arg(typingWpm);
}

void HomeScreenModel::recomputeFigures()
{
    static const QList<HistoryEntry> none;
    const QList<HistoryEntry>& history = model_ ? model_->history() : none;
    const qint64 typingWpm = model_ ? model_->config().typingWpm : 0;
    qint64 words = 0;
    for (const HistoryEntry& e : history)
        words += e.words;
    dictations_ = QString::number(history.size());
    wordsDictated_ = QLocale().toString(words);
    // Worked out as the statistics screen does, so the two agree.
    const StatsScreenModel::VsTyping vs
        = StatsScreenModel::vsTyping(history, typingWpm, model_ ? model_->speedMultiplier() : 0);
    timeSaved_ = vs.timeSaved;
    fasterThanTyping_ = vs.faster;
    speakingSpeed_ = speakingText(Stats::speakingWPM(history));
    endToEnd_ = endToEndText(Stats::pipelineWPM(history), typingWpm);
    hasHistory_ = !history.isEmpty();
    const std::array<qint64, 24> hours = Stats::hourCounts(history, zone_);
    hourCounts_ = QList<int>(hours.begin(), hours.end());
    speakMinutes_ = Stats::speakMinutes(history);
    procMinutes_ = Stats::procMinutes(history);
    Q_EMIT figuresChanged();
}

void HomeScreenModel::recomputeBanners()
{
    std::optional<QString> message;
    if (model_)
        message = SecureInput::message(model_->secureInputHolder(), model_->secureInputFragileShortcuts());
    secureInputMessage_ = message.value_or(QString());
    Q_EMIT bannersChanged();
}

void HomeScreenModel::reloadStyles()
{
    styleNames_.clear();
    styleModes_.clear();
    for (const CleanupStyles::Choice& c : CleanupStyles::pickable()) {
        styleNames_.append(c.name);
        styleModes_.append(c.mode);
    }
    Q_EMIT stylesChanged();
    recomputeRestyle();
}

void HomeScreenModel::recomputeRestyle()
{
    const bool enabled = model_ && !model_->recleaning() && model_->languageModelAvailable();
    if (enabled == restyleEnabled_)
        return;
    restyleEnabled_ = enabled;
    Q_EMIT restyleChanged();
}

void HomeScreenModel::recomputeLatest()
{
    QString id;
    if (model_ && !model_->history().isEmpty() && model_->history().first().text == model_->lastFinal())
        id = model_->history().first().id;
    latestEntryId_ = id;
    Q_EMIT latestChanged();
}

void HomeScreenModel::restyle(int index)
{
    if (!model_ || index < 0 || index >= styleModes_.size())
        return;
    model_->recleanLatest(styleModes_[index]);
}

// Texts reworded for this desktop: there are no per-application privacy
// switches here, so the banners say what is really missing and what helps.
bool HomeScreenModel::shortcutSetupNeeded() const
{
    // Where the desktop's global shortcuts hold the keys, or on X11 where
    // Vocelle holds them, there is nothing to add; without the commands on
    // the bus a binding could not reach us anyway.
    return CommandHotKeyService::published()
        && HotKeyCommand::currentRoute() == HotKeyCommand::KeyRoute::bindingsToAdd;
}

QString HomeScreenModel::shortcutSetupMessage() const
{
    return tr(PlatformWording::homeShortcutSetup);
}

QString HomeScreenModel::sessionBusMessage() const
{
    return model_ && !model_->sessionBusConnected() ? tr(PlatformWording::noSessionBus) : QString();
}

QString HomeScreenModel::sessionBusTitle() const
{
    return tr(PlatformWording::noSessionBusTitle);
}

HomeScreenModel::PermissionBanner HomeScreenModel::permissionBanner(PermissionProblem problem,
                                                                    const PermissionCheck::DesktopAccess& access,
                                                                    bool soundSettings)
{
    PermissionBanner banner;
    if (problem == PermissionProblem::microphone) {
        banner.title = tr("Vocelle can\u2019t hear you");
        banner.message = PermissionCheck::advice(problem, {});
        banner.canOpenSettings = soundSettings;
        return banner;
    }
    // Where the keys still go in (X11 without the accessibility bus), only
    // what checks and mends the pastes is off.
    const bool keysGoIn = access.xServer && access.xTest;
    banner.title = keysGoIn ? tr("Vocelle can\u2019t check its pastes") : tr("Vocelle can\u2019t paste into other apps");
    banner.message = keysGoIn ? PermissionCheck::advice(problem, access) : PermissionCheck::message(problem, access);
    // Only the desktop's accessibility switch is ours to turn, through the
    // accessibility bus.
    banner.canOpenSettings = access.accessibilityBus && !access.accessibilityOn;
    return banner;
}

HomeScreenModel::PermissionBanner HomeScreenModel::currentBanner(const QString& problem)
{
    const PermissionProblem p = problemNamed(problem);
    return permissionBanner(p, p == PermissionProblem::microphone ? PermissionCheck::DesktopAccess {} : PermissionCheck::probe(),
                            SettingsTool::command(SettingsTool::Pane::sound).has_value());
}

QString HomeScreenModel::permissionTitle(const QString& problem) const
{
    return currentBanner(problem).title;
}

QString HomeScreenModel::permissionMessage(const QString& problem) const
{
    return currentBanner(problem).message;
}

bool HomeScreenModel::canOpenSettings(const QString& problem) const
{
    return currentBanner(problem).canOpenSettings;
}

void HomeScreenModel::openSettings(const QString& problem) const
{
    PermissionCheck::openSettings(problemNamed(problem));
}

void HomeScreenModel::revealCrashReport() const
{
    if (!model_ || !model_->crashReport().isLocalFile())
        return;
    FileManager::reveal(model_->crashReport().toLocalFile());
}
