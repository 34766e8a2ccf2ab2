// cox_fit_test.cpp: the proportional-hazards engine against R's survival package and the
// evaluator's own rules (checks, ties, splitting, factorisation).
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "analyses/cox/cox_fit_computation.h"
#include "tests/analyses/cox/cox_test_support.h"

namespace korvane::analyses::cox {
namespace {

using testing::CoxData;

CoxFitInput DataInput(bool strata) {
    CoxFitInput in;
    in.terms.resize(2);
    for (const auto& r : CoxData()) {
        in.time.push_back(r.time);
        in.censoring.push_back(r.status > 0 ? 0.0 : 1.0);
        in.terms[0].push_back(r.x1);
        in.terms[1].push_back(r.x2);
        if (strata) in.stratum.push_back(r.stratum);
    }
    in.tolerance = 1e-12;
    return in;
}

TEST(CoxFit, AgreesWithCoxphBreslow) {
    // R 4.x, survival 3.5-3: coxph(Surv(time, status) ~ x1 + x2 [+ strata(st)], ties =
    // "breslow", control = coxph.control(eps = 1e-12)) on CoxData(); loglik[1] at b = 0.
    struct Case {
        bool strata;
        double b1, b2, se1, se2, ll0, ll;
    } cases[] = {
        {false, -0.323410841767543, -0.509195649196518, 0.768828860679595, 0.430469809837886,
         -21.4352024257871, -20.6162872430056},
        {true, -0.450862622032987, -0.334683339994872, 0.787521920818172, 0.683130619908983,
         -14.8530981447946, -14.6223807589028},
    };
    for (const Case& c : cases) {
        const CoxFitResult r = FitCoxModel(DataInput(c.strata));
        ASSERT_EQ(r.fault, 0) << c.strata;
        EXPECT_NEAR(r.b[0], c.b1, 1e-9) << c.strata;
        EXPECT_NEAR(r.b[1], c.b2, 1e-9) << c.strata;
        EXPECT_NEAR(r.se[0], c.se1, 1e-9) << c.strata;
        EXPECT_NEAR(r.se[1], c.se2, 1e-9) << c.strata;
        EXPECT_NEAR(r.nullLogLikelihood, c.ll0, 1e-10) << c.strata;
        EXPECT_NEAR(r.logLikelihood, c.ll, 1e-10) << c.strata;
        EXPECT_NEAR(r.z[0], c.b1 / c.se1, 1e-8);
        EXPECT_EQ(r.estimatedTerms, 2);
    }
}

TEST(CoxFit, DefaultAndLooseTolerancesGiveTheConvergedFit) {
    // R 4.x, survival 3.5-3: coxph(..., ties = "breslow", weights = w, control =
    // coxph.control(eps = 1e-14, toler.chol = 1e-15, iter.max = 100)); the weighted fit is
    // stratified with w[5] = 3, w[7] = 2 (R's rows). The default accuracy 1E-7 and a loose
    // 1E-3 stop on the log-likelihood well before the coefficients settle.
    struct Case {
        const char* name;
        bool weighted;
        double b1, b2, se1, se2, ll;
    } cases[] = {
        {"plain", false, -0.3234108417675431, -0.5091956491965181, 0.7688288606795950,
         0.4304698098378855, -20.61628724300559},
        {"weighted, strata", true, -0.6495948769978069, -0.4599253810027805, 0.7305539603126473,
         0.6119675213176373, -19.17850048735891},
    };
    for (const Case& c : cases) {
        for (const double tolerance : {1e-7, 1e-3}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(tolerance));
            CoxFitInput in = DataInput(c.weighted);
            in.tolerance = tolerance;
            if (c.weighted) {
                in.weight.assign(16, 1.0);
                in.weight[4] = 3;
                in.weight[6] = 2;
            }
            const CoxFitResult r = FitCoxModel(in);
            ASSERT_EQ(r.fault, 0);
            EXPECT_NEAR(r.b[0], c.b1, 1e-11);
            EXPECT_NEAR(r.b[1], c.b2, 1e-11);
            EXPECT_NEAR(r.se[0], c.se1, 1e-11);
            EXPECT_NEAR(r.se[1], c.se2, 1e-11);
            EXPECT_NEAR(r.z[1], c.b2 / c.se2, 1e-10);
            EXPECT_NEAR(r.logLikelihood, c.ll, 1e-12);
        }
    }
}

TEST(CoxFit, BreslowHazardAtTheMeansAndRiskScores) {
    // R: basehaz(f, centered = FALSE) scaled by exp(b'mean) is the hazard at the means; the
    // Cox-Snell value r H is the risk exp(b'x) times basehaz(centered = FALSE), which R gives
    // as status - residuals(f, "martingale"): 1 - 0.9367587398244978 for the first row.
    const CoxFitResult r = FitCoxModel(DataInput(false));
    ASSERT_EQ(r.fault, 0);
    const double martingale[] = {0.9367587398244978, 0.8256741566606940, -0.0746781136652004,
                                 0.6231863841828291, -1.8410133688298349};
    const int rows[] = {0, 1, 2, 3, 14};
    for (int k = 0; k < 5; ++k) {
        const int i = rows[k];
        const double status = CoxData()[size_t(i)].status;
        EXPECT_NEAR(r.observations[size_t(i)].coxSnell, status - martingale[k], 1e-9) << i;
    }
    // At the last time (41) the hazard at the means, scaled back by exp(b'mean) = hr / r, is
    // basehaz(f, centered = FALSE) there: 10.969905300187175.
    const CoxObservationResult& last = r.observations[15];
    EXPECT_NEAR(last.hazard * last.risk / last.hazardRatio, 10.969905300187175, 1e-8);
    EXPECT_NEAR(last.survival, std::exp(-last.hazard), 1e-15);
    EXPECT_EQ(r.observations[2].leverage, MissingValue);  // censored
    EXPECT_GT(r.observations[0].leverage, 0);
}

TEST(CoxFit, ObservationChecksAndExclusions) {
    struct Case {
        const char* what;
        void (*change)(CoxFitInput&);
        int32_t fault;
        int32_t excluded;  // index expected with stratum -1, or -1
    } cases[] = {
        {"missing stratum is dropped", [](CoxFitInput& in) { in.stratum[3] = MissingValue; }, 0, 3},
        {"missing covariate is dropped", [](CoxFitInput& in) { in.terms[1][5] = MissingValue; }, 0,
         5},
        {"code 2 is dropped", [](CoxFitInput& in) { in.censoring[7] = 2; }, 0, 7},
        {"code 1.5 rounds to 2", [](CoxFitInput& in) { in.censoring[7] = 1.5; }, 0, 7},
        {"weight 0 is dropped",
         [](CoxFitInput& in) { in.weight.assign(16, 1.0), in.weight[9] = 0; }, 0, 9},
        {"code 3.5 is an error", [](CoxFitInput& in) { in.censoring[2] = 3.5; }, 10, -1},
        {"negative weight", [](CoxFitInput& in) { in.weight.assign(16, 1.0), in.weight[1] = -1; },
         15, -1},
        {"negative tolerance", [](CoxFitInput& in) { in.tolerance = -1; }, 3, -1},
        {"ratio -0.5", [](CoxFitInput& in) { in.splittingRatio = -0.5; }, 4, -1},
        {"no terms", [](CoxFitInput& in) { in.terms.clear(); }, 14, -1},
        {"one observation used",
         [](CoxFitInput& in) {
             for (int i = 1; i < 16; ++i) in.time[size_t(i)] = MissingValue;
         },
         2, -1},
        {"iteration limit 1", [](CoxFitInput& in) { in.iterationLimit = 1; }, 5, -1},
        {"presorted but ascending", [](CoxFitInput& in) { in.presorted = true; }, 16, -1},
    };
    for (const Case& c : cases) {
        CoxFitInput in = DataInput(true);
        c.change(in);
        const CoxFitResult r = FitCoxModel(in);
        EXPECT_EQ(r.fault, c.fault) << c.what;
        if (c.excluded >= 0 && r.fault == 0) {
            EXPECT_EQ(r.strata[size_t(c.excluded)], -1) << c.what;
            EXPECT_EQ(r.observations[size_t(c.excluded)].survival, MissingValue) << c.what;
        }
    }
}

// The Cox window's fit reads its columns in place and writes its rows directly: each row holds
// the figures of the observation in the fit's results, the same to the last bit.
TEST(CoxFit, TheWindowsRowsAreTheResultsObservations) {
    auto windowFit = [](const CoxFitInput& in, std::vector<CoxObservationRow>& rows) {
        CoxFitData data;
        data.n = int32_t(in.time.size());
        data.time = in.time.data();
        auto given = [](const std::vector<double>& v) { return v.empty() ? nullptr : v.data(); };
        data.censoring = given(in.censoring);
        data.weight = given(in.weight);
        data.stratum = given(in.stratum);
        for (const std::vector<double>& t : in.terms) data.terms.push_back(t.data());
        data.tolerance = in.tolerance;
        data.splittingRatio = in.splittingRatio;
        return FitCoxModel(data, rows);
    };
    // The data set in strata with weights, a missing covariate and a dropped code; and many
    // tied rows with five terms, one of them with no strata, so that a term count without a
    // form of its own is fitted too.
    CoxFitInput small = DataInput(true);
    small.weight.assign(16, 1.0);
    small.weight[4] = 3;
    small.terms[1][5] = MissingValue;
    small.censoring[7] = 2;
    CoxFitInput large;
    large.terms.resize(5);
    std::mt19937_64 rng(93);
    std::normal_distribution<double> z(0, 1);
    for (int32_t i = 0; i < 2000; ++i) {
        large.time.push_back(double(1 + rng() % 40));
        large.censoring.push_back(rng() % 4 == 0 ? 1.0 : 0.0);
        for (size_t j = 0; j < 5; ++j) large.terms[j].push_back(j == 0 ? double(i % 2) : z(rng));
    }
    large.tolerance = 1e-7;
    large.splittingRatio = 1000;
    for (const CoxFitInput* in : {&small, &large}) {
        const CoxFitResult results = FitCoxModel(*in);
        std::vector<CoxObservationRow> rows;
        const CoxFitResult window = windowFit(*in, rows);
        ASSERT_EQ(results.fault, 0);
        ASSERT_EQ(window.fault, 0);
        EXPECT_EQ(window.b, results.b);
        EXPECT_EQ(window.se, results.se);
        EXPECT_EQ(window.logLikelihood, results.logLikelihood);
        ASSERT_EQ(rows.size(), in->time.size());
        int32_t excluded = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            const CoxObservationResult& o = results.observations[i];
            const CoxObservationRow& row = rows[i];
            EXPECT_EQ(row.stratum, results.strata[i]) << i;
            EXPECT_EQ(row.time, in->time[i]) << i;
            EXPECT_EQ(row.event, in->censoring[i] == 0 ? 1 : 0) << i;
            EXPECT_EQ(row.leverage, o.leverage) << i;
            EXPECT_EQ(row.coxSnell, o.coxSnell) << i;
            EXPECT_EQ(row.risk, o.risk) << i;
            EXPECT_EQ(row.hazardRatio, o.hazardRatio) << i;
            if (row.stratum < 0) {
                ++excluded;
                EXPECT_EQ(row.risk, MissingValue) << i;
            }
        }
        EXPECT_EQ(excluded, in == &small ? 2 : 0);
    }
}

