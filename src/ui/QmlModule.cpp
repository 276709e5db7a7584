#include "ui/QmlModule.h"

#include <QQmlEngine>

namespace QmlModule {

void prepare(QQmlEngine& engine)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

QUrl mainWindow()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Vocelle/Main.qml"));
}

} // namespace QmlModule
