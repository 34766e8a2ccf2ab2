// binomial_distribution_test.cpp: BINO, BINO2 and BINOMID against exact and R reference values.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "numlib/korvane.h"
#include "tests/numlib/out_of_domain.h"
#include "tests/numlib/reference_table.h"

namespace {

using namespace korvane::test;

struct Tails {
    double eq, le, ge;
    int32_t ifault;
};

Tails Bino(int32_t n, double p, int32_t r) {
    Tails t{-1.0, -1.0, -1.0, -1};
    BINO(&n, &p, &r, &t.eq, &t.le, &t.ge, &t.ifault);
    return t;
}

struct BinomialTailRow {
    int32_t n;
    double p;
    int32_t r;
    double eq, le, ge;  // P(X = r), P(X <= r), P(X >= r)
    double tol_eps;
};

std::string DescribeBinomial(const BinomialTailRow& row) {
    std::ostringstream s;
    s << "n=" << row.n << " p=" << row.p << " r=" << row.r;
    return s.str();
}

// Tolerance in eps for a table over n trials. Each term is exp of a sum of log-factorials,
// so it carries an absolute error of a few eps times ln(n!) in its logarithm (about 3e-12
// relative at n = 1000, 5e-10 at n = 100000): that, not the summation, sets the bound.
double LogFactorialTolEps(int32_t n) { return 16 + 2 * std::lgamma(n + 1.0); }

// Exact rationals for n = 10, p = 1/2 (252/1024, 638/1024); the rest from
// R 4.2: dbinom(r, n, p), pbinom(r, n, p), pbinom(r - 1, n, p, lower.tail = FALSE).
const BinomialTailRow kTailRows[] = {
    {10, 0.5, 5, 0.24609375, 0.623046875, 0.623046875, LogFactorialTolEps(10)},
    {20, 0.5, 3, 0.0010871887207031254, 0.0012884140014648451, 0.99979877471923828,
     LogFactorialTolEps(20)},
    {100, 0.1, 40, 2.470212434504303e-15, 0.99999999999999956, 2.9455297937465245e-15,
     LogFactorialTolEps(100)},
    {1000, 0.3, 250, 6.1255710295890161e-05, 0.00025980303652893056, 0.99980145267376697,
     LogFactorialTolEps(1000)},
    {1000, 0.3, 350, 8.1463730689642597e-05, 0.9997075936252493, 0.00037387010544038998,
     LogFactorialTolEps(1000)},
    {50, 0.02, 0, 0.36416968008711709, 0.36416968008711725, 1, LogFactorialTolEps(50)},
    {50, 0.02, 7, 5.3632604743000574e-05, 0.99999350592295744, 6.0126681785518443e-05,
     LogFactorialTolEps(50)},
    {5, 1e-10, 1, 4.9999999979999944e-10, 1, 4.9999999989999938e-10, LogFactorialTolEps(5)},
    {200, 0.999, 195, 2.0862171818023994e-06, 2.1560164186571691e-06, 0.99999993020076317,
     LogFactorialTolEps(200)},
    {100000, 0.5, 49000, 5.1946592098892915e-12, 1.2943580191734451e-10, 0.99999999987575894,
     LogFactorialTolEps(100000)},
    {30, 0.7, 30, 2.2539340290692213e-05, 1, 2.2539340290692226e-05, LogFactorialTolEps(30)},
    {12, 0.25, 0, 0.031676352024078376, 0.03167635202407839, 1, LogFactorialTolEps(12)},
};

TEST(Bino, TailProbabilitiesAgainstReference) {
    CheckColumn<BinomialTailRow>(
        "BINO PEQ", kTailRows, &BinomialTailRow::eq,
        [](const BinomialTailRow& r) { return Bino(r.n, r.p, r.r).eq; }, DescribeBinomial);
    CheckColumn<BinomialTailRow>(
        "BINO PLE", kTailRows, &BinomialTailRow::le,
        [](const BinomialTailRow& r) { return Bino(r.n, r.p, r.r).le; }, DescribeBinomial);
    // regression: P(X >= 40) for binomial(100, 0.1) is 2.9e-15, not the rounding noise of
    // 1 - P(X <= 40) + P(X = 40)
    CheckColumn<BinomialTailRow>(
        "BINO PGE", kTailRows, &BinomialTailRow::ge,
        [](const BinomialTailRow& r) { return Bino(r.n, r.p, r.r).ge; }, DescribeBinomial);
}

// 1e-13 relative: the point probability's logarithm, up to about 700, carries a few eps of
// itself, so tails near 1e-280 are good to about 1.5e-13 in any double computation.
constexpr double kRelTol = 1e-13 / kEps;

// Large n, at the mean and 0.3 .. 40 standard deviations either side, both tails.
// R 4.2.2: k <- round(n p + c(-40, -10, -3, -1, -0.3, 0, 0.5, 2, 8, 38) sqrt(n p (1 - p)));
// dbinom(k, n, p), pbinom(k, n, p), pbinom(k - 1, n, p, lower.tail = FALSE), rows with
// tails above 1e-280 (a sample of them).
const BinomialTailRow kLargeRows[] = {
    {1000, 0.0001, 0, 0.90483289355854624, 0.90483289355854613, 1, kRelTol},
    {1000, 0.013, 2, 0.00017986247344260669, 0.0002092768800697451, 0.99997058559337293, kRelTol},
    {1000, 0.013, 42, 6.5247602864575955e-11, 0.99999999997326261, 9.1984980952322965e-11, kRelTol},
    {1000, 0.3, 300, 0.027521003821268392, 0.51559351981411983, 0.51192748400714883, kRelTol},
    {1000, 0.5, 484, 0.015123665829158377, 0.16346834121579806, 0.85165532461336046, kRelTol},
    {1000, 0.77, 637, 8.6624319620833423e-22, 1.8058876640929024e-21, 1, kRelTol},
    {1000, 0.77, 797, 0.0037681328969837338, 0.98169734255918317, 0.022070790337800586, kRelTol},
    {1000, 0.9999, 999, 0.090492338589704541, 0.095167106441443675, 0.99532523214826085, kRelTol},
    {12345, 0.0001, 10, 6.5740860257538156e-07, 0.99999991790653797, 7.3950206461223546e-07,
     kRelTol},
    {12345, 0.013, 148, 0.019896390102517536, 0.17073298717379062, 0.84916340292872738, kRelTol},
    {12345, 0.3, 3194, 3.5018190095118251e-25, 1.8710598395591744e-24, 1, kRelTol},
    {12345, 0.3, 3805, 0.0010770404211735535, 0.97721857940320778, 0.023858461017965765, kRelTol},
    {12345, 0.5, 6172, 0.0071807222892346602, 0.49999999999999989, 0.50718072228923461, kRelTol},
    {12345, 0.77, 9459, 0.0051671084097044068, 0.16180803462508717, 0.84335907378461727, kRelTol},
    {12345, 0.9999, 12299, 7.8958566473700933e-55, 8.1079278222910071e-55, 1, kRelTol},
    {100000, 0.0001, 7, 0.09007832467170869, 0.22020713409476064, 0.86987119057694839, kRelTol},
    {100000, 0.0001, 130, 6.536716529128477e-95, 1, 7.0758744728050906e-95, kRelTol},
    {100000, 0.013, 1318, 0.0097548670066599525, 0.69839339266445977, 0.3113614743422003, kRelTol},
    {100000, 0.3, 29957, 0.0026354370756343491, 0.38481568536087035, 0.61781975171476389, kRelTol},
    {100000, 0.5, 49526, 2.8210989527693921e-05, 0.0013735887218917699, 0.99865462226763591,
     kRelTol},
    {100000, 0.5, 51265, 3.1711521408333473e-17, 0.99999999999999933, 6.3320719046378503e-16,
     kRelTol},
    {100000, 0.77, 77266, 0.00040612181721512387, 0.97749816999161143, 0.022907951825603692,
     kRelTol},
    {1000000, 0.0001, 0, 3.7015207857526025e-44, 3.7015207857526244e-44, 1, kRelTol},
    {1000000, 0.0001, 105, 0.034402033843558957, 0.71281648320796975, 0.32158555063558902, kRelTol},
    {1000000, 0.013, 12887, 0.0021474810921218446, 0.16031832076982983, 0.84182916032229205,
     kRelTol},
    {1000000, 0.3, 298625, 9.6313765973135448e-06, 0.0013473670408180875, 0.9986622643357792,
     kRelTol},
    {1000000, 0.5, 495000, 1.537714278353723e-25, 7.6907775219535301e-24, 1, kRelTol},
    {1000000, 0.5, 501000, 0.00010798197801891509, 0.97730383204532789, 0.022804149932691052,
     kRelTol},
    {1000000, 0.77, 770210, 0.00083725157570336867, 0.69147605323502637, 0.30936119834067694,
     kRelTol},
    {1000000, 0.9999, 1000000, 3.7015207857933692e-44, 1, 3.7015207857933782e-44, kRelTol},
    // 40-digit summation of the terms (mpmath, p the double nearest 0.9999 or 0.3): here R's
    // dbinom is off by up to 1.4e-11, as it rounds n (1 - p) and n p
    {1000000, 0.9999, 999999, 3.7018909748904682e-42, 1.0, 3.738906182748402e-42, kRelTol},
    {100000, 0.9999, 99989, 0.11374208334698174, 0.41696024970260791, 0.69678183364437383, kRelTol},
    {1000000, 0.3, 295417, 1.4425781978662922e-25, 6.5897514453541114e-24, 1.0, kRelTol},
};

TEST(Bino, LargeCountsAgainstReference) {
    CheckColumn<BinomialTailRow>(
        "BINO PEQ, large n", kLargeRows, &BinomialTailRow::eq,
        [](const BinomialTailRow& r) { return Bino(r.n, r.p, r.r).eq; }, DescribeBinomial);
    CheckColumn<BinomialTailRow>(
        "BINO PLE, large n", kLargeRows, &BinomialTailRow::le,
        [](const BinomialTailRow& r) { return Bino(r.n, r.p, r.r).le; }, DescribeBinomial);
    CheckColumn<BinomialTailRow>(
        "BINO PGE, large n", kLargeRows, &BinomialTailRow::ge,
        [](const BinomialTailRow& r) { return Bino(r.n, r.p, r.r).ge; }, DescribeBinomial);
}

TEST(Bino, CumulativeIsRunningSumAndTailsAddUp) {
    for (const double p : {0.05, 0.3, 0.5, 0.93}) {
        const int32_t n = 40;
        double running = 0.0;
        for (int32_t r = 0; r <= n; ++r) {
            const Tails t = Bino(n, p, r);
            ASSERT_EQ(t.ifault, 0);
            running += t.eq;
            EXPECT_NEAR(t.le, running, 64 * kEps) << "p=" << p << " r=" << r;
            EXPECT_NEAR(t.le + t.ge - t.eq, 1.0, 64 * kEps) << "p=" << p << " r=" << r;
        }
    }
}

TEST(Bino, DegenerateProbabilitiesAndCounts) {
    // P = 0 puts all mass on 0, P = 1 on N; a negative count has no mass below it
    const struct {
        int32_t n;
        double p;
        int32_t r;
        double eq, le, ge;
    } rows[] = {
        {6, 0.0, 0, 1, 1, 1}, {6, 0.0, 2, 0, 1, 0},  {6, 1.0, 6, 1, 1, 1},
        {6, 1.0, 5, 0, 0, 1}, {6, 0.4, -1, 0, 0, 1}, {0, 0.4, 0, 1, 1, 1},
    };
    for (const auto& row : rows) {
        const Tails t = Bino(row.n, row.p, row.r);
        EXPECT_EQ(t.ifault, 0);
        EXPECT_EQ(t.eq, row.eq) << row.n << " " << row.p << " " << row.r;
        EXPECT_EQ(t.le, row.le) << row.n << " " << row.p << " " << row.r;
        EXPECT_EQ(t.ge, row.ge) << row.n << " " << row.p << " " << row.r;
    }
}

TEST(Bino, FaultsLeaveOutputsUntouched) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        int32_t n;
        double p;
        int32_t r;
        int32_t fault;
    } rows[] = {
        {10, 1.5, 3, 1},    {10, -1e-300, 3, 1}, {10, std::nextafter(1.0, 2.0), 3, 1},
        {10, nan, 3, 1},    {10, inf, 3, 1},     {10, -inf, 3, 1},
        {10, 3E+300, 3, 1}, {10, 0.5, 11, 2},    {10, 2.0, 11, 1},
    };
    for (const auto& row : rows) {
        int32_t n = row.n, r = row.r, ifault = 0;
        double p = row.p, a = 7, b = 7, c = 7;
        BINO(&n, &p, &r, &a, &b, &c, &ifault);
        EXPECT_EQ(ifault, row.fault) << row.p << " " << row.r;
        EXPECT_EQ(a + b + c, 21.0);
        ifault = 0;
        BINO2(&n, &p, &r, &a, &b, &ifault);
        EXPECT_EQ(ifault, row.fault);
        ifault = 0;
        BINOMID(&n, &p, &r, &a, &b, &ifault);
        EXPECT_EQ(ifault, row.fault);
        EXPECT_EQ(a + b + c, 21.0);
    }
}

