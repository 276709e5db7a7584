#pragma once

#include <QQuickImageProvider>

// Serves the bundled symbols to QML: "image://symbol/<name>/<rrggbb>" draws
// symbol <name> in that colour at the requested size (24 px when none is
// asked for). An unknown name gives an empty image and a log line.
class SymbolImageProvider : public QQuickImageProvider {
public:
    SymbolImageProvider();

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};
