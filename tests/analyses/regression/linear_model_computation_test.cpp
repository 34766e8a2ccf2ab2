// linear_model_computation_test.cpp: the least-squares engine against R's lm.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/regression/linear_model_computation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <tuple>

#include "analyses/regression/design_condition.h"
#include "analyses/regression/regression_arithmetic.h"
#include "report/report_numbers.h"
#include "tests/analyses/regression/offset_test_support.h"
#include "tests/analyses/regression/stackloss_test_support.h"
#include "tests/support/expect_near.h"

namespace korvane::analyses::regression {
namespace {

using korvane::testing::ExpectNearScaled;

LinearModelInput StackLoss(bool intercept = true) {
    return testing::StackLossInput(
        {"stack.loss", "stack.loss", "Air.Flow", "Water.Temp", "Acid.Conc."}, intercept);
}

TEST(LinearModel, StackLossAgainstLm) {
    int32_t dropped = -1;
    LinearModelFit fit = PrepareLinearModelData(StackLoss(), dropped);
    EXPECT_EQ(dropped, 0);
    FitLinearModel(fit);
    ASSERT_EQ(fit.FitFault, 0);
    EXPECT_TRUE(fit.ModelNote.isEmpty());
    // R 4.x: summary(lm(stack.loss ~ Air.Flow + Water.Temp + Acid.Conc., stackloss))
    const double b[] = {-39.919674420124, 0.715640200485, 1.295286124389, -0.152122519149};
    const double se[] = {11.895996850644, 0.134858185355, 0.368024265273, 0.156294043249};
    for (int j = 0; j < 4; ++j) {
        ExpectNearScaled(fit.Coefficients[size_t(j)], b[j], 1e-10);
        ExpectNearScaled(fit.StandardErrors[size_t(j)], se[j], 1e-10);
    }
    // R: anova(): regression 1750.1219894 + 130.3207720 + 9.9653723, residual 178.8299616
    ExpectNearScaled(fit.RegressionSumOfSquares, 1890.4081337, 1e-10);
    ExpectNearScaled(fit.TotalSumOfSquares - fit.RegressionSumOfSquares, 178.8299616, 1e-9);
    // R: 1 / (1 - R^2) of each predictor on the others
    const double vif[] = {2.90648362743, 2.57263238032, 1.33358746210};
    for (int j = 0; j < 3; ++j)
        ExpectNearScaled(fit.InflationFactors[size_t(j) + 1], vif[j], 1e-10);
    // (X'WX)^-1 times the residual mean square is vcov(): its diagonal is se^2.
    const double s2 = fit.ResidualMeanSquare();
    for (int j = 0; j < 4; ++j)
        ExpectNearScaled(fit.InverseCrossProducts[size_t(j) * 5] * s2, se[j] * se[j], 1e-9);

    const std::vector<CoefficientRow> rows = CoefficientTable(fit);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].label, "Intercept");
    EXPECT_EQ(rows[3].label, "Acid.Conc.");
    EXPECT_EQ(rows[3].number, 3);
    // R: t / sqrt(t^2 + 17), and Pr(>|t|)
    ExpectNearScaled(rows[1].partialR, 0.789659327512, 1e-10);
    ExpectNearScaled(rows[3].P, 3.44046096696e-01, 1e-9);
    ExpectNearScaled(rows[1].P, 5.79902472425e-05, 1e-7);

    const LinearAnovaTable a = LinearModelAnova(fit, true, 0.95);
    EXPECT_EQ(a.regressionDf, 3);
    EXPECT_EQ(a.residualDf, 17);
    EXPECT_EQ(a.totalDf, 20);
    // R: summary()$fstatistic, r.squared, adj.r.squared; sum(diff(e)^2)/sum(e^2)
    ExpectNearScaled(a.F, 59.9022258997, 1e-9);
    ExpectNearScaled(a.P, 3.01632724342e-09, 1e-6);
    ExpectNearScaled(a.rSquared, 0.913576904461, 1e-10);
    ExpectNearScaled(a.adjustedRSquared, 0.898325769954, 1e-10);
    ExpectNearScaled(a.durbinWatson, 1.48513103434, 1e-9);
    EXPECT_FALSE(a.oneSlope);

