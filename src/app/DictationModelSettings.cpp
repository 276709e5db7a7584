// Operations the settings pages call beyond `update`.
#include "app/DictationModel.h"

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
