#include "ui/DiagnosticsSingleton.h"

#include "shell/Diagnostics.h"
#include "ui/DictationModelSingleton.h"

DiagnosticsSingleton* DiagnosticsSingleton::create(QQmlEngine*, QJSEngine*)
{
    static DiagnosticsSingleton* instance = new DiagnosticsSingleton;
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

QString DiagnosticsSingleton::report() const
{
    if (DictationModel* model = DictationModelSingleton::create(nullptr, nullptr))
        return Diagnostics::report(*model);
    return Diagnostics::report(Diagnostics::Snapshot{});
}

QUrl DiagnosticsSingleton::mailUrl(const QString& body) const
{
    return Diagnostics::mailURL(body).value_or(QUrl());
}
