#include "ui/theme/SymbolImageProvider.h"

#include "platform/SymbolIcons.h"

#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

SymbolImageProvider::SymbolImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage SymbolImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const qsizetype slash = id.lastIndexOf(QLatin1Char('/'));
    const QString name = slash < 0 ? id : id.left(slash);
    QColor color(Qt::black);
    if (slash >= 0) {
        const QColor asked(QLatin1Char('#') + id.mid(slash + 1));
        if (asked.isValid())
            color = asked;
    }
    const int w = requestedSize.width() > 0 ? requestedSize.width() : 24;
    const int h = requestedSize.height() > 0 ? requestedSize.height() : w;
    if (size)
        *size = QSize(w, h);
    const QByteArray svg = SymbolIcons::svg(name, color);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (svg.isEmpty()) {
        std::fprintf(stderr, "[Vocelle] Symbol \"%s\" is not bundled.\n", qPrintable(name));
        return image;
    }
    QSvgRenderer renderer(svg);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p);
    return image;
}
