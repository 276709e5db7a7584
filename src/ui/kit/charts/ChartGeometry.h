#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <array>
#include <utility>

// The numbers behind the small charts of the home and statistics screens:
// where the points and bars go, how tall and how shaded they are, which
// values the axes mark. Pure functions, so they are checked without drawing.
namespace ChartGeometry {

// How a line runs through its points: a monotone cubic (never overshoots
// between two points) or a cardinal spline of tension 0.5.
enum class Curve { monotone, cardinal };

// About `desired` round values (steps of 1, 2 or 5 times a power of ten)
// from 0 up to the first one at or above `maxValue`. A chart whose values are
// all 0 or less gets the axis of 0 to 1.
QList<double> valueTicks(double maxValue, int desired = 3);

// Indices of the days that get a mark on a date axis of `count` days: the
// first day and every `stride`-th one after it.
QList<int> dayTicks(int count, int stride = 7);

// One point per shown day inside `plot`: day i of `values.size()` days at
// its share of the width (the first day on the left edge, the last on the
// right), value v at v / `top` of the height above the bottom edge. Days whose
// `shown` flag is false are left out; an empty `shown` shows every day.
QList<QPointF> plotPoints(const QList<double>& values, const QList<bool>& shown, const QRectF& plot, double top);

// The line through `points`, left to right.
QPainterPath linePath(const QList<QPointF>& points, Curve curve);
// The line closed down to `baseline`: the area under it.
QPainterPath areaPath(const QList<QPointF>& points, Curve curve, double baseline);

// Day bars: each max(value / scale × 44, 4) high, scale the largest value
// when that is 2 or more, else 1.
QList<double> dayBarHeights(const QList<qint64>& counts, double full = 44, double least = 4);
// Width of each of `count` equal bars across `width`, `spacing` apart.
double dayBarWidth(double width, int count, double spacing = 4);

// The home screen's hour strip: opacity of each hour's cell, 0.06 for an
// hour without dictations, else count × 0.8 ÷ largest + 0.2 (largest below 2
// taken as 1).
QList<double> hourOpacities(const QList<qint64>& counts);

// The weekday × hour map: the largest count of its cells, 1 without cells.
qint64 heatPeak(const QList<qint64>& cells);
// Opacity of each cell's accent fill: 0.2 + c × 0.8 ÷ peak for a count c
// above 0; 0 for an empty cell, which takes the plain cell colour instead.
QList<double> heatOpacities(const QList<qint64>& cells);

// The filled part of a bar `width` wide: its share value ÷ max(maxValue, 1),
// at least 4 so the smallest count still shows.
double statBarFill(double width, qint64 value, qint64 maxValue);

// The two segments of the wait bar across `width` (their 2-point gap
// included): each at its share of the total wait, at least 2 wide.
std::pair<double, double> latencySegments(double width, qint64 transcribeMs, qint64 cleanupMs);

} // namespace ChartGeometry