    // R: confint(m)
    const ParameterDetail d = ComputeParameterDetail(fit, 0.95);
    ExpectNearScaled(d.limits[0].lower, -65.018033889469, 1e-9);
    ExpectNearScaled(d.limits[3].upper, 0.17762908802, 1e-9);
    EXPECT_EQ(d.limits[0].label, "constant");
    ASSERT_EQ(d.inflation.size(), 3u);
    EXPECT_EQ(d.inflation[0].label, "Air.Flow");  // largest first
    EXPECT_EQ(d.inflation[2].label, "Acid.Conc.");
    ExpectNearScaled(d.meanInflation, (2.90648362743 + 2.57263238032 + 1.33358746210) / 3, 1e-10);
}

TEST(LinearModel, DependentColumnIsDroppedWithItsTitle) {
    LinearModelInput in = StackLoss();
    // Water.Temp doubled, put between the other two: a linear combination of a column before.
    std::vector<double> twice = in.columns[3];
    for (double& v : twice) v *= 2;
    in.columns = {in.columns[0], in.columns[1], in.columns[2], in.columns[3], twice, in.columns[4]};
    in.titles = {"stack.loss", "stack.loss", "Air.Flow", "Water.Temp", "Twice", "Acid.Conc."};
    int32_t dropped = 0;
    LinearModelFit fit = PrepareLinearModelData(in, dropped);
    FitLinearModel(fit);
    ASSERT_EQ(fit.FitFault, 0);
    EXPECT_EQ(fit.ModelNote, QStringLiteral("Twice") + kDroppedSentence);
    ASSERT_EQ(fit.ParameterCount, 4);
    EXPECT_EQ(fit.DesignTitle(4), "Acid.Conc.");
    // The same fit as without the copy (R as in StackLossAgainstLm).
    ExpectNearScaled(fit.Coefficients[3], -0.152122519149, 1e-9);
    ExpectNearScaled(fit.StandardErrors[2], 0.368024265273, 1e-9);
}

TEST(LinearModel, MissingRowsAreLeftOutAndTheirRowsKept) {
    LinearModelInput in = StackLoss();
    in.columns[3][2] = MissingValue;
    in.columns[0][21] = MissingValue;
    int32_t dropped = 0;
    LinearModelFit fit = PrepareLinearModelData(in, dropped);
    EXPECT_EQ(dropped, 2);
    EXPECT_EQ(fit.RowCount, 19);
    EXPECT_EQ(fit.SourceRows.front(), 1);
    EXPECT_EQ(fit.SourceRows[1], 3);
    EXPECT_EQ(fit.SourceRows.back(), 20);
}

// Faults that must leave no table behind.
TEST(LinearModel, RefusedFitsLeaveNoFigures) {
    struct Case {
        const char* what;
        void (*spoil)(LinearModelInput&);
        int32_t fault;
    };
    const Case cases[] = {
        {"no complete row",
         [](LinearModelInput& in) {
             for (size_t r = 1; r < in.columns[2].size(); ++r) in.columns[2][r] = MissingValue;
         },
         kFitNoRows},
        {"negative weight", [](LinearModelInput& in) { in.columns[1][4] = -1; },
         kFitNegativeWeight},
    };
    for (const Case& c : cases) {
        LinearModelInput in = StackLoss();
        c.spoil(in);
        int32_t dropped = 0;
        LinearModelFit fit = PrepareLinearModelData(in, dropped);
        FitLinearModel(fit);
        EXPECT_EQ(fit.FitFault, c.fault) << c.what;
        EXPECT_FALSE(fit.ModelNote.isEmpty()) << c.what;
        for (double b : fit.Coefficients) EXPECT_EQ(b, 0) << c.what;
    }
}

