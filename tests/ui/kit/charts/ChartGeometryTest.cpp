// The numbers behind the charts, worked out by hand: axis values, where the
// points of a day chart fall (days left out included), bar heights and
// widths, cell shading, and the curves' shapes.
#include "ui/kit/charts/AreaLineChart.h"
#include "ui/kit/charts/ChartGeometry.h"
#include "ui/kit/charts/Charts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void expectNear(const QList<double>& got, const QList<double>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9) << "at " << i;
}

} // namespace

TEST(ChartGeometry, ValueTicksAreAboutThreeRoundSteps)
{
    const struct {
        double max;
        QList<double> ticks;
    } cases[] = {
        {7.3, {0, 5, 10}},           // 7.3 / 3 = 2.43: steps of 5
        {100, {0, 50, 100}},         // 33.3: steps of 50, 100 itself the top
        {2.4, {0, 1, 2, 3}},         // 0.8: steps of 1
        {45, {0, 20, 40, 60}},       // 15: steps of 20
        {1, {0, 0.5, 1}},            // 0.33: steps of 0.5
        {0, {0, 0.5, 1}},            // nothing to show: 0 to 1
        {-2, {0, 0.5, 1}},
    };
    for (const auto& c : cases)
        expectNear(ChartGeometry::valueTicks(c.max, 3), c.ticks);
}

TEST(ChartGeometry, TickLabelsShowOnlyTheDecimalsTheStepNeeds)
{
    EXPECT_EQ(AreaLineChart::tickText(40, 20), "40");
    EXPECT_EQ(AreaLineChart::tickText(0.5, 0.5), "0.5");
    EXPECT_EQ(AreaLineChart::tickText(1, 0.5), "1");
    EXPECT_EQ(AreaLineChart::tickText(0.02, 0.01), "0.02");
}

TEST(ChartGeometry, DayTicksEverySevenDaysFromTheFirst)
{
    EXPECT_EQ(ChartGeometry::dayTicks(30), QList<int>({0, 7, 14, 21, 28}));
    EXPECT_EQ(ChartGeometry::dayTicks(14), QList<int>({0, 7}));
    EXPECT_EQ(ChartGeometry::dayTicks(0), QList<int>());
}

TEST(ChartGeometry, PointsSpreadDaysAcrossThePlotAndLeaveOutHiddenDays)
{
    // Five days over 100 points: a day every 25; values against a top of 4
    // over 50 points of height.
    const QRectF plot(10, 0, 100, 50);
    const QList<double> values {1, 0, 3, 0, 2};
    const QList<QPointF> all = ChartGeometry::plotPoints(values, {}, plot, 4);
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all[0], QPointF(10, 37.5));
    EXPECT_EQ(all[1], QPointF(35, 50));
    EXPECT_EQ(all[4], QPointF(110, 25));

    // Days without a dictation are left out; the others keep their places.
    const QList<QPointF> some = ChartGeometry::plotPoints(values, {true, false, true, false, true}, plot, 4);
    EXPECT_EQ(some, QList<QPointF>({QPointF(10, 37.5), QPointF(60, 12.5), QPointF(110, 25)}));
    // A lone day sits in the middle.
    EXPECT_EQ(ChartGeometry::plotPoints({2}, {}, plot, 4), QList<QPointF>({QPointF(60, 25)}));
}

TEST(ChartGeometry, DayBarsScaleAgainstTheBusiestDay)
{
    QList<qint64> one(14, 0);
    one[13] = 1;
    QList<double> stubs(13, 4.0);
    stubs.append(44);
    expectNear(ChartGeometry::dayBarHeights(one), stubs);
    expectNear(ChartGeometry::dayBarHeights({4, 1, 0}), {44, 11, 4});
    expectNear(ChartGeometry::dayBarHeights({1, 1}), {44, 44});
    EXPECT_TRUE(ChartGeometry::dayBarHeights({}).isEmpty());
    // 14 bars 4 apart across 300: (300 − 13 × 4) / 14 each.
    EXPECT_NEAR(ChartGeometry::dayBarWidth(300, 14), 248.0 / 14, 1e-9);
    EXPECT_EQ(ChartGeometry::dayBarWidth(300, 0), 0);
}

