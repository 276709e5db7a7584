#include "llm/ModelAvailability.h"

#include <QCoreApplication>
#include <QThread>

ModelAvailability* ModelAvailability::shared()
{
    // Never destroyed: models announce until the very end of the process.
    static ModelAvailability* one = [] {
        auto* made = new ModelAvailability;
        if (QCoreApplication* app = QCoreApplication::instance())
            made->moveToThread(app->thread());
        return made;
    }();
    return one;
}

void ModelAvailability::announce()
{
    ModelAvailability* one = shared();
    if (QThread::currentThread() == one->thread())
        Q_EMIT one->changed();
    else
        QMetaObject::invokeMethod(one, [one] { Q_EMIT one->changed(); }, Qt::QueuedConnection);
}
