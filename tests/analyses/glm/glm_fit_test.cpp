// Tests of the logistic and Poisson fit drivers against R's glm (glm_reference.R), their
// checks and codes, the drop for complete determination and the rank rules.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "analyses/glm/glm_fit_computation.h"
#include "numeric/parallel_for.h"
#include "tests/analyses/glm/glm_reference_data.h"

namespace korvane::analyses::glm {
namespace {

namespace ref = reference;

// Columns side by side, row-major, as the drivers read the design.
std::vector<double> RowMajor(const std::vector<std::vector<double>>& columns) {
    std::vector<double> out;
    const size_t n = columns.front().size();
    for (size_t i = 0; i < n; ++i) {
        for (const auto& c : columns) {
            out.push_back(c[i]);
        }
    }
    return out;
}

GlmFitInput Input(const std::vector<std::vector<double>>& columns, std::vector<double> response,
                  std::vector<double> size) {
    GlmFitInput input;
    input.n = static_cast<int32_t>(response.size());
    input.p = static_cast<int32_t>(columns.size());
    input.design = RowMajor(columns);
    input.include.assign(columns.size(), 1);
    input.k = input.p + 1;
    input.response = std::move(response);
    input.size = std::move(size);
    input.tolerance = 1e-13;
    input.iterationLimit = 200;
    return input;
}

void ExpectRelative(const std::vector<double>& actual, const std::vector<double>& expected,
                    double tolerance, const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance * std::max(1.0, std::fabs(expected[i])))
            << what << " [" << i << "]";
    }
}

struct ReferenceFit {
    const char* name;
    const std::vector<double>& coefficients;
    const std::vector<double>& standardErrors;
    const std::vector<double>& covariance;
    const std::vector<double>& fitted;
    const std::vector<double>& residuals;
    const std::vector<double>& leverages;
    double deviance;
    int residualDf;
};

void ExpectMatches(const GlmFitResult& r, const ReferenceFit& ref) {
    SCOPED_TRACE(ref.name);
    EXPECT_EQ(r.fault, kGlmFitted);
    ExpectRelative(r.coefficients, ref.coefficients, 1e-10, "coefficients");
    ExpectRelative(r.standardErrors, ref.standardErrors, 1e-10, "standard errors");
    ExpectRelative(r.covariance, ref.covariance, 1e-10, "covariance");
    ExpectRelative(r.fittedMeans, ref.fitted, 1e-10, "fitted");
    ExpectRelative(r.devianceResiduals, ref.residuals, 1e-8, "deviance residuals");
    ExpectRelative(r.leverages, ref.leverages, 1e-10, "leverages");
    EXPECT_NEAR(r.deviance, ref.deviance, 1e-9 * std::max(1.0, ref.deviance));
    EXPECT_EQ(r.residualDf, ref.residualDf);
}

GlmFitInput BeetleInput() { return Input({ref::kBeetleDose}, ref::kBeetleDead, ref::kBeetleTotal); }

const ReferenceFit kBeetle{"beetle",
                           ref::kBeetleCoefficients,
                           ref::kBeetleStandardErrors,
                           ref::kBeetleCovariance,
                           ref::kBeetleFitted,
                           ref::kBeetleDevianceResiduals,
                           ref::kBeetleLeverages,
                           ref::kBeetleDeviance,
                           ref::kBeetleResidualDf};

TEST(GlmFitTest, GroupedLogisticAgreesWithR) {
    const GlmFitResult r = FitLogisticRegression(BeetleInput());
    ExpectMatches(r, kBeetle);
    EXPECT_EQ(r.rank, 2);
    EXPECT_EQ(r.activeCount, 8);
    EXPECT_TRUE(r.droppedText.isEmpty());
    EXPECT_FALSE(r.weightsUsed);
}

TEST(GlmFitTest, GroupedLogisticWithWeightsAndOffsetAgreesWithR) {
    GlmFitInput input = BeetleInput();
    input.useWeights = true;
    input.priorWeights = ref::kBeetleWeights;
    input.useOffset = true;
    input.offset = ref::kBeetleOffset;
    const GlmFitResult r = FitLogisticRegression(input);
    ExpectMatches(
        r, {"beetle weighted", ref::kBeetleWeightedCoefficients, ref::kBeetleWeightedStandardErrors,
            ref::kBeetleWeightedCovariance, ref::kBeetleWeightedFitted,
            ref::kBeetleWeightedDevianceResiduals, ref::kBeetleWeightedLeverages,
            ref::kBeetleWeightedDeviance, ref::kBeetleWeightedResidualDf});
    EXPECT_EQ(r.offset, ref::kBeetleOffset);
}

