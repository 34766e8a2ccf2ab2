// rank_statistics_test.cpp: PRHO, KSP2 (with its one-sample branch) and EXPNOS.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "numlib/kolmogorov_smirnov.h"
#include "numlib/korvane.h"
#include "tests/numlib/out_of_domain.h"
#include "tests/numlib/reference_table.h"

namespace {

using namespace korvane::test;

double Prho(int32_t n, int32_t is, int32_t* fault = nullptr) {
    int32_t f = -1;
    const double p = PRHO(&n, &is, &f);
    if (fault != nullptr) *fault = f;
    return p;
}

struct RhoRow {
    int32_t n, is;
    double expected;
    double tol_eps;
};

std::string DescribeRho(const RhoRow& r) {
    std::ostringstream s;
    s << "n=" << r.n << " is=" << r.is;
    return s.str();
}

// R 4.2: the exact distribution of S by dynamic programming over the sets of values already
// assigned to positions 1..i (independent of the permutation walk), count(S >= is) / n!.
const RhoRow kExactRows[] = {
    {3, 6, 0.5, 1},
    {4, 20, 0.041666666666666664, 1},  // the maximum: 1/4!
    {5, 10, 0.82499999999999996, 1},
    {6, 50, 0.20972222222222223, 1},
    {7, 40, 0.75119047619047619, 1},
    {8, 140, 0.041542658730158728, 1},
    {9, 200, 0.029444995590828926, 1},
    {10, 100, 0.87626460537918871, 1},
    {10, 300, 0.0029092261904761904, 1},
    {10, 2, 0.99999972442680773, 1},
    {10, 330, 2.7557319223985888e-07, 1},
    {9, 0, 1, 0},
};

// R 4.2: .Call(stats:::C_pRho, is, n, FALSE), the same Edgeworth series; the documented
// figures for n = 20 are about 0.99339 and 0.012531.
const RhoRow kSeriesRows[] = {
    {20, 600, 0.99339262100520265, 16},       {20, 2000, 0.012531280060756742, 64},
    {11, 100, 0.95922293915359225, 16},       {30, 3000, 0.96368358799824871, 16},
    {50, 30000, 0.00075513970478817329, 256},
};

TEST(Prho, ExactEnumerationAndSeries) {
    CheckTable<RhoRow>(
        "PRHO exact", kExactRows, [](const RhoRow& r) { return Prho(r.n, r.is); }, DescribeRho);
    CheckTable<RhoRow>(
        "PRHO series", kSeriesRows, [](const RhoRow& r) { return Prho(r.n, r.is); }, DescribeRho);
    EXPECT_NEAR(Prho(20, 600), 0.99339, 5e-6);
    EXPECT_NEAR(Prho(20, 2000), 0.012531, 5e-7);
}

TEST(Prho, BoundariesAndFaults) {
    int32_t fault = -1;
    EXPECT_EQ(Prho(1, 0, &fault), 1.0);
    EXPECT_EQ(fault, 1);
    EXPECT_EQ(Prho(0, 5, &fault), 1.0);
    EXPECT_EQ(fault, 1);
    EXPECT_EQ(Prho(4, 21, &fault), 0.0);  // above the maximum 4 * 15 / 3 = 20
    EXPECT_EQ(fault, 0);
    EXPECT_EQ(Prho(4, -3, &fault), 1.0);
    EXPECT_EQ(Prho(3, 5), Prho(3, 6));  // S is even: 5 counts as 6
    // regression: the maximum N (N^2 - 1) / 3 overflowed 32 bits from N = 1291, and every
    // IS counted as above it
    EXPECT_GT(Prho(2000, 1000000000, &fault), 0.5);  // below the mean 2000 (2000^2 - 1) / 6
    EXPECT_EQ(fault, 0);
    // every permutation is visited once: P(S >= 0) sums all n! of them
    for (int32_t n = 2; n <= 10; ++n) EXPECT_EQ(Prho(n, 0), 1.0) << n;
}

double Ksp2(int32_t m, int32_t n, double d, int32_t* fault = nullptr) {
    int32_t f = -1;
    const double p = KSP2(&m, &n, &d, &f);
    if (fault != nullptr) *fault = f;
    return p;
}

struct KsRow {
    int32_t m, n;
    double d;
    double expected;
    double tol_eps;
};

std::string DescribeKs(const KsRow& r) {
    std::ostringstream s;
    s << "m=" << r.m << " n=" << r.n << " d=" << r.d;
    return s.str();
}

// 2/252 exactly (5, 5, 1) and 2/9 (1, 8, 0.9: D >= 0.9 only when the one value lies outside
// all eight); the rest R 4.2: psmirnov(d, c(m, n), lower.tail = FALSE). The recursion returns
// 1 - P(inside the band), which costs relative accuracy in a small P value (110 eps at 2/252).
const KsRow kExactKsRows[] = {
    {5, 5, 1.0, 2.0 / 252.0, 256},
    {5, 5, 0.6, 0.35714285714285721, 16},
    {12, 10, 0.5, 0.092702962672003064, 64},
    {3, 7, 4.0 / 7.0, 0.40000000000000013, 16},
    {50, 60, 0.2, 0.1966444176691089, 256},
    {100, 100, 0.15, 0.21117008625127665, 256},
    {1, 8, 0.9, 2.0 / 9.0, 16},  // regression: a D between lattice values gave 4/9
    {1, 8, 7.0 / 8.0, 4.0 / 9.0, 16},
    {20, 500, 0.3, 0.050591633459259766, 256},
};

// R 4.2, the formulas themselves at full length: the one-sample branch as twice the
// Birnbaum-Tingey sum (1-d)^n + d * sum(choose(n, j) (d + j/n)^(j-1) (1 - d - j/n)^(n-j)) at
// d - 0.5/b; the limiting branch as sum(2 (-1)^(k-1) exp(-2 z^2 k^2)), k = 1..100, with
// z = d sqrt(a b / (a + b)) + 0.5 / sqrt(b). The series stops once a term is below 5e-6 of the
// sum, and the next term is smaller still by a factor exp(-2 z^2 (2k + 1)).
const KsRow kApproxKsRows[] = {
    {3, 4000, 0.5, 2 * 0.16681253124609369, 16},
    {100, 200, 0.1, 0.46251012953680254, 1e7},
    {150, 150, 0.2, 0.0037237320598890421, 1e4},
    {80, 1000, 0.12, 0.22149159941982996, 1e7},
};

TEST(Ksp2, ExactAndApproximateBranches) {
    CheckTable<KsRow>(
        "KSP2 exact", kExactKsRows, [](const KsRow& r) { return Ksp2(r.m, r.n, r.d); }, DescribeKs);
    CheckTable<KsRow>(
        "KSP2 approximate", kApproxKsRows, [](const KsRow& r) { return Ksp2(r.m, r.n, r.d); },
        DescribeKs);
    // the sample sizes are symmetric
    for (const KsRow& r : kExactKsRows) EXPECT_EQ(Ksp2(r.n, r.m, r.d), Ksp2(r.m, r.n, r.d));
}

TEST(Ksp2, OneSampleProbability) {
    using korvane::numlib::KolmogorovOneSidedUpper;
    // R 4.2: the Birnbaum-Tingey sum above
    const struct {
        int32_t n;
        double d, expected;
    } rows[] = {
        {3, 0.499875, 0.16681253124609369},
        {10, 0.3, 0.1354635555999999},
        {50, 0.1, 0.34490701996888057},
        {79, 0.05, 0.65219649922743339},
    };
    for (const auto& r : rows)
        EXPECT_NEAR(KolmogorovOneSidedUpper(r.n, r.d), r.expected, 64 * kEps * r.expected) << r.n;
    EXPECT_EQ(KolmogorovOneSidedUpper(5, 0.0), 1.0);
    EXPECT_EQ(KolmogorovOneSidedUpper(5, 1.0), 0.0);
    EXPECT_EQ(KolmogorovOneSidedUpper(1, 0.25), 0.75);
    // large n: exp(-2 (n + 2) d^2)
    EXPECT_NEAR(KolmogorovOneSidedUpper(200, 0.1), std::exp(-2 * 202 * 0.01), 16 * kEps);
}

TEST(Ksp2, OutOfDomain) {
    const DomainRow rows[] = {
        {"d NaN", {5, 5, kNaN}, {kMissing, 0}}, {"d missing", {5, 5, kMissing}, {kMissing, 0}},
        {"d 0", {5, 5, 0}, {1.0, 0}},           {"d negative", {5, 5, -0.5}, {1.0, 0}},
        {"d -Inf", {5, 5, -kInf}, {1.0, 0}},    {"d +Inf", {5, 5, kInf}, {0.0, 0}},
        {"d above 1", {5, 5, 1.5}, {0.0, 0}},   {"empty sample", {0, 5, 0.5}, {kMissing, 0}},
    };
    CheckOutOfDomain("KSP2", rows, [](const double* a) {
        Outcome o;
        o.result = Ksp2(static_cast<int32_t>(a[0]), static_cast<int32_t>(a[1]), a[2], &o.fault);
        return o;
    });
}

double Expnos(int32_t i, int32_t n) { return EXPNOS(&i, &n); }

struct ScoreRow {
    int32_t i, n;
    double expected;
    double tol_eps;
};

// R 4.2: integrate() at rel.tol 2e-14 of x times the order-statistic density
// exp(lgamma(n + 1) - lgamma(i) - lgamma(n - i + 1) + dnorm(x, log = TRUE) + (i - 1) *
// pnorm(x, log.p = TRUE) + (n - i) * pnorm(x, lower.tail = FALSE, log.p = TRUE)), split at 0;
// EXPNOS(1, 2) = -1/sqrt(pi) exactly. The grid ends at +-7.6, which drops about
// n phi(7.6) = n * 1.1e-13 of an extreme score (2.3e-13 at n = 2, 1.2e-10 at n = 1000): the
// tolerances of the extreme rows carry that.
const ScoreRow kScoreRows[] = {
    {1, 2, -0.56418958354775628, 4096},
    {1, 5, -1.1629644736405191, 4096},
    {2, 5, -0.49501897045774201, 256},
    {1, 10, -1.53875273083518, 8192},
    {3, 10, -0.65605910536476342, 256},
    {1, 100, -2.5075936364416362, 65536},
    {30, 100, -0.5375834984131066, 256},
    {50, 100, -0.012506267234992291, 4096},  // the two halves cancel by a factor 60
    {1, 1000, -3.2414357691366638, 5e5},
    {7, 20, -0.44833175319744745, 256},
    {10, 50, -0.87320787155047452, 256},
    {100, 200, -0.0062598493487068113, 8192},
};

TEST(Expnos, AgainstNumericalIntegration) {
    CheckTable<ScoreRow>(
        "EXPNOS", kScoreRows, [](const ScoreRow& r) { return Expnos(r.i, r.n); },
        [](const ScoreRow& r) {
            std::ostringstream s;
            s << "i=" << r.i << " n=" << r.n;
            return s.str();
        });
    EXPECT_NEAR(Expnos(1, 5), -1.1629644736, 1e-10);  // the documented figure
}

TEST(Expnos, CoarseStepLimitsLargeSamples) {
    // The 0.05 step resolves the order-statistic density only while it is wider than a few
    // steps; its width near the centre shrinks like 1.25/sqrt(n). Same R reference as above;
    // these bounds record the measured shortfall, they are no accuracy claim.
    EXPECT_NEAR(Expnos(250, 500), -0.0025055525955449826, 1e-11);  // 4.3e-12 off
    EXPECT_NEAR(Expnos(400, 1000), -0.25458599152659167, 2e-6);    // 8.2e-7 off
    EXPECT_NEAR(Expnos(500, 1000), -0.0012530451956299753, 5e-7);  // 2.5e-7 off
}

TEST(Expnos, SymmetryClampingAndEdges) {
    for (const int32_t n : {2, 5, 10, 31, 200})
        for (int32_t i = 1; i <= n; ++i) EXPECT_NEAR(Expnos(i, n), -Expnos(n + 1 - i, n), 1e-12);
    EXPECT_EQ(Expnos(2, 3), 0.0);  // the median
    EXPECT_EQ(Expnos(0, 5), Expnos(1, 5));
    EXPECT_EQ(Expnos(-4, 5), Expnos(1, 5));
    EXPECT_EQ(Expnos(9, 5), Expnos(5, 5));
    EXPECT_EQ(Expnos(1, 0), 0.0);
    EXPECT_EQ(Expnos(1, -3), 0.0);
    // the scores of a sample sum to 0 (E of the sum of n standard normals)
    double sum = 0.0;
    for (int32_t i = 1; i <= 50; ++i) sum += Expnos(i, 50);
    EXPECT_NEAR(sum, 0.0, 1e-13);
}

}  // namespace
