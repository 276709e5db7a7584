// Operations the settings pages call beyond `update`.
#include "app/DictationModel.h"

void DictationModel::setWhisperModel(const QString& name)
{
    if (session_ != SessionKind::idle || busy_)
        return;
    Config::set(QStringLiteral("whisperlineModel"), name);
    reloadConfig();
    engine_ = services_.makeEngine(name);
    loadCurrentModel();
}

void DictationModel::suspendHotKeys(bool suspended)
{
    services_.hotKeys->setSuspended(suspended);
}

QString DictationModel::currentVersion() const
{
    const QString version = services_.shell->currentVersion();
    return version.isEmpty() ? QStringLiteral("0") : version;
}

void DictationModel::runSetupAgain()
{
    setShowOnboarding(true);
}
