// axis_scaling_test.cpp: scale choice, significant digits, scale comparison, label formats.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <random>

#include "graph_test_support.h"

namespace korvane::graphics {
namespace {

using testing::GraphTest;

class AxisScalingTest : public GraphTest {};

struct ScaleCase {
    double min, max;
    int32_t intervals;
    double start, step;
    int32_t labelEvery;
    const char* format;
};

// Worked examples of the scale rules (data limits -> scale and label format).
TEST_F(AxisScalingTest, ChoosesThePlainScaleOfTheWorkedExamples) {
    const ScaleCase cases[] = {
        {0, 1, 20, 0, 0.05, 5, "0.00"},       {3.2, 47.8, 25, 0, 2, 5, "#0"},
        {-2.5, 7.3, 25, -5, 0.5, 5, "##0.0"}, {0.013, 0.087, 15, 0, 0.006, 5, "#0.00"},
        {12, 12, 20, 11, 0.1, 5, "#0.0"},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.min << ".." << c.max);
        double min = c.min, max = c.max, start = 99, step = 99;
        int32_t n = 0;
        ChooseAxisScale(min, max, n, start, step);
        EXPECT_EQ(n, c.intervals);
        EXPECT_NEAR(start, c.start, 1e-12);
        EXPECT_NEAR(step, c.step, 1e-12);
        EXPECT_EQ(Graph().LabelEvery, c.labelEvery);
        QString format;
        MakeTickLabelFormat(step, start, n, Graph().LabelEvery, format);
        EXPECT_EQ(format, QString::fromLatin1(c.format));
    }
}

TEST_F(AxisScalingTest, EqualLimitsAreWidenedInPlace) {
    double min = 5, max = 5, start = 0, step = 0;
    AutoScaleAxis(min, max, 20, start, step);
    EXPECT_EQ(min, 4);
    EXPECT_EQ(max, 6);
    // Just above 0..1 the general search runs, not the fixed 0..1 scale. Traced by hand
    // through the rules: 20 x 0.05 needs 0 + 3 digits (0.25), 25 x 0.04 needs 0 + 2 (0.2)
    // and wins; 15, 16 and 24 need more.
    min = 0;
    max = 1.0000001;
    int32_t n = 0;
    ChooseAxisScale(min, max, n, start, step);
    EXPECT_EQ(n, 25);
    EXPECT_EQ(start, 0);
    EXPECT_DOUBLE_EQ(step, 0.04);
}

TEST_F(AxisScalingTest, NothingIsWrittenWithoutIntervalsOrSpan) {
    double start = 7, step = 7;
    double min = 0, max = 1;
    AutoScaleAxis(min, max, 0, start, step);
    min = 3;
    max = 1;
    AutoScaleAxis(min, max, 20, start, step);
    EXPECT_EQ(start, 7);
    EXPECT_EQ(step, 7);
}

TEST_F(AxisScalingTest, CountsSignificantDigits) {
    const struct {
        double v;
        int32_t digits;
    } cases[] = {{0, 0}, {20, 1}, {25, 2}, {0.5, 2}, {-3, 2}, {1, 1}, {100, 1}, {0.3, 2}};
    for (const auto& c : cases) {
        int32_t e = 0, d = -1;
        CountSignificantDigits(c.v, e, d);
        EXPECT_EQ(d, c.digits) << c.v;
    }
}

TEST_F(AxisScalingTest, ZeroTickFoundByRepeatedAddition) {
    // -0.3 + 3 x 0.1 is 2.8E-17, not 0, and still counts as a zero tick; a candidate with
    // fewer digits but no zero tick does not win.
    bool notWorse = false, wins = false;
    CompareAxisScales(-0.3, -0.25, 0.1, 0.1, notWorse, wins, 20, 20);
    EXPECT_FALSE(wins);
    // Against a best axis without a zero tick, a candidate with one wins.
    CompareAxisScales(-0.35, -0.3, 0.1, 0.1, notWorse, wins, 20, 20);
    EXPECT_TRUE(wins);
}

// A tick within rounding of zero is zero, at every scale; every other tick is start + i x step
// as the doubles give it. The first rows are the scales chosen for -1E-06 to 1.3E-06 and for
// -1E-12 to 1.3E-12, whose raw sums at zero are -2.1175823681357508E-22 (once printed as
// "-2.12E-22") and 2.0194839173657902E-28; -0.3 + 3 x 0.1 is 5.6E-17.
TEST_F(AxisScalingTest, TickValueOfZeroIsZeroAtEveryScale) {
    const struct {
        double start, step;
        int32_t i;
        bool zero;
    } cases[] = {
        {-1.0000000000000002e-06, 9.9999999999999995e-08, 10, true},
        {-1.0000000000000002e-06, 9.9999999999999995e-08, 9, false},
        {-1.0000000000000002e-06, 9.9999999999999995e-08, 11, false},
        {-9.9999999999999998e-13, 2.0000000000000006e-13, 5, true},
        {-9.9999999999999998e-13, 2.0000000000000006e-13, 4, false},
        {-7e6, 1e6, 7, true},
        {-6e6, 2e6, 2, false},
        {-0.3, 0.1, 3, true},
        {-0.35, 0.1, 3, false},
        {0.3, 0.25, 2, false},
        {0, 0.05, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.start << " + " << c.i << " x " << c.step);
        const double v = TickValue(c.start, c.step, c.i);
        if (c.zero) {
            EXPECT_EQ(v, 0.0);
            EXPECT_FALSE(std::signbit(v));  // -0 would print as "-0.00E+00"
        } else {
            EXPECT_EQ(v, c.i * c.step + c.start);
        }
    }
    EXPECT_EQ(FormatTickLabel(TickValue(-1.0000000000000002e-06, 9.9999999999999995e-08, 10),
                              QStringLiteral("Scientific")),
              QStringLiteral("0.00E+00"));
}

TEST_F(AxisScalingTest, TickLabelFormats) {
    const struct {
        double step, start;
        int32_t n, every;
        const char* format;
    } cases[] = {
        {0.05, 0.35, 20, 5, "0.00"},
        {0.05, -0.35, 20, 5, "#0.00"},
        {0.000001, 0, 20, 5, "Scientific"},
        {100000, 0, 20, 5, "Scientific"},      // 2,000,000: seven integer digits
        {0.001, 100000, 20, 5, "Scientific"},  // "#####0.000" is ten characters
        {1, 0, 20, 5, "#0"},
        {0.25, 0, 20, 5, "0.00"},
    };
    for (const auto& c : cases) {
        QString format;
        MakeTickLabelFormat(c.step, c.start, c.n, c.every, format);
        EXPECT_EQ(format, QString::fromLatin1(c.format)) << c.step << " " << c.start;
    }
    EXPECT_EQ(FormatTickLabel(12300, QStringLiteral("Scientific")), QStringLiteral("1.23E+04"));
    EXPECT_EQ(FormatTickLabel(2.5, QStringLiteral("#0.0")), QStringLiteral("2.5"));
}

TEST_F(AxisScalingTest, IntervalScale) {
    double min = 2, max = 9, start = 0, step = 0;
    ComputeIntervalScale(min, max, 0, start, step);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(step, 7);
    ComputeIntervalScale(min, max, 7, start, step);
    EXPECT_LE(start, 2);
    EXPECT_GE(start + 7 * step, 9);
}

// Whatever the data, the chosen scale covers it with 15 to 25 intervals and a positive step.
TEST_F(AxisScalingTest, ScaleCoversTheDataWithAtMost25Intervals) {
    std::mt19937_64 random(20261215);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int trial = 0; trial < 3000; ++trial) {
        const double magnitude = std::pow(10.0, std::floor(unit(random) * 16) - 8);
        double a = (unit(random) * 2 - 1) * magnitude;
        double b = a + unit(random) * magnitude * (trial % 3 == 0 ? 0.01 : 3);
        if (trial % 7 == 0) a = 0;  // axes starting at zero are common
        double min = std::min(a, b), max = std::max(a, b);
        const double dataMin = min == max ? min - 1 : min;
        const double dataMax = min == max ? max + 1 : max;
        double start = 0, step = 0;
        int32_t n = 0;
        ChooseAxisScale(min, max, n, start, step);
        SCOPED_TRACE(::testing::Message() << std::setprecision(17) << dataMin << ".." << dataMax);
        ASSERT_GE(n, 15);
        ASSERT_LE(n, 25);
        ASSERT_GT(step, 0);
        // By the scale rules the start may lie up to 0.05 step above the minimum and the
        // end up to 0.04 step short of the maximum.
        ASSERT_LE(start, dataMin + 0.05 * step * (1 + 1e-9));
        ASSERT_GE(start + n * step, dataMax - 0.04 * step * (1 + 1e-9));
    }
}

}  // namespace
}  // namespace korvane::graphics