TEST(Bino, SharedOutOfDomainCheck) {
    // arguments: N, P, R; the result is PEQ, which a fault leaves at its sentinel 7
    const DomainRow rows[] = {
        {"P NaN", {10, kNaN, 3}, {7.0, 1}},
        {"P missing", {10, kMissing, 3}, {7.0, 1}},
        {"P +Inf", {10, kInf, 3}, {7.0, 1}},
        {"P -Inf", {10, -kInf, 3}, {7.0, 1}},
        {"P just below 0", {10, -4.9e-324, 3}, {7.0, 1}},
        {"P just above 1", {10, 1.0000000000000002, 3}, {7.0, 1}},
        {"R just above N", {10, 0.5, 11}, {7.0, 2}},
    };
    korvane::test::CheckOutOfDomain("BINO", rows, [](const double* a) {
        const int32_t n = static_cast<int32_t>(a[0]), r = static_cast<int32_t>(a[2]);
        double peq = 7, ple = 7, pge = 7;
        Outcome o;
        BINO(&n, &a[1], &r, &peq, &ple, &pge, &o.fault);
        o.result = peq;
        return o;
    });
}

struct TestRow {
    int32_t n;
    double p;
    int32_t r;
    double one_sided, two_sided;
    double tol_eps;
};

struct PValues {
    double one, two;
    int32_t ifault;
};

