#include "ui/kit/FlexWrap.h"

#include "ui/kit/FlexWrapLayout.h"

FlexWrap::FlexWrap(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, false);
}

void FlexWrap::setSpacing(qreal spacing)
{
    if (spacing == spacing_)
        return;
    spacing_ = spacing;
    Q_EMIT spacingChanged();
    polish();
}

void FlexWrap::setLineSpacing(qreal lineSpacing)
{
    if (lineSpacing == lineSpacing_)
        return;
    lineSpacing_ = lineSpacing;
    Q_EMIT lineSpacingChanged();
    polish();
}

QList<QQuickItem*> FlexWrap::laidOut() const
{
    QList<QQuickItem*> out;
    for (QQuickItem* child : childItems())
        if (child->isVisible())
            out.append(child);
    return out;
}

void FlexWrap::watch(QQuickItem* child)
{
    connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish, Qt::UniqueConnection);
    connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish, Qt::UniqueConnection);
    connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish, Qt::UniqueConnection);
}

void FlexWrap::itemChange(ItemChange change, const ItemChangeData& data)
{
    if (change == ItemChildAddedChange) {
        watch(data.item);
        polish();
    } else if (change == ItemChildRemovedChange) {
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void FlexWrap::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void FlexWrap::updatePolish()
{
    const QList<QQuickItem*> items = laidOut();
    QList<QSizeF> sizes;
    sizes.reserve(items.size());
    for (QQuickItem* item : items)
        sizes.append({item->implicitWidth(), item->implicitHeight()});

    setImplicitWidth(FlexWrapLayout::measure(std::nullopt, sizes, spacing_, lineSpacing_).width());
    const bool bounded = widthValid() || width() > 0;
    const std::optional<double> proposal = bounded ? std::optional<double>(width()) : std::nullopt;
    setImplicitHeight(FlexWrapLayout::measure(proposal, sizes, spacing_, lineSpacing_).height());

    const QRectF bounds(0, 0, bounded ? width() : implicitWidth(), height());
    const QList<QPointF> at = FlexWrapLayout::place(bounds, sizes, spacing_, lineSpacing_);
    for (qsizetype i = 0; i < items.size(); ++i) {
        items[i]->setPosition(at[i]);
        items[i]->setSize(sizes[i]);
    }
}
