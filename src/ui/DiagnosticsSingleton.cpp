#include "ui/DiagnosticsSingleton.h"

// A first report: the version only.
DiagnosticsSingleton::DiagnosticsSingleton(QObject* parent)
    : QObject(parent)
{
}

DiagnosticsSingleton* DiagnosticsSingleton::create(QQmlEngine*, QJSEngine*)
{
    return new DiagnosticsSingleton;
}

QString DiagnosticsSingleton::report()
{
    return QStringLiteral("Version: ") + QStringLiteral(VOCELLE_VERSION);
}

QUrl DiagnosticsSingleton::mailUrl(const QString&)
{
    return {};
}
