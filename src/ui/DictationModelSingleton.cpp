#include "ui/DictationModelSingleton.h"

namespace {

DictationModel* provided = nullptr;

} // namespace

void DictationModelSingleton::provide(DictationModel* model)
{
    provided = model;
}

DictationModel* DictationModelSingleton::create(QQmlEngine*, QJSEngine*)
{
    Q_ASSERT(provided);
    QJSEngine::setObjectOwnership(provided, QJSEngine::CppOwnership);
    return provided;
}
