// tilted_product_test.cpp: the tilted, windowed product of stratum polynomials against the
// stratum-by-stratum product, and the exact conditional figures of both on random survival
// data (heavy ties, small and very unequal groups).
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/tilted_product.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "numeric/exact_conditional.h"
#include "numeric/proportion_intervals.h"
#include "platform/runtime/missing_value.h"

namespace {

using namespace korvane::numeric;
using korvane::platform::runtime::MissingValue;

// The two-by-two tables at the event times of two groups, as the log-rank command builds them.
std::vector<ExactStratum> EventTimeStrata(std::mt19937_64& rng, int32_t n1, int32_t n2,
                                          int32_t distinctTimes, double ratio) {
    struct Subject {
        int32_t time, group, event;
    };
    std::vector<Subject> s;
    std::uniform_real_distribution<double> u(0, 1);
    for (int32_t g = 1; g <= 2; ++g) {
        std::exponential_distribution<double> e(g == 1 ? ratio : 1.0);
        for (int32_t i = 0; i < (g == 1 ? n1 : n2); ++i) {
            const int32_t t = std::min(distinctTimes, int32_t(e(rng) * distinctTimes / 3) + 1);
            s.push_back({t, g, u(rng) < 0.7 ? 1 : 0});
        }
    }
    std::sort(s.begin(), s.end(),
              [](const Subject& a, const Subject& b) { return a.time < b.time; });
    std::vector<ExactStratum> strata;
    double risk[3] = {0, double(n1), double(n2)};
    for (size_t i = 0; i < s.size();) {
        double deaths[3] = {0, 0, 0}, leaving[3] = {0, 0, 0};
        const int32_t t = s[i].time;
        for (; i < s.size() && s[i].time == t; ++i) {
            leaving[s[i].group] += 1;
            deaths[s[i].group] += s[i].event;
        }
        ExactStratum x;
        x.Count = deaths[1];
        x.Total = deaths[1] + deaths[2];
        x.SizeOne = risk[1];
        x.SizeTwo = risk[2];
        x.Informative =
            ((risk[2] - deaths[2]) * deaths[1] != 0 || (risk[1] - deaths[1]) * deaths[2] != 0) ? -1
                                                                                               : 0;
        strata.push_back(x);
        risk[1] -= leaving[1];
        risk[2] -= leaving[2];
    }
    return strata;
}

int32_t RunWith(ExactProductMethod method, const std::vector<ExactStratum>& strata,
                ExactConditionalOutputs& out) {
    ExactConditionalState state;
    state.ProductMethod = method;
    bool logScale = false;
    int32_t code = 99;
    RunExactConditionalInference(state, int32_t(strata.size()), kExactEventTime, strata, 0.95, out,
                                 logScale, code);
    return code;
}

// Ratios agree to 1E-8 of themselves (the report shows six decimals), P values to 1E-9.
void ExpectSameFigures(const ExactConditionalOutputs& a, const ExactConditionalOutputs& b,
                       const std::string& where) {
    auto ratio = [&](double x, double y, const char* name) {
        if (x <= 0 || y <= 0 || x == MissingValue || y == MissingValue)
            EXPECT_EQ(x, y) << where << ' ' << name;
        else
            EXPECT_NEAR(x / y, 1, 1E-8) << where << ' ' << name;
    };
    ratio(a.Estimate, b.Estimate, "estimate");
    ratio(a.ExactLower, b.ExactLower, "exact lower");
    ratio(a.ExactUpper, b.ExactUpper, "exact upper");
    ratio(a.MidPLower, b.MidPLower, "mid-P lower");
    ratio(a.MidPUpper, b.MidPUpper, "mid-P upper");
    EXPECT_NEAR(a.ExactOneSidedP, b.ExactOneSidedP, 1E-9) << where;
    EXPECT_NEAR(a.ExactTwoSidedP, b.ExactTwoSidedP, 1E-9) << where;
    EXPECT_NEAR(a.MidPOneSidedP, b.MidPOneSidedP, 1E-9) << where;
    EXPECT_NEAR(a.MidPTwoSidedP, b.MidPTwoSidedP, 1E-9) << where;
}

TEST(TiltedProduct, ConvolutionByTransformMatchesTheDirectSum) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(0, 1);
    for (size_t n : {65u, 300u, 2049u}) {
        std::vector<double> a(n), b(n / 2 + 70);
        for (double& x : a) x = u(rng);
        for (double& x : b) x = u(rng);
        const std::vector<double> c = ConvolveNonNegative(a, b);
        ASSERT_EQ(c.size(), a.size() + b.size() - 1);
        for (size_t k = 0; k < c.size(); k += 37) {
            double direct = 0;
            for (size_t i = 0; i < a.size(); ++i)
                if (k >= i && k - i < b.size()) direct += a[i] * b[k - i];
            EXPECT_NEAR(c[k], direct, 1E-12 * double(n)) << n << ' ' << k;
        }
    }
}

