// survival_plots_test.cpp: the Kaplan-Meier graphs on a recording canvas: five graphs with
// their titles, a legend only for several groups, a 7-unit tick at every censoring-only time
// that has a point, no point where the hazard has no value, and no graph without points.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/survival/survival_plots_window.h"
#include "tests/graphics/graph_test_support.h"
#include "tests/support/recording_canvases.h"

namespace korvane::analyses::survival {
namespace {

using graphics::RecordingGraphCanvas;
using platform::metafile::WmfPrimitive;

ProductLimitTable Group(int32_t g, const std::vector<double>& t, const std::vector<double>& e) {
    std::vector<double> gr(t.size() + 1, g), tt{0}, ee{0};
    tt.insert(tt.end(), t.begin(), t.end());
    ee.insert(ee.end(), e.begin(), e.end());
    return SortSurvivalTimes(SortSurvivalRecords(gr, tt, ee, int32_t(t.size())), g);
}

class SurvivalPlots : public graphics::testing::GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        korvane::testing::RecordGraphCanvases(canvases);
    }
    // Lines of 7 units straight up (y down on the canvas) from the end of a step of the curve.
    static int Ticks(const RecordingGraphCanvas& c) {
        std::vector<std::pair<QPoint, QPoint>> lines;
        for (const WmfPrimitive& p : c.primitives())
            if (p.kind == WmfPrimitive::Kind::Line) lines.emplace_back(p.points[0], p.points[1]);
        int n = 0;
        for (const auto& [a, b] : lines) {
            if (a.x() != b.x() || a.y() - b.y() != 7) continue;
            for (const auto& [c0, c1] : lines)
                if (c1 == a && c0 != c1) {
                    ++n;
                    break;
                }
        }
        return n;
    }
    static QStringList Texts(const RecordingGraphCanvas& c) {
        QStringList t;
        for (const WmfPrimitive& p : c.primitives())
            if (p.kind == WmfPrimitive::Kind::Text) t << p.text;
        return t;
    }
    korvane::testing::RecordedCanvases canvases;
};

TEST_F(SurvivalPlots, FiveGraphsWithTicksAndLegend) {
    // Group A: deaths at 1 and 3, a censoring alone at 2; group B: deaths at 2 and 4, the last
    // one emptying the risk set.
    const std::vector<ProductLimitTable> tables = {Group(1, {1, 2, 3, 5}, {1, 0, 1, 0}),
                                                   Group(2, {2, 4}, {1, 1})};
    struct Case {
        bool ticks;
        int expected;  // ticks in each graph
    };
    for (const Case& c : {Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(c.ticks);
        canvases.clear();
        DrawSurvivalPlots(tables, {QStringLiteral("A"), QStringLiteral("B")}, c.ticks, false,
                          nullptr);
        ASSERT_EQ(canvases.size(), 5u);
        const char* titles[] = {"Survival Plot (PL estimates)", "Hazard Plot", "Log Hazard Plot",
                                "Lognormal Survival Plot", "Hazard Rate Plot"};
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(titles[i]);
            EXPECT_TRUE(canvases[size_t(i)]->finished());
            const QStringList texts = Texts(*canvases[size_t(i)]);
            EXPECT_TRUE(texts.contains(QString::fromLatin1(titles[i])));
            EXPECT_TRUE(texts.contains(QStringLiteral("A")));
            EXPECT_TRUE(texts.contains(QStringLiteral("B")));
            // The censorings at 2 (group A, S = 2/3) and 5 (S = 1/3): both have a point in
            // every graph, t > 0, 0 < S < 1 and H > 0.
            EXPECT_EQ(Ticks(*canvases[size_t(i)]), 2 * c.expected);
        }
    }
    // A graph with no point in any group is left out: without deaths the log hazard and
    // lognormal plots (H = 0, S = 1), without records every graph. The others are drawn and
    // closed.
    struct Empty {
        ProductLimitTable table;
        std::vector<QString> titles;
    };
    const Empty empties[] = {
        {Group(1, {2, 5}, {0, 0}),
         {"Survival Plot (PL estimates)", "Hazard Plot", "Hazard Rate Plot"}},
        {Group(1, {}, {}), {}},
    };
    for (const Empty& e : empties) {
        canvases.clear();
        DrawSurvivalPlots({e.table}, {QStringLiteral("A")}, true, false, nullptr);
        ASSERT_EQ(canvases.size(), e.titles.size());
        for (size_t i = 0; i < e.titles.size(); ++i) {
            EXPECT_TRUE(canvases[i]->finished());
            EXPECT_TRUE(Texts(*canvases[i]).contains(e.titles[i]));
        }
    }
    // One group: no legend.
    canvases.clear();
    DrawSurvivalPlots({tables[0]}, {QStringLiteral("A")}, true, false, nullptr);
    ASSERT_EQ(canvases.size(), 5u);
    EXPECT_FALSE(Texts(*canvases[0]).contains(QStringLiteral("A")));
}

}  // namespace
}  // namespace korvane::analyses::survival
