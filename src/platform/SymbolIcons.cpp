#include "platform/SymbolIcons.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace SymbolIcons {

namespace {
QString resourcePath(const QString& name)
{
    return QStringLiteral(":/symbols/") + name + QStringLiteral(".svg");
}
} // namespace

bool has(const QString& name)
{
    return !name.isEmpty() && QFile::exists(resourcePath(name));
}

QByteArray svg(const QString& name, const QColor& color)
{
    if (!has(name))
        return {};
    QFile f(resourcePath(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray data = f.readAll();
    data.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    return data;
}

QIcon icon(const QString& name, const QColor& color)
{
    const QByteArray data = svg(name, color);
    if (data.isEmpty())
        return {};
    QSvgRenderer renderer(data);
    if (!renderer.isValid())
        return {};
    QIcon result;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        renderer.render(&p);
        p.end();
        result.addPixmap(pm);
    }
    return result;
}

} // namespace SymbolIcons
