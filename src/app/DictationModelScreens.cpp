// What the list screens ask of the session beyond its published state.
#include "app/DictationModel.h"

#include "storage/History.h"

void DictationModel::reloadHistory()
{
    setHistory(History::load());
}

bool DictationModel::cleanupModelAvailable()
{
    return services_.languageModel && services_.languageModel->modelAvailable();
}
