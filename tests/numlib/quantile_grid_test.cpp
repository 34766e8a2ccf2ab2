// quantile_grid_test.cpp: FFROMP, TFROMP and PPCHI2 over a grid of degrees of freedom and
// probabilities, and the inverse incomplete beta where its search used to fail.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "numlib/chi_square_distribution.h"
#include "numlib/incomplete_beta.h"
#include "numlib/korvane.h"
#include "tests/numlib/quantile_grid_table.h"
#include "tests/numlib/reference_table.h"

namespace {

using korvane::numlib::IncompleteBeta;
using korvane::numlib::Tail;
using korvane::numlib::XINBTA;
using namespace korvane::test;

struct FRow {
    double p, dfd, dfn, expected, tol_eps;
};

std::string DescribeF(const FRow& r) {
    std::ostringstream out;
    out.precision(17);
    out << "p " << r.p << ", dfd " << r.dfd << ", dfn " << r.dfn;
    return out.str();
}

double Ffromp(const FRow& r) { return FFROMP(&r.dfd, &r.dfn, &r.p); }

TEST(QuantileGrid, FfrompAgreesWithRWithoutMissingValues) {
    // The forward ratio's rounding grows with the degrees of freedom (AS 63's series runs
    // about p + q terms there): 9.4e4 eps at dfd 1e5, dfn 1 against mpmath at 40 digits. The
    // floor covers R's own error where the lower tail is tiny: for p 0.999, dfd 2, dfn 1 the
    // closed form 2e-6/(1 - 1e-6) is 633 eps from R's value and 6 eps from ours.
    std::vector<FRow> rows;
    for (const auto& r : kFQuantileGrid) {
        rows.push_back({r.p, r.dfd, r.dfn, r.expected, 1024 + 2 * (r.dfd + r.dfn)});
    }
    CheckTable<FRow>("FFROMP grid", rows, Ffromp, DescribeF);
}

TEST(QuantileGrid, TfrompAgreesWithR) {
    // Up to 1.6e4 eps at df 1e5 (the incomplete beta's error at (5e4, 1/2), mpmath agrees with
    // R there); Hill's value alone was 1e9 eps off from df 60 up.
    std::vector<QuantileRow> rows;
    for (const auto& r : kTQuantileGrid) rows.push_back({r.p, r.df, r.expected, 64 + r.df / 2});
    CheckTable<QuantileRow>(
        "TFROMP grid", rows, [](const QuantileRow& r) { return TFROMP(&r.p, &r.df); }, Describe);
}

TEST(QuantileGrid, Ppchi2AgreesWithR) {
    // The refinement's 5e-13 stop leaves at most 28 eps (11 measured here), up to df 1e6:
    // from shape 100 on the ratio is Temme's expansion (Wilson-Hilferty's approximation,
    // used above df 2000 before, was 6.6e-6 off at p 1e-10, df 1e4).
    std::vector<QuantileRow> rows;
    for (const auto& r : kChiSquareQuantileGrid) rows.push_back({r.p, r.df, r.expected, 64});
    for (const auto& r : kChiSquareLargeDfQuantileGrid) rows.push_back({r.p, r.df, r.expected, 64});
    CheckTable<QuantileRow>(
        "PPCHI2 grid", rows,
        [](const QuantileRow& r) {
            int32_t fault = -1;
            const double x = PPCHI2(&r.p, &r.df, &fault);
            EXPECT_EQ(fault, 0) << Describe(r);
            return x;
        },
        Describe);
}

TEST(QuantileGrid, SquaredTIsFWithOneNumeratorDf) {
    // F(1, d) = t(d)^2: a sweep of 121 denominator degrees of freedom from 1 to 1e5 at
    // P = 1e-6, and the F side never misses. Below df 60 both invert the same ratio; above,
    // the t side is Hill's value refined, an independent route.
    const double one = 1, p = 1e-6, half_p = p / 2;
    for (int i = 0; i <= 120; ++i) {
        const double d = std::pow(10.0, i / 24.0);
        const double f = FFROMP(&d, &one, &p);
        const double t = TFROMP(&half_p, &d);
        ASSERT_NE(f, kMissingValue) << "dfd " << d;
        EXPECT_NEAR(f / (t * t), 1.0, (256 + 2 * d) * kEps) << "dfd " << d;
    }
}

// One row for each fixed failure of the search; each stays.
TEST(QuantileGrid, RegressionRows) {
    const std::vector<FRow> f_rows = {
        // FFROMP(10, 10, 0.5) returned MissingValue: the search stopped unconverged at x = 1/2.
        {0.5, 10, 10, 1.0, 4},
        // FFROMP(1000, 1000, 0.5) returned MissingValue, as above.
        {0.5, 1000, 1000, 1.0, 64},
        // p 1e-10 with a denominator df of 1e5 returned MissingValue for every numerator df
        // (R 4.2.2, polished qf, as in the grid table).
        {1e-10, 1e5, 1, 41.830411943127004, 2e5 + 1024},
        {1e-10, 1e5, 1e5, 1.0410544667034474, 4e5 + 1024},
        // The same for p 1e-10 with 1 and 1 degrees of freedom (R 4.2.2 qf; t(1)^2 in closed
        // form: tan(pi/2 (1 - 1e-10))^2).
        {1e-10, 1, 1, 4.0528473456935092e+19, 64},
        // Upper P 0.999 on 1 and 1e5 df, F = t^2: R 4.2 qt(0.5005, 1e5)^2 (pt of its root
        // gives 0.5005 exactly), to 1e-10 relative. R's own qf(0.999, 1, 1e5, lower = FALSE),
        // 1.5708101486211490e-06, is 3.3e-6 off: pf of it misses 0.999 by 1.6e-9.
        {0.999, 1e5, 1, 1.5708050032798628e-06, 1e-10 / kEps},
    };
    CheckTable<FRow>("FFROMP regressions", f_rows, Ffromp, DescribeF);
    // TFROMP(0.1, 1000) gave Hill's 1.2823984 unrefined. R 4.2.2: qt(0.1, 1000, lower = FALSE)
    const double p01 = 0.1, df1000 = 1000;
    EXPECT_NEAR(TFROMP(&p01, &df1000), 1.2823987214609247, 1024 * kEps * 1.28);
}

TEST(Xinbta, FindsRootsFarBelowTheStart) {
    // Roots near 1e-61 and in the subnormal range (1e-311) were left after 100 linear steps
    // with fault 4; a geometric bisection reaches them. R 4.2.2: qbeta(1e-6, 0.1, 3) =
    // 2.366901351944929e-61; the subnormal root is checked by the round trip (R's qbeta
    // misses it).
    int32_t fault = -1;
    const double x = XINBTA(0.1, 3, 1e-6, &fault);
    EXPECT_EQ(fault, 0);
    EXPECT_NEAR(x / 2.366901351944929e-61, 1.0, 64 * kEps);
    const double tiny = XINBTA(0.1, 3, 1e-31, &fault);
    EXPECT_EQ(fault, 0);
    EXPECT_GT(tiny, 0.0);
    EXPECT_LT(tiny, 1e-300);
    int32_t beta_fault = 0;
    // A subnormal x carries only 40 bits; 1e-31 is I_x to within the spacing of x there.
    EXPECT_NEAR(IncompleteBeta(tiny, 0.1, 3, Tail::kLower, &beta_fault) / 1e-31, 1.0, 1e-10);
    // Below the smallest double no x answers: the fault stays, and FFROMP reports it.
    EXPECT_EQ(XINBTA(0.1, 3, 1e-40, &fault), 0.0);
    EXPECT_EQ(fault, 4);
    const double dfd = 0.2, dfn = 6, p = 1e-40;
    EXPECT_EQ(FFROMP(&dfd, &dfn, &p), kMissingValue);
    // Round trips on the grid's parameters in both orders (an F or t quantile above p = 1/2
    // inverts the mirrored ratio; the direct one is ill-conditioned near x = 1 there).
    for (const double pq : {0.5, 5.0, 500.0, 5e4}) {
        for (const double alpha : {1e-10, 1e-3, 0.3, 0.5}) {
            for (const auto& [p, q] : {std::pair{pq, 0.5}, std::pair{0.5, pq}}) {
                const double root = XINBTA(p, q, alpha, &fault);
                ASSERT_EQ(fault, 0) << p << " " << q << " " << alpha;
                EXPECT_NEAR(IncompleteBeta(root, p, q, Tail::kLower, &beta_fault) / alpha, 1.0,
                            (64 + 4 * pq) * kEps)
                    << p << " " << q << " " << alpha;
            }
        }
    }
}

}  // namespace
