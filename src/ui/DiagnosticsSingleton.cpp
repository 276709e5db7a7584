#include "ui/DiagnosticsSingleton.h"

#include "shell/Diagnostics.h"
#include "app/DictationModel.h"

#include <QtQml/qqml.h>

DiagnosticsSingleton* DiagnosticsSingleton::create(QQmlEngine* engine, QJSEngine*)
{
    static DiagnosticsSingleton* instance = new DiagnosticsSingleton;
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    instance->engine_ = engine;
    return instance;
}

QString DiagnosticsSingleton::report() const
{
    DictationModel* model = nullptr;
    if (engine_) {
        const int type = qmlTypeId("Vocelle", 1, 0, "DictationModel");
        if (type >= 0)
            model = engine_->singletonInstance<DictationModel*>(type);
    }
    return model ? Diagnostics::report(*model) : Diagnostics::report(Diagnostics::Snapshot {});
}

QUrl DiagnosticsSingleton::mailUrl(const QString& body) const
{
    return Diagnostics::mailURL(body).value_or(QUrl());
}
