// kappa_test.cpp: the kappa and Maxwell kernels against independent computations in R.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "analyses/tables/kappa_computation.h"
#include "tests/support/test_values.h"

namespace korvane::analyses::tables {
namespace {

using korvane::testing::kZ95;
using korvane::testing::M;

AgreementTable Identity(size_t k) {
    AgreementTable w(k, std::vector<double>(k, 0));
    for (size_t i = 0; i < k; ++i) w[i][i] = 1;
    return w;
}

TEST(Kappa, CohenScottAndWeightedAgainstR) {
    // R 4.2, the Fleiss-Cohen-Everitt null-hypothesis formulas coded directly: T = 20 5 / 10 15
    // gives Po 0.7, Pe 0.5, kappa 0.4, SE 0.13856406460551, Scott's Ps 0.505 and pi
    // 0.393939393939394. The limits use their large-sample SE 0.1269960629311 (see
    // LimitsUseTheLargeSampleErrorBoundedToOne for its source).
    const KappaStatistics s = ComputeKappaStatistics({{20, 5}, {10, 15}}, Identity(2), kZ95);
    ASSERT_EQ(s.status, 0);
    EXPECT_NEAR(s.Po, 0.7, 1e-14);
    EXPECT_NEAR(s.Pe, 0.5, 1e-14);
    EXPECT_NEAR(s.kappa, 0.4, 1e-14);
    EXPECT_NEAR(s.se, 0.13856406460551, 1e-13);
    EXPECT_NEAR(s.lower, 0.151092290476661, 1e-13);
    EXPECT_NEAR(s.upper, 0.648907709523339, 1e-13);
    EXPECT_NEAR(s.Ps, 0.505, 1e-14);
    EXPECT_NEAR(s.scottPi, 0.393939393939394, 1e-13);
    // Identity weights: weighted kappa is kappa.
    EXPECT_NEAR(s.weighted, s.kappa, 1e-14);
    EXPECT_NEAR(s.seWeighted, s.se, 1e-13);

    // Linear weights 1 - |i - j| / 2 on 10 4 2 / 6 12 3 / 1 5 9: Pow 0.769230769230769, Pew
    // 0.582100591715976, weighted kappa 0.447787610619469, SE 0.106436925902281.
    AgreementTable w(3, std::vector<double>(3));
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j) w[i][j] = 1 - std::abs(double(i) - double(j)) / 2;
    const KappaStatistics l = ComputeKappaStatistics({{10, 4, 2}, {6, 12, 3}, {1, 5, 9}}, w, kZ95);
    ASSERT_EQ(l.status, 0);
    EXPECT_NEAR(l.Pow, 0.769230769230769, 1e-13);
    EXPECT_NEAR(l.Pew, 0.582100591715976, 1e-13);
    EXPECT_NEAR(l.weighted, 0.447787610619469, 1e-13);
    EXPECT_NEAR(l.seWeighted, 0.106436925902281, 1e-13);
}

// The limits are kappa -/+ z times the large-sample standard error of Fleiss, Cohen and
// Everitt (1969), for kappa and weighted kappa alike, bounded to [-1, 1]; the null standard
// errors stay for the z tests. The limits once used the null standard error and went above 1.
TEST(Kappa, LimitsUseTheLargeSampleErrorBoundedToOne) {
    struct Case {
        const char* name;
        AgreementTable T;
        bool linear;  // weights 1 - |i - j| / (k - 1), else the identity
        double weighted, seLarge, lower, upper;
    };
    // R 4.2, psych 2.2.9: cohen.kappa(T, n.obs = sum(T))$confid, unweighted rows (psych bounds
    // the last upper limit at 1). The weighted rows: the Fleiss-Cohen-Everitt variance coded in
    // R, (sum(p * (w - outer(w %*% c, t(w) %*% r, "+") * (1 - kw))^2) - (kw - pe (1 - kw))^2)
    // / (n (1 - pe)^2), checked against the delta-method variance of kw from numerical
    // derivatives in the cell proportions (psych's weighted variance pairs the margins
    // otherwise and gives another figure).
    const Case cases[] = {
        {"2 x 2",
         {{20, 5}, {10, 15}},
         false,
         0.4,
         0.1269960629311,
         0.151092290476661,
         0.648907709523339},
        {"3 x 3 unweighted",
         {{10, 4, 2}, {6, 12, 3}, {1, 5, 9}},
         false,
         0.386861313868613,
         0.104435063714283,
         0.182172350265472,
         0.591550277471754},
        {"3 x 3 linear",
         {{10, 4, 2}, {6, 12, 3}, {1, 5, 9}},
         true,
         0.447787610619469,
         0.102769196538876,
         0.246363686683154,
         0.649211534555784},
        {"upper limit bounded at 1",
         {{9, 0}, {1, 1}},
         false,
         0.620689655172414,
         0.334631326503455,
         -0.035175692873222,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t k = c.T.size();
        AgreementTable w = Identity(k);
        if (c.linear)
            for (size_t i = 0; i < k; ++i)
                for (size_t j = 0; j < k; ++j)
                    w[i][j] = 1 - std::abs(double(i) - double(j)) / double(k - 1);
        const KappaStatistics s = ComputeKappaStatistics(c.T, w, kZ95);
        ASSERT_EQ(s.status, 0);
        EXPECT_NEAR(s.weighted, c.weighted, 1e-13);
        EXPECT_NEAR(s.seWeightedLarge, c.seLarge, 1e-13);
        EXPECT_NEAR(s.lowerWeighted, c.lower, 1e-13);
        EXPECT_NEAR(s.upperWeighted, c.upper, 1e-13);
        EXPECT_LE(s.upperWeighted, 1.0);
        if (!c.linear) {
            EXPECT_NEAR(s.seLarge, c.seLarge, 1e-13);
            EXPECT_NEAR(s.lower, c.lower, 1e-13);
            EXPECT_NEAR(s.upper, c.upper, 1e-13);
        }
    }
    // Perfect agreement: no spread at all, both limits at 1.
    const KappaStatistics perfect = ComputeKappaStatistics({{6, 0}, {0, 4}}, Identity(2), kZ95);
    ASSERT_EQ(perfect.status, 0);
    EXPECT_NEAR(perfect.seLarge, 0, 1e-7);
    EXPECT_NEAR(perfect.lower, 1, 1e-6);
    EXPECT_EQ(perfect.upper, 1);
}

TEST(Kappa, FailuresAreNamed) {
    EXPECT_EQ(ComputeKappaStatistics({{0, 0}, {0, 0}}, Identity(2), kZ95).fault, kKappaEmptyTable);
    // Both raters use one category: the expected agreement is 1.
    const KappaStatistics one = ComputeKappaStatistics({{7, 0}, {0, 0}}, Identity(2), kZ95);
    EXPECT_EQ(one.status, -1);
    EXPECT_EQ(one.fault, kKappaUndefined);
    EXPECT_EQ(one.kappa, M);
}

TEST(Kappa, BinaryLimitsAgainstGoodnessOfFitRoots) {
    struct Case {
        int32_t both, discordant, neither;
        int32_t status;
        double kappa, lower, upper;
    };
    // R 4.2: the kappa values at which the goodness-of-fit chi-square of the three counts
    // (expected N(p^2 + q k), 2Nq(1 - k), N((1 - p)^2 + q k)) equals qnorm(0.975)^2, found by
    // uniroot(tol = 1e-14) on either side of the estimate.
    const Case cases[] = {
        {20, 15, 15, 0, 0.393939393939394, 0.1181758760358, 0.613801942279825},
        {20, 0, 30, 0, 1, 0.851834877990349, 1},
        {0, 0, 10, 2, M, M, M},  // every subject in one category
        // Every subject discordant: A/B rounds just below -1, so the cubic has no three real
        // roots and there are no limits (not limits from an angle of 0).
        {0, 2, 0, 2, M, M, M},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.both << " " << c.discordant << " " << c.neither);
        const BinaryKappaLimits b = ComputeBinaryKappaLimits(c.both, c.discordant, c.neither, kZ95);
        EXPECT_EQ(b.status, c.status);
        EXPECT_NEAR(b.kappa, c.kappa, 1e-12 * (1 + std::abs(c.kappa)));
        EXPECT_NEAR(b.lower, c.lower, 1e-9 * (1 + std::abs(c.lower)));
        EXPECT_NEAR(b.upper, c.upper, 1e-9 * (1 + std::abs(c.upper)));
    }
}

TEST(Kappa, MaxwellChiSquares) {
    // R 4.2: mcnemar.test(T)$statistic = 1.23333333333333 (Bowker's symmetry test); Stuart's
    // d' solve(V) d over the first two categories = 0.134328358208955.
    const MaxwellChiSquares m = ComputeMaxwellChiSquares({{10, 4, 2}, {6, 12, 3}, {1, 5, 9}});
    EXPECT_NEAR(m.marginal, 0.134328358208955, 1e-13);
    EXPECT_NEAR(m.symmetry, 1.23333333333333, 1e-13);
    EXPECT_EQ(m.symmetryDf, 3);
    // A category nobody used, other than the last: V is singular.
    const MaxwellChiSquares s = ComputeMaxwellChiSquares({{0, 0, 0}, {0, 5, 2}, {0, 1, 4}});
    EXPECT_EQ(s.marginal, M);
    EXPECT_NEAR(s.symmetry, 1.0 / 3, 1e-14);
}

}  // namespace
}  // namespace korvane::analyses::tables