TEST(LinearModel, PerfectFitKeepsTheInverseCrossProducts) {
    LinearModelFit fit = BuildPolynomialDesign({3, 5, 7, 9}, {1, 2, 3, 4}, "y", "x", 1);
    FitLinearModel(fit);
    ASSERT_EQ(fit.FitFault, 0);
    ExpectNearScaled(fit.Coefficients[1], 2, 1e-12);
    EXPECT_EQ(fit.StandardErrors[1], 0);
    // (X'X)^-1 of x = 1..4 with an intercept: [[1.5, -0.5], [-0.5, 0.2]]
    ExpectNearScaled(fit.InverseCrossProducts[0], 1.5, 1e-12);
    ExpectNearScaled(fit.InverseCrossProducts[3], 0.2, 1e-12);
    // y = 2x + 1 exactly: the slope is unboundedly many standard errors from 0.
    EXPECT_TRUE(fit.ExactFit);
    const std::vector<CoefficientRow> rows = CoefficientTable(fit);
    EXPECT_EQ(rows[1].t, report::InfinityCode);
    EXPECT_EQ(rows[1].P, 0);
}

TEST(LinearModel, PolynomialDesignAgainstLm) {
    // Pairs sorted by x, as the launcher hands them over.
    LinearModelFit fit = BuildPolynomialDesign({2.1, 5.2, 9.8, 17.1, 26.9, 37.8, 50.2, 64.5},
                                               {1, 2, 3, 4, 5, 6, 7, 8}, "py", "Dose", 3);
    EXPECT_EQ(fit.Titles, (std::vector<QString>{"py", "py", "Dose", "Dose^2", "Dose^3"}));
    fit = BuildPolynomialDesign({2.1, 5.2, 9.8, 17.1, 26.9, 37.8, 50.2, 64.5},
                                {1, 2, 3, 4, 5, 6, 7, 8}, "py", "px", 2);
    FitLinearModel(fit);
    ASSERT_EQ(fit.FitFault, 0);
    // R 4.x: summary(lm(py ~ px + I(px^2)))
    ExpectNearScaled(fit.Coefficients[0], 0.4, 1e-10);
    ExpectNearScaled(fit.Coefficients[1], 0.488095238095, 1e-10);
    ExpectNearScaled(fit.Coefficients[2], 0.945238095238, 1e-10);
    ExpectNearScaled(fit.StandardErrors[2], 0.0347651661875, 1e-9);
    ExpectNearScaled(fit.RegressionSumOfSquares, 3398.400952 + 150.103810, 1e-8);
}

TEST(LinearModel, DurbinWatsonTakesTheResidualsInRowOrder) {
    // The polynomial fit holds its pairs sorted by x (ties by y), as the launcher hands them
    // over, each with the worksheet row it came from. Regression: the statistic was taken in
    // the sorted order (3.014162 for stackloss).
    // R 4.2.2: e <- resid(lm(stack.loss ~ Air.Flow + I(Air.Flow^2), stackloss));
    //   sum(diff(e)^2) / sum(e^2)
    std::vector<std::tuple<double, double, int32_t>> pairs;
    for (int32_t r = 0; r < 21; ++r)
        pairs.emplace_back(testing::kStackLoss[1][r], testing::kStackLoss[0][r], r + 1);
    std::stable_sort(pairs.begin(), pairs.end());
    std::vector<double> x, y;
    std::vector<int32_t> rows;
    for (const auto& [px, py, row] : pairs) {
        x.push_back(px);
        y.push_back(py);
        rows.push_back(row);
    }
    LinearModelFit fit = BuildPolynomialDesign(y, x, "stack.loss", "Air.Flow", 2);
    fit.SourceRows = rows;
    FitLinearModel(fit);
    ASSERT_EQ(fit.FitFault, 0);
    ExpectNearScaled(LinearModelAnova(fit, true, 0.95).durbinWatson, 1.39417708053301, 1e-10);
    // Rows already in order are taken as they stand.
    fit.SourceRows.clear();
    const std::vector<double> e = ResidualsInRowOrder(fit);
    EXPECT_EQ(e, fit.Residuals);
}

