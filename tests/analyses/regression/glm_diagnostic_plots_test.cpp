// glm_diagnostic_plots_test.cpp: the logistic influence statistics against R, and the logistic
// and Poisson diagnostic graphs drawn from a hand-filled model.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "analyses/regression/glm_diagnostic_plots_window.h"
#include "analyses/regression/glm_diagnostics_computation.h"
#include "analyses/regression/regression_window.h"
#include "graphics/graph_state.h"
#include "platform/metafile/graph_canvas.h"
#include "platform/richtext/rich_text_box.h"
#include "tests/support/recording_canvases.h"
#include "tests/support/started_program.h"

namespace korvane::analyses::regression {
namespace {

// R 4.x: x = 1:5, n = c(10, 12, 10, 15, 10), y = c(1, 3, 5, 10, 9);
// f = glm(cbind(y, n - y) ~ x, family = binomial): fitted(f) * n, residuals(f, "deviance"),
// hatvalues(f).
GlmModelState FivePatterns() {
    GlmModelState s;
    s.ObservationCount = 5;
    s.PredictorCount = 1;
    s.ParameterCount = 2;
    s.ResidualDf = 3;
    // One value for each pattern: the intercept has no column here and shows only in
    // ParameterCount, so 5 patterns less 2 parameters give the 3 residual degrees of freedom.
    s.Design = {1, 2, 3, 4, 5};
    s.Labels = {QStringLiteral("y"), QStringLiteral("x")};
    s.Responses = {1, 3, 5, 10, 9};
    s.Trials = {10, 12, 10, 15, 10};
    s.PriorWeights = {1, 1, 1, 1, 1};
    // Expected event counts, not probabilities: pattern 4 expects 10.63 events in 15 trials, a
    // probability of 0.709. Each must therefore be read together with Trials at the same index.
    s.Fitted = {1.05033239822337, 2.92538162061330, 4.69636640560321, 10.62979273406018,
                8.69812684149993};
    s.DevianceResiduals = {-0.0522873415009602, 0.0500258548354878, 0.1922121443002148,
                           -0.3532176842817977, 0.2941013612819194};
    // The leverages add up to 2, the parameter count, as the diagonal of a hat matrix must; the
    // three statistics built on h depend on this set belonging to the fitted values above.
    s.Leverages = {0.412218751542806, 0.433805876464339, 0.255363672760675, 0.488735466553560,
                   0.409876232678620};
    return s;
}

TEST(LogisticDiagnostics, AgainstR) {
    // R: c = residuals(f, "pearson"), h = hatvalues(f), d the deviance residual:
    // c^2 h / (1 - h)^2, c^2 h / (1 - h), d^2 + c^2 h / (1 - h), c^2 / (1 - h).
    const double pearson[5] = {-0.0519135574269295, 0.0501684849718954, 0.1923898154087236,
                               -0.3578737629086631, 0.2836790697108347};
    // Pattern 1 traced: c^2 = 0.0026950 and 1 - h = 0.5877812, so c^2 / (1 - h) = 0.0045851
    // (chi2), times h = 0.0018901 (betaStd), divided by 1 - h again = 0.0032156 (beta). Adding d^2
    // = 0.0027340 to betaStd gives 0.0046240 (deviance).
    const double beta[5] = {0.00321556927555151, 0.00340585918236681, 0.01704648468924583,
                            0.23946510808079413, 0.09471551202185674};
    const double betaStd[5] = {0.00189005132328426, 0.00192837745464606, 0.01269343175134141,
                               0.12243001675962857, 0.05589387477811153};
    const double deviance[5] = {0.00462401740452229, 0.00443096360666736, 0.04963894016782799,
                                0.24719274924902429, 0.14238948548598959};
    const double chi2[5] = {0.00458506876800336, 0.00444525433902136, 0.04970727282434413,
                            0.25050364693803462, 0.13636768937011615};
    const LogisticDiagnostics d = ComputeLogisticDiagnostics(FivePatterns());
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(d.Pearson[i], pearson[i], 1e-12) << i;
        EXPECT_NEAR(d.DeltaBeta[i], beta[i], 1e-12) << i;
        EXPECT_NEAR(d.DeltaBetaStd[i], betaStd[i], 1e-12) << i;
        EXPECT_NEAR(d.DeltaDeviance[i], deviance[i], 1e-12) << i;
        EXPECT_NEAR(d.DeltaChiSquare[i], chi2[i], 1e-12) << i;
    }
    EXPECT_NEAR(d.Probability[3], 10.62979273406018 / 15, 1e-15);
}

TEST(LogisticDiagnostics, UndefinedRowsAreLeftOutAndWeightsScale) {
    GlmModelState s = FivePatterns();
    // All 10 trials expected to be events: the binomial variance n p (1 - p) is 0, so the Pearson
    // residual and what is built on it have no value, while the probability itself still does.
    s.Fitted[0] = 10;    // fitted at probability 1
    s.Leverages[1] = 1;  // no finite statistic
    s.Leverages[2] = 0;  // delta chi-square 0 / 0
    // The flag and the weight are set together; the other weights stay 1, so only the last row can
    // show the scaling, by the square root of 4.
    s.UseWeights = true;
    s.PriorWeights[4] = 4;  // the Pearson residual doubles
    const LogisticDiagnostics d = ComputeLogisticDiagnostics(s);
    EXPECT_EQ(d.Probability[0], 1);
    for (const std::vector<double>* v :
         {&d.Pearson, &d.DeltaBeta, &d.DeltaBetaStd, &d.DeltaDeviance, &d.DeltaChiSquare})
        EXPECT_EQ((*v)[0], MissingValue);
    // With h = 1 the divisor 1 - h is 0, and the result has to be the missing value rather than an
    // infinity.
    EXPECT_EQ(d.DeltaBeta[1], MissingValue);
    EXPECT_EQ(d.DeltaChiSquare[1], MissingValue);
    EXPECT_EQ(d.DeltaBeta[2], 0);
    EXPECT_EQ(d.DeltaChiSquare[2], MissingValue);
    // At leverage 0 the term c^2 h / (1 - h) vanishes, which leaves the squared deviance residual
    // alone, about 0.0369.
    EXPECT_NEAR(d.DeltaDeviance[2], 0.1922121443002148 * 0.1922121443002148, 1e-15);
    EXPECT_NEAR(d.Pearson[4], 2 * 0.2836790697108347, 1e-12);
}

// Intercept, dose (0.5, 1, 2) and sex (0, 1).
GlmModelState PoissonModel(bool intercept) {
    GlmModelState s;
    s.ObservationCount = 6;
    s.PredictorCount = 2;
    s.HasIntercept = intercept;
    s.ParameterCount = intercept ? 3 : 2;
    // Stored row by row, dose then sex, with no column for the intercept: the value of row r and
    // column c is at 2r + c, so sex takes the odd indexes.
    s.Design = {0.5, 0, 1, 0, 2, 0, 0.5, 1, 1, 1, 2, 1};
    s.Labels = {QStringLiteral("events"), QStringLiteral("dose"), QStringLiteral("sex")};
    s.Responses = {2, 3, 6, 1, 4, 8};
    s.Fitted = {1.8, 3.1, 5.9, 1.4, 3.6, 8.2};
    s.DevianceResiduals = {0.15, -0.06, 0.04, -0.35, 0.2, -0.07};
    return s;
}

// Runs the plot commands inside a started program while every graph canvas is recorded, so that a
// test can read back the texts and markers drawn instead of comparing pictures.
class GlmPlots : public korvane::testing::StartedProgramTest {
protected:
    void SetUp() override {
        StartedProgramTest::SetUp();
        korvane::testing::RecordGraphCanvases(canvases);
    }
    void TearDown() override {
        // The factory goes back to its default before the base class tears down, so that nothing
        // draws into canvases once this fixture is gone.
        graphics::SetGraphCanvasFactory({});
        StartedProgramTest::TearDown();
    }
    // The texts are kept whole, one entry per primitive, so contains() in the tests matches a
    // complete title or label, not a part of one.
    QStringList Texts(size_t c) const {
        QStringList t;
        for (const auto& p : canvases.at(c)->primitives())
            if (p.kind == platform::metafile::WmfPrimitive::Kind::Text) t << p.text;
        return t;
    }
    // Counts ellipses, which equals the number of plotted rows only while markers are the only
    // ellipses in the graph.
    int Markers(size_t c) const {
        int n = 0;
        for (const auto& p : canvases.at(c)->primitives())
            n += p.kind == platform::metafile::WmfPrimitive::Kind::Ellipse;
        return n;
    }
    // Indexed in drawing order. A test that runs a second command clears it first, so that sizes
    // and indexes refer to that run alone.
    korvane::testing::RecordedCanvases canvases;
};

TEST_F(GlmPlots, LogisticGraphsInOrder) {
    RegressionWindow w;
    w.setProperty("Tag", QStringLiteral("Logistic"));
    GlmModelState s = FivePatterns();
    s.Fitted[0] = 10;  // fitted at probability 1: in no graph
    w.Model() = s;
    RunLogisticDiagnosticPlots(w);
    // Four statistics against probability, then the same four against leverage. A wrong count ends
    // the test here, before the indexes below are used.
    ASSERT_EQ(canvases.size(), 8u);
    EXPECT_TRUE(Texts(0).contains("Delta Beta vs. Event Probability (pi)"));
    EXPECT_TRUE(Texts(1).contains("Delta Beta Std vs. Event Probability (pi)"));
    EXPECT_TRUE(Texts(2).contains("Delta Deviance vs. Event Probability (pi)"));
    EXPECT_TRUE(Texts(3).contains(
        "Delta Chi-square (delta beta as marker size) vs. Event Probability (pi)"));
    EXPECT_TRUE(Texts(4).contains("Delta Beta vs. Leverage (Hi)"));
    EXPECT_TRUE(Texts(7).contains("Delta Chi-square vs. Leverage (Hi)"));
    EXPECT_TRUE(Texts(7).contains("Leverage (Hi)"));
    // The row fitted at 1 is in no graph: four markers each.
    for (size_t c : {0u, 1u, 2u, 4u, 5u, 6u, 7u}) EXPECT_EQ(Markers(c), 4) << c;
    // U+FFFC is the object replacement character that stands for an embedded object in text: one
    // for each graph in the output.
    EXPECT_EQ(w.Out()->text().count(QChar(0xFFFC)), 8);

    canvases.clear();
    // Only the degrees of freedom change, so the refusal must come from them and not from the
    // fitted values or leverages.
    s.ResidualDf = 0;
    w.Model() = s;
    RunLogisticDiagnosticPlots(w);
    EXPECT_TRUE(canvases.empty());
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt, "Plots are not relevant for a saturated model.");
    EXPECT_EQ(messages->Shown()[0].caption, "Logistic Regression");
}