// The window of (1 + x)^400 tilted by e^(0.3 k) against the binomial terms on the log scale:
// every kept coefficient within four standard deviations of the peak to 1E-12 of itself.
TEST(TiltedProduct, WindowOfABinomialPower) {
    std::vector<double> logs;
    std::vector<int64_t> starts{0};
    for (int i = 0; i < 400; ++i) {
        logs.push_back(0);
        logs.push_back(0);
        starts.push_back(int64_t(logs.size()));
    }
    const double beta = 0.3, p = std::exp(beta) / (1 + std::exp(beta));
    PolynomialWindow w;
    ASSERT_EQ(MultiplyTiltedPolynomials(logs, starts, beta, w), 0);
    auto logTerm = [&](double k) {
        return std::lgamma(401.0) - std::lgamma(k + 1) - std::lgamma(401 - k) + k * std::log(p) +
               (400 - k) * std::log(1 - p);
    };
    const double mean = 400 * p, sd = std::sqrt(400 * p * (1 - p));
    const double peak = std::floor(401 * p);
    ASSERT_LE(w.First, int64_t(mean - 8 * sd));
    ASSERT_GE(w.First + int64_t(w.Values.size()), int64_t(mean + 8 * sd));
    // Not the whole list: the cut keeps only what lies above the floor.
    EXPECT_LT(w.Values.size(), 250u);
    for (size_t i = 0; i < w.Values.size(); ++i) {
        const double k = double(w.First + int64_t(i));
        if (std::fabs(k - mean) > 4 * sd) continue;
        EXPECT_NEAR(std::log(w.Values[i]), logTerm(k) - logTerm(peak), 1E-12) << k;
    }
}

// The natural logarithms of the hypergeometric list of a stratum (events of group one given
// the margins), as the exact inference builds it.
std::vector<double> HypergeometricLogs(double total, double one, double two) {
    ExactConditionalState state;
    state.UseLogScale = true;
    ExactStratum s;
    s.Count = 0;
    s.Total = total;
    s.SizeOne = one;
    s.SizeTwo = two;
    s.Informative = -1;
    std::vector<double> list(1, 0.0);
    int32_t degree = 0;
    EXPECT_EQ(state.HypergeometricCoefficients(s, list, degree), 0);
    list.resize(size_t(degree) + 1);
    return list;
}

// The run holds every term within the cut of the largest, whose logarithm is the largest of
// all terms to the bit, and the peak's neighbours, for lists and tilts that put the peak
// anywhere from one end to the other.
TEST(TiltedProduct, RunHoldsEveryTermWithinTheCut) {
    std::vector<std::vector<double>> lists = {{0.0},
                                              {0.0, -1.5},
                                              {0, 0, 0, 0, 0},
                                              HypergeometricLogs(3, 40, 50),
                                              HypergeometricLogs(200, 300, 250),
                                              HypergeometricLogs(5000, 9000, 7000),
                                              HypergeometricLogs(20000, 20000, 60000)};
    for (const std::vector<double>& logs : lists) {
        for (double beta : {-300.0, -20.0, -2.0, -0.3, 0.0, 0.01, 1.0, 7.0, 300.0}) {
            for (double cut : {kRunCut, 5.0}) {
                const int64_t n = int64_t(logs.size());
                const TiltedRun run = LogConcaveRun(logs.data(), n, beta, cut);
                const std::string where = std::to_string(n) + " " + std::to_string(beta);
                double top = -HUGE_VAL;
                int64_t peak = 0;
                for (int64_t k = 0; k < n; ++k) {
                    if (logs[size_t(k)] + beta * double(k) > top) peak = k;
                    top = std::max(top, logs[size_t(k)] + beta * double(k));
                }
                EXPECT_EQ(run.Top, top) << where;
                ASSERT_LE(0, run.First) << where;
                ASSERT_LE(run.First, run.Last) << where;
                ASSERT_LT(run.Last, n) << where;
                EXPECT_LE(run.First, std::max<int64_t>(peak - 1, 0)) << where;
                EXPECT_GE(run.Last, std::min<int64_t>(peak + 1, n - 1)) << where;
                for (int64_t k = 0; k < n; ++k)
                    if (logs[size_t(k)] + beta * double(k) >= top - cut)
                        EXPECT_TRUE(run.First <= k && k <= run.Last) << where << ' ' << k;
                // Not the whole list where the list is far wider than the run.
                if (n == 20001 && std::fabs(beta) < 2)
                    EXPECT_LT(run.Last - run.First, n / 4) << where;
            }
        }
    }
}

