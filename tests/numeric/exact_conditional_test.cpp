// exact_conditional_test.cpp: exact conditional inference over strata against R.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/exact_conditional.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "numeric/proportion_intervals.h"
#include "platform/runtime/missing_value.h"

namespace {

using namespace korvane::numeric;
using korvane::platform::runtime::MissingValue;

struct Cells {
    double a, b, c, d;  // a group one with outcome, b group two with outcome, c and d without
};

ExactStratum TwoByTwo(const Cells& t) { return TwoByTwoStratum(t.a, t.b, t.c, t.d); }

std::vector<ExactStratum> Strata(const std::vector<Cells>& cells) {
    std::vector<ExactStratum> strata;
    for (const Cells& c : cells) strata.push_back(TwoByTwo(c));
    return strata;
}

int32_t RunExact(const std::vector<ExactStratum>& strata, ExactConditionalOutputs& out,
                 bool& logScale, double confidence = 0.95, int32_t type = kExactTwoByTwo) {
    int32_t code = 99;
    ComputeExactConditionalInference(static_cast<int32_t>(strata.size()), type, strata, confidence,
                                     out, logScale, code);
    return code;
}

class RecordingProgress : public ComputationHooks {
public:
    std::vector<QString> shown;
    int updates = 0;
    int cancelOnCall = -1;  // the UpdateProgress call (from 1) that answers Cancel, -1 never
    int cancelAgainOnCall = -1;
    void ShowProgress(const QString& text) override { shown.push_back(text); }
    bool UpdateProgress(double) override {
        ++updates;
        return updates == cancelOnCall || updates == cancelAgainOnCall;
    }
};

struct ProgressScope {
    explicit ProgressScope(ComputationHooks* p) { SetComputationHooks(p); }
    ~ProgressScope() { SetComputationHooks(nullptr); }
};

TEST(ExactConditionalDistribution, StratumCoefficientsAndProducts) {
    ExactConditionalState state;
    const std::vector<ExactStratum> one = Strata({{2, 1, 1, 2}});
    ASSERT_EQ(state.CheckExactSupport(kExactTwoByTwo, 1, one), 0);
    EXPECT_EQ(state.MinT, 0);
    EXPECT_EQ(state.MaxT, 3);
    EXPECT_EQ(state.ObservedT, 2);
    ASSERT_EQ(state.BuildConditionalPolynomial(kExactTwoByTwo, 1, one), 0);
    EXPECT_EQ(state.DistributionDegree, 3);
    EXPECT_EQ(std::vector<double>(state.DistributionCoefficients.begin(),
                                  state.DistributionCoefficients.begin() + 4),
              (std::vector<double>{1, 9, 9, 1}));

    // Three events over equal person-times: the binomial coefficients.
    ExactStratum personTime;
    personTime.Count = 1;
    personTime.Total = 3;
    personTime.SizeOne = 100;
    personTime.SizeTwo = 100;
    personTime.Informative = -1;
    std::vector<double> list(4, 0.0);
    int32_t degree = -1;
    EXPECT_EQ(state.PersonTimeCoefficients(personTime, list, degree), 0);
    EXPECT_EQ(degree, 3);
    EXPECT_EQ(list, (std::vector<double>{1, 3, 3, 1}));

    // A first stratum with no information leaves the constant 1 for the later ones to multiply.
    const std::vector<ExactStratum> leading = Strata({{0, 0, 5, 5}, {2, 1, 1, 2}, {2, 1, 1, 2}});
    ASSERT_EQ(state.CheckExactSupport(kExactTwoByTwo, 3, leading), 0);
    ASSERT_EQ(state.BuildConditionalPolynomial(kExactTwoByTwo, 3, leading), 0);
    EXPECT_EQ(state.DistributionDegree, 6);
    // (1 + 9x + 9x^2 + x^3)^2
    const std::vector<double> squared{1, 18, 99, 164, 99, 18, 1};
    for (int i = 0; i <= 6; ++i)
        EXPECT_DOUBLE_EQ(state.DistributionCoefficients[i], squared[i]) << i;

    // The same product on the log scale holds the logarithms.
    state.UseLogScale = true;
    ASSERT_EQ(state.BuildConditionalPolynomial(kExactTwoByTwo, 3, leading), 0);
    for (int i = 0; i <= 6; ++i)
        EXPECT_NEAR(state.DistributionCoefficients[i], std::log(squared[i]), 1e-13) << i;
}

TEST(ExactConditionalDistribution, SupportCodes) {
    ExactConditionalState state;
    // A single informative stratum whose margins allow one count only.
    std::vector<ExactStratum> fixed = Strata({{3, 4, 0, 0}});
    fixed[0].Informative = -1;
    EXPECT_EQ(state.CheckExactSupport(kExactTwoByTwo, 1, fixed), 2);
    // Matched sets hold a count of 0 or 1.
    std::vector<ExactStratum> matched = Strata({{2, 1, 1, 2}});
    EXPECT_EQ(state.CheckExactSupport(kExactMatchedSet, 1, matched), 3);
    // A range of exactly 1,000,000 is accepted, one more is not.
    ExactStratum wide;
    wide.Count = 5;
    wide.Total = 1'000'000;
    wide.SizeOne = 1'000'000;
    wide.SizeTwo = 1'000'000;
    wide.Informative = -1;
    EXPECT_EQ(state.CheckExactSupport(kExactTwoByTwo, 1, {wide}), 0);
    wide.Total = wide.SizeOne = wide.SizeTwo = 1'000'001;
    EXPECT_EQ(state.CheckExactSupport(kExactTwoByTwo, 1, {wide}), 1);
    // A count its margins cannot give.
    ExactStratum impossible = TwoByTwo({2, 1, 1, 2});
    impossible.Count = 5;
    EXPECT_EQ(state.CheckExactSupport(kExactTwoByTwo, 1, {impossible}), 4);

    ExactConditionalOutputs out;
    out.Estimate = 42;
    bool logScale = false;
    EXPECT_EQ(RunExact(fixed, out, logScale), -2);
    EXPECT_EQ(out.Estimate, 42);  // nothing written
    EXPECT_EQ(RunExact({wide}, out, logScale), -1);
    EXPECT_EQ(out.Estimate, 42);
}

TEST(ExactConditionalInference, OneTableFigures) {
    const std::vector<ExactStratum> strata = Strata({{2, 1, 1, 2}});
    const std::vector<ExactStratum> before = strata;
    ExactConditionalOutputs out;
    bool logScale = false;
    ASSERT_EQ(RunExact(strata, out, logScale), 0);
    EXPECT_FALSE(logScale);
    // The root of psi^3 - 9 psi - 2 = 0; R 4.2 uniroot on the conditional distribution.
    EXPECT_NEAR(out.Estimate, 3.105482616526303, 1e-9);
    EXPECT_NEAR(out.ExactLower, 0.0674038648646582, 1e-10);  // R 4.2: P(T >= 2; psi) = 0.025
    EXPECT_NEAR(out.ExactUpper, 351.9974809912233, 1e-6);    // R 4.2: P(T <= 2; psi) = 0.025
    EXPECT_NEAR(out.MidPLower, 0.105515212990277, 1e-10);
    EXPECT_NEAR(out.MidPUpper, 173.0298543048642, 1e-6);
    EXPECT_DOUBLE_EQ(out.ExactOneSidedP, 0.5);
    EXPECT_DOUBLE_EQ(out.ExactTwoSidedP, 1.0);
    EXPECT_NEAR(out.MidPOneSidedP, 0.275, 1e-15);
    EXPECT_NEAR(out.MidPTwoSidedP, 0.55, 1e-15);
    for (std::size_t i = 0; i < strata.size(); ++i) {
        EXPECT_EQ(strata[i].Count, before[i].Count);
        EXPECT_EQ(strata[i].Total, before[i].Total);
    }
    // At 90 %: R 4.2 as above with conf = 0.9.
    ASSERT_EQ(RunExact(strata, out, logScale, 0.9), 0);
    EXPECT_NEAR(out.ExactLower, 0.106358232229572, 1e-10);
    EXPECT_NEAR(out.ExactUpper, 171.9948580461216, 1e-6);
}

TEST(ExactConditionalInference, StratifiedTablesAgreeWithR) {
    struct Case {
        const char* name;
        std::vector<Cells> cells;
        // R 4.2: conditional MLE, exact limits and two-sided P from uniroot on the convolved
        // dhyper distribution (mantelhaen.test(exact = TRUE) agrees to its uniroot tolerance),
        // mid-P limits and one-sided P values from the same distribution.
        double mle, lower, upper, midL, midU, oneExact, twoExact, oneMid;
    };
    const std::vector<Case> cases = {
        {"two strata",
         {{2, 1, 1, 2}, {3, 1, 1, 3}},
         4.6000769452148464,
         0.410086164265968,
         75.706650273784604,
         0.5371510196531684,
         51.6896925724942733,
         0.1535714285714287,
         0.3071428571428573,
         0.0860714285714286},
        {"three strata",
         {{5, 2, 10, 20}, {3, 4, 8, 9}, {7, 1, 12, 15}},
         3.0472062561194249,
         1.02243158718027,
         9.95820486400665,
         1.1200952883902568,
         8.8736149370500108,
         0.0224195871625725,
         0.0301508873315806,
         0.0142822090107353},
        {"a zero cell",
         {{0, 3, 10, 7}, {2, 5, 8, 5}, {1, 4, 9, 6}},
         0.16989596061018780,
         0.0266216218541418,
         0.7566189551835053,
         0.03381991779377477,
         0.65970304387408263,
         0.00759162184809095,
         0.01518324369618197,
         0.00431620257727205},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool startLog : {false, true}) {
            ExactConditionalOutputs out;
            bool logScale = startLog;
            ASSERT_EQ(RunExact(Strata(c.cells), out, logScale), 0);
            EXPECT_EQ(logScale, startLog);
            EXPECT_NEAR(out.Estimate / c.mle, 1, 1e-9);
            EXPECT_NEAR(out.ExactLower / c.lower, 1, 1e-9);
            EXPECT_NEAR(out.ExactUpper / c.upper, 1, 1e-9);
            EXPECT_NEAR(out.MidPLower / c.midL, 1, 1e-9);
            EXPECT_NEAR(out.MidPUpper / c.midU, 1, 1e-9);
            EXPECT_NEAR(out.ExactOneSidedP, c.oneExact, 1e-12);
            EXPECT_NEAR(out.ExactTwoSidedP, c.twoExact, 1e-12);
            EXPECT_NEAR(out.MidPOneSidedP, c.oneMid, 1e-12);
            EXPECT_NEAR(out.MidPTwoSidedP, std::min(1.0, 2 * c.oneMid), 1e-12);
        }
    }
}

