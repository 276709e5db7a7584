// The flow layout of chip clouds: measuring and placing, as a table.
#include "ui/kit/FlexWrapLayout.h"

#include <gtest/gtest.h>

namespace {

QList<QSizeF> chips(std::initializer_list<QSizeF> sizes) { return QList<QSizeF>(sizes); }

} // namespace

TEST(FlexWrap, MeasuresAsTheTableSays)
{
    struct Case {
        const char* name;
        std::optional<double> width;
        QList<QSizeF> children;
        QSizeF expected;
    };
    const Case cases[] = {
        {"nothing, finite width", 100.0, {}, {100, 0}},
        {"nothing, unbounded", std::nullopt, {}, {0, 0}},
        {"two share a row, the third wraps", 100.0, chips({{40, 20}, {40, 24}, {40, 18}}), {100, 24 + 8 + 18}},
        {"unbounded width keeps the trailing spacing", std::nullopt, chips({{40, 20}, {40, 20}}), {92, 20}},
        {"a child wider than the row stands alone", 100.0, chips({{150, 30}, {20, 10}}), {100, 30 + 8 + 10}},
        {"exact fit does not wrap", 86.0, chips({{40, 10}, {40, 10}}), {86, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FlexWrapLayout::measure(c.width, c.children, 6, 8), c.expected);
    }
}

TEST(FlexWrap, PlacesRowByRow)
{
    struct Case {
        const char* name;
        QRectF bounds;
        QList<QSizeF> children;
        QList<QPointF> expected;
    };
    const Case cases[] = {
        {"third of three wraps below the taller of the first row", {0, 0, 100, 200},
         chips({{40, 20}, {40, 24}, {40, 18}}), {{0, 0}, {46, 0}, {0, 32}}},
        {"oversized first child at the left edge, the next one wraps", {10, 5, 100, 200},
         chips({{150, 30}, {20, 10}}), {{10, 5}, {10, 43}}},
        {"rows start at the bounds' origin", {20, 30, 60, 100}, chips({{30, 10}, {30, 12}}),
         {{20, 30}, {20, 48}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FlexWrapLayout::place(c.bounds, c.children, 6, 8), c.expected);
    }
}