TEST(LinearModel, WithoutInterceptAndWeighted) {
    // R 4.x: lm(stack.loss ~ 0 + Air.Flow + Water.Temp + Acid.Conc., stackloss,
    //            weights = rep(c(1, 2), length.out = 21))
    LinearModelInput in = StackLoss(false);
    for (size_t r = 1; r < in.columns[1].size(); ++r) in.columns[1][r] = r % 2 == 1 ? 1.0 : 2.0;
    in.titles[1] = "w";
    int32_t dropped = 0;
    LinearModelFit fit = PrepareLinearModelData(in, dropped);
    FitLinearModel(fit);
    ASSERT_EQ(fit.FitFault, 0);
    EXPECT_EQ(fit.DesignTitle(1), "Air.Flow");
    const std::vector<CoefficientRow> rows = CoefficientTable(fit);
    EXPECT_EQ(rows[0].number, 1);
    EXPECT_EQ(LinearModelAnova(fit, false, 0.95).totalDf, 21);
    const double b[] = {0.763855013875, 1.116406818416, -0.601339511953};
    const double se[] = {0.1626095454737, 0.4330079590303, 0.0787447058531};
    for (int j = 0; j < 3; ++j) {
        ExpectNearScaled(fit.Coefficients[size_t(j)], b[j], 1e-10);
        ExpectNearScaled(fit.StandardErrors[size_t(j)], se[j], 1e-10);
    }
    // anova(): the uncentred regression sum 10609.128566 + 7.339714 + 1242.137590
    ExpectNearScaled(fit.RegressionSumOfSquares, 11858.60587, 1e-9);
    ExpectNearScaled(fit.TotalSumOfSquares - fit.RegressionSumOfSquares, 383.394129, 1e-8);
}

// A model of the columns y, x1, x2, ... (rows from 1), unit weights unless given.
LinearModelFit Fitted(const std::vector<std::vector<double>>& columns, bool intercept,
                      const std::vector<double>& weights = {}) {
    LinearModelInput in;
    const size_t n = columns[0].size();
    in.columns.assign(columns.size() + 1, std::vector<double>(n + 1, 1.0));
    in.titles = {"y", weights.empty() ? "y" : "w"};
    for (size_t r = 0; r < weights.size(); ++r) in.columns[1][r + 1] = weights[r];
    for (size_t c = 0; c < columns.size(); ++c) {
        for (size_t r = 0; r < n; ++r) in.columns[c == 0 ? 0 : c + 1][r + 1] = columns[c][r];
        if (c > 0) in.titles.push_back(QStringLiteral("x%1").arg(c));
    }
    in.rowCount = int32_t(n);
    in.intercept = intercept;
    int32_t dropped = 0;
    LinearModelFit fit = PrepareLinearModelData(in, dropped);
    FitLinearModel(fit);
    return fit;
}

// NIST StRD linear regression data: NoInt1, NoInt2, Wampler1 and Wampler5.
const std::vector<double> kWamplerX = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10,
                                       11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
const std::vector<double> kWampler5Y = {
    7590001,   -20479994, 20480063,  -20479636, 25231365,  -20476094, 20489331,
    -20460392, 18417449,  -20413570, 20591111,  -20302844, 18651453,  -20077766,
    21059195,  -19666384, 26348481,  -18971402, 22480719,  -17866340, 10958421};