TEST(ExactConditionalInference, BoundaryCountsGiveZeroAndInfinity) {
    ExactConditionalOutputs out;
    bool logScale = false;
    // T at its smallest: a = 0 in the only informative stratum.
    ASSERT_EQ(RunExact(Strata({{0, 3, 4, 2}}), out, logScale), 0);
    EXPECT_EQ(out.Estimate, 0);
    EXPECT_EQ(out.ExactLower, 0);
    EXPECT_EQ(out.MidPLower, 0);
    EXPECT_GT(out.ExactUpper, 0);
    EXPECT_NE(out.ExactUpper, MissingValue);
    // T at its largest: b = 0.
    ASSERT_EQ(RunExact(Strata({{3, 0, 2, 4}}), out, logScale), 0);
    EXPECT_EQ(out.Estimate, InfinityCode);
    EXPECT_EQ(out.ExactUpper, InfinityCode);
    EXPECT_EQ(out.MidPUpper, InfinityCode);
    EXPECT_GT(out.ExactLower, 0);
    EXPECT_NE(out.ExactLower, MissingValue);
}

// 50 strata of 200 subjects overflow a Double; R's convolution of normalised dhyper terms does not.
std::vector<Cells> LargeStrata() {
    std::vector<Cells> cells;
    for (int i = 0; i < 50; ++i)
        cells.push_back({30.0 + (i % 7), 20.0 + (i % 5), 70.0 - (i % 7), 80.0 - (i % 5)});
    return cells;
}

