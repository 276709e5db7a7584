#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

// The wrapping flow of chip clouds: children in order, left to right, a new
// row when the next child would pass the right edge. Children keep their
// ideal size; one wider than the row gets a row of its own and overflows it.
namespace FlexWrapLayout {

// The size the children need for a proposed width (none: unbounded).
QSizeF measure(std::optional<double> proposedWidth, const QList<QSizeF>& children, double spacing,
               double lineSpacing);

// Top-left corner of each child inside `bounds`.
QList<QPointF> place(const QRectF& bounds, const QList<QSizeF>& children, double spacing, double lineSpacing);

} // namespace FlexWrapLayout