TEST(LinearModel, AdjustedRSquaredOnTheModelsOwnDegreesOfFreedom) {
    struct Case {
        const char* name;
        std::vector<std::vector<double>> columns;
        bool intercept;
        double rSquared, adjusted;
    };
    std::vector<double> noInt1Y, noInt1X;
    for (int32_t i = 0; i <= 10; ++i) {
        noInt1Y.push_back(130 + i);
        noInt1X.push_back(60 + i);
    }
    std::vector<std::vector<double>> wampler5 = {kWampler5Y};
    for (int32_t d = 1; d <= 5; ++d) {
        wampler5.emplace_back();
        for (double x : kWamplerX) wampler5.back().push_back(std::pow(x, d));
    }
    // R 4.2: summary(lm(y ~ 0 + x)) for NoInt1 and NoInt2 (through the origin the total is
    // about 0 on n df), summary(lm(y ~ poly(x, 5, raw = TRUE))) for Wampler5, whose adjusted
    // figure is below 0 and stays so.
    const Case cases[] = {
        {"NoInt1", {noInt1Y, noInt1X}, false, 0.999365492299, 0.999302041529},
        {"NoInt2", {{3, 4, 4}, {4, 5, 6}}, false, 0.993348115299, 0.990022172949},
        {"Wampler5", wampler5, true, 0.002246689216, -0.330337747712},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LinearModelFit fit = Fitted(c.columns, c.intercept);
        ASSERT_EQ(fit.FitFault, 0);
        const LinearAnovaTable a = LinearModelAnova(fit, c.intercept, 0.95);
        ExpectNearScaled(a.rSquared, c.rSquared, 1e-9);
        ExpectNearScaled(a.adjustedRSquared, c.adjusted, 1e-9);
    }
    // R 4.2: summary(lm(stack.loss ~ 0 + ., stackloss)): 0.965098877504, adjusted
    // 0.959282023755 (1 - (1 - R^2) 21 / 18).
    int32_t dropped = 0;
    LinearModelFit origin = PrepareLinearModelData(StackLoss(false), dropped);
    FitLinearModel(origin);
    const LinearAnovaTable a = LinearModelAnova(origin, false, 0.95);
    ExpectNearScaled(a.rSquared, 0.965098877504, 1e-9);
    ExpectNearScaled(a.adjustedRSquared, 0.959282023755, 1e-9);
}

TEST(LinearModel, ExactPolynomialFitHasNoDurbinWatson) {
    // NIST Wampler1: y = 1 + x + x^2 + x^3 + x^4 + x^5 exactly, certified residual SS 0. The
    // residuals are what rounding left of 0, and their ratio (0.782056) is no statistic.
    std::vector<double> y;
    for (double x : kWamplerX)
        y.push_back(1 + x + x * x + std::pow(x, 3) + std::pow(x, 4) + std::pow(x, 5));
    LinearModelFit fit = BuildPolynomialDesign(y, kWamplerX, "y", "x", 5);
    FitLinearModel(fit);
    ASSERT_EQ(fit.FitFault, 0);
    EXPECT_TRUE(fit.ExactFit);
    EXPECT_EQ(LinearModelAnova(fit, true, 0.95).durbinWatson, MissingValue);
}

TEST(LinearModel, CommonOffsetOfTheOutcomeKeepsTheTables) {
    // Outcomes that are multiples of 1/4, which 1e12 + y stores exactly: the tables must be
    // those of y itself. R 4.2: anova(lm(y ~ x1 + x2)) 36.2142857142857 + 4.2698560767591,
    // residual 0.8908582089552; anova(lm(y ~ x + I(x^2))) 39.5372023809524 + 0.1205357142857,
    // residual 1.7172619047619.
    const std::vector<double> y = {2.25, 3.5, 3.75, 5.5, 6.25, 6, 8.5, 9.25};
    const std::vector<double> x1 = {1, 3, 2, 5, 4, 6, 8, 7}, x2 = {2, 1, 4, 3, 6, 5, 7, 9};
    const std::vector<double> x = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<double> shifted = y;
    for (double& v : shifted) v += 1e12;
    struct Case {
        const char* name;
        LinearModelFit plain, offset;
        double regression, residual;
    };
    Case cases[] = {
        {"multiple", Fitted({y, x1, x2}, true), Fitted({shifted, x1, x2}, true),
         36.2142857142857 + 4.2698560767591, 0.8908582089552},
        {"polynomial", BuildPolynomialDesign(y, x, "y", "x", 2),
         BuildPolynomialDesign(shifted, x, "y", "x", 2), 39.5372023809524 + 0.1205357142857,
         1.7172619047619},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.plain.Coefficients.empty()) {
            FitLinearModel(c.plain);
            FitLinearModel(c.offset);
        }
        const LinearAnovaTable a = LinearModelAnova(c.offset, true, 0.95);
        const LinearAnovaTable b = LinearModelAnova(c.plain, true, 0.95);
        ExpectNearScaled(b.regressionSS, c.regression, 1e-10);
        ExpectNearScaled(b.residualSS, c.residual, 1e-10);
        ExpectNearScaled(a.regressionSS, b.regressionSS, 1e-10);
        ExpectNearScaled(a.residualSS, b.residualSS, 1e-10);
        ExpectNearScaled(a.totalSS, b.totalSS, 1e-10);
        ExpectNearScaled(a.F, b.F, 1e-10);
        ExpectNearScaled(a.durbinWatson, b.durbinWatson, 1e-9);
        // The outcome, the fitted values and the intercept are the offset's again, to the
        // spacing of doubles near 1e12 (1.2e-4); the slope and residuals keep every digit.
        EXPECT_EQ(c.offset.Response[0], shifted[0]);
        EXPECT_NEAR(c.offset.Coefficients[0] - 1e12, c.plain.Coefficients[0], 2.5e-4);
        ExpectNearScaled(c.offset.Coefficients[1], c.plain.Coefficients[1], 1e-10);
        EXPECT_NEAR(c.offset.FittedValues[3] - 1e12, c.plain.FittedValues[3], 2.5e-4);
        ExpectNearScaled(c.offset.Residuals[3], c.plain.Residuals[3], 1e-9);
    }
}

