// poisson_distribution_test.cpp: PPOISEQ, PPOISLE, POISSON and POISSONI against R reference values.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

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

struct Probabilities {
    double ge, le, eq;
    int32_t ifault;
};

Probabilities Poisson(double mean, int32_t n, int32_t ifault_in = 0) {
    Probabilities p{-1, -1, -1, ifault_in};
    POISSON(&mean, &n, &p.ge, &p.le, &p.eq, &p.ifault);
    return p;
}

struct PoissonRow {
    int32_t n;
    double mean;
    double eq, le, ge;  // P(X = n), P(X <= n), P(X >= n)
    double tol_eps;
};

std::string DescribePoisson(const PoissonRow& row) {
    std::ostringstream s;
    s << "n=" << row.n << " mean=" << row.mean;
    return s.str();
}

// Each term is exp(n ln mean - mean - ln n!): its logarithm carries a few eps times the size
// of those parts, which bounds the relative error (about 5e-13 at mean 1000, 5e-11 at 1e5).
double LogTermTolEps(int32_t n, double mean) {
    return 16 + 2 * (mean + std::lgamma(n + 1.0) + std::fabs(n * std::log(mean)));
}

#define ROW(n, mean, eq, le, ge) \
    { n, mean, eq, le, ge, LogTermTolEps(n, mean) }
// R 4.2: dpois(n, mean), ppois(n, mean), ppois(n - 1, mean, lower.tail = FALSE)
const PoissonRow kRows[] = {
    ROW(0, 2, 0.1353352832366127, 0.1353352832366127, 1),
    ROW(3, 2, 0.18044704431548361, 0.85712346049854704, 0.3233235838169366),
    ROW(1000, 1000, 0.012614611348721503, 0.50840936716850604, 0.50420524418021551),
    ROW(5, 1e-20, 8.3333333333333324e-103, 1, 8.3333333333333324e-103),
    ROW(10, 0.5, 1.6322616219566206e-10, 0.9999999999922593, 1.7096700293489033e-10),
    // e^-800 is below the double range: the lower end starts scaled and is skipped
    ROW(0, 800, 0, 0, 1),
    ROW(700, 800, 2.2040631730731368e-05, 0.00016609078555177749, 0.99985594984617898),
    ROW(900, 800, 3.2803983617338442e-05, 0.99975689054270989, 0.00027591344090745115),
    ROW(40, 5, 7.5107394386595148e-23, 1, 8.5500237568428846e-23),
    ROW(2, 30, 4.2109303359780788e-11, 4.5010166480121245e-11, 0.9999999999970991),
    ROW(100000, 100000, 0.0012615652097053007, 0.50084104309934008, 0.50042052211036514),
    ROW(99000, 100000, 8.4012719339368109e-06, 0.00077420082944473746, 0.99923420044248923),
    ROW(50, 0.001, 3.2846631106433836e-215, 1, 3.2847275170409999e-215),
    ROW(1, 1e-08, 9.9999999000000035e-09, 0.99999999999999989, 9.999999950000001e-09),
};
#undef ROW

TEST(Poisson, ProbabilitiesAgainstReference) {
    CheckColumn<PoissonRow>(
        "PPOISEQ", kRows, &PoissonRow::eq,
        [](const PoissonRow& r) { return PPOISEQ(&r.n, &r.mean); }, DescribePoisson);
    CheckColumn<PoissonRow>(
        "PPOISLE", kRows, &PoissonRow::le,
        [](const PoissonRow& r) { return PPOISLE(&r.n, &r.mean); }, DescribePoisson);
    CheckColumn<PoissonRow>(
        "POISSON PEQ", kRows, &PoissonRow::eq,
        [](const PoissonRow& r) { return Poisson(r.mean, r.n).eq; }, DescribePoisson);
    CheckColumn<PoissonRow>(
        "POISSON PLE", kRows, &PoissonRow::le,
        [](const PoissonRow& r) { return Poisson(r.mean, r.n).le; }, DescribePoisson);
    // regression: P(X >= 40) at mean 5 is 8.6e-23, not the rounding noise of 1 - PLE + PEQ
    CheckColumn<PoissonRow>(
        "POISSON PGE", kRows, &PoissonRow::ge,
        [](const PoissonRow& r) { return Poisson(r.mean, r.n).ge; }, DescribePoisson);
    for (const PoissonRow& r : kRows)
        EXPECT_EQ(Poisson(r.mean, r.n).ifault, 0) << DescribePoisson(r);
}

// 1e-13 relative: the point probability's logarithm, up to about 700, carries a few eps of
// itself, so tails near 1e-280 are good to about 1.5e-13 in any double computation.
constexpr double kPoissonRelTol = 1e-13 / kEps;