PValues Bino2(int32_t n, double p, int32_t r) {
    PValues v{-1, -1, -1};
    BINO2(&n, &p, &r, &v.one, &v.two, &v.ifault);
    return v;
}

PValues Binomid(int32_t n, double p, int32_t r) {
    PValues v{-1, -1, -1};
    BINOMID(&n, &p, &r, &v.one, &v.two, &v.ifault);
    return v;
}

std::string DescribeTest(const TestRow& row) {
    std::ostringstream s;
    s << "n=" << row.n << " p=" << row.p << " r=" << row.r;
    return s.str();
}

// R 4.2: with d = dbinom(0:n, n, p), one-sided = min(pbinom(r, n, p), pbinom(r - 1, n, p,
// lower.tail = FALSE)); two-sided adds d[x] for the outcomes x of the other side (x > r when
// r < n*p, else x < r) with d[x] < d[r] + .Machine$double.eps.
const TestRow kTestRows[] = {
    {10, 0.35, 3, 0.51382701635585948, 1, LogFactorialTolEps(10)},
    {20, 0.5, 3, 0.0012884140014648451, 0.0025768280029296892, LogFactorialTolEps(20)},
    {20, 0.5, 15, 0.020694732666015642, 0.04138946533203125, LogFactorialTolEps(20)},
    {40, 0.2, 2, 0.0079421372748148776, 0.015857991148334322, LogFactorialTolEps(40)},
    {40, 0.2, 14, 0.019407368928648555, 0.027349506203463433, LogFactorialTolEps(40)},
    {100, 0.03, 9, 0.0032160350669073125, 0.0032160350669073125, LogFactorialTolEps(100)},
    {25, 0.6, 25, 2.8430288029929689e-06, 3.7973415640327756e-06, LogFactorialTolEps(25)},
};