// A figure as the report prints it at the default six decimals: up to 15 digits of a large
// coefficient, which must be those of the exact value.
QString Printed(double x) { return report::FormatStat(x, 6); }

void ExpectExact(double actual, double exact, const char* what, double relative = 0) {
    if (relative == 0) {
        EXPECT_EQ(Printed(actual), Printed(exact)) << what;
        // 8 eps: a few roundings of the double nearest the exact value.
        relative = 8 * DBL_EPSILON;
    }
    EXPECT_NEAR(actual, exact, relative * std::fabs(exact)) << what;
}

// Predictors at an offset (calendar years, 1e6 + t): each column is centred and scaled before
// the fit and the coefficients, standard errors and sums carried back exactly. Regression:
// raw powers of 1e6 + t printed b0 -37412690527.7696 where the exact value is
// -37412684130.6774. Reference: exact rational least squares on these doubles
// (exact_least_squares.py).
TEST(LinearModel, OffsetPredictorsAgainstExactLeastSquares) {
    using namespace testing;
    const std::vector<double> years = Years(), second = YearsSecond(), million = MillionX();
    std::vector<double> square;
    for (double x : million) square.push_back(x * x);
    struct Case {
        const char* name;
        LinearModelFit fit;
        std::vector<double> b, se;
        double rss, reg;
        // 0: every printed digit; else a relative tolerance, for a design whose columns no
        // centring can set apart, which the report says may have lost digits.
        double relative = 0;
    };
    std::vector<Case> cases;
    cases.push_back({"polynomial of degree 2 on 1e6 + t",
                     BuildPolynomialDesign(kMillionY, million, "y", "x", 2),
                     {-30152597762.994261, 60303.791010362888, -0.030151193200392297},
                     {858078735.35986523, 1716.1403093608127, 0.00085806157406154101},
                     0.29729685544295688,
                     515.14894895408074});
    cases.push_back(
        {"polynomial of degree 3 on the years",
         BuildPolynomialDesign(kYearsY, years, "y", "x", 3),
         {-23216075.351720818, 34649.713633819414, -17.239048303819430, 0.0028591346792534345},
         {4255946.7750761214, 6368.1250959472630, 3.1761520546412414, 0.00052803813272877762},
         72.898420597827047,
         21491.527566498943});
    cases.push_back({"multiple on the years and 1e6 + z",
                     Fitted({kYearsY, years, second}, true),
                     {-1220708.3484472229, 2.9159487585958040, 1.2151069267620023},
                     {703515.18647135188, 0.074196546809645789, 0.70351859154438643},
                     381.94042755220575,
                     21182.485559544565});
    cases.push_back({"the same weighted 1, 2, 3",
                     Fitted({kYearsY, years, second}, true, YearsWeights()),
                     {-1391101.1735562540, 2.8986922960561994, 1.3855340882402097},
                     {642765.93170781542, 0.068882808907755119, 0.64276418537964797},
                     626.33700027852585,
                     39693.568163655900});
    // The square typed as a column of its own ((1e6 + t)^2 is a whole number below 2^53,
    // stored exactly): the curve's model, whose two columns centred still correlate to
    // r^2 = 1 - 7.3e-12 (VIF 1.37e11, exact); long double keeps 12 digits of the fit.
    cases.push_back({"multiple on 1e6 + t and its square",
                     Fitted({kMillionY, million, square}, true), cases[0].b, cases[0].se,
                     cases[0].rss, cases[0].reg, 1e-12});
    // Through the origin the columns are scaled, not centred.
    cases.push_back({"the same through the origin",
                     Fitted({kYearsY, years, second}, false),
                     {2.9197362907915103, -0.0056073027484784888},
                     {0.076692503026644287, 0.00015376978281201198},
                     423.00946029241397,
                     1908756.7125397075});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fit.Coefficients.empty()) FitLinearModel(c.fit);
        ASSERT_EQ(c.fit.FitFault, 0);
        EXPECT_TRUE(c.fit.ModelNote.isEmpty()) << c.fit.ModelNote.toStdString();
        EXPECT_EQ(LostDigitsNote(c.fit).isEmpty(), c.relative == 0);
        ASSERT_EQ(c.fit.Coefficients.size(), c.b.size());
        for (size_t j = 0; j < c.b.size(); ++j) {
            ExpectExact(c.fit.Coefficients[j], c.b[j], "coefficient", c.relative);
            ExpectExact(c.fit.StandardErrors[j], c.se[j], "standard error", c.relative);
        }
        ExpectExact(c.fit.ResidualSumOfSquares, c.rss, "residual sum of squares", c.relative);
        ExpectExact(c.fit.RegressionSumOfSquares, c.reg, "regression sum of squares", c.relative);
    }
    // The covariance of b0 and b1 carried back: T Cov T' (exact_least_squares.py).
    const LinearModelFit& curve = cases[0].fit;
    ExpectExact(curve.InverseCrossProducts[1] * curve.ResidualMeanSquare(), -1472583506351.0515,
                "covariance of b0 and b1");
}