// The product over the runs is the product of the whole tilted lists each settled to the
// window floor, to the bit: what the runs leave out lies under the floor.
TEST(TiltedProduct, RunsGiveTheWindowsOfTheWholeLists) {
    std::vector<double> logs;
    std::vector<int64_t> starts{0};
    for (int f = 0; f < 24; ++f) {
        const double one = 4000 - 120 * f, two = 5000 - 100 * f;
        const std::vector<double> list = HypergeometricLogs(40 + 97 * (f % 9), one, two);
        logs.insert(logs.end(), list.begin(), list.end());
        starts.push_back(int64_t(logs.size()));
    }
    for (double beta : {-1.2, -0.1, 0.0, 0.4, 2.5}) {
        std::vector<PolynomialWindow> whole;
        for (size_t f = 0; f + 1 < starts.size(); ++f) {
            double top = -HUGE_VAL;
            for (int64_t i = starts[f]; i < starts[f + 1]; ++i)
                top = std::max(top, logs[size_t(i)] + beta * double(i - starts[f]));
            PolynomialWindow w;
            for (int64_t i = starts[f]; i < starts[f + 1]; ++i)
                w.Values.push_back(std::exp(logs[size_t(i)] + beta * double(i - starts[f]) - top));
            SettleWindow(w);
            whole.push_back(std::move(w));
        }
        PolynomialWindow expected, runs;
        ASSERT_EQ(MultiplyPolynomialWindows(whole, expected), 0);
        ASSERT_EQ(MultiplyTiltedPolynomials(logs, starts, beta, runs), 0);
        EXPECT_EQ(runs.First, expected.First) << beta;
        EXPECT_EQ(runs.Values, expected.Values) << beta;
    }
}

// Strata whose lists are far longer than their runs (thousands of events at one time), where
// the stratum-by-stratum product, which takes every coefficient, is the reference: a single
// stratum, strata with every event in one group, P values far in a tail, and observed totals
// at either end of the range (estimates of 0 and infinity).
TEST(TiltedProduct, LongListsGiveTheFiguresOfTheWholeProduct) {
    auto stratum = [](double a, double b, double n1, double n2) {
        ExactStratum s;
        s.Count = a;
        s.Total = a + b;
        s.SizeOne = n1;
        s.SizeTwo = n2;
        s.Informative = -1;
        return s;
    };
    struct Case {
        const char* what;
        std::vector<ExactStratum> strata;
    };
    const Case cases[] = {
        {"one stratum", {stratum(3100, 2900, 20000, 20000)}},
        {"one stratum, a tail", {stratum(3600, 2400, 20000, 20000)}},
        {"three strata",
         {stratum(1500, 1600, 9000, 9500), stratum(700, 900, 7000, 7400),
          stratum(2100, 1800, 12000, 11000)}},
        {"every event in group one",
         {stratum(900, 0, 9000, 9000), stratum(1200, 1300, 8000, 8000)}},
        {"every event in group two",
         {stratum(0, 800, 9000, 9000), stratum(1000, 1100, 8000, 8200)}},
        {"far in a tail", {stratum(2600, 1400, 10000, 10000), stratum(1900, 1100, 9000, 9000)}},
        {"lowest total", {stratum(0, 1500, 5000, 5000), stratum(0, 700, 4000, 6000)}},
        {"highest total", {stratum(1500, 0, 5000, 5000), stratum(700, 0, 4000, 6000)}},
    };
    for (const Case& c : cases) {
        ExactConditionalOutputs whole, tilted;
        const int32_t a = RunWith(ExactProductMethod::StratumByStratum, c.strata, whole);
        const int32_t b = RunWith(ExactProductMethod::Tilted, c.strata, tilted);
        ASSERT_EQ(a, 0) << c.what;
        ASSERT_EQ(b, 0) << c.what;
        ExpectSameFigures(whole, tilted, c.what);
        // A P value far below 1E-9 is compared to its own size: the whole product's sum of
        // the observed value's (upper) tail keeps its digits.
        if (whole.ExactOneSidedP > 0 && whole.ExactOneSidedP < 1E-6 && tilted.Estimate > 1)
            EXPECT_NEAR(tilted.ExactOneSidedP / whole.ExactOneSidedP, 1, 1E-9) << c.what;
    }
}