// The intercept-only model is a single column of ones without the intercept flag.
TEST(GlmFitTest, InterceptOnlyModelGivesTheNullDeviance) {
    GlmFitInput input = Input({std::vector<double>(8, 1.0)}, ref::kBeetleDead, ref::kBeetleTotal);
    input.intercept = false;
    input.k = 1;
    const GlmFitResult r = FitLogisticRegression(input);
    ASSERT_EQ(r.fault, kGlmFitted);
    ExpectRelative(r.coefficients, ref::kBeetleNullCoefficients, 1e-10, "null coefficient");
    EXPECT_NEAR(r.deviance, ref::kBeetleNullDeviance, 1e-9 * ref::kBeetleNullDeviance);
    EXPECT_EQ(r.residualDf, 7);
}

TEST(GlmFitTest, WeightedIndividualLogisticAgreesWithR) {
    GlmFitInput input = Input({ref::kLogitX1, ref::kLogitX2}, ref::kLogitY,
                              std::vector<double>(ref::kLogitY.size(), 1.0));
    input.useWeights = true;
    input.priorWeights = ref::kLogitWeights;
    ExpectMatches(FitLogisticRegression(input),
                  {"weighted logistic", ref::kLogitCoefficients, ref::kLogitStandardErrors,
                   ref::kLogitCovariance, ref::kLogitFitted, ref::kLogitDevianceResiduals,
                   ref::kLogitLeverages, ref::kLogitDeviance, ref::kLogitResidualDf});
}

TEST(GlmFitTest, PoissonWithOffsetAndWeightsAgreesWithR) {
    GlmFitInput input =
        Input({ref::kPoissonZ1, ref::kPoissonZ2}, ref::kPoissonEvents, ref::kPoissonExposure);
    input.useOffset = true;
    for (const double e : ref::kPoissonExposure) {
        input.offset.push_back(std::log(e));
    }
    input.useWeights = true;
    input.priorWeights = ref::kPoissonWeights;
    ExpectMatches(FitPoissonRegression(input),
                  {"poisson offset weights", ref::kPoissonCoefficients, ref::kPoissonStandardErrors,
                   ref::kPoissonCovariance, ref::kPoissonFitted, ref::kPoissonDevianceResiduals,
                   ref::kPoissonLeverages, ref::kPoissonDeviance, ref::kPoissonResidualDf});

    // Without the offset flag the offset given is ignored and reported as 0.
    input.useOffset = false;
    input.useWeights = false;
    const GlmFitResult plain = FitPoissonRegression(input);
    ExpectMatches(
        plain, {"poisson plain", ref::kPoissonPlainCoefficients, ref::kPoissonPlainStandardErrors,
                ref::kPoissonPlainCovariance, ref::kPoissonPlainFitted,
                ref::kPoissonPlainDevianceResiduals, ref::kPoissonPlainLeverages,
                ref::kPoissonPlainDeviance, ref::kPoissonPlainResidualDf});
    EXPECT_EQ(plain.offset, std::vector<double>(input.offset.size(), 0.0));
}

// At the default precision the figures still agree to the decimals the reports show.
TEST(GlmFitTest, DefaultPrecisionAgreesToTheReportedDecimals) {
    GlmFitInput input = BeetleInput();
    input.tolerance = 1e-7;
    const GlmFitResult r = FitLogisticRegression(input);
    ASSERT_EQ(r.fault, kGlmFitted);
    ExpectRelative(r.coefficients, ref::kBeetleCoefficients, 1e-7, "coefficients");
    EXPECT_NEAR(r.deviance, ref::kBeetleDeviance, 1e-6);
}

// A grouped row with no subjects is inactive: its response is not checked against its
// subjects, and it takes no part in the fit.
TEST(GlmFitTest, GroupedRowWithNoSubjectsIsInactive) {
    GlmFitInput input = BeetleInput();
    input.design.push_back(1.8);
    input.response.push_back(3);
    input.size.push_back(0);
    input.n = 9;
    const GlmFitResult r = FitLogisticRegression(input);
    ASSERT_EQ(r.fault, kGlmFitted);
    ExpectRelative(r.coefficients, ref::kBeetleCoefficients, 1e-10, "coefficients");
    EXPECT_EQ(r.activeCount, 8);
    EXPECT_EQ(r.residualDf, 6);
    EXPECT_EQ(r.fittedMeans[8], 0);
    EXPECT_EQ(r.devianceResiduals[8], 0);
    EXPECT_EQ(r.leverages[8], 0);
    EXPECT_EQ(r.varianceScales[8], 0);
}

