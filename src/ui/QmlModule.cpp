#include "ui/QmlModule.h"

#include "ui/SymbolImageProvider.h"

#include <QQmlEngine>

namespace QmlModule {

void prepare(QQmlEngine& engine)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
}

QUrl mainWindow()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Vocelle/Main.qml"));
}

QUrl hudView()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Vocelle/windows/HUDView.qml"));
}

} // namespace QmlModule