TEST(CoxFit, ConvergenceInTheLastAllowedIterationIsSuccess) {
    CoxFitInput in = DataInput(false);
    const CoxFitResult full = FitCoxModel(in);
    ASSERT_EQ(full.fault, 0);
    ASSERT_GT(full.iterations, 1);
    in.iterationLimit = full.iterations;
    const CoxFitResult exact = FitCoxModel(in);
    EXPECT_EQ(exact.fault, 0);
    EXPECT_EQ(exact.b, full.b);
    in.iterationLimit = full.iterations - 1;
    EXPECT_EQ(FitCoxModel(in).fault, int32_t(CoxFault::IterationLimit));
}

TEST(CoxFit, FrequencyWeightsEqualRepeatedRows) {
    // A weight of 3 on an event and of 2 on a censored row fit as those rows repeated.
    CoxFitInput weighted = DataInput(true), repeated = DataInput(true);
    weighted.weight.assign(16, 1.0);
    weighted.weight[4] = 3;
    weighted.weight[6] = 2;
    for (auto [row, extra] : {std::pair{4, 2}, std::pair{6, 1}})
        for (int k = 0; k < extra; ++k) {
            repeated.time.push_back(repeated.time[size_t(row)]);
            repeated.censoring.push_back(repeated.censoring[size_t(row)]);
            repeated.stratum.push_back(repeated.stratum[size_t(row)]);
            for (auto& t : repeated.terms) t.push_back(t[size_t(row)]);
        }
    const CoxFitResult a = FitCoxModel(weighted), b = FitCoxModel(repeated);
    ASSERT_EQ(a.fault, 0);
    ASSERT_EQ(b.fault, 0);
    EXPECT_NEAR(a.logLikelihood, b.logLikelihood, 1e-10);
    EXPECT_NEAR(a.nullLogLikelihood, b.nullLogLikelihood, 1e-10);
    for (size_t j = 0; j < 2; ++j) {
        EXPECT_NEAR(a.b[j], b.b[j], 1e-9);
        EXPECT_NEAR(a.se[j], b.se[j], 1e-9);
    }
    EXPECT_NEAR(a.observations[4].hazard, b.observations[4].hazard, 1e-10);
}

