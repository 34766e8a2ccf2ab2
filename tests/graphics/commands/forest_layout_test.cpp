// forest_layout_test.cpp: the forest plots' row and axis arithmetic: the ratio axis's ends
// from its candidate ticks, tick labels, mappings, row heights, squares, the label margin and
// the value texts.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/forest_layout.h"

#include <gtest/gtest.h>

#include "numeric/proportion_intervals.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/regional_symbols.h"
#include "tests/support/test_values.h"

namespace korvane::graphics {
namespace {

using korvane::testing::M;

TEST(ForestLayout, LogAxisEndsFromTheCandidateTicks) {
    struct Case {
        double min, max, start, end;
    };
    const Case cases[] = {
        {0.3, 4, 0.2, 5},
        {0.3, 7, 0.2, 10},
        {0.5, 2, 0.5, 2},  // values on candidates keep them
        {1.5, 3, 1, 5},
        {2.5, 9, 2, 10},
        {5e-9, 3, 1e-8, 5},    // below every candidate: the first
        {0.3, 2e8, 0.2, 1e8},  // beyond every candidate: the last
        // Every value on one candidate: the neighbouring candidates, so the axis has a length.
        {1, 1, 0.5, 2},
        // Past the candidates at both ends the axis still runs upwards.
        {2e8, 3e8, 1e8, 1e9},
        {1e-9, 1e-9, 1e-9, 1e-8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.min << " .. " << c.max);
        const ForestLogAxis a = ChooseForestLogAxis(c.min, c.max);
        EXPECT_DOUBLE_EQ(a.start, c.start);
        EXPECT_DOUBLE_EQ(a.end, c.end);
    }
}

TEST(ForestLayout, TickLabelsScientificOutsideAThousandfold) {
    platform::runtime::SetDecimalSymbol(QStringLiteral("."));
    const std::pair<double, const char*> cases[] = {
        {0.001, "0.001"},  {0.5, "0.5"},       {1000, "1000"},    {1e-5, "1.00E-05"},
        {1e5, "1.00E+05"}, {1e-8, "1.00E-08"}, {1e8, "1.00E+08"},
    };
    for (const auto& [tick, label] : cases) EXPECT_EQ(ForestLogTickLabel(tick), label) << tick;
}

TEST(ForestLayout, MappingsAcrossThePlot) {
    // ln(0.2) / ln(25) = -1/2: the ratio 1 lies half-way across 150..1050.
    const ForestXMapping log = MakeForestXMapping(true, 0.2, 5, 150, 900);
    EXPECT_EQ(log.x0, 600);
    EXPECT_EQ(log.x(1), 600);
    EXPECT_EQ(log.x(0.2), 150);
    EXPECT_EQ(log.x(5), 1050);
    const ForestXMapping linear = MakeForestXMapping(false, -1, 1, 150, 900);
    EXPECT_EQ(linear.x0, 600);
    EXPECT_EQ(linear.x(0.5), 825);
    // No length (typed ends that meet) maps like a range of 1 instead of dividing by 0.
    EXPECT_EQ(MakeForestXMapping(false, 2, 2, 150, 900).x(3), 1050);
}

TEST(ForestLayout, RowGeometryAndSquares) {
    struct Row {
        int32_t slot, bands, height, centre, top, half;
    };
    const Row rows[] = {
        {1, 4, 600, 75, 150, 50},
        {3, 11, 640, 145, 175, 20},  // 145.45, 174.55, 30 / 1.5
        {1, 8, 600, 38, 75, 25},     // 37.5 goes to the even 38; 37 / 1.5 = 24.7
        {1, 4, 500, 62, 125, 42},    // 62.5 goes to the even 62
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.slot << " of " << r.bands);
        const ForestRow g = ForestRowGeometry(r.slot, r.bands, r.height);
        EXPECT_EQ(g.centre, r.centre);
        EXPECT_EQ(g.top, r.top);
        EXPECT_EQ(g.half, r.half);
    }
    struct Square {
        double weight, largest;
        int32_t half, side;
    };
    const Square squares[] = {
        {8, 8, 13, 22},  // (2 x 13 + 5) x 0.7 = 21.7
        {4, 8, 10, 10},  // (10 + 5) x 0.7 = 10.5, to the even 10
        {0, 8, 13, 4},   // 3.5 to the even 4: the smallest square
        {M, 8, 13, 4},   // no weight
        {0, 0, 13, 4},   // every weight 0
        {M, -M, 13, 4},  // every weight missing
    };
    for (const Square& s : squares)
        EXPECT_EQ(ForestSquareSide(s.weight, s.largest, s.half), s.side) << s.weight;
}

TEST(ForestLayout, LabelMarginGrowsOnlyPastThePlotLeft) {
    int32_t margin = 0;
    WidenForestMargin(margin, 125, 150);  // needs 155: 155 - 150 - 5
    EXPECT_EQ(margin, 0);
    WidenForestMargin(margin, 200, 150);  // needs 230 > 150
    EXPECT_EQ(margin, 75);
    WidenForestMargin(margin, 100, 150);  // needs 130 < 225
    EXPECT_EQ(margin, 75);
}

TEST(ForestLayout, ValueTextsTakeTheirDecimalsFromTheSmallestValue) {
    platform::runtime::SetDecimalSymbol(QStringLiteral("."));
    double reference = M;
    for (double v : {1.25, 0.0, M, 0.004, 3.1}) NarrowForestReference(reference, v);
    EXPECT_EQ(reference, 0.004);
    EXPECT_EQ(ForestValueText(1.25, 0.004, 3.1, reference), "1.250 (0.004, 3.100)");
    EXPECT_EQ(ForestValueText(2, 0, numeric::InfinityCode, M), "2.00 (0.00, infinity)");
    EXPECT_EQ(ForestValueText(2, M, 5, 0.0005), "2.0000 (*, 5.0000)");
}

}  // namespace
}  // namespace korvane::graphics