TEST(ChartGeometry, HourAndHeatShading)
{
    QList<qint64> hours(24, 0);
    hours[3] = 1;
    hours[4] = 2;
    hours[5] = 4;
    const QList<double> h = ChartGeometry::hourOpacities(hours);
    EXPECT_NEAR(h[3], 0.4, 1e-9);
    EXPECT_NEAR(h[4], 0.6, 1e-9);
    EXPECT_NEAR(h[5], 1.0, 1e-9);
    EXPECT_NEAR(h[6], 0.06, 1e-9);

    // The weekday map: the busiest cell full, an empty one unshaded.
    QList<qint64> cells(168, 0);
    cells[1 * 24 + 9] = 4;
    cells[2 * 24 + 14] = 1;
    cells[3 * 24 + 9] = 4;
    EXPECT_EQ(ChartGeometry::heatPeak(cells), 4);
    const QList<double> o = ChartGeometry::heatOpacities(cells);
    EXPECT_NEAR(o[1 * 24 + 9], 1.0, 1e-9);
    EXPECT_NEAR(o[3 * 24 + 9], 1.0, 1e-9);
    EXPECT_NEAR(o[2 * 24 + 14], 0.4, 1e-9);
    EXPECT_EQ(o[0], 0.0);
    // All empty: peak 0, nothing shaded; no cells at all: peak 1.
    EXPECT_EQ(ChartGeometry::heatPeak(QList<qint64>(168, 0)), 0);
    EXPECT_EQ(ChartGeometry::heatOpacities(QList<qint64>(168, 0)), QList<double>(168, 0.0));
    EXPECT_EQ(ChartGeometry::heatPeak({}), 1);
}

TEST(ChartGeometry, BarFills)
{
    EXPECT_EQ(ChartGeometry::statBarFill(200, 100, 100), 200);
    EXPECT_EQ(ChartGeometry::statBarFill(200, 25, 100), 50);
    EXPECT_EQ(ChartGeometry::statBarFill(200, 1, 1000), 4); // a sliver still shows
    EXPECT_EQ(ChartGeometry::statBarFill(200, 0, 0), 4);

    // The wait bar: 300 and 100 ms across 202 points (a 2-point gap).
    EXPECT_EQ(ChartGeometry::latencySegments(202, 300, 100), std::make_pair(150.0, 50.0));
    EXPECT_EQ(ChartGeometry::latencySegments(202, 0, 0), std::make_pair(2.0, 2.0));
    EXPECT_EQ(ChartGeometry::latencySegments(202, 1000, 0), std::make_pair(200.0, 2.0));
}

TEST(ChartGeometry, CurvesPassThroughEveryPointAndTheMonotoneOneNeverOvershoots)
{
    const QList<QPointF> points {{0, 50}, {10, 40}, {20, 40}, {30, 0}, {40, 0}};
    for (auto curve : {ChartGeometry::Curve::monotone, ChartGeometry::Curve::cardinal}) {
        const QPainterPath line = ChartGeometry::linePath(points, curve);
        // A move, then one cubic (three elements) per segment.
        ASSERT_EQ(line.elementCount(), 1 + 3 * 4);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(QPointF(line.elementAt(i * 3)), points[i]);
        // The area closes the line down to the baseline.
        const QPainterPath area = ChartGeometry::areaPath(points, curve, 60);
        EXPECT_EQ(area.boundingRect().bottom(), 60);
    }
    // A running total never falls, and its curve never dips or rises past
    // the points on either side of it.
    const QPainterPath monotone = ChartGeometry::linePath(points, ChartGeometry::Curve::monotone);
    for (double t = 0; t <= 1.0; t += 0.01) {
        const QPointF p = monotone.pointAtPercent(t);
        EXPECT_GE(p.y(), -1e-9);
        EXPECT_LE(p.y(), 50 + 1e-9);
    }
    // Between the two equal points the monotone curve stays flat.
    for (double x = 10; x <= 20; x += 1) {
        for (double t = 0; t <= 1.0; t += 0.002) {
            const QPointF p = monotone.pointAtPercent(t);
            if (std::abs(p.x() - x) < 0.05) {
                EXPECT_NEAR(p.y(), 40, 0.05);
            }
        }
    }
}

