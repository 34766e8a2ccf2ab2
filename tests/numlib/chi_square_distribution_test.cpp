// chi_square_distribution_test.cpp: PPCHI2 (with PPCHIR) and the upper tail CHIVALP.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numlib/chi_square_distribution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <span>
#include <sstream>
#include <string>

#include "numlib/incomplete_gamma.h"
#include "numlib/korvane.h"
#include "tests/numlib/out_of_domain.h"
#include "tests/numlib/reference_table.h"

namespace {

using korvane::numlib::Tail;
using namespace korvane::test;

using Row = QuantileRow;

double Quantile(const Row& r) {
    int32_t fault = -1;
    const double x = PPCHI2(&r.p, &r.df, &fault);
    EXPECT_EQ(fault, 0) << Describe(r);
    return x;
}

// R 4.2.2: sprintf("%.17g", qchisq(p, df)). AS 91's refinement stops at a relative change of
// 5e-13; the result is then good to about 1e-13 (450 eps).
constexpr Row kQuantiles[] = {
    {0.95, 1, 3.841458820694124, 450},
    {0.05, 2, 0.10258658877510107, 450},
    {0.5, 1, 0.45493642311957283, 450},
    // Below 5e-13 the small-chi-square start is returned unrefined; its ln 2, rounded to
    // 0.6931471805 as AS 91 has it, puts it 6e-11 relative off.
    {0.01, 0.1, 1.16892641145732e-40, 3e5},
    {0.3, 0.25, 8.1184627493197553e-05, 450},
    {0.9, 0.3, 0.88959706257806481, 450},
    {0.001, 3, 0.024297585815692732, 450},
    {0.5, 4, 3.356693980033322, 450},
    {0.99, 10, 23.209251158954356, 450},
    {0.1, 25, 16.473407998673377, 450},
    {0.999, 50, 86.660815190403127, 450},
    {0.5, 100, 99.334129235988485, 450},
    {0.025, 500, 439.93599126187456, 450},
    {0.975, 1500, 1609.23321785498, 450},
    {2e-06, 5, 0.017026624513454068, 450},
    {0.999998, 5, 34.380222674398702, 450},
    {0.7, 0.5, 0.37469645674039431, 450},
    {0.2, 7.3, 4.0519003377646703, 450},
};

TEST(Ppchi2, AgreesWithR) { CheckTable<Row>("PPCHI2", kQuantiles, Quantile, Describe); }

// R 4.2.2: sprintf("%.17g", qchisq(p, df)) for p beyond [0.000002, 0.999998], where the
// quantile is found by regula falsi to 10 eps of bracket width.
constexpr Row kExtremeQuantiles[] = {
    {1e-7, 1, 1.5707963267948872e-14, 64},
    {0.9999999, 1, 28.373987362798125, 64},
    {1e-12, 4, 2.8284284580803877e-06, 64},
    // mpmath 1.3 (50 digits), root of Q(2, x/2) = 1 - p: R's qchisq is 2e-11 off here.
    {0.999999999999, 4, 62.19979205810759313, 64},
    {1e-30, 10, 5.2103444317015676e-06, 64},
    {1e-06, 0.6, 1.3945398192818817e-20, 64},
    {0.999999999, 100, 209.31759881134442, 64},
    {1e-100, 2, 1.9999999999999815e-100, 64},
};

TEST(Ppchi2, ExtremeProbabilitiesAgreeWithR) {
    CheckTable<Row>("PPCHI2 extreme", kExtremeQuantiles, Quantile, Describe);
}

TEST(Ppchi2, RoundTripsThroughTheIncompleteGamma) {
    // quantile(p) fed back to the distribution gives p again, in the tail that p is small in.
    for (std::span<const Row> table :
         {std::span<const Row>(kQuantiles), std::span<const Row>(kExtremeQuantiles)}) {
        for (const Row& r : table) {
            if (r.df > 2000) continue;
            const double x = Quantile(r);
            int32_t fault = 0;
            const Tail tail = r.p > 0.5 ? Tail::kUpper : Tail::kLower;
            const double target = r.p > 0.5 ? 1.0 - r.p : r.p;
            const double back =
                korvane::numlib::IncompleteGammaRatio(0.5 * x, 0.5 * r.df, tail, &fault);
            // The tail's slope magnifies the quantile's relative error by about x/2 + df; the
            // unrefined small-chi-square start carries its own 6e-11 times df/2.
            const double start_error = x < 5e-13 ? 6e-11 * 0.5 * r.df : 0.0;
            EXPECT_NEAR(back / target, 1.0, 1e-12 * (1 + 0.5 * x + r.df) + start_error)
                << Describe(r);
        }
    }
}

TEST(Ppchi2, DocumentedFaults) {
    int32_t fault = -1;
    const double half = 0.5, zero = 0;
    EXPECT_EQ(PPCHI2(&half, &zero, &fault), -1.0);
    EXPECT_EQ(fault, 1);
    // Regression: outside (0.000002, 0.999998) an invalid request came back as MissingValue
    // with fault 0, a failure reported as success.
    const double tiny = 1e-7, small_df = 0.3;
    EXPECT_EQ(PPCHI2(&tiny, &small_df, &fault), kMissingValue);  // df < 0.5 there
    EXPECT_EQ(fault, 1);
    EXPECT_EQ(korvane::numlib::PPCHIR(0.5, 0.25, &fault), kMissingValue);
    EXPECT_EQ(fault, 1);
}

TEST(Chivalp, UpperTailAgreesWithR) {
    // R 4.2.2: sprintf("%.17g", pchisq(chi, df, lower.tail = FALSE))
    struct ChiRow {
        double chi, df, expected, tol_eps;
    };
    const ChiRow rows[] = {
        {3.841458820694124, 1, 0.049999999999999975, 64},
        {10, 3, 0.018566135463043233, 64},
        {100, 50, 3.4549313829848641e-05, 1024},
        {0.5, 4, 0.97350097883925613, 64},
        // The far tail, where 1 - GAMMAD has no digit left.
        {100, 1, 1.5239706048321054e-23, 1024},
        {1380, 1, 4.6611584556740716e-302, 1024},
        {3000, 1000, 1.6436845843569546e-198, 4096},
    };
    const auto describe = [](const ChiRow& r) {
        std::ostringstream out;
        out << r.chi << ", " << r.df;
        return out.str();
    };
    CheckTable<ChiRow>(
        "CHIVALP", rows, [](const ChiRow& r) { return korvane::numlib::CHIVALP(r.chi, r.df); },
        describe);
    // The exported form, by address as the programs call it.
    CheckTable<ChiRow>(
        "exported CHIVALP", rows, [](const ChiRow& r) { return CHIVALP(&r.chi, &r.df); }, describe);
    EXPECT_EQ(korvane::numlib::CHIVALP(1, 0), kMissingValue);
    EXPECT_EQ(korvane::numlib::CHIVALP(-1, 2), kMissingValue);
    const double one = 1, zero = 0, missing = kMissingValue;
    EXPECT_EQ(CHIVALP(&one, &zero), kMissingValue);
    EXPECT_EQ(CHIVALP(&missing, &one), kMissingValue);
}

TEST(Ppchi2, OutOfDomain) {
    const DomainRow rows[] = {
        {"p NaN", {kNaN, 2}, {kMissing, 1}},
        {"p MissingValue", {kMissing, 2}, {kMissing, 1}},
        {"df NaN", {0.5, kNaN}, {kMissing, 1}},
        {"df MissingValue", {0.5, kMissing}, {kMissing, 1}},
        {"p +Inf", {kInf, 2}, {kMissing, 1}},
        {"p -Inf", {-kInf, 2}, {kMissing, 1}},
        {"p = 0", {0.0, 2}, {kMissing, 1}},
        {"p = 1", {1.0, 2}, {kMissing, 1}},
        {"p below 0", {-1e-300, 2}, {kMissing, 1}},
        {"p above 1", {1 + kEps, 2}, {kMissing, 1}},
        {"df below 0", {0.5, -1}, {-1.0, 1}},
        {"df +Inf", {0.5, kInf}, {-1.0, 1}},
        {"df -Inf", {0.5, -kInf}, {-1.0, 1}},
        {"df +Inf, extreme p", {1e-9, kInf}, {kMissing, 1}},
    };
    korvane::test::CheckOutOfDomain("PPCHI2", rows, [](const double* a) {
        Outcome out;
        out.result = PPCHI2(&a[0], &a[1], &out.fault);
        return out;
    });
}

}  // namespace