// Means up to 1e6, at the mean and 0.2 .. 37 standard deviations either side, both tails.
// R 4.2.2: k <- round(m + c(-36, -10, -3, -1, -0.2, 0, 0.4, 2, 9, 37) sqrt(m)); dpois(k, m),
// ppois(k, m), ppois(k - 1, m, lower.tail = FALSE), rows with tails above 1e-280 (a sample).
const PoissonRow kPoissonLargeRows[] = {
    {0, 47.5, 2.3496983374528171e-21, 2.3496983374528171e-21, 1, kPoissonRelTol},
    {41, 47.5, 0.038996100353130642, 0.19347987113154189, 0.84551622922158876, kPoissonRelTol},
    {50, 47.5, 0.052798029990960123, 0.67537732186913368, 0.37742070812182643, kPoissonRelTol},
    {303, 47.5, 3.043383733958019e-135, 1, 3.6065688668606761e-135, kPoissonRelTol},
    {0, 99.5, 6.1333683902860925e-44, 6.1333683902860925e-44, 1, kPoissonRelTol},
    {90, 99.5, 0.026293023388184074, 0.18421797573073853, 0.84207504765744556, kPoissonRelTol},
    {103, 99.5, 0.036958466459344946, 0.66092113653448659, 0.37603732992485855, kPoissonRelTol},
    {469, 99.5, 8.6301665555763728e-158, 1, 1.0946177774554251e-157, kPoissonRelTol},
    {0, 150.0, 7.1750959731644108e-66, 7.1750959731644108e-66, 1, kPoissonRelTol},
    {113, 150.0, 0.00025445025942444084, 0.00096419219620321741, 0.99929025806322125,
     kPoissonRelTol},
    {150, 150.0, 0.032555409456836555, 0.52169717970747698, 0.51085822974935957, kPoissonRelTol},
    {260, 150.0, 1.1385027563089364e-16, 0.99999999999999989, 2.6590845786842743e-16,
     kPoissonRelTol},
    {684, 1000.0, 5.8600219916930283e-27, 1.8420617944714167e-26, 1, kPoissonRelTol},
    {994, 1000.0, 0.012426461585622656, 0.43297338650792222, 0.5794530750777005, kPoissonRelTol},
    {1063, 1000.0, 0.0017510621429459663, 0.97684487685697174, 0.024906185285974197,
     kPoissonRelTol},
    {12323, 12345.6, 0.0035201376001764793, 0.42173396395006602, 0.58178617365011043,
     kPoissonRelTol},
    {96838, 100000.0, 1.4603428444776278e-25, 4.5749499191204273e-24, 1, kPoissonRelTol},
    {99937, 100000.0, 0.0012371608408993952, 0.42186061674457764, 0.57937654409632178,
     kPoissonRelTol},
    {100632, 100000.0, 0.00017140555741152667, 0.97717223474291726, 0.02299917081449427,
     kPoissonRelTol},
    {997000, 1000000.0, 4.4185525033734887e-06, 0.0013462037182411051, 0.9986582148342622,
     kPoissonRelTol},
    {1000000, 1000000.0, 0.00039894224715624404, 0.50026596148628366, 0.50013298076087254,
     kPoissonRelTol},
    {1009000, 1000000.0, 1.1549642282255028e-21, 1, 1.2794174570640121e-19, kPoissonRelTol},
    // 40-digit values (mpmath gammainc), where R's dpois is off by up to 8e-13
    {11234, 12345.6, 1.4397845981385069e-25, 1.5849125256411046e-24, 1.0, kPoissonRelTol},
    {12234, 12345.6, 0.0021746834030055214, 0.15867793065597524, 0.84349675274703028,
     kPoissonRelTol},
};

TEST(Poisson, LargeMeansAgainstReference) {
    CheckColumn<PoissonRow>(
        "PPOISEQ, large means", kPoissonLargeRows, &PoissonRow::eq,
        [](const PoissonRow& r) { return PPOISEQ(&r.n, &r.mean); }, DescribePoisson);
    CheckColumn<PoissonRow>(
        "PPOISLE, large means", kPoissonLargeRows, &PoissonRow::le,
        [](const PoissonRow& r) { return PPOISLE(&r.n, &r.mean); }, DescribePoisson);
    CheckColumn<PoissonRow>(
        "POISSON PGE, large means", kPoissonLargeRows, &PoissonRow::ge,
        [](const PoissonRow& r) { return Poisson(r.mean, r.n).ge; }, DescribePoisson);
}

TEST(Poisson, DocumentedValues) {
    const int32_t zero = 0, three = 3, five = 5, minus_one = -1;
    const double two = 2, none = 0, tiny = 1e-20;
    EXPECT_NEAR(PPOISEQ(&zero, &two), 0.1353352832366127, 4 * kEps);
    EXPECT_NEAR(PPOISLE(&three, &two), 0.857123460498547, 1e-15);
    EXPECT_EQ(PPOISLE(&minus_one, &two), 0.0);
    EXPECT_EQ(PPOISEQ(&minus_one, &two), 0.0);
    EXPECT_EQ(PPOISLE(&five, &none), kMissingValue);
    EXPECT_EQ(PPOISLE(&five, &tiny), 1.0);
    const Probabilities negative = Poisson(2, -1);
    EXPECT_EQ(negative.le, 0.0);
    EXPECT_EQ(negative.ge, 1.0);
}