TEST(ChartGeometry, ChangeChipTexts)
{
    const struct {
        QVariant pct;
        const char* text;
        const char* spoken;
    } cases[] = {
        {12.4, "+12%", "12 percent up"},
        {-3.6, "-4%", "-4 percent down"},
        {0.3, "+0%", "0 percent up"},
        {-0.3, "0%", "0 percent down"},
        {QVariant(), "\u2014", "no change"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Charts::deltaText(c.pct), QString::fromUtf8(c.text));
        EXPECT_EQ(Charts::deltaSpoken(c.pct), QString::fromUtf8(c.spoken));
    }
}

TEST(AreaLineChart, PublishesWhatItDraws)
{
    AreaLineChart chart;
    QFont font;
    font.setPixelSize(10);
    chart.setLabelFont(font);
    chart.setSize({300, 92});
    chart.setDayAxis(true);
    QList<qreal> values(30, 0.0);
    QList<bool> shown(30, false);
    QStringList names;
    for (int i = 0; i < 30; ++i)
        names.append(QStringLiteral("D%1").arg(i));
    for (int i : {2, 3, 10, 29}) {
        values[i] = 1.5 + i / 10.0;
        shown[i] = true;
    }
    chart.setValues(values);
    chart.setShown(shown);
    chart.setDayNames(names);

    // Four dictation days, at their places on a 30-day axis; the top value
    // (4.4) gets an axis of 0, 2, 4, 6.
    const QRectF plot = chart.plotArea();
    EXPECT_GT(plot.left(), 0);
    EXPECT_LE(plot.right(), 300);
    EXPECT_LT(plot.bottom(), 92);
    ASSERT_EQ(chart.points().size(), 4);
    EXPECT_NEAR(chart.points()[1].x(), plot.left() + plot.width() * 3 / 29, 1e-9);
    EXPECT_NEAR(chart.points()[3].x(), plot.right(), 1e-9);
    EXPECT_NEAR(chart.points()[3].y(), plot.bottom() - 4.4 / 6 * plot.height(), 1e-9);
    EXPECT_EQ(chart.valueTicks(), QList<qreal>({0, 2, 4, 6}));
    EXPECT_EQ(chart.valueLabels(), QStringList({"0", "2", "4", "6"}));
    EXPECT_NEAR(chart.valueTickYs().first(), plot.bottom(), 1e-9);
    EXPECT_NEAR(chart.valueTickYs().last(), plot.top(), 1e-9);
    EXPECT_EQ(chart.dayTicks(), QList<int>({0, 7, 14, 21, 28}));
    EXPECT_EQ(chart.dayLabels(), QStringList({"D0", "D7", "D14", "D21", "D28"}));

    // Without a date axis the plot reaches further down; no day marks.
    const double withAxis = plot.bottom();
    chart.setDayAxis(false);
    EXPECT_GT(chart.plotArea().bottom(), withAxis);
    EXPECT_TRUE(chart.dayTicks().isEmpty());
}

// Qt 6.8 hands a C++ list that went through QML over with every item
// wrapped in a QVariant of its own; the charts read through that.
TEST(Charts, ReadListsWhoseItemsQmlWrapped)
{
    const auto wrapped = [](const QVariantList& items) {
        QVariantList out;
        for (const QVariant& v : items)
            out.append(QVariant(QMetaType::fromType<QVariant>(), &v));
        return out;
    };
    const QVariantList counts = wrapped({0, 2, 4});
    ASSERT_EQ(counts[1].metaType(), QMetaType::fromType<QVariant>());
    const Charts charts;
    EXPECT_EQ(charts.dayBarHeights(counts), charts.dayBarHeights({0, 2, 4}));
    EXPECT_EQ(charts.heatPeak(counts), 4);
    EXPECT_EQ(charts.hourOpacities(counts), charts.hourOpacities({0, 2, 4}));
    EXPECT_EQ(charts.heatOpacities(counts), charts.heatOpacities({0, 2, 4}));

    AreaLineChart chart;
    chart.setValuesValue(wrapped({1.5, 0.0, 2.5}));
    chart.setShownValue(wrapped({true, false, true}));
    EXPECT_EQ(chart.values(), QList<qreal>({1.5, 0.0, 2.5}));
    EXPECT_EQ(chart.shown(), QList<bool>({true, false, true}));
}