TEST(GlmFitTest, ChecksGiveTheirCodesAndLeaveTheFiguresEmpty) {
    struct Case {
        const char* name;
        std::function<void(GlmFitInput&)> change;
        bool poisson;
        int32_t code;
    };
    const std::vector<Case> cases = {
        {"one observation", [](GlmFitInput& in) { in.n = 1; }, false, kGlmInvalidArguments},
        {"no predictor", [](GlmFitInput& in) { in.p = 0; }, false, kGlmInvalidArguments},
        {"negative limit", [](GlmFitInput& in) { in.iterationLimit = -1; }, false,
         kGlmInvalidArguments},
        {"negative tolerance", [](GlmFitInput& in) { in.tolerance = -1; }, false,
         kGlmInvalidArguments},
        {"negative weight after a valid one",
         [](GlmFitInput& in) {
             in.useWeights = true;
             in.priorWeights.assign(8, 1.0);
             in.priorWeights[5] = -1;
         },
         false, kGlmNegativeWeight},
        {"negative include", [](GlmFitInput& in) { in.include[0] = -1; }, false, kGlmInvalidModel},
        {"columns differ from k", [](GlmFitInput& in) { in.k = 3; }, false, kGlmInvalidModel},
        {"fewer active than k",
         [](GlmFitInput& in) {
             in.size.assign(8, 0.0);
             in.size[0] = 10;
             in.response.assign(8, 0.0);
         },
         false, kGlmInvalidModel},
        {"negative trials", [](GlmFitInput& in) { in.size[4] = -1; }, false, kGlmNegativeTrials},
        {"responders above subjects", [](GlmFitInput& in) { in.response[2] = 63; }, false,
         kGlmInvalidResponse},
        {"negative responders", [](GlmFitInput& in) { in.response[2] = -1; }, false,
         kGlmInvalidResponse},
        {"negative events", [](GlmFitInput& in) { in.response[2] = -1; }, true,
         kGlmInvalidResponse},
    };
    for (const Case& c : cases) {
        GlmFitInput input = BeetleInput();
        c.change(input);
        const GlmFitResult r =
            c.poisson ? FitPoissonRegression(input) : FitLogisticRegression(input);
        EXPECT_EQ(r.fault, c.code) << c.name;
        EXPECT_TRUE(r.coefficients.empty() && r.fittedMeans.empty()) << c.name;
    }
    // A weight of exactly 0 makes the observation inactive; its response is then not checked.
    GlmFitInput input = BeetleInput();
    input.useWeights = true;
    input.priorWeights.assign(8, 1.0);
    input.priorWeights[2] = 0;
    input.response[2] = 100;
    const GlmFitResult r = FitLogisticRegression(input);
    EXPECT_EQ(r.fault, kGlmFitted);
    EXPECT_EQ(r.activeCount, 7);
    EXPECT_EQ(r.leverages[2], 0);
}

TEST(GlmFitTest, IterationLimitAndToleranceDefaults) {
    GlmFitInput input = BeetleInput();
    input.iterationLimit = 1;
    GlmFitResult r = FitLogisticRegression(input);
    EXPECT_EQ(r.fault, kGlmNotConverged);
    EXPECT_TRUE(r.iterationLimitReached);
    EXPECT_EQ(r.iterations, 3);  // the limit plus one updating passes, then the final pass
    EXPECT_EQ(r.leverages.size(), 8U);
    EXPECT_EQ(r.covariance.size(), 3U);

    input.iterationLimit = 0;  // runs with 10
    input.tolerance = 0;       // runs with ten times eps
    r = FitLogisticRegression(input);
    EXPECT_EQ(r.fault, kGlmFitted);
    EXPECT_LE(r.iterations, 11);
    ExpectRelative(r.coefficients, ref::kBeetleCoefficients, 1e-10, "coefficients");
}

// A negative Poisson size entry ends the fit in its first deviance sum: code 6, with the
// coefficients and means the fit left and no derived figures.
TEST(GlmFitTest, NegativeSizeEndsThePoissonFit) {
    GlmFitInput input =
        Input({ref::kPoissonZ1, ref::kPoissonZ2}, ref::kPoissonEvents, ref::kPoissonExposure);
    input.size[3] = -1;
    const GlmFitResult r = FitPoissonRegression(input);
    EXPECT_EQ(r.fault, kGlmBoundaryHit);
    EXPECT_EQ(r.iterations, 1);
    EXPECT_EQ(r.coefficients.size(), 3U);
    EXPECT_EQ(r.fittedMeans.size(), ref::kPoissonEvents.size());
    EXPECT_TRUE(r.covariance.empty() && r.leverages.empty() && r.devianceResiduals.empty());
}

// As many active observations as parameters: code 10 and no leverages; a saturated fit that
// also ran out of iterations says so beside its code.
TEST(GlmFitTest, SaturatedFitHasNoResidualDf) {
    GlmFitInput input = Input({{1.0, 2.0}}, {3, 7}, {10, 10});
    GlmFitResult r = FitLogisticRegression(input);
    EXPECT_EQ(r.fault, kGlmNoResidualDf);
    EXPECT_EQ(r.residualDf, 0);
    EXPECT_FALSE(r.iterationLimitReached);
    ASSERT_EQ(r.leverages.size(), 2U);
    EXPECT_EQ(r.leverages[0], MissingValue);
    EXPECT_NEAR(r.fittedMeans[0], 3, 1e-9);
    EXPECT_EQ(r.standardErrors.size(), 2U);

    input.iterationLimit = 1;
    r = FitLogisticRegression(input);
    EXPECT_EQ(r.fault, kGlmNoResidualDf);
    EXPECT_TRUE(r.iterationLimitReached);

    // Every subject responds: both active observations are dropped in turn (the second in
    // the refit, whose rank falls to 0), which leaves no residual df and a changed rank.
    input = Input({{0.45, 0.48, 0.85}}, {1, 1, 1}, {0, 1, 1});
    input.intercept = false;
    input.k = 1;
    input.tolerance = 0;  // converges only once its observations are dropped
    r = FitLogisticRegression(input);
    EXPECT_EQ(r.fault, kGlmNoResidualDf);
    EXPECT_TRUE(r.rankChanged);
    EXPECT_FALSE(r.iterationLimitReached);
    EXPECT_EQ(r.dropped, (std::vector<int32_t>{3, 2}));
    EXPECT_EQ(r.activeCount, 0);
    EXPECT_EQ(r.rank, 0);
}

