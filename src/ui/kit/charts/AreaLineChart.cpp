#include "ui/kit/charts/AreaLineChart.h"

#include "ui/kit/QmlLists.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

AreaLineChart::AreaLineChart(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &AreaLineChart::inputChanged, this, &AreaLineChart::relayout);
    connect(this, &AreaLineChart::lookChanged, this, [this] { update(); });
    relayout();
}

void AreaLineChart::setValues(const QList<qreal>& values)
{
    if (values_ == values)
        return;
    values_ = values;
    Q_EMIT inputChanged();
}

void AreaLineChart::setShown(const QList<bool>& shown)
{
    if (shown_ == shown)
        return;
    shown_ = shown;
    Q_EMIT inputChanged();
}

QVariantList AreaLineChart::valuesValue() const
{
    QVariantList out;
    for (qreal v : values_)
        out.append(v);
    return out;
}

void AreaLineChart::setValuesValue(const QVariantList& values)
{
    setValues(QmlLists::numbers(values));
}

QVariantList AreaLineChart::shownValue() const
{
    QVariantList out;
    for (bool v : shown_)
        out.append(v);
    return out;
}

void AreaLineChart::setShownValue(const QVariantList& shown)
{
    setShown(QmlLists::flags(shown));
}

void AreaLineChart::setDayNames(const QStringList& names)
{
    if (dayNames_ == names)
        return;
    dayNames_ = names;
    Q_EMIT inputChanged();
}

void AreaLineChart::setCurve(Curve curve)
{
    if (curve_ == curve)
        return;
    curve_ = curve;
    Q_EMIT inputChanged();
}

void AreaLineChart::setDayAxis(bool on)
{
    if (dayAxis_ == on)
        return;
    dayAxis_ = on;
    Q_EMIT inputChanged();
}

void AreaLineChart::setTint(const QColor& c)
{
    if (tint_ == c)
        return;
    tint_ = c;
    Q_EMIT lookChanged();
}

void AreaLineChart::setFillTop(qreal v)
{
    if (fillTop_ == v)
        return;
    fillTop_ = v;
    Q_EMIT lookChanged();
}

void AreaLineChart::setFillBottom(qreal v)
{
    if (fillBottom_ == v)
        return;
    fillBottom_ = v;
    Q_EMIT lookChanged();
}

void AreaLineChart::setLineWidth(qreal v)
{
    if (lineWidth_ == v)
        return;
    lineWidth_ = v;
    Q_EMIT lookChanged();
}

void AreaLineChart::setLabelFont(const QFont& f)
{
    if (labelFont_ == f)
        return;
    labelFont_ = f;
    Q_EMIT inputChanged();
}

void AreaLineChart::setLabelColor(const QColor& c)
{
    if (labelColor_ == c)
        return;
    labelColor_ = c;
    Q_EMIT lookChanged();
}

void AreaLineChart::setGridColor(const QColor& c)
{
    if (gridColor_ == c)
        return;
    gridColor_ = c;
    Q_EMIT lookChanged();
}

void AreaLineChart::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        relayout();
}

