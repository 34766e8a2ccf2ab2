// cox_plots_test.cpp: the Cox survival, hazard and log-log graphs on a recording canvas: which
// graphs a sub-group choice draws, their legends and axis titles, and the individual curves of
// a two-valued predictor drawn at its own values.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/cox/cox_plots_window.h"
#include "graphics/graph_state.h"
#include "tests/graphics/graph_test_support.h"
#include "tests/support/recording_canvases.h"

namespace korvane::analyses::cox {
namespace {

using graphics::RecordingGraphCanvas;
using platform::metafile::WmfPrimitive;

class CoxPlots : public graphics::testing::GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        korvane::testing::RecordGraphCanvases(canvases);
        // Eight observations in two strata; the two-valued term takes the values 2 and 5.
        model.n = 8;
        model.m = 2;
        model.b = {std::log(2.0) / 3, 0.1};
        model.terms = {
            {QStringLiteral("Dose"), 2, {QStringLiteral("2"), QStringLiteral("5")}, {2, 5}},
            {QStringLiteral("Age"), 99, {}, {}}};
        model.covariates = {{2, 5, 2, 5, 2, 5, 5, 2}, {1, 2, 3, 4, 5, 6, 7, 8}};
        const double times[] = {1, 2, 3, 4, 5, 6, 7, 8};
        const int32_t strata[] = {1, 1, 1, 1, 2, 2, 2, -1};
        for (int32_t i = 0; i < 8; ++i) {
            CoxObservationRow row;
            row.time = times[i];
            row.event = i % 3 == 2 ? 0 : 1;
            row.stratum = strata[i];
            row.hazardRatio = 1;
            model.rows.push_back(row);
        }
    }
    std::vector<std::shared_ptr<RecordingGraphCanvas>> Draw(const QString& text) {
        canvases.clear();
        std::vector<CoxBaselineRecord> recs = MakeBaselineRecords(model);
        const int32_t strata = EstimateCoxBaseline(recs);
        std::sort(recs.begin(), recs.end(), [](const auto& a, const auto& b) {
            return a.ObservationNumber < b.ObservationNumber;
        });
        DrawCoxSurvivalPlots(nullptr, model, recs, strata, text, true, true);
        return canvases;
    }
    static QStringList Texts(const RecordingGraphCanvas& c) {
        QStringList t;
        for (const WmfPrimitive& p : c.primitives())
            if (p.kind == WmfPrimitive::Kind::Text) t << p.text;
        return t;
    }
    CoxModelState model;
    korvane::testing::RecordedCanvases canvases;
};

TEST_F(CoxPlots, SubGroupChoices) {
    struct Case {
        const char* text;
        size_t graphs;
        std::vector<const char*> legend;  // labels that must show
        const char* yTitle;
    } cases[] = {
        {"None", 2, {}, "Survival Probability (baseline)"},
        {"", 2, {}, "Survival Probability (baseline)"},
        {"strata", 2, {"Stratum 1", "Stratum 2"}, "Survival Probability (baseline)"},
        {"dose", 3, {"Dose=2", "Dose=5"}, "Survival Probability (individual)"},
        {"Age", 2, {}, "Survival Probability (baseline)"},  // not two-valued
        {"Weight", 2, {}, "Survival Probability (baseline)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto drawn = Draw(QString::fromLatin1(c.text));
        ASSERT_EQ(drawn.size(), c.graphs);
        const QStringList texts = Texts(*drawn[0]);
        EXPECT_TRUE(texts.contains(QStringLiteral("Survival Plot (Cox regression)")));
        EXPECT_TRUE(texts.contains(QString::fromLatin1(c.yTitle)));
        EXPECT_TRUE(Texts(*drawn[1]).contains(QStringLiteral("Hazard Plot (Cox regression)")));
        for (const char* label : c.legend) EXPECT_TRUE(texts.contains(QString::fromLatin1(label)));
        // The excluded observation's stratum is never a legend entry.
        EXPECT_FALSE(texts.contains(QStringLiteral("Stratum -1")));
        if (c.legend.empty()) {
            EXPECT_FALSE(texts.contains(QStringLiteral("Stratum 1")));
        }
        if (c.graphs == 3) {
            EXPECT_TRUE(Texts(*drawn[2]).contains(
                QStringLiteral("Log-log plot (parallel groups if hazards proportional)")));
        }
    }
}

TEST_F(CoxPlots, IndividualCurvesUseThePredictorsOwnValues) {
    // An individual at value v has survival S0^exp(v b): with b = ln 2 / 3 the values 2 and 5
    // raise S0 to 2^(2/3) and 2^(5/3). The log-log plot, drawn last, takes its data limits
    // from -ln(-ln S) of those individual values.
    const auto drawn = Draw(QStringLiteral("Dose"));
    ASSERT_EQ(drawn.size(), 3u);
    std::vector<CoxBaselineRecord> recs = MakeBaselineRecords(model);
    EstimateCoxBaseline(recs);
    double low = 1e300, high = -1e300;
    for (const CoxBaselineRecord& r : recs) {
        if (r.StratumNumber < 0) continue;
        const double v = model.covariates[0][size_t(r.ObservationNumber - 1)];
        const double s = std::pow(r.Survival, std::pow(2.0, v / 3));
        if (!(s > 0 && s < 1)) continue;
        low = std::min(low, -std::log(-std::log(s)));
        high = std::max(high, -std::log(-std::log(s)));
    }
    EXPECT_NEAR(graphics::Scale().YDataMin, low, 1e-12);
    EXPECT_NEAR(graphics::Scale().YDataMax, high, 1e-12);
}

}  // namespace
}  // namespace korvane::analyses::cox