// A design of rank 2 over the beetle data, [1, dose] times A: the coefficients are the
// minimum-norm solution of the columns as given, A+ b, and the covariance the Moore-Penrose
// inverse A+ C A+' (A+ = A'(AA')^-1), from R's b and C of glm(cbind(dead, n - dead) ~ dose).
// The fit centres and scales the columns it reads, and scales dose and 2 dose alike but for a
// factor of 2; a constant column centres to zeros: neither may change the solution.
TEST(GlmFitTest, SingularDesignGivesTheMinimumNormSolution) {
    const double b0 = ref::kBeetleCoefficients[0], b = ref::kBeetleCoefficients[1];
    const double c00 = ref::kBeetleCovariance[0], c01 = ref::kBeetleCovariance[1],
                 c11 = ref::kBeetleCovariance[2];
    std::vector<double> doubled, constant(8, 3.0);
    for (double d : ref::kBeetleDose) doubled.push_back(2 * d);
    struct Case {
        const char* name;
        std::vector<std::vector<double>> x;
        std::vector<double> coefficients, covariance;  // packed by columns
    } cases[] = {
        // Two copies of dose: A+ rows (1, 0), (0, 1/2), (0, 1/2).
        {"dose twice",
         {ref::kBeetleDose, ref::kBeetleDose},
         {b0, b / 2, b / 2},
         {c00, c01 / 2, c11 / 4, c01 / 2, c11 / 4, c11 / 4}},
        // dose and 2 dose: A+ rows (1, 0), (0, 1/5), (0, 2/5).
        {"dose and twice dose",
         {ref::kBeetleDose, doubled},
         {b0, b / 5, 2 * b / 5},
         {c00, c01 / 5, c11 / 25, 2 * c01 / 5, 2 * c11 / 25, 4 * c11 / 25}},
        // dose and a column of 3s: A+ rows (1/10, 0), (0, 1), (3/10, 0).
        {"dose and a constant",
         {ref::kBeetleDose, constant},
         {b0 / 10, b, 3 * b0 / 10},
         {c00 / 100, c01 / 10, c11, 3 * c00 / 100, 3 * c01 / 10, 9 * c00 / 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GlmFitResult r =
            FitLogisticRegression(Input(c.x, ref::kBeetleDead, ref::kBeetleTotal));
        ASSERT_EQ(r.fault, kGlmFitted);
        EXPECT_EQ(r.rank, 2);
        EXPECT_EQ(r.residualDf, 6);
        ExpectRelative(r.coefficients, c.coefficients, 1e-9, "coefficients");
        ExpectRelative(r.covariance, c.covariance, 1e-9, "covariance");
        EXPECT_NEAR(r.deviance, ref::kBeetleDeviance, 1e-9);
        ExpectRelative(r.leverages, ref::kBeetleLeverages, 1e-8, "leverages");
    }
}

// An observation whose own column lets its linear predictor grow without bound is dropped,
// listed, and the model refitted without it.
TEST(GlmFitTest, CompletelyDeterminedObservationIsDroppedAndRefitted) {
    std::vector<double> dose = ref::kBeetleDose;
    std::vector<double> total = ref::kBeetleTotal;
    std::vector<double> dead = ref::kBeetleDead;
    std::vector<double> own(8, 0.0);
    dose.insert(dose.begin() + 2, 1.75);
    total.insert(total.begin() + 2, 1e8);
    dead.insert(dead.begin() + 2, 1e8);
    own.insert(own.begin() + 2, 1.0);
    GlmFitInput input = Input({dose, own}, dead, total);
    const GlmFitResult r = FitLogisticRegression(input);
    EXPECT_EQ(r.droppedText.toStdString(),
              "The following observations were dropped due to complete determination of the "
              "outcome: 3");
    EXPECT_EQ(r.dropped, std::vector<int32_t>{3});
    EXPECT_TRUE(r.weightsUsed);
    EXPECT_EQ(r.priorWeights[2], 0);
    EXPECT_EQ(r.activeCount, 8);
    EXPECT_EQ(r.rank, 2);
    EXPECT_EQ(r.residualDf, 6);
    EXPECT_EQ(r.devianceResiduals[2], 0);
    EXPECT_EQ(r.leverages[2], 0);
    ExpectRelative({r.coefficients[0], r.coefficients[1]}, ref::kBeetleCoefficients, 1e-9,
                   "coefficients");
    EXPECT_NEAR(r.deviance, ref::kBeetleDeviance, 1e-8);
}

TEST(GlmFitTest, DevianceTerms) {
    // By hand: 2 (y ln(y/mu) + (m - y) ln((m - y)/(m - mu))).
    EXPECT_DOUBLE_EQ(BinomialDevianceTerm(2, 3, 10),
                     2 * (3 * std::log(1.5) + 7 * std::log(7.0 / 8)));
    EXPECT_DOUBLE_EQ(BinomialDevianceTerm(4, 0, 10), 2 * 10 * std::fabs(std::log(0.6)));
    EXPECT_DOUBLE_EQ(BinomialDevianceTerm(4, 10, 10), 2 * 10 * std::fabs(std::log(0.4)));
    EXPECT_EQ(BinomialDevianceTerm(10, 0, 10), 0);  // log(0) leaves the term at 0
    EXPECT_EQ(BinomialDevianceTerm(3, 12, 10), 0);
    double flag = 1;
    EXPECT_DOUBLE_EQ(PoissonDevianceTerm(2, 5, flag), 2 * (5 * std::log(2.5) - 3));
    EXPECT_DOUBLE_EQ(PoissonDevianceTerm(2, 0, flag), 4);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(PoissonDevianceTerm(0, 5, flag), 0);
    EXPECT_EQ(flag, -1);
}

TEST(GlmFitTest, RankFromSingularValues) {
    const double s1[] = {0, 3, 2, 1e-17};
    EXPECT_EQ(RankFromSingularValues(3, s1), 2);
    const double s2[] = {0, 0, 1, 1};
    EXPECT_EQ(RankFromSingularValues(3, s2), 0);
    EXPECT_EQ(RankFromSingularValues(0, s2), 0);
}

// Ten thousand rows, more than one block of the triangularisation: x1 = (37 i mod 101) / 50 - 1,
// x2 = (53 i mod 89) / 44 - 1, y = 1 when (61 i mod 97) / 97 < 0.35 + 0.25 x1 - 0.15 x2, and
// counts (29 i mod 7) + (x1 > 0), i = 1..10000. Values from R 4.2.2:
// glm(y ~ x1 + x2, binomial) and glm(cnt ~ x1 + x2, poisson), glm.control(epsilon = 1e-14),
// coef, deviance, null.deviance, and fitted and deviance residuals at rows 1, 4096, 4097, 8193
// and 10000; glm(y ~ 1) and glm(cnt ~ 1) for the intercept-only fits. Standard errors and
// leverages at glm's fitted means mu (glm's own vcov and hatvalues hold the weights of its
// last pass but one): with X = cbind(1, x1, x2), w = mu (1 - mu) or mu and Xw = X * sqrt(w),
// v = solve(crossprod(Xw)), sqrt(diag(v)) and rowSums((Xw %*% v) * Xw); for the intercept
// alone 1 / sqrt(n mean(y) (1 - mean(y))) and 1 / sqrt(sum(cnt)).
// Predictors far from 0 (calendar years, 1e6 + 0..20, 1e9 + tenths, the square of the years) are
// columns nearly parallel to the intercept's. R fits the same data with the predictors shifted
// by hand (t = x - s, and t^2), where it is accurate; the coefficients, standard errors and
// covariances of the columns as given follow from that fit exactly: b = T a and V = T Va T'
// with T the map of (1, t, t^2) onto (1, x, x^2), in rational arithmetic from R's 17 digits.
TEST(GlmFitTest, OffsetPredictorsKeepTheirDigits) {
    std::vector<double> years, squares, million, tenths;
    for (int i = 0; i <= 30; ++i) {
        years.push_back(1990 + i);
        squares.push_back(years.back() * years.back());
    }
    for (int i = 0; i <= 20; ++i) {
        million.push_back(1e6 + i);
        tenths.push_back(1e9 + i * 0.1);
    }
    const std::vector<double> yearHits = {0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0,
                                          1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1};
    const std::vector<double> yearCounts = {2,  1,  3,  2,  4,  3,  3,  5,  4,  6, 5,
                                            4,  7,  6,  8,  7,  6,  9,  8,  10, 9, 11,
                                            10, 12, 11, 13, 12, 14, 15, 13, 16};
    const std::vector<double> millionHits = {0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 1,
                                             0, 1, 1, 0, 1, 1, 1, 0, 1, 1};
    const std::vector<double> millionCounts = {3, 2, 4, 3, 5,  4, 6,  5,  5,  7, 6,
                                               8, 7, 9, 8, 10, 9, 11, 12, 10, 13};
    struct Case {
        const char* name;
        bool logistic;
        std::vector<std::vector<double>> x;
        const std::vector<double>& y;
        double shift;  // of a single predictor; 0 for none
        std::vector<double> b, se, covariance;
        double deviance;
    } cases[] = {
        // R 4.2: glm(y ~ I(x - 2005), binomial, control = glm.control(1e-14, 200)).
        {"logistic, years",
         true,
         {years},
         yearHits,
         2005,
         {-254.56864197073295, 0.12717812254184482},
         {104.94152651439333, 0.052377438028015227},
         {11012.723987171119, -5.496525477274667, 0.0027433960143785755},
         34.589354455603804},
        // R 4.2: glm(y ~ I(x - 2005), poisson).
        {"Poisson, years",
         false,
         {years},
         yearCounts,
         2005,
         {-122.25874866115829, 0.061921352190776206},
         {15.86323349215591, 0.0078933719854368308},
         {251.64217682665696, -0.12521336185973078, 6.2305321300478974e-05},
         6.0775257358226149},
        // R 4.2: glm(y ~ I(x - 1e6), binomial).
        {"logistic, 1e6 + 0..20",
         true,
         {million},
         millionHits,
         1e6,
         {-126637.79879507271, 0.12663686092017254},
         {82397.710922032828, 0.082396938572700681},
         {6789382765.1908884, -6789.3191252630777, 0.0067892554861534102},
         26.010537106409657},
        // R 4.2: glm(y ~ I(x - 1e6), poisson).
        {"Poisson, 1e6 + 0..20",
         false,
         {million},
         millionCounts,
         1e6,
         {-71372.868420537008, 0.0713740088884946},
         {14384.110122260272, 0.014383929980424526},
         {206902624.00931039, -206.9000328259061, 0.00020689744168175551},
         2.6365712389295899},
        // R 4.2: the same responses on x = 1e9 + (0:20) * 0.1, fitted on t = x - 1e9 (exact),
        // whose values are those of the doubles stored: glm(y ~ t, binomial) and poisson.
        {"logistic, 1e9 + tenths",
         true,
         {tenths},
         millionHits,
         1e9,
         {-1266368658.4742703, 1.2663686575363953},
         {823969396.75288224, 0.82396939598053431},
         {6.7892556678530867e+17, -678925566.14891756, 0.67892556551252647},
         26.010536952287271},
        {"Poisson, 1e9 + tenths",
         false,
         {tenths},
         millionCounts,
         1e9,
         {-713740092.92623436, 0.71374009406670236},
         {143839301.01845577, 0.14383930083831417},
         {20689744517477932, -20689744.49156649, 0.020689744465655049},
         2.6365712093013225},
        // R 4.2: glm(y ~ t + I(t^2), binomial), t = x - 2005, mapped onto (1, x, x^2).
        {"logistic, years and their squares",
         true,
         {years, squares},
         yearHits,
         0,
         {-294.86333103653652, 0.16738722720806781, -1.0030767944355449e-05},
         {25794.406801671612, 25.739446523192974, 0.006421076514198619},
         {665351422.25012279, -663932.38189155376, 662.51910732031081, 165.62648916040828,
          -0.16527461341118288, 4.1230223601193086e-05},
         34.589352015377919},
        // R 4.2: glm(y ~ t + I(t^2), poisson).
        {"Poisson, years and their squares",
         false,
         {years, squares},
         yearCounts,
         0,
         {-5292.1674371615309, 5.2136514353544863, -0.0012833812046769545},
         {4098.2732788323374, 4.0836252855650699, 0.0010172444233916523},
         {16795843.867991157, -16735.778216414994, 16.675995472906397, 4.1689116750884807,
          -0.004154036609663357, 1.0347862169214154e-06},
         4.441811584538585},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fit = [&](const std::vector<std::vector<double>>& x) {
            GlmFitInput input = Input(x, c.y, std::vector<double>(c.y.size(), 1.0));
            return c.logistic ? FitLogisticRegression(input) : FitPoissonRegression(input);
        };
        const GlmFitResult r = fit(c.x);
        ASSERT_EQ(r.fault, kGlmFitted);
        ASSERT_EQ(r.rank, int32_t(c.b.size()));
        for (size_t j = 0; j < c.b.size(); ++j) {
            EXPECT_NEAR(r.coefficients[j], c.b[j], 1e-10 * std::fabs(c.b[j])) << j;
            EXPECT_NEAR(r.standardErrors[j], c.se[j], 1e-10 * c.se[j]) << j;
        }
        for (size_t j = 0; j < c.covariance.size(); ++j)
            EXPECT_NEAR(r.covariance[j], c.covariance[j], 1e-10 * std::fabs(c.covariance[j])) << j;
        EXPECT_NEAR(r.deviance, c.deviance, 1e-11 * c.deviance);
        if (c.shift == 0) continue;

        // The same data shifted by hand: the slope and the fit are the same, the intercept
        // moves by the slope times the shift.
        std::vector<double> shifted;
        for (double v : c.x[0]) shifted.push_back(v - c.shift);
        const GlmFitResult h = fit({shifted});
        ASSERT_EQ(h.fault, kGlmFitted);
        EXPECT_NEAR(h.coefficients[1], r.coefficients[1], 1e-12 * std::fabs(c.b[1]));
        EXPECT_NEAR(h.standardErrors[1], r.standardErrors[1], 1e-12 * c.se[1]);
        EXPECT_NEAR(h.coefficients[0] - c.shift * h.coefficients[1], r.coefficients[0],
                    1e-12 * std::fabs(c.b[0]));
        EXPECT_NEAR(h.deviance, r.deviance, 1e-12 * c.deviance);
        ExpectRelative(h.fittedMeans, r.fittedMeans, 1e-12, "fitted");
        ExpectRelative(h.leverages, r.leverages, 1e-12, "leverages");
    }
}

struct LargeFitReference {
    const char* name;
    bool logistic;
    std::vector<double> coefficients, standardErrors;
    double deviance, nullDeviance;
    std::vector<double> fitted, leverages, residuals;
    std::vector<double> nullFit;  // coefficient, its standard error, deviance
    double nullMean;
};

// Two predictors, a 0/1 response and counts, formed from the row number.
struct ManyRows {
    explicit ManyRows(int n) {
        for (int i = 1; i <= n; ++i) {
            x1.push_back(double((i * 37) % 101) / 50 - 1);
            x2.push_back(double((i * 53) % 89) / 44 - 1);
            y.push_back(
                double((i * 61) % 97) / 97 < 0.35 + 0.25 * x1.back() - 0.15 * x2.back() ? 1 : 0);
            counts.push_back((i * 29) % 7 + (x1.back() > 0 ? 1 : 0));
        }
    }
    std::vector<double> x1, x2, y, counts;
};

// rows: observations (from 0) whose fitted mean, leverage and residual the references give.
void ExpectManyRowsMatch(int n, const std::vector<size_t>& rows,
                         const std::vector<LargeFitReference>& cases) {
    const ManyRows data(n);
    for (const LargeFitReference& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", n = " + std::to_string(n));
        GlmFitInput input = Input({data.x1, data.x2}, c.logistic ? data.y : data.counts,
                                  std::vector<double>(size_t(n), 1.0));
        auto fit = [&](const GlmFitInput& in) {
            return c.logistic ? FitLogisticRegression(in) : FitPoissonRegression(in);
        };
        const GlmFitResult r = fit(input);
        ASSERT_EQ(r.fault, kGlmFitted);
        ExpectRelative(r.coefficients, c.coefficients, 1e-10, "coefficients");
        ExpectRelative(r.standardErrors, c.standardErrors, 1e-10, "standard errors");
        EXPECT_NEAR(r.deviance, c.deviance, 1e-11 * c.deviance);
        std::vector<double> fitted, leverages, residuals;
        for (const size_t i : rows) {
            fitted.push_back(r.fittedMeans[i]);
            leverages.push_back(r.leverages[i]);
            residuals.push_back(r.devianceResiduals[i]);
        }
        ExpectRelative(fitted, c.fitted, 1e-10, "fitted");
        for (size_t j = 0; j < leverages.size(); ++j) {
            EXPECT_NEAR(leverages[j] / c.leverages[j], 1, 1e-9) << "leverage " << rows[j];
        }
        ExpectRelative(residuals, c.residuals, 1e-9, "deviance residuals");
        EXPECT_EQ(r.residualDf, n - 3);

        // The intercept alone, as the window fits it for the null deviance, and with the
        // intercept flag and no predictor: the same closed-form maximum.
        for (const bool flag : {false, true}) {
            GlmFitInput null = input;
            null.intercept = flag;
            null.k = 1;
            if (flag) {
                null.include = {0, 0};
            } else {
                null.p = 1;
                null.include = {1};
                null.design.assign(size_t(n), 1.0);
            }
            const GlmFitResult r0 = fit(null);
            ASSERT_EQ(r0.fault, kGlmFitted);
            ExpectRelative(r0.coefficients, {c.nullFit[0]}, 1e-12, "null coefficient");
            ExpectRelative(r0.standardErrors, {c.nullFit[1]}, 1e-12, "null standard error");
            EXPECT_NEAR(r0.deviance, c.nullDeviance, 1e-12 * c.nullDeviance);
            EXPECT_EQ(r0.residualDf, n - 1);
            EXPECT_NEAR(r0.leverages[0], 1.0 / n, 1e-15);
            EXPECT_NEAR(r0.fittedMeans[0], c.nullMean, 1e-14);
            ASSERT_EQ(r0.covariance.size(), 1u);
            EXPECT_NEAR(r0.covariance[0], c.nullFit[1] * c.nullFit[1], 1e-12 * r0.covariance[0]);
        }
    }
}

// R 4.2: glm(y ~ x1 + x2, binomial / poisson, control = glm.control(1e-13, 200)), with
// summary(), hatvalues(), residuals(, "deviance") and the intercept-only glm(y ~ 1); at 50,000
// rows each fit is run again from its own coefficients (start = coef(f)), since R's standard
// errors and leverages take the weights of the iteration before the last.
TEST(GlmFitTest, ManyRowsAgreeWithR) {
    // The rows checked lie at the edges of the segments a fit is worked in (4096 rows each,
    // the last taking the rest).
    ExpectManyRowsMatch(10000, {0, 4095, 4096, 8192, 9999},
                        {{"logistic",
                          true,
                          {-0.69525424889626763, 1.2155157407572255, -0.74908261682883237},
                          {0.023000146458379118, 0.040715929335918041, 0.039294687540893519},
                          11659.957923133969,
                          12997.7538457844,
                          {0.23784879958058214, 0.45339337040136746, 0.45269399039258579,
                           0.15836880190718491, 0.41403034194679833},
                          {0.00015788936124794094, 0.00024008890456163928, 0.00043008280200742025,
                           0.00032557698085452716, 0.0004033353542868156},
                          {-0.7370350293330814, -1.0991140766708702, -1.0979500903315442,
                           -0.58721949509286919, -1.033912248512284},
                          {-0.6015025906489242, 0.020911351876818529, 12997.753845784402},
                          0.354},
                         {"Poisson",
                          false,
                          {1.2435701613636989, 0.21315557564281065, 4.6386538601552883e-05},
                          {0.0053904527047131251, 0.009216600061749354, 0.0091610221902070372},
                          14180.450327661547,
                          14717.799651800124,
                          {3.2810359136066092, 3.4975681752111836, 4.095377589869206,
                           3.3233867836928317, 3.2808698859175527},
                          {0.00013613815639905902, 0.00021096029911767792, 0.00041153962710467536,
                           0.00038227676861456839, 0.00034107679861861595},
                          {-1.4784293786004241, -0.8714662316877112, -0.56857311595993565,
                           -0.18039131960538848, 0.38370026055496687},
                          {1.2512761494420697, 0.0053492000067220189, 14717.799651800127},
                          3.4948}});
    ExpectManyRowsMatch(50000, {0, 16383, 16384, 32768, 49999},
                        {{"logistic",
                          true,
                          {-0.68473658442066498, 1.210031711834044, -0.74253805716597454},
                          {0.010258423609747639, 0.018163047079341584, 0.017535616766598594},
                          58465.163218780552,
                          65103.452378981427,
                          {0.24026492579523481, 0.10390352560505661, 0.34262216937412909,
                           0.462064623532074, 0.61271200254584379},
                          {3.1537827606998157e-05, 5.3852168187547438e-05, 2.9271254189151083e-05,
                           6.1036265382996289e-05, 6.3673556535266221e-05},
                          {-0.74133055116440461, -0.46841690722617874, -0.91596543726155177,
                           1.242618622029567, 0.98980833482628372},
                          {-0.59311695549358334, 0.0093404735432159151, 65103.452378981434},
                          0.35592},
                         {"Poisson",
                          false,
                          {1.2436567027785994, 0.21306070839884472, 7.280307701297552e-05},
                          {0.0024105786125800123, 0.0041215039527378178, 0.0040970321303789815},
                          70930.223756254287,
                          73614.957093071673,
                          {3.2814185384356453, 2.8754321907160549, 3.3662802394101874,
                           3.4533365730437273, 4.0088585374625225},
                          {2.7232539277190601e-05, 7.5100651607157157e-05, 2.6042861204274495e-05,
                           5.2871720878315045e-05, 6.0648107557298042e-05},
                          {-1.4786092981597712, 0.62577579781904868, 0.82997356643459841,
                           -0.84964599870521673, 1.3495804927957757},
                          {1.2513619875798117, 0.0023921322977602114, 73614.957093071658},
                          3.4951}});
}

// A fit worked in segments on several threads gives the figures it gives on one, to the bit,
// with observations dropped for complete determination in the first and the last segment
// named in order.
TEST(GlmFitTest, FiguresDoNotDependOnTheThreads) {
    const int n = 50000;
    ManyRows data(n);
    for (const size_t i : {size_t(100), size_t(40000)}) {
        data.x1[i] = 200;
        data.y[i] = 1;
    }
    const GlmFitInput input = Input({data.x1, data.x2}, data.y, std::vector<double>(n, 1.0));
    GlmFitResult one;
    {
        const numeric::ScopedParallelWorkers single(1);
        one = FitLogisticRegression(input);
    }
    const GlmFitResult many = FitLogisticRegression(input);
    ASSERT_EQ(one.fault, kGlmFitted);
    EXPECT_EQ(one.dropped, (std::vector<int32_t>{101, 40001}));
    EXPECT_EQ(one.droppedText, many.droppedText);
    EXPECT_EQ(one.dropped, many.dropped);
    EXPECT_EQ(one.iterations, many.iterations);
    EXPECT_EQ(one.coefficients, many.coefficients);
    EXPECT_EQ(one.covariance, many.covariance);
    EXPECT_EQ(one.deviance, many.deviance);
    EXPECT_EQ(one.fittedMeans, many.fittedMeans);
    EXPECT_EQ(one.leverages, many.leverages);
    EXPECT_EQ(one.devianceResiduals, many.devianceResiduals);
}

}  // namespace
}  // namespace korvane::analyses::glm