TEST(Poisson, CumulativeIsRunningSumAndTailsAddUp) {
    for (const double mean : {0.3, 4.5, 60.0}) {
        double running = 0.0;
        for (int32_t n = 0; n <= 120; ++n) {
            const Probabilities p = Poisson(mean, n);
            running += p.eq;
            // each term carries its own log-factorial error, so the bound grows with n
            const double tol = LogTermTolEps(n, mean) * kEps;
            EXPECT_NEAR(p.le, running, tol) << mean << " " << n;
            EXPECT_NEAR(p.le + p.ge - p.eq, 1.0, tol) << mean << " " << n;
        }
    }
}

TEST(Poisson, FaultIsRaisedButNeverCleared) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const double mean : {0.0, -1.0, nan, inf, -inf, kMissingValue}) {
        const int32_t n = 3;
        EXPECT_EQ(PPOISEQ(&n, &mean), kMissingValue) << mean;
        EXPECT_EQ(PPOISLE(&n, &mean), kMissingValue) << mean;
        const Probabilities p = Poisson(mean, 3);
        EXPECT_EQ(p.ifault, 1) << mean;
        EXPECT_EQ(p.ge, kMissingValue) << mean;
    }
    // a fault left by an earlier call survives a successful one
    EXPECT_EQ(Poisson(2.0, 3, 7).ifault, 7);
}

TEST(Poisson, SharedOutOfDomainCheck) {
    // arguments: count, mean
    const DomainRow rows[] = {
        {"mean NaN", {3, kNaN}, {kMissingValue}},
        {"mean missing", {3, kMissingValue}, {kMissingValue}},
        {"mean +Inf", {3, kInf}, {kMissingValue}},
        {"mean -Inf", {3, -kInf}, {kMissingValue}},
        {"mean 0", {3, 0}, {kMissingValue}},
        {"mean just below 0", {3, -4.9e-324}, {kMissingValue}},
        {"count just below 0", {-1, 2}, {0.0}},
    };
    using Routine = double (*)(const int32_t*, const double*);
    const struct {
        const char* name;
        Routine routine;
    } routines[] = {{"PPOISEQ", &PPOISEQ}, {"PPOISLE", &PPOISLE}};
    for (const auto& r : routines) {
        korvane::test::CheckOutOfDomain(r.name, rows, [&](const double* a) {
            const int32_t n = static_cast<int32_t>(a[0]);
            return Outcome{r.routine(&n, &a[1])};
        });
    }
}

struct MeanRow {
    int32_t tail;
    double p;
    int32_t n;
    double expected;  // the mean
    double tol_eps;
};

struct MeanResult {
    double mean, peq, pge, ple;
    int32_t ifault;
};

MeanResult PoissonI(int32_t tail, double p, int32_t n) {
    MeanResult m{-1, -1, -1, -1, -1};
    POISSONI(&tail, &p, &m.mean, &m.peq, &m.pge, &m.ple, &n, &m.ifault);
    return m;
}

// R 4.2: TAIL 2, P(X >= n) = p at qgamma(p, n); otherwise P(X <= n) = p at
// qgamma(p, n + 1, lower.tail = FALSE). The bisection stops at an absolute step of eps.
const MeanRow kMeanRows[] = {
    {2, 0.025, 5, 1.6234863901184207, 64},   {2, 0.975, 5, 10.241588675403698, 64},
    {1, 0.025, 5, 11.668332079322672, 64},   {2, 1e-10, 3, 0.00084361056248472748, 1024},
    {1, 0.05, 100, 118.07927278209708, 256}, {2, 0.3, 1, 0.35667494393873239, 64},
};

TEST(PoissonI, MeanForTailProbability) {
    CheckTable<MeanRow>(
        "POISSONI", kMeanRows, [](const MeanRow& r) { return PoissonI(r.tail, r.p, r.n).mean; },
        [](const MeanRow& r) {
            std::ostringstream s;
            s << "tail=" << r.tail << " p=" << r.p << " n=" << r.n;
            return s.str();
        });
    for (const MeanRow& r : kMeanRows) {
        // round trip: the outputs are the probabilities at the returned mean
        const MeanResult m = PoissonI(r.tail, r.p, r.n);
        EXPECT_EQ(m.ifault, 0);
        const Probabilities at = Poisson(m.mean, r.n);
        EXPECT_EQ(m.pge, at.ge);
        EXPECT_EQ(m.ple, at.le);
        EXPECT_EQ(m.peq, at.eq);
        // the bisection settles the mean to an absolute eps, and ln P moves by about
        // n/mean per unit of mean near 0
        const double tol = 1e-13 + 4 * r.n * kEps / m.mean;
        EXPECT_NEAR(r.tail == 2 ? m.pge : m.ple, r.p, tol * r.p) << r.p << " " << r.n;
    }
}

TEST(PoissonI, CountZeroFaults) {
    // the first trial mean is N = 0, which POISSON rejects
    EXPECT_EQ(PoissonI(2, 0.5, 0).ifault, 1);
    EXPECT_EQ(PoissonI(1, 0.5, 0).ifault, 1);
    EXPECT_EQ(PoissonI(1, 0.5, -3).ifault, 1);
}

}  // namespace