// Random survival data as the log-rank command meets it: both products give the same estimate,
// limits and P values.
TEST(TiltedProduct, SameFiguresAsTheStratumByStratumProduct) {
    struct Case {
        int32_t n1, n2, times;
        double ratio;
    };
    const Case cases[] = {
        {300, 300, 1000, 1.0},   // few ties
        {500, 400, 12, 1.3},     // heavy ties
        {800, 800, 5, 0.7},      // very heavy ties
        {12, 900, 60, 1.0},      // a small group
        {40, 1500, 200, 2.5},    // very unequal groups, a large ratio
        {1500, 60, 30, 0.4},     // the other way round, a small ratio
        {700, 700, 100, 3.0},    // far from a ratio of 1
        {1000, 1000, 400, 1.05}  // near a ratio of 1
    };
    std::mt19937_64 rng(20261216);
    int index = 0;
    for (const Case& c : cases) {
        for (int repeat = 0; repeat < 3; ++repeat, ++index) {
            const std::vector<ExactStratum> strata =
                EventTimeStrata(rng, c.n1, c.n2, c.times, c.ratio);
            ExactConditionalOutputs old, tilted;
            const int32_t a = RunWith(ExactProductMethod::StratumByStratum, strata, old);
            const int32_t b = RunWith(ExactProductMethod::Tilted, strata, tilted);
            const std::string where = "case " + std::to_string(index);
            ASSERT_EQ(a, b) << where;
            if (a == 0) ExpectSameFigures(old, tilted, where);
        }
    }
}

// Groups far apart give P values far below the window's floor of 1E-15: the tilted product
// takes each tail from a product tilted where that tail lies, so every P value keeps its own
// digits, as the full product's sums do (the reference), in either tail.
TEST(TiltedProduct, SmallPValuesKeepTheirDigits) {
    struct Case {
        int32_t n1, n2, times;
        double ratio;
    };
    const Case cases[] = {{700, 700, 100, 3.0}, {2000, 2000, 300, 2.5}, {3000, 500, 80, 0.3}};
    std::mt19937_64 rng(76);
    for (const Case& c : cases) {
        const std::vector<ExactStratum> strata = EventTimeStrata(rng, c.n1, c.n2, c.times, c.ratio);
        // The full product's sums lose a small lower tail to the cancellation of 1 - P(T > t);
        // with the groups swapped it is an upper tail, with the same P values.
        std::vector<ExactStratum> swapped = strata;
        for (ExactStratum& x : swapped) {
            x.Count = x.Total - x.Count;
            std::swap(x.SizeOne, x.SizeTwo);
        }
        ExactConditionalOutputs old, tilted, tiltedSwapped;
        ASSERT_EQ(
            RunWith(ExactProductMethod::StratumByStratum, c.ratio > 1 ? strata : swapped, old), 0);
        ASSERT_EQ(RunWith(ExactProductMethod::Tilted, strata, tilted), 0);
        ASSERT_EQ(RunWith(ExactProductMethod::Tilted, swapped, tiltedSwapped), 0);
        const std::string where = std::to_string(c.n1) + " " + std::to_string(c.ratio);
        EXPECT_NEAR(tilted.Estimate * tiltedSwapped.Estimate, 1, 1E-9) << where;
        ASSERT_LT(old.ExactTwoSidedP, 1E-20) << where;
        auto relative = [&](double a, double b, const char* name) {
            ASSERT_GT(b, 0) << where << ' ' << name;
            EXPECT_NEAR(a / b, 1, 1E-9) << where << ' ' << name;
        };
        relative(tilted.ExactOneSidedP, old.ExactOneSidedP, "one-sided");
        relative(tilted.ExactTwoSidedP, old.ExactTwoSidedP, "two-sided");
        relative(tilted.MidPOneSidedP, old.MidPOneSidedP, "mid-P one-sided");
        relative(tilted.MidPTwoSidedP, old.MidPTwoSidedP, "mid-P two-sided");
        relative(tiltedSwapped.ExactOneSidedP, old.ExactOneSidedP, "swapped one-sided");
        relative(tiltedSwapped.ExactTwoSidedP, old.ExactTwoSidedP, "swapped two-sided");
        relative(tiltedSwapped.MidPOneSidedP, old.MidPOneSidedP, "swapped mid-P one-sided");
    }
}