TEST(Bino2, ExactTestPValues) {
    CheckColumn<TestRow>(
        "BINO2 P1", kTestRows, &TestRow::one_sided,
        [](const TestRow& r) { return Bino2(r.n, r.p, r.r).one; }, DescribeTest);
    CheckColumn<TestRow>(
        "BINO2 P2", kTestRows, &TestRow::two_sided,
        [](const TestRow& r) { return Bino2(r.n, r.p, r.r).two; }, DescribeTest);
    // the documented figures to their quoted four significant digits
    const PValues v = Bino2(20, 0.5, 3);
    EXPECT_NEAR(v.one, 0.001288, 5e-7);
    EXPECT_NEAR(v.two, 0.002577, 5e-7);
}

TEST(Bino2, DegenerateProbabilities) {
    const struct {
        int32_t n;
        double p;
        int32_t r;
        double one, two;
    } rows[] = {
        {8, 0.0, 0, 0.5, 1},
        {8, 1.0, 8, 0.5, 1},
        {8, 1.0, 3, 0, 0},
        // regression: with P = 0 a positive count is impossible, not a P value of 1
        {8, 0.0, 3, 0, 0},
        {8, 0.3, -2, 0, 0},
    };
    for (const auto& row : rows) {
        for (const PValues v : {Bino2(row.n, row.p, row.r), Binomid(row.n, row.p, row.r)}) {
            EXPECT_EQ(v.ifault, 0);
            EXPECT_EQ(v.one, row.one) << row.p << " " << row.r;
            EXPECT_EQ(v.two, row.two) << row.p << " " << row.r;
        }
    }
}

TEST(Binomid, MidPValues) {
    // 0.623046875 - 0.24609375/2 = 0.5 exactly, up to the terms' log-factorial error
    PValues v = Binomid(10, 0.5, 5);
    EXPECT_EQ(v.ifault, 0);
    EXPECT_NEAR(v.one, 0.5, LogFactorialTolEps(10) * kEps);
    EXPECT_NEAR(v.two, 1.0, 2 * LogFactorialTolEps(10) * kEps);
    // each mid-P is the smaller tail less half the point probability, on BINO's own outputs
    for (const BinomialTailRow& row : kTailRows) {
        v = Binomid(row.n, row.p, row.r);
        const Tails t = Bino(row.n, row.p, row.r);
        EXPECT_EQ(v.one, (t.le <= t.ge ? t.le : t.ge) - t.eq / 2) << DescribeBinomial(row);
        EXPECT_EQ(v.two, 2 * v.one);
    }
}

}  // namespace
