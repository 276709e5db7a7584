// What the list screens ask of the session beyond its published state.
#include "app/DictationModel.h"

bool DictationModel::cleanupModelAvailable()
{
    return services_.languageModel && services_.languageModel->modelAvailable();
}