// y = 2 x1 + noise of 1e-9 on values near 20, with x4 of pure noise: residuals 1e5 times the
// rounding of the data are a close fit, not an exact one, and x4 has its t. Regression: a
// residual sum below 1e-12 of the total was set to 0 ("The fit is exact", x4 t = infinity).
// Reference: exact rational least squares (exact_least_squares.py); R 4.2 lm() agrees to
// six digits (x4 t -0.5759029, P 0.5788).
TEST(LinearModel, CloseFitIsNotExact) {
    using namespace testing;
    const LinearModelFit fit = Fitted({kNearY, kNearX1, kNearX4}, true);
    ASSERT_EQ(fit.FitFault, 0);
    EXPECT_FALSE(fit.ExactFit);
    EXPECT_TRUE(fit.ModelNote.isEmpty()) << fit.ModelNote.toStdString();
    ExpectNearScaled(fit.ResidualSumOfSquares / 5.6419990228294379e-18, 1, 1e-7);
    const std::vector<CoefficientRow> rows = CoefficientTable(fit);
    ExpectNearScaled(rows[2].t, -0.57590565205016586, 1e-7);
    // R 4.2: 2 * pt(-0.57590565205016586, 9)
    ExpectNearScaled(rows[2].P, 0.578793016819624, 1e-9);
    // R 4.2: 2.0000000000408427 + c(-1, 1) * qt(0.975, 9) * 4.6852247394101782e-10
    const ParameterDetail d = ComputeParameterDetail(fit, 0.95);
    EXPECT_NEAR(d.limits[1].lower, 1.99999999898097, 1e-14);
    EXPECT_NEAR(d.limits[1].upper, 2.00000000110071, 1e-14);
    const LinearAnovaTable a = LinearModelAnova(fit, true, 0.95);
    EXPECT_NE(a.F, report::InfinityCode);
    EXPECT_TRUE(IsValue(a.durbinWatson));
}

}  // namespace
}  // namespace korvane::analyses::regression