QString AreaLineChart::tickText(double value, double step)
{
    if (step >= 1 && std::floor(step) == step)
        return QString::number(qint64(std::llround(value)));
    const int decimals = std::clamp(int(std::ceil(-std::log10(step) - 1e-9)), 1, 6);
    QString text = QString::number(value, 'f', decimals);
    // 0.50 reads 0.5, 2.50 reads 2.5; a whole value keeps no fraction.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

void AreaLineChart::relayout()
{
    double top = 0;
    for (qsizetype i = 0; i < values_.size(); ++i) {
        if (shown_.isEmpty() || (i < shown_.size() && shown_[i]))
            top = std::max(top, double(values_[i]));
    }
    valueTicks_ = ChartGeometry::valueTicks(top, 3);
    const double domainTop = valueTicks_.last();
    const double step = valueTicks_.size() > 1 ? valueTicks_[1] - valueTicks_[0] : 1;
    valueLabels_.clear();
    const QFontMetricsF metrics(labelFont_);
    double labelWidth = 0;
    for (double v : std::as_const(valueTicks_)) {
        valueLabels_.append(tickText(v, step));
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(valueLabels_.last()));
    }
    const double half = std::ceil(metrics.height() / 2);
    const double left = std::ceil(labelWidth) + 6;
    const double bottom = dayAxis_ ? std::ceil(metrics.height()) + 4 : half;
    plot_ = QRectF(left, half, std::max(width() - left - 2, 0.0), std::max(height() - half - bottom, 0.0));

    points_ = ChartGeometry::plotPoints(values_, shown_, plot_, domainTop);
    valueTickYs_.clear();
    for (double v : std::as_const(valueTicks_))
        valueTickYs_.append(plot_.bottom() - v / domainTop * plot_.height());

    dayTicks_.clear();
    dayTickXs_.clear();
    dayLabels_.clear();
    if (dayAxis_) {
        const qsizetype n = values_.size();
        dayTicks_ = ChartGeometry::dayTicks(int(n), 7);
        for (int i : std::as_const(dayTicks_)) {
            dayTickXs_.append(n > 1 ? plot_.left() + plot_.width() * i / double(n - 1) : plot_.center().x());
            dayLabels_.append(dayNames_.value(i));
        }
    }
    Q_EMIT geometryUpdated();
    update();
}

void AreaLineChart::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QFontMetricsF metrics(labelFont_);
    painter->setFont(labelFont_);

    // Grid lines and their labels; with large text on a short chart, every
    // other label, so they never overlap.
    const double tickGap = valueTickYs_.size() > 1 ? std::abs(valueTickYs_[0] - valueTickYs_[1]) : plot_.height();
    const qsizetype labelStride = tickGap < metrics.height() ? 2 : 1;
    for (qsizetype i = 0; i < valueTicks_.size(); ++i) {
        const double y = std::round(valueTickYs_[i]) + 0.5;
        painter->setPen(QPen(gridColor_, 1));
        painter->drawLine(QPointF(plot_.left(), y), QPointF(plot_.right(), y));
        if (i % labelStride != 0)
            continue;
        painter->setPen(labelColor_);
        const QRectF box(0, y - metrics.height() / 2, plot_.left() - 6, metrics.height());
        painter->drawText(box, Qt::AlignRight | Qt::AlignVCenter, valueLabels_[i]);
    }
    for (qsizetype i = 0; i < dayTicks_.size(); ++i) {
        const double x = std::round(dayTickXs_[i]) + 0.5;
        painter->setPen(QPen(gridColor_, 1));
        painter->drawLine(QPointF(x, plot_.top()), QPointF(x, plot_.bottom()));
        painter->setPen(labelColor_);
        const double w = metrics.horizontalAdvance(dayLabels_[i]);
        const double left = std::clamp(x - w / 2, 0.0, std::max(width() - w, 0.0));
        painter->drawText(QRectF(left, plot_.bottom() + 4, w + 1, metrics.height()), Qt::AlignLeft | Qt::AlignTop,
            dayLabels_[i]);
    }

    const ChartGeometry::Curve curve
        = curve_ == Curve::Monotone ? ChartGeometry::Curve::monotone : ChartGeometry::Curve::cardinal;
    // A smooth line may swing a little past its points: keep it on the plot.
    painter->save();
    painter->setClipRect(plot_.adjusted(-lineWidth_, -lineWidth_, lineWidth_, lineWidth_ / 2));
    if (points_.size() >= 2) {
        QLinearGradient fill(0, plot_.top(), 0, plot_.bottom());
        QColor top = tint_;
        top.setAlphaF(float(tint_.alphaF() * fillTop_));
        QColor bottom = tint_;
        bottom.setAlphaF(float(tint_.alphaF() * fillBottom_));
        fill.setColorAt(0, top);
        fill.setColorAt(1, bottom);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawPath(ChartGeometry::areaPath(points_, curve, plot_.bottom()));
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(tint_, lineWidth_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPath(ChartGeometry::linePath(points_, curve));
    } else if (points_.size() == 1) {
        // A lone day has no line to draw: mark it with a dot.
        painter->setPen(Qt::NoPen);
        painter->setBrush(tint_);
        painter->drawEllipse(points_.first(), lineWidth_ * 1.5, lineWidth_ * 1.5);
    }
    painter->restore();
}