TEST(ExactConditionalInference, OverflowRetriesOnTheLogScale) {
    ExactConditionalOutputs out;
    bool logScale = false;
    ASSERT_EQ(RunExact(Strata(LargeStrata()), out, logScale), 0);
    EXPECT_TRUE(logScale);
    // R 4.2: the same uniroot computation over these 50 strata (direct convolution of dhyper
    // terms, weights normalised on the log scale); mantelhaen.test(exact = TRUE) gives 1.737376
    // (1.587978, 1.901298) within its uniroot tolerance.
    EXPECT_NEAR(out.Estimate / 1.73741119464444, 1, 1e-9);
    EXPECT_NEAR(out.ExactLower / 1.58801074837343, 1, 1e-9);
    EXPECT_NEAR(out.ExactUpper / 1.90130489536846, 1, 1e-9);
    EXPECT_NEAR(out.MidPLower / 1.58960470717988, 1, 1e-9);
    EXPECT_NEAR(out.MidPUpper / 1.89937919509146, 1, 1e-9);
}

TEST(ExactConditionalInference, ProgressWindowAndCancellation) {
    // Degrees 600 and 501 show the window (300,600 products), 600 and 500 do not.
    ExactConditionalState state;
    RecordingProgress progress;
    ProgressScope scope(&progress);
    std::vector<double> p(601, 1.0), s501(502, 1.0), s500(501, 1.0);
    EXPECT_EQ(state.MultiplyStratumPolynomial(p, s500, 600, 500, "1 of 1"), 0);
    EXPECT_TRUE(progress.shown.empty());
    EXPECT_EQ(state.MultiplyStratumPolynomial(p, s501, 600, 501, "1 of 1"), 0);
    ASSERT_EQ(progress.shown.size(), 2u);
    EXPECT_EQ(progress.shown[0], "Multiplying polynomials: 1 of 1");
    EXPECT_TRUE(progress.shown[1].isEmpty());

    // Cancelled once: rebuilt on the log scale, shown again; cancelled twice: code 1. Each
    // stratum has degree 600 and small coefficients, so the plain scale would succeed.
    const std::vector<ExactStratum> strata = Strata({{3, 597, 597, 99403}, {4, 596, 596, 99404}});
    SetComputationHooks(nullptr);
    ExactConditionalOutputs plain;
    bool logScale = false;
    ASSERT_EQ(RunExact(strata, plain, logScale), 0);
    ASSERT_FALSE(logScale);
    // Their top coefficients underflow to zero; the limits must still be found. R 4.2, as above.
    EXPECT_NEAR(plain.Estimate, 0.977797495183201, 1e-9);
    EXPECT_NEAR(plain.ExactLower, 0.391420935969304, 1e-9);
    EXPECT_NEAR(plain.ExactUpper, 2.027194437010042, 1e-9);
    EXPECT_NEAR(plain.MidPLower, 0.426002080707814, 1e-9);
    EXPECT_NEAR(plain.MidPUpper, 1.944805148437162, 1e-9);
    RecordingProgress once;
    once.cancelOnCall = 1;
    SetComputationHooks(&once);
    ExactConditionalOutputs out;
    ASSERT_EQ(RunExact(strata, out, logScale), 0);
    EXPECT_TRUE(logScale);
    // Shown by each attempt, and closed last.
    EXPECT_EQ(std::count(once.shown.begin(), once.shown.end(),
                         QString("Multiplying polynomials: 1 of 1")),
              2);
    EXPECT_TRUE(once.shown.back().isEmpty());
    EXPECT_NEAR(out.Estimate / plain.Estimate, 1, 1e-10);
    EXPECT_NEAR(out.ExactLower / plain.ExactLower, 1, 1e-10);
    EXPECT_NEAR(out.ExactUpper / plain.ExactUpper, 1, 1e-10);

    RecordingProgress twice;
    twice.cancelOnCall = 1;
    twice.cancelAgainOnCall = 2;
    SetComputationHooks(&twice);
    logScale = false;
    EXPECT_EQ(RunExact(strata, out, logScale), 1);
    EXPECT_FALSE(logScale);
    EXPECT_EQ(out.Estimate, MissingValue);
    EXPECT_EQ(out.MidPTwoSidedP, MissingValue);
}

