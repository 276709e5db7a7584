#include "ui/kit/charts/ChartGeometry.h"

#include <algorithm>
#include <cmath>

namespace ChartGeometry {

QList<double> valueTicks(double maxValue, int desired)
{
    if (!(maxValue > 0))
        maxValue = 1;
    desired = std::max(desired, 1);
    const double raw = maxValue / desired;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double normal = raw / magnitude;
    const double factor = normal <= 1 ? 1 : normal <= 2 ? 2 : normal <= 5 ? 5 : 10;
    const double step = factor * magnitude;
    // Guard against the last step landing a hair short of the top.
    const int steps = int(std::ceil(maxValue / step - 1e-9));
    QList<double> ticks;
    for (int i = 0; i <= steps; ++i)
        ticks.append(i * step);
    return ticks;
}

QList<int> dayTicks(int count, int stride)
{
    QList<int> out;
    for (int i = 0; i < count; i += std::max(stride, 1))
        out.append(i);
    return out;
}

QList<QPointF> plotPoints(const QList<double>& values, const QList<bool>& shown, const QRectF& plot, double top)
{
    QList<QPointF> out;
    const qsizetype n = values.size();
    const double dx = n > 1 ? plot.width() / double(n - 1) : 0;
    const double scale = top > 0 ? plot.height() / top : 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (!shown.isEmpty() && (i >= shown.size() || !shown[i]))
            continue;
        const double x = n > 1 ? plot.left() + dx * double(i) : plot.center().x();
        out.append({x, plot.bottom() - values[i] * scale});
    }
    return out;
}

namespace {

double sign(double v)
{
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// Tangents of a monotone cubic through the points (Steffen's method).
QList<double> monotoneTangents(const QList<QPointF>& p)
{
    const qsizetype n = p.size();
    QList<double> t(n, 0.0);
    QList<double> secant(std::max<qsizetype>(n - 1, 0), 0.0);
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const double h = p[i + 1].x() - p[i].x();
        secant[i] = h != 0 ? (p[i + 1].y() - p[i].y()) / h : 0;
    }
    for (qsizetype i = 1; i + 1 < n; ++i) {
        const double h0 = p[i].x() - p[i - 1].x();
        const double h1 = p[i + 1].x() - p[i].x();
        const double s0 = secant[i - 1];
        const double s1 = secant[i];
        const double mid = h0 + h1 != 0 ? (s0 * h1 + s1 * h0) / (h0 + h1) : 0;
        t[i] = (sign(s0) + sign(s1)) * std::min({std::abs(s0), std::abs(s1), 0.5 * std::abs(mid)});
    }
    // The ends bend no more than the neighbouring segment asks for.
    if (n > 2) {
        t[0] = (3 * secant[0] - t[1]) / 2;
        t[n - 1] = (3 * secant[n - 2] - t[n - 2]) / 2;
    } else if (n == 2) {
        t[0] = t[1] = secant[0];
    }
    return t;
}

void appendCurve(QPainterPath& path, const QList<QPointF>& p, Curve curve)
{
    const qsizetype n = p.size();
    if (n == 2) {
        path.lineTo(p[1]);
        return;
    }
    if (curve == Curve::monotone) {
        const QList<double> t = monotoneTangents(p);
        for (qsizetype i = 0; i + 1 < n; ++i) {
            const double third = (p[i + 1].x() - p[i].x()) / 3;
            path.cubicTo(QPointF(p[i].x() + third, p[i].y() + third * t[i]),
                QPointF(p[i + 1].x() - third, p[i + 1].y() - third * t[i + 1]), p[i + 1]);
        }
        return;
    }
    // Cardinal spline, tension 0.5: the ends repeat their own point.
    constexpr double k = (1 - 0.5) / 6;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const QPointF& before = p[std::max<qsizetype>(i - 1, 0)];
        const QPointF& after = p[std::min<qsizetype>(i + 2, n - 1)];
        path.cubicTo(p[i] + k * (p[i + 1] - before), p[i + 1] - k * (after - p[i]), p[i + 1]);
    }
}

} // namespace

QPainterPath linePath(const QList<QPointF>& points, Curve curve)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    appendCurve(path, points, curve);
    return path;
}

QPainterPath areaPath(const QList<QPointF>& points, Curve curve, double baseline)
{
    QPainterPath path;
    if (points.size() < 2)
        return path;
    path.moveTo(points.first().x(), baseline);
    path.lineTo(points.first());
    appendCurve(path, points, curve);
    path.lineTo(points.last().x(), baseline);
    path.closeSubpath();
    return path;
}

QList<double> dayBarHeights(const QList<qint64>& counts, double full, double least)
{
    qint64 top = 0;
    for (qint64 c : counts)
        top = std::max(top, c);
    const double scale = top >= 2 ? double(top) : 1.0;
    QList<double> out;
    out.reserve(counts.size());
    for (qint64 c : counts)
        out.append(std::max(double(c) / scale * full, least));
    return out;
}

double dayBarWidth(double width, int count, double spacing)
{
    if (count <= 0)
        return 0;
    return std::max(0.0, (width - (count - 1) * spacing) / count);
}

QList<double> hourOpacities(const QList<qint64>& counts)
{
    qint64 top = 0;
    for (qint64 c : counts)
        top = std::max(top, c);
    const double largest = top < 2 ? 1.0 : double(top);
    QList<double> out;
    out.reserve(24);
    for (int h = 0; h < 24; ++h) {
        const qint64 c = h < counts.size() ? counts[h] : 0;
        out.append(c == 0 ? 0.06 : double(c) * 0.8 / largest + 0.2);
    }
    return out;
}

qint64 heatPeak(const QList<qint64>& cells)
{
    if (cells.isEmpty())
        return 1;
    return *std::max_element(cells.begin(), cells.end());
}

QList<double> heatOpacities(const QList<qint64>& cells)
{
    const double peak = double(std::max<qint64>(heatPeak(cells), 1));
    QList<double> out;
    out.reserve(cells.size());
    for (qint64 c : cells)
        out.append(c > 0 ? 0.2 + double(c) * 0.8 / peak : 0.0);
    return out;
}

double statBarFill(double width, qint64 value, qint64 maxValue)
{
    return std::max(width * double(value) / double(std::max<qint64>(maxValue, 1)), 4.0);
}

std::pair<double, double> latencySegments(double width, qint64 transcribeMs, qint64 cleanupMs)
{
    const double room = std::max(width - 2, 0.0);
    const double total = double(std::max<qint64>(transcribeMs + cleanupMs, 1));
    return {std::max(room * double(transcribeMs) / total, 2.0), std::max(room * double(cleanupMs) / total, 2.0)};
}

} // namespace ChartGeometry
