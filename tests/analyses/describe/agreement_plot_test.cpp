// agreement_plot_test.cpp: the agreement plot draws the two limits in red across the plot, the
// mean difference in black between them, one marker per pair, and an axis reaching both limits.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "analyses/describe/agreement_plot_window.h"
#include "graphics/graph_drawing.h"
#include "tests/graphics/graph_test_support.h"

namespace korvane::analyses::describe {
namespace {

using graphics::testing::GraphTest;
using platform::metafile::WmfPrimitive;

class AgreementPlot : public GraphTest {
protected:
    AgreementPlotData Data() const {
        AgreementPlotData d;
        d.means = {9.9, 12.6, 9.45, 11.1, 12.55, 10.8, 11.9, 10.65};
        d.differences = {0.4, -0.6, 0.7, 0.6, 0.9, -0.2, 0.6, 0.9};
        d.meanDifference = 0.4125;
        // R 4.2: mean(d) + c(-1, 1) * qnorm(0.975) * sd(d); wider than every difference.
        d.lower = -0.642647896368981;
        d.upper = 1.467647896368982;
        d.confidence = 0.95;
        d.title0 = QStringLiteral("A");
        d.title1 = QStringLiteral("B");
        return d;
    }
    // The full-width horizontal lines of one pen colour above the X axis, as their y.
    std::vector<int> WideLines(uint32_t colour) const {
        const graphics::GraphState& g = graphics::Graph();
        std::vector<int> ys;
        for (const auto& p : drawnOf(WmfPrimitive::Kind::Line))
            if (p.state.pen.color == colour && p.points[0].y() == p.points[1].y() &&
                p.points[0].x() == g.PlotLeft && p.points[1].x() == g.PlotLeft + g.PlotWidth &&
                p.points[0].y() != g.PlotBottom)
                ys.push_back(p.points[0].y());
        return ys;
    }
};

TEST_F(AgreementPlot, LimitsInRedMeanInBlackAndTheAxisReachesBothLimits) {
    ASSERT_TRUE(DrawAgreementPlot(Data()));
    const std::vector<int> red = WideLines(255), black = WideLines(0);
    ASSERT_EQ(red.size(), 2u);
    ASSERT_EQ(black.size(), 1u);
    const int upper = red[0], lower = red[1], mean = black[0];
    EXPECT_GT(upper, mean);
    EXPECT_GT(mean, lower);
    // The mean line sits where the mean difference lies between the limits (to a unit).
    const double share = (0.4125 + 0.642647896368981) / (1.467647896368982 + 0.642647896368981);
    EXPECT_NEAR(mean, lower + share * (upper - lower), 1.0);
    const graphics::AxisScale& s = graphics::Scale();
    EXPECT_LE(s.YScaleStart, -0.642647896368981);
    EXPECT_GE(s.YScaleEnd, 1.467647896368982);
    EXPECT_LE(s.XScaleStart, 9.45);
    EXPECT_GE(s.XScaleEnd, 12.6);

    bool titled = false, x = false, y = false;
    for (const auto& p : drawnOf(WmfPrimitive::Kind::Text)) {
        titled |= p.text == QStringLiteral("mean difference \u00b1 95% limits of agreement");
        x |= p.text == "Mean ((A + B) / 2)";
        y |= p.text == "Difference (A - B)";
    }
    EXPECT_TRUE(titled);
    EXPECT_TRUE(x);
    EXPECT_TRUE(y);
    EXPECT_FALSE(graphics::Graph().Open) << "the metafile is closed for the report";
}

TEST_F(AgreementPlot, AllBlackDrawsTheLimitsBlack) {
    graphics::Graph().Options.AllBlack = 1;
    ASSERT_TRUE(DrawAgreementPlot(Data()));
    EXPECT_TRUE(WideLines(255).empty());
    EXPECT_EQ(WideLines(0).size(), 3u);
}

TEST_F(AgreementPlot, NothingToDrawWithoutPairsOrLimits) {
    AgreementPlotData d = Data();
    d.upper = 3E+300;  // one pair: no spread, no limits
    EXPECT_FALSE(DrawAgreementPlot(d));
    d = Data();
    d.means.clear();
    d.differences.clear();
    EXPECT_FALSE(DrawAgreementPlot(d));
    EXPECT_FALSE(graphics::Graph().Open);
}

}  // namespace
}  // namespace korvane::analyses::describe