TEST_F(GlmPlots, PoissonGraphsLeaveIndicatorsOut) {
    RegressionWindow w;
    w.Model() = PoissonModel(true);
    RunPoissonResidualPlots(w);
    // The absolute residuals, then dose; sex (0, 1) gets none.
    ASSERT_EQ(canvases.size(), 2u);
    EXPECT_TRUE(Texts(0).contains("Absolute Residuals vs. Fitted Y [Poisson regression]"));
    EXPECT_TRUE(Texts(0).contains("Abs(Deviance residual)"));
    EXPECT_TRUE(Texts(1).contains("Residuals vs. Predictor 1 [Poisson regression]"));
    EXPECT_TRUE(Texts(1).contains("Predictor: dose"));

    // Without an intercept the terms are the predictors from the first: none is skipped.
    canvases.clear();
    GlmModelState s = PoissonModel(false);
    // Odd indexes are the sex column, which becomes 4, 6, 8, 10, 12, 14. No longer coded 0 and 1,
    // it now earns a graph of its own.
    for (size_t i = 1; i < s.Design.size(); i += 2) s.Design[i] = 3 + double(i);  // not coded
    w.Model() = s;
    RunPoissonResidualPlots(w);
    // The absolute residuals, dose and sex. Were the first term skipped as if it were an
    // intercept, dose would be lost and the count would be 2.
    ASSERT_EQ(canvases.size(), 3u);
    EXPECT_TRUE(Texts(1).contains("Predictor: dose"));
    EXPECT_TRUE(Texts(2).contains("Residuals vs. Predictor 2 [Poisson regression]"));
    EXPECT_TRUE(Texts(2).contains("Predictor: sex"));
}

}  // namespace
}  // namespace korvane::analyses::regression