TEST(ExactConditionalHelpers, LogArithmetic) {
    EXPECT_EQ(LogSumExp(LogScaleZero, LogScaleZero), LogScaleZero);
    EXPECT_DOUBLE_EQ(LogSumExp(std::log(2.0), std::log(3.0)), std::log(5.0));
    EXPECT_DOUBLE_EQ(LogSumExp(LogScaleZero, 1.5), 1.5);
    EXPECT_DOUBLE_EQ(LogDiffExp(std::log(5.0), std::log(3.0)), std::log(2.0));
    EXPECT_EQ(LogDiffExp(2.0, 2.0), LogScaleZero);
    EXPECT_EQ(ExactBinomialCoefficient(10, 3), 120);
    EXPECT_EQ(ExactBinomialCoefficient(10, 0), 1);
    ExactConditionalState state;
    int32_t code = 0;
    EXPECT_EQ(state.GuardedExp(710, code), MissingValue);
    EXPECT_EQ(code, 6);
    EXPECT_DOUBLE_EQ(state.GuardedExp(1, code), std::exp(1.0));
    EXPECT_EQ(code, 0);
}

// A list on the log scale that is zero outside NonZeroFirst .. NonZeroLast (as a tilted window
// leaves it) evaluates to the bit as when every zero is passed one by one, at every degree
// (those of the limits' lists end inside or below the run), with zeros inside the run too.
TEST(ExactConditionalHelpers, ZeroRunsOutsideTheWindowPassInOneStep) {
    ExactConditionalState plain, bounded;
    for (ExactConditionalState* s : {&plain, &bounded}) {
        s->UseLogScale = true;
        s->DistributionCoefficients.assign(400, LogScaleZero);
        for (int32_t k = 150; k <= 260; ++k)
            if (k != 200 && k != 201)
                s->DistributionCoefficients[size_t(k)] = -0.002 * (k - 190) * (k - 190) + 3;
        s->DistributionDegree = 399;
    }
    bounded.NonZeroFirst = 150;
    bounded.NonZeroLast = 260;
    for (int32_t degree : {399, 300, 260, 230, 201, 149, 0}) {
        for (double x : {0.0, 0.2, 0.97, 1.0, 1.03, 4.0}) {
            const std::vector<double>& list = plain.DistributionCoefficients;
            EXPECT_EQ(bounded.EvaluateScaledPolynomial(list, degree, x),
                      plain.EvaluateScaledPolynomial(list, degree, x))
                << degree << ' ' << x;
        }
        EXPECT_EQ(bounded.EffectiveDegree(plain.DistributionCoefficients, degree),
                  plain.EffectiveDegree(plain.DistributionCoefficients, degree))
            << degree;
    }
    // The root objective at 0 reads the lowest coefficient that is not zero.
    for (ExactConditionalState* s : {&plain, &bounded}) {
        s->WorkCoefficients = s->DistributionCoefficients;
        s->WorkDegree = 230;
        s->Target = 0.25;
    }
    int32_t a = 0, b = 0;
    EXPECT_EQ(bounded.ConditionalRootObjective(0, a), plain.ConditionalRootObjective(0, b));
    EXPECT_EQ(bounded.ConditionalRootObjective(2.5, a), plain.ConditionalRootObjective(2.5, b));
}

}  // namespace
