#include "ui/kit/FlexWrapLayout.h"

#include <algorithm>
#include <limits>

namespace FlexWrapLayout {

QSizeF measure(std::optional<double> proposedWidth, const QList<QSizeF>& children, double spacing,
               double lineSpacing)
{
    const double w = proposedWidth.value_or(std::numeric_limits<double>::infinity());
    double x = 0, y = 0, r = 0;
    for (const QSizeF& child : children) {
        if (x > 0 && x + child.width() > w) {
            y += r + lineSpacing;
            x = 0;
            r = 0;
        }
        r = std::max(r, child.height());
        x += child.width() + spacing;
    }
    return {proposedWidth ? w : x, y + r};
}

QList<QPointF> place(const QRectF& bounds, const QList<QSizeF>& children, double spacing, double lineSpacing)
{
    QList<QPointF> out;
    out.reserve(children.size());
    double x = bounds.left(), y = bounds.top(), r = 0;
    for (const QSizeF& child : children) {
        if (x > bounds.left() && x + child.width() > bounds.right()) {
            x = bounds.left();
            y += r + lineSpacing;
            r = 0;
        }
        out.append({x, y});
        r = std::max(r, child.height());
        x += child.width() + spacing;
    }
    return out;
}

} // namespace FlexWrapLayout
