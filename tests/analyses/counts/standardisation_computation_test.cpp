// standardisation_computation_test.cpp: indirect and direct standardisation and the standardised
// comparison of two rates against R.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/standardisation_computation.h"

#include <gtest/gtest.h>

#include "platform/runtime/missing_value.h"

namespace korvane::analyses::counts {
namespace {

using platform::runtime::MissingValue;

TEST(TimesMultiplier, ItemsAndUnits) {
    const QStringList items = TimesItems();
    ASSERT_EQ(items.size(), 9);
    const double numbers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(TimesMultiplier(items[i]), numbers[i]) << i;
    EXPECT_EQ(TimesMultiplier(QStringLiteral("95")), 0);
    EXPECT_EQ(UnitsText(1), QStringLiteral("1 unit"));
    EXPECT_EQ(UnitsText(1000), QStringLiteral("1,000 units"));
    EXPECT_EQ(UnitsText(100000), QStringLiteral("100,000 units"));
    EXPECT_EQ(UnitsText(2.5), QStringLiteral("2.5 units"));
    EXPECT_EQ(UnitsText(0.5), QStringLiteral("0.5 units"));
}

TEST(IndirectStandardisation, AgainstR) {
    // Rates 50, 200, 1000 per 100,000 over person-time 10000, 5000, 2000: E = 35. R 4.x:
    // poisson.test(42, 35)$conf.int 0.864854449499363 1.622051393671161; ppois(41, 35, lower =
    // FALSE) 0.136862766525188, ppois(42, 35) 0.894969882493502.
    const IndirectResult r =
        ComputeIndirectStandardisation({50, 200, 1000}, {10000, 5000, 2000}, 1e5, 42, 0.95);
    ASSERT_EQ(r.fault, 0);
    EXPECT_NEAR(r.expectedTotal, 35, 1e-12);
    EXPECT_NEAR(r.expected[2], 20, 1e-12);
    EXPECT_NEAR(r.ratio, 1.2, 1e-14);
    EXPECT_NEAR(r.smrPercent, 120, 1e-12);
    EXPECT_NEAR(r.ratioLower, 0.864854449499363, 1e-10);
    EXPECT_NEAR(r.ratioUpper, 1.622051393671161, 1e-10);
    // The per cent figures as they are, not rounded to whole numbers.
    EXPECT_NEAR(r.percentLower, 86.4854449499363, 1e-8);
    EXPECT_NEAR(r.percentUpper, 162.2051393671161, 1e-8);
    EXPECT_NEAR(r.pAtLeast, 0.136862766525188, 1e-10);
    EXPECT_NEAR(r.pAtMost, 0.894969882493502, 1e-10);
    for (const auto& [rates, times, observed] :
         {std::tuple<std::vector<double>, std::vector<double>, double>{{50}, {0}, 1},
          {{50}, {-10}, 1},
          {{50}, {1000}, -3},
          // A fractional count of events (R's poisson.test(41.5, 35) stops: not a whole number).
          {{50, 200, 1000}, {10000, 5000, 2000}, 41.5}}) {
        EXPECT_EQ(ComputeIndirectStandardisation(rates, times, 1e5, observed, 0.95).fault,
                  kStandardisationInvalidInput);
    }
}

TEST(DirectStandardisation, AgainstR) {
    // (5, 1000, 6000), (40, 2000, 4000): the formulas coded in R 4.x give S 0.011, SE_B
    // 0.00183275748532096 with limits 0.00740786133637473 0.01459213866362527, SE_P
    // 0.00184390889145858 with 0.00738600498196801 0.01461399501803199; qchisq limits of 45:
    // 32.8233087882345 60.2135404969588, Dobson 0.00765294773089069 0.01518180229390486.
    const DirectResult r = ComputeDirectStandardisation({{5, 1000, 6000}, {40, 2000, 4000}}, 0.95);
    ASSERT_EQ(r.fault, 0);
    EXPECT_NEAR(r.weight[0], 0.6, 1e-15);
    EXPECT_NEAR(r.standardised, 0.011, 1e-15);
    EXPECT_NEAR(r.expectedEvents, 33, 1e-12);
    EXPECT_NEAR(r.crude, 0.015, 1e-15);
    EXPECT_NEAR(r.seBinomial, 0.00183275748532096, 1e-14);
    EXPECT_NEAR(r.seBinomialLower, 0.00740786133637473, 1e-13);
    EXPECT_NEAR(r.seBinomialUpper, 0.01459213866362527, 1e-13);
    EXPECT_NEAR(r.sePoisson, 0.00184390889145858, 1e-14);
    EXPECT_NEAR(r.sePoissonLower, 0.00738600498196801, 1e-13);
    EXPECT_NEAR(r.dobsonLower, 0.00765294773089069, 1e-11);
    EXPECT_NEAR(r.dobsonUpper, 0.01518180229390486, 1e-11);
    EXPECT_NEAR(r.lower[1], 0.0142882932208945, 1e-11);
    EXPECT_NEAR(r.upper[1], 0.0272343234819920, 1e-11);

    const DirectResult none =
        ComputeDirectStandardisation({{0, 1000, 6000}, {0, 2000, 4000}}, 0.95);
    ASSERT_EQ(none.fault, 0);
    EXPECT_EQ(none.seBinomial, MissingValue);
    EXPECT_EQ(none.sePoissonUpper, MissingValue);
    // No events: Dobson's limits are 0 and qchisq(0.975, 2) / 2 sqrt(sum(w^2 / t) / T) =
    // 0.00141273327464563 (R 4.2), the limit of Dobson's upper limit as the counts shrink at
    // one rate (e = 1e-9 t gives 0.00141273554).
    EXPECT_EQ(none.dobsonLower, 0);
    EXPECT_NEAR(none.dobsonUpper, 0.00141273327464563, 1e-15);
    // One stratum: the stratum's own exact limit.
    const DirectResult one = ComputeDirectStandardisation({{0, 500, 100}}, 0.95);
    EXPECT_EQ(one.dobsonLower, 0);
    EXPECT_NEAR(one.dobsonUpper, 3.68887945411394 / 500, 1e-15);
    EXPECT_NEAR(none.upper[0], 3.68887945411394 / 1000, 1e-12);

    struct Case {
        std::vector<DirectStratum> strata;
        int32_t fault, stratum;
    };
    const Case refused[] = {
        {{{5, 1000, 10}, {0, 0, 10}}, kStandardisationInvalidInput, 2},  // blank row
        {{{5, 4, 10}}, kStandardisationEventsExceedTime, 1},
        {{{-1, 100, 10}}, kStandardisationInvalidInput, 1},
        {{{5, 1000, 0}}, kStandardisationInvalidInput, 0},
    };
    for (const Case& c : refused) {
        const DirectResult f = ComputeDirectStandardisation(c.strata, 0.95);
        EXPECT_EQ(f.fault, c.fault);
        EXPECT_EQ(f.faultStratum, c.stratum);
    }
    EXPECT_EQ(CheckDirectStratum(5, 5), 0);  // events equal to person-time pass
}

const std::vector<RateComparisonStratum> kStrata = {
    {10, 1000, 5, 1200, 5000}, {20, 1500, 12, 1800, 3000}, {8, 500, 4, 900, 2000}};

TEST(StandardisedRateComparison, PoissonAgainstR) {
    // R 4.x: poisson.test(c(38, 21), c(3000, 3900)) 2.35238095238095, 1.34595570106243
    // 4.21912309241955; per stratum poisson.test; the direct standardisation and the log-scale
    // limits of the ratio coded in R.
    const RateComparisonResult r = CompareStandardisedRates(kStrata, 0.95, RateModel::Poisson);
    ASSERT_EQ(r.fault, 0);
    EXPECT_NEAR(r.r1Lower, 0.00896368721506538, 1e-12);
    EXPECT_NEAR(r.r2Upper, 0.00823095659870343, 1e-12);
    EXPECT_NEAR(r.crude.estimate, 2.35238095238095, 1e-12);
    EXPECT_NEAR(r.crude.lower, 1.34595570106243, 1e-9);
    EXPECT_NEAR(r.crude.upper, 4.21912309241955, 1e-9);
    EXPECT_NEAR(r.strata[2].estimate, 3.6, 1e-12);
    EXPECT_NEAR(r.strata[2].lower, 0.964448300969292, 1e-9);
    EXPECT_NEAR(r.strata[2].upper, 16.3367344461662, 1e-8);
    EXPECT_NEAR(r.weight[0], 0.5, 1e-15);
    EXPECT_NEAR(r.sr1, 0.0122, 1e-15);
    EXPECT_NEAR(r.sr2, 0.00497222222222222, 1e-15);
    EXPECT_NEAR(r.sr1Lower, 0.00800549390287974, 1e-13);
    EXPECT_NEAR(r.sr2Upper, 0.0072903880111461, 1e-13);
    EXPECT_NEAR(r.srr.estimate, 2.4536312849162, 1e-12);
    EXPECT_NEAR(r.srr.lower, 1.37476709184481, 1e-11);
    EXPECT_NEAR(r.srr.upper, 4.37914648818139, 1e-11);
}

TEST(StandardisedRateComparison, BinomialAgainstR) {
    // R 4.x: binom.test(38, 3000)$conf.int 0.00897885647992159 0.01734490484685602; Koopman's
    // score limits by uniroot over the restricted likelihood: crude 1.39202204058326
    // 3.97597332713429, stratum 1 0.861626210137487 6.68961225644599; the ratio's log-scale
    // limits with the binomial variances 1.37773377700709 4.36971683702037.
    const RateComparisonResult r = CompareStandardisedRates(kStrata, 0.95, RateModel::Binomial);
    ASSERT_EQ(r.fault, 0);
    EXPECT_NEAR(r.r1Lower, 0.00897885647992159, 1e-9);
    EXPECT_NEAR(r.r1Upper, 0.01734490484685602, 1e-9);
    EXPECT_NEAR(r.crude.lower, 1.39202204058326, 1e-6);
    EXPECT_NEAR(r.crude.upper, 3.97597332713429, 1e-6);
    EXPECT_NEAR(r.strata[0].lower, 0.861626210137487, 1e-6);
    EXPECT_NEAR(r.strata[0].upper, 6.68961225644599, 1e-6);
    EXPECT_NEAR(r.sr1Lower, 0.00803128361592446, 1e-13);
    EXPECT_NEAR(r.srr.lower, 1.37773377700709, 1e-11);
    EXPECT_NEAR(r.srr.upper, 4.36971683702037, 1e-11);
}

TEST(StandardisedRateComparison, UnusableStrataAndFaults) {
    std::vector<RateComparisonStratum> s = kStrata;
    s[1].b = 0;  // not usable, still weighted
    const RateComparisonResult r = CompareStandardisedRates(s, 0.95, RateModel::Poisson);
    ASSERT_EQ(r.fault, 0);
    EXPECT_EQ(r.strata[1].estimate, MissingValue);
    EXPECT_NEAR(r.weight[1], 0.3, 1e-15);
    // One stratum: the standardised ratio is the crude one.
    const RateComparisonResult one =
        CompareStandardisedRates({kStrata[0]}, 0.95, RateModel::Poisson);
    EXPECT_NEAR(one.srr.estimate, one.crude.estimate, 1e-14);
    EXPECT_NEAR(one.weight[0], 1, 1e-15);
    struct Case {
        const char* name;
        RateComparisonStratum change;
    };
    const Case faults[] = {
        {"zero person-time with a reference size", {10, 0, 5, 1200, 5000}},
        {"a negative count", {-1, 1000, 5, 1200, 5000}},
    };
    for (const Case& c : faults) {
        SCOPED_TRACE(c.name);
        std::vector<RateComparisonStratum> f = kStrata;
        f[0] = c.change;
        EXPECT_EQ(CompareStandardisedRates(f, 0.95, RateModel::Poisson).fault,
                  kStandardisationInvalidInput);
    }
    std::vector<RateComparisonStratum> noExposed = kStrata;
    for (auto& x : noExposed) x.a = 0;
    EXPECT_EQ(CompareStandardisedRates(noExposed, 0.95, RateModel::Poisson).fault,
              kStandardisationInvalidInput);
}

}  // namespace
}  // namespace korvane::analyses::counts