TEST(CoxFit, SortedOrderIsThePresortedOrder) {
    // Distinct times of both signs in two strata, every tenth row censored at its neighbour's
    // time: sorting must put strata ascending, times descending and the censored row before the
    // event it ties with, as the rows given presorted in that order stand. 500 rows sort by the
    // ranks of their times, 80000 (72000 distinct times) by the full keys.
    for (const int32_t n : {500, 80000}) {
        SCOPED_TRACE(n);
        std::mt19937 rng(7);
        std::vector<int32_t> spread(static_cast<size_t>(n));
        std::iota(spread.begin(), spread.end(), 0);
        std::shuffle(spread.begin(), spread.end(), rng);
        std::uniform_real_distribution<double> u(0, 1);
        CoxFitInput in;
        in.terms.resize(2);
        for (int32_t i = 0; i < n; ++i) {
            const bool copy = i % 10 == 9;
            in.time.push_back(copy ? in.time.back() : 0.37 * spread[size_t(i)] - 0.3 * n);
            in.censoring.push_back(copy || u(rng) < 0.25 ? 1.0 : 0.0);
            in.stratum.push_back(copy ? in.stratum.back() : (i % 3 == 0 ? 2.5 : -1.0));
            in.terms[0].push_back(i % 2);
            in.terms[1].push_back(u(rng));
        }
        std::vector<int32_t> order(static_cast<size_t>(n));
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
            const size_t i = size_t(a), j = size_t(b);
            if (in.stratum[i] != in.stratum[j]) return in.stratum[i] < in.stratum[j];
            if (in.time[i] != in.time[j]) return in.time[i] > in.time[j];
            return in.censoring[i] > in.censoring[j];
        });
        CoxFitInput sorted = in;
        sorted.presorted = true;
        for (size_t p = 0; p < order.size(); ++p) {
            const size_t k = size_t(order[p]);
            sorted.time[p] = in.time[k];
            sorted.censoring[p] = in.censoring[k];
            sorted.stratum[p] = in.stratum[k];
            for (size_t j = 0; j < 2; ++j) sorted.terms[j][p] = in.terms[j][k];
        }
        const CoxFitResult a = FitCoxModel(in), b = FitCoxModel(sorted);
        ASSERT_EQ(a.fault, 0);
        ASSERT_EQ(b.fault, 0);
        EXPECT_EQ(a.b, b.b);
        EXPECT_EQ(a.logLikelihood, b.logLikelihood);
        int32_t differing = 0;
        for (size_t p = 0; p < order.size(); ++p) {
            const CoxObservationResult &x = a.observations[size_t(order[p])],
                                       &y = b.observations[p];
            if (x.hazard != y.hazard || x.leverage != y.leverage) ++differing;
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST(CoxFit, ToleranceZeroMeansTenToTheMinusFour) {
    CoxFitInput a = DataInput(false), b = DataInput(false);
    a.tolerance = 0;
    b.tolerance = 1e-4;
    const CoxFitResult ra = FitCoxModel(a), rb = FitCoxModel(b);
    ASSERT_EQ(ra.fault, 0);
    EXPECT_EQ(ra.b, rb.b);
    EXPECT_EQ(ra.logLikelihood, rb.logLikelihood);
}

TEST(CoxFit, ConstantAndCopiedCovariatesAreDroppedNotFaults) {
    // A third term constant throughout, then a copy of x2: both get no estimate, the others
    // keep R's values (as in AgreesWithCoxphBreslow).
    for (int variant = 0; variant < 2; ++variant) {
        CoxFitInput in = DataInput(false);
        in.terms.push_back(variant == 0 ? std::vector<double>(16, 4.0) : in.terms[1]);
        const CoxFitResult r = FitCoxModel(in);
        ASSERT_EQ(r.fault, 0) << variant;
        EXPECT_FALSE(r.estimated[2]) << variant;
        EXPECT_EQ(r.estimatedTerms, 2) << variant;
        EXPECT_EQ(r.se[2], 0) << variant;
        EXPECT_NEAR(r.b[0], -0.323410841767543, 1e-9) << variant;
        EXPECT_NEAR(r.logLikelihood, -20.6162872430056, 1e-10) << variant;
    }
}

// Predictors far from 0 (calendar years, 1e6 + 0..20) and in units of any size: the partial
// likelihood is shift-invariant, and a term in units 1e7 times larger has a coefficient and
// standard error 1e7 times smaller, so R's fit of the years shifted by hand gives every figure.
// The fit's stopping rules hold whatever the units, at every accuracy the window offers.
TEST(CoxFit, OffsetAndScaledPredictorsKeepTheirDigits) {
    std::vector<double> years, yearTimes, yearStatus, million, millionTimes, millionStatus;
    for (int i = 1; i <= 31; ++i) {
        years.push_back(1989 + i);
        yearTimes.push_back(40 - i + (i * 7) % 13);
        yearStatus.push_back(i % 4 != 0 ? 0.0 : 1.0);  // censoring code: 0 event
    }
    for (int i = 1; i <= 21; ++i) {
        million.push_back(1e6 + (i - 1));
        millionTimes.push_back((i * 11) % 23 + 1);
        millionStatus.push_back(i % 5 != 0 ? 0.0 : 1.0);
    }
    auto times = [](const std::vector<double>& x, double f) {
        std::vector<double> out;
        for (double v : x) out.push_back(v * f);
        return out;
    };
    struct Case {
        const char* name;
        std::vector<double> x, time, censoring;
        double b, se, ll0, ll;
    } cases[] = {
        // R 4.2, survival: coxph(Surv(t, s) ~ I(x - 2005), ties = "breslow", control =
        // coxph.control(eps = 1e-14, iter.max = 100)), t = 40 - i + (7 i) %% 13,
        // s = i %% 4 != 0, i = 1..31.
        {"years", years, yearTimes, yearStatus, 0.31873913737628057, 0.068296103323367857,
         -59.522075077440078, -39.059326147972207},
        // The same with I((x - 2005) * 1e7) and I((x - 2005) * 1e-7).
        {"years times 1e7", times(years, 1e7), yearTimes, yearStatus, 3.1873913737628061e-08,
         6.829610332336791e-09, -59.522075077440078, -39.0593261479722},
        {"years times 1e-7", times(years, 1e-7), yearTimes, yearStatus, 3187391.3737628059,
         682961.03323367913, -59.522075077440078, -39.0593261479722},
        // coxph(Surv(t, s) ~ I(x - 1e6)), t = (11 i) %% 23 + 1, s = i %% 5 != 0, i = 1..21.
        {"1e6 + 0..20", million, millionTimes, millionStatus, 0.11979520617999387,
         0.054464839188398492, -36.012794777691063, -33.361168538820813},
    };
    for (const Case& c : cases) {
        for (const double tolerance : {1e-12, 1e-7, 1e-3}) {
            SCOPED_TRACE(std::string(c.name) + ", accuracy " + std::to_string(tolerance));
            CoxFitInput in;
            in.time = c.time;
            in.censoring = c.censoring;
            in.terms = {c.x};
            in.tolerance = tolerance;
            const CoxFitResult r = FitCoxModel(in);
            ASSERT_EQ(r.fault, 0);
            EXPECT_NEAR(r.b[0], c.b, 1e-10 * std::fabs(c.b));
            EXPECT_NEAR(r.se[0], c.se, 1e-10 * c.se);
            EXPECT_NEAR(r.covariance[0], c.se * c.se, 1e-10 * c.se * c.se);
            EXPECT_NEAR(r.z[0], c.b / c.se, 1e-10 * std::fabs(c.b / c.se));
            EXPECT_NEAR(r.nullLogLikelihood, c.ll0, 1e-12 * std::fabs(c.ll0));
            EXPECT_NEAR(r.logLikelihood, c.ll, 1e-12 * std::fabs(c.ll));
            // The risk is exp(b (x - mean)), the mean that of the observations used.
            double mean = 0;
            for (double v : c.x) mean += (v - c.x[0]) / double(c.x.size());
            mean += c.x[0];
            EXPECT_NEAR(r.means[0], mean, 1e-15 * std::fabs(mean));
            EXPECT_NEAR(std::log(r.observations[0].risk), c.b * (c.x[0] - mean), 1e-9);
        }
    }
}

TEST(CoxFit, SafeDivideGuards) {
    constexpr double kHuge = 1.79769313486231E+308;
    struct Case {
        double a, b, c;
    } cases[] = {{5, 1e-310, kHuge}, {1e-300, 1e10, 0}, {0, 0, MissingValue},
                 {-3, 0, -kHuge},    {6, -2, -3},       {MissingValue, 1, MissingValue}};
    for (const Case& c : cases) EXPECT_EQ(SafeDivide(c.a, c.b), c.c) << c.a << "/" << c.b;
}

TEST(CoxFit, CholeskyRankAndFailure) {
    int32_t rank = 0;
    std::vector<double> u;
    // [[4, 2], [2, 3]]: R = [[2, 1], [0, sqrt 2]].
    EXPECT_EQ(CholeskyFactor(2, {4, 2, 0, 3}, u, 1e-12, rank), 0);
    EXPECT_EQ(rank, 2);
    EXPECT_DOUBLE_EQ(u[0], 2);
    EXPECT_DOUBLE_EQ(u[1], 1);
    EXPECT_DOUBLE_EQ(u[3], std::sqrt(2.0));
    // Singular [[1, 1], [1, 1]]: the second pivot is zero, rank 1, no fault.
    EXPECT_EQ(CholeskyFactor(2, {1, 1, 0, 1}, u, 1e-12, rank), 0);
    EXPECT_EQ(rank, 1);
    EXPECT_EQ(u[3], 0);
    // Indefinite [[1, 2], [2, 1]].
    EXPECT_EQ(CholeskyFactor(2, {1, 2, 0, 1}, u, 1e-12, rank), 2);
    EXPECT_EQ(CholeskyFactor(2, {1, 0, 0, 1}, u, 2, rank), 1);
}

// Two events alone in one stratum, ordered longest time first, for the evaluator itself.
CoxFitState SplitState(const std::vector<double>& scores, const std::vector<int32_t>& codes) {
    CoxFitState st;
    st.n = int32_t(scores.size());
    st.m = 1;
    for (int32_t i = 0; i < st.n; ++i) {
        st.x.push_back(double(i % 2));
        st.weight.push_back(1);
        st.code.push_back(codes[size_t(i)]);
        st.time.push_back(double(st.n - i));
        st.order.push_back(i);
        st.ties.push_back(codes[size_t(i)] == 0 ? 1 : 0);
        st.stratum.push_back(1);
    }
    st.varies = {1};
    st.means = {0.5};
    st.splitScore = scores;
    return st;
}

TEST(CoxEvaluator, SplittingRule) {
    // Scores by position: a jump of more than R = 1000 times the running maximum between two
    // neighbouring events splits the stratum there; a censored observation below the limit
    // stays in the old stratum and moves up behind the split point.
    {
        CoxFitState st = SplitState({1, 2, 3000, 5000}, {0, 0, 0, 0});
        const CoxEvaluation ev = EvaluateCoxLikelihood(st, {0.0}, false, 1000);
        EXPECT_TRUE(ev.split);
        EXPECT_EQ(st.stratum, (std::vector<int32_t>{1, 1, 2, 2}));
    }
    {
        CoxFitState st = SplitState({1, 2, 1.5, 3000, 5000}, {0, 0, 1, 0, 0});
        const CoxEvaluation ev = EvaluateCoxLikelihood(st, {0.0}, false, 1000);
        EXPECT_TRUE(ev.split);
        EXPECT_EQ(st.stratum, (std::vector<int32_t>{1, 1, 1, 2, 2}));
        EXPECT_EQ(st.order, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    }
    {
        CoxFitState st = SplitState({1, 2, 1500, 5000}, {0, 0, 0, 0});
        EXPECT_FALSE(EvaluateCoxLikelihood(st, {0.0}, false, 1000).split);
        EXPECT_FALSE(EvaluateCoxLikelihood(st, {0.0}, false, -1).split);
        EXPECT_EQ(st.stratum, (std::vector<int32_t>{1, 1, 1, 1}));
    }
    {
        // With the scores of a fit (all 0) the rule never splits.
        CoxFitState st = SplitState({0, 0, 0, 0}, {0, 0, 0, 0});
        EXPECT_FALSE(EvaluateCoxLikelihood(st, {0.0}, false, 0).split);
    }
}

TEST(CoxEvaluator, TiedEventsShareTheRiskSet) {
    // Times 3, 2 (censored), 2, 2, 1 in processing order: the event at 3 sees itself alone,
    // the two events at 2 both see the four records so far, the censored one included, and
    // the event at 1 all five; at b = 0, by hand, l = -(ln 1 + 2 ln 4 + ln 5).
    CoxFitState st;
    st.n = 5;
    st.m = 1;
    st.x = {0, 1, 0, 1, 0};
    st.weight = {1, 1, 1, 1, 1};
    st.code = {0, 1, 0, 0, 0};
    st.time = {3, 2, 2, 2, 1};
    st.order = {0, 1, 2, 3, 4};
    st.ties = {1, 0, 0, 2, 1};
    st.stratum = {1, 1, 1, 1, 1};
    st.varies = {1};
    st.means = {0.4};
    const CoxEvaluation ev = EvaluateCoxLikelihood(st, {0.0}, true, -1);
    EXPECT_EQ(ev.fault, 0);
    EXPECT_NEAR(ev.logLikelihood, -(std::log(1.0) + 2 * std::log(4.0) + std::log(5.0)), 1e-14);
}

}  // namespace
}  // namespace korvane::analyses::cox