// The conditional estimate is the ratio at which the strata's noncentral hypergeometric means
// add up to the observed count: found here independently, by Newton's method in long double on
// those means, it agrees with the tilted call's estimate to the rounding of the sums. A root
// read off the product's own coefficients carries the transform's error (2E-12 here).
TEST(TiltedProduct, EstimateIsTheRootOfTheConditionalScore) {
    std::mt19937_64 rng(20261217);
    const std::vector<ExactStratum> strata = EventTimeStrata(rng, 50000, 50000, 300, 1.25);
    ExactConditionalOutputs out;
    ASSERT_EQ(RunWith(ExactProductMethod::Tilted, strata, out), 0);
    auto logChoose = [](long double n, long double k) {
        return std::lgamma(n + 1) - std::lgamma(k + 1) - std::lgamma(n - k + 1);
    };
    // Each stratum's log coefficients from its lowest count up, and that count.
    std::vector<std::vector<long double>> logs;
    std::vector<double> lows;
    long double observed = 0, beta = 0;
    for (const ExactStratum& s : strata) {
        observed += s.Count;
        const double low = std::max(0.0, s.Total - s.SizeTwo);
        lows.push_back(low);
        logs.emplace_back();
        for (double k = low; k <= std::min(s.Total, s.SizeOne); ++k)
            logs.back().push_back(logChoose(s.SizeOne, k) + logChoose(s.SizeTwo, s.Total - k));
    }
    for (int step = 0; step < 50; ++step) {
        long double mean = 0, variance = 0;
        for (size_t f = 0; f < logs.size(); ++f) {
            long double top = -HUGE_VALL, s0 = 0, s1 = 0, s2 = 0;
            for (size_t i = 0; i < logs[f].size(); ++i)
                top = std::max(top, logs[f][i] + beta * (long double)i);
            for (size_t i = 0; i < logs[f].size(); ++i) {
                const long double v = std::exp(logs[f][i] + beta * (long double)i - top);
                s0 += v;
                s1 += v * (long double)i;
                s2 += v * (long double)i * (long double)i;
            }
            mean += lows[f] + s1 / s0;
            variance += s2 / s0 - (s1 / s0) * (s1 / s0);
        }
        const long double change = (observed - mean) / variance;
        beta += change;
        if (std::fabs(change) < 1E-18L) break;
    }
    EXPECT_NEAR(out.Estimate / double(std::exp(beta)), 1, 1E-13);
}

// An observed total at either end of its range: estimate 0 or InfinityCode, one limit searched.
TEST(TiltedProduct, SameFiguresAtTheEndsOfTheRange) {
    for (bool low : {true, false}) {
        std::vector<ExactStratum> strata;
        for (int i = 0; i < 40; ++i) {
            const double events = 2 + i % 5, one = 30 + i, two = 50 + 2 * i;
            strata.push_back(low ? TwoByTwoStratum(0, events, one, two - events)
                                 : TwoByTwoStratum(events, 0, one - events, two));
        }
        ExactConditionalOutputs old, tilted;
        ASSERT_EQ(RunWith(ExactProductMethod::StratumByStratum, strata, old), 0);
        ASSERT_EQ(RunWith(ExactProductMethod::Tilted, strata, tilted), 0);
        EXPECT_EQ(tilted.Estimate, low ? 0.0 : InfinityCode);
        ExpectSameFigures(old, tilted, low ? "lowest total" : "highest total");
    }
}

// Cancelling the tilted product ends the call with code 1 and every figure missing.
TEST(TiltedProduct, CancelStopsTheCall) {
    class Cancelling : public ComputationHooks {
    public:
        int shown = 0;
        void ShowProgress(const QString& text) override { shown += !text.isEmpty(); }
        bool UpdateProgress(double) override { return true; }
    } hooks;
    SetComputationHooks(&hooks);
    std::mt19937_64 rng(3);
    const std::vector<ExactStratum> strata = EventTimeStrata(rng, 2000, 2000, 50, 1.2);
    ExactConditionalOutputs out;
    const int32_t code = RunWith(ExactProductMethod::Tilted, strata, out);
    SetComputationHooks(nullptr);
    EXPECT_EQ(code, 1);
    EXPECT_GE(hooks.shown, 1);
    EXPECT_EQ(out.Estimate, MissingValue);
    EXPECT_EQ(out.ExactUpper, MissingValue);
    EXPECT_EQ(out.MidPTwoSidedP, MissingValue);
}

}  // namespace
