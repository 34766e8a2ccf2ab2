// incomplete_beta_test.cpp: BETAIN, its upper tail and the inverse XINBTA.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numlib/incomplete_beta.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "numlib/korvane.h"
#include "tests/numlib/out_of_domain.h"
#include "tests/numlib/reference_table.h"

namespace {

using korvane::numlib::IncompleteBeta;
using korvane::numlib::Tail;
using korvane::numlib::XINBTA;
using namespace korvane::test;

struct BetaRow {
    double x, p, q, lower, upper;
};

// R 4.2.2: sprintf("%.17g", c(pbeta(x, p, q), pbeta(x, p, q, lower.tail = FALSE)))
constexpr BetaRow kTable[] = {
    {0.5, 2, 2, 0.5, 0.5},
    {0.1, 0.5, 0.5, 0.20483276469913345, 0.79516723530086653},
    {0.3, 2, 5, 0.57982500000000015, 0.42017499999999985},
    {0.7, 2, 5, 0.98906499999999997, 0.010935},
    {0.01, 1, 10, 0.095617924991195577, 0.90438207500880441},
    {0.99, 10, 1, 0.90438207500880441, 0.095617924991195563},
    {0.5, 10, 10, 0.50000000000000011, 0.49999999999999989},
    {0.2, 0.1, 3, 0.94941428159517893, 0.050585718404821026},
    {0.9, 30, 3, 0.36668351908062047, 0.63331648091937953},
    {0.45, 50, 60, 0.46423529143060377, 0.53576470856939618},
    {0.6, 200, 150, 0.86019066048015258, 0.13980933951984742},
    {0.5, 1000, 1000, 0.5, 0.5},
    {1e-05, 0.5, 5, 0.0077820639180187518, 0.99221793608198117},
    {0.999, 0.5, 0.5, 0.97986495836662257, 0.020135041633377496},
    {0.05, 5, 0.5, 7.8559921787479399e-08, 0.99999992144007821},
};

struct BetaRatioRow {
    double x, p, q, expected, tol_eps;
};

std::string DescribeBetaRatio(const BetaRatioRow& r) {
    std::ostringstream out;
    out.precision(17);
    out << "x " << r.x << ", p " << r.p << ", q " << r.q;
    return out.str();
}

// The tail the series runs on is accurate to the rounding of its exponent
// p ln x + (q - 1) ln(1 - x) - ln B(p, q), within (32 + 8 (p + q)) eps (the largest seen is
// 2250 eps at p 200, q 150); the other tail is 1 minus it, accurate in absolute terms.
double Tolerance(const BetaRow& r, double value, bool direct) {
    const double direct_tol = 32 + 8 * (r.p + r.q);
    return direct ? direct_tol : direct_tol + 4 / std::fmax(value, 1e-300);
}

TEST(Betain, BothTailsAgreeWithR) {
    std::vector<BetaRatioRow> lower, upper;
    for (const auto& r : kTable) {
        const bool swapped = r.p < (r.p + r.q) * r.x;  // the series runs on the upper tail
        lower.push_back({r.x, r.p, r.q, r.lower, Tolerance(r, r.lower, !swapped)});
        upper.push_back({r.x, r.p, r.q, r.upper, Tolerance(r, r.upper, swapped)});
    }
    CheckTable<BetaRatioRow>(
        "BETAIN", lower,
        [](const BetaRatioRow& r) {
            int32_t fault = -1;
            const double v = BETAIN(&r.x, &r.p, &r.q, &fault);
            EXPECT_EQ(fault, 0);
            return v;
        },
        DescribeBetaRatio);
    CheckTable<BetaRatioRow>(
        "upper incomplete beta", upper,
        [](const BetaRatioRow& r) {
            int32_t fault = -1;
            return IncompleteBeta(r.x, r.p, r.q, Tail::kUpper, &fault);
        },
        DescribeBetaRatio);
    for (const auto& r : kTable) {
        int32_t fault = 0;
        EXPECT_NEAR(IncompleteBeta(r.x, r.p, r.q, Tail::kLower, &fault) +
                        IncompleteBeta(r.x, r.p, r.q, Tail::kUpper, &fault),
                    1.0, 2 * kEps)
            << DescribeBetaRatio({r.x, r.p, r.q, 0, 0});
    }
}

// One parameter large, x near 1 on the tail the series would run on: the t tails of 1e5 and
// 1e6 degrees of freedom (x = df / (df + t^2)), where the series would run df terms. R 4.2.2:
// sprintf("%.17g", c(pbeta(x, p, q), pbeta(x, p, q, lower.tail = FALSE))). Within the
// rounding of the exponent p ln x, about p eps.
TEST(Betain, ManyDegreesOfFreedomAgreeWithR) {
    constexpr BetaRow kLarge[] = {
        {0.99997, 50000, 0.5, 0.083262974837256198, 0.9167370251627438},
        {0.9999, 50000, 0.5, 0.0015650197621734942, 0.99843498023782651},
        {0.99999, 50000, 0.5, 0.31731050785796616, 0.68268949214203389},
        {0.99999, 500000, 0.5, 0.0015653640065981841, 0.99843463599340176},
        {0.999999, 500000, 0.5, 0.3173105078558956, 0.68268949214410446},
        {1e-04, 0.5, 50000, 0.9984349802378274, 0.0015650197621725577},
    };
    for (const auto& r : kLarge) {
        int32_t fault = -1;
        const double tol = 8 * (r.p + r.q) * kEps;
        EXPECT_NEAR(IncompleteBeta(r.x, r.p, r.q, Tail::kLower, &fault), r.lower, tol * r.lower)
            << DescribeBetaRatio({r.x, r.p, r.q, 0, 0});
        EXPECT_EQ(fault, 0);
        EXPECT_NEAR(IncompleteBeta(r.x, r.p, r.q, Tail::kUpper, &fault), r.upper, tol * r.upper)
            << DescribeBetaRatio({r.x, r.p, r.q, 0, 0});
    }
}

TEST(Betain, DocumentedValuesAndFaults) {
    int32_t fault = -1;
    const double half = 0.5, two = 2, zero = 0, three = 3, four = 4, one = 1;
    EXPECT_EQ(BETAIN(&half, &two, &two, &fault), 0.5);
    EXPECT_EQ(fault, 0);
    EXPECT_EQ(BETAIN(&zero, &three, &four, &fault), 0.0);
    EXPECT_EQ(fault, 0);
    EXPECT_EQ(BETAIN(&one, &three, &four, &fault), 1.0);
    const double outside = 1.5, x03 = 0.3;
    EXPECT_EQ(BETAIN(&outside, &two, &two, &fault), 1.5);
    EXPECT_EQ(fault, 2);
    EXPECT_EQ(BETAIN(&x03, &zero, &one, &fault), 0.3);
    EXPECT_EQ(fault, 1);
}

TEST(Xinbta, InvertsTheRatioInBothHalves) {
    // x = XINBTA(p, q, I_x(p, q)) with R's ratio at each table row, in both halves of alpha.
    std::vector<BetaRatioRow> rows;
    for (const auto& r : kTable) {
        if (r.lower == 0.5 && r.p == r.q) continue;  // x = 1/2 by symmetry: kept below
        // The forward ratio's error (see Tolerance) divided by its elasticity d ln I / d ln x.
        rows.push_back({r.lower, r.p, r.q, r.x, 64 + 16 * (r.p + r.q)});
    }
    CheckTable<BetaRatioRow>(
        "XINBTA", rows,
        [](const BetaRatioRow& r) {
            int32_t fault = -1;
            const double x = XINBTA(r.p, r.q, r.x, &fault);
            EXPECT_EQ(fault, 0) << DescribeBetaRatio(r);
            return x;
        },
        DescribeBetaRatio);
    int32_t fault = -1;
    EXPECT_NEAR(XINBTA(10, 10, 0.5, &fault), 0.5, 4 * kEps);
    EXPECT_EQ(XINBTA(2, 3, 1.0, &fault), 1.0);  // the upper end
    EXPECT_EQ(fault, 0);
}

TEST(IncompleteBetaFamily, OutOfDomain) {
    const DomainRow betain_rows[] = {
        {"x NaN", {kNaN, 2, 3}, {kMissing, 2}},
        {"x MissingValue", {kMissing, 2, 3}, {kMissing, 2}},
        {"p NaN", {0.5, kNaN, 3}, {kMissing, 1}},
        {"q MissingValue", {0.5, 2, kMissing}, {kMissing, 1}},
        {"x +Inf", {kInf, 2, 3}, {kMissing, 2}},
        {"x -Inf", {-kInf, 2, 3}, {kMissing, 2}},
        {"x just below 0", {-1e-300, 2, 3}, {-1e-300, 2}},
        {"x just above 1", {1 + kEps, 2, 3}, {1 + kEps, 2}},
        {"p 0", {0.5, 0, 3}, {0.5, 1}},
        {"q below 0", {0.5, 2, -1}, {0.5, 1}},
        {"p +Inf", {0.5, kInf, 3}, {0.5, 1}},
        {"q -Inf", {0.5, 2, -kInf}, {0.5, 1}},
    };
    korvane::test::CheckOutOfDomain("BETAIN", betain_rows, [](const double* a) {
        Outcome out;
        out.result = BETAIN(&a[0], &a[1], &a[2], &out.fault);
        return out;
    });
    const DomainRow xinbta_rows[] = {
        {"p 0", {0, 2, 0.5}, {kMissing, 1}},
        {"p NaN", {kNaN, 2, 0.5}, {kMissing, 1}},
        {"p +Inf", {kInf, 2, 0.5}, {kMissing, 1}},
        {"q below 0", {2, -1, 0.5}, {kMissing, 2}},
        {"q MissingValue", {2, kMissing, 0.5}, {kMissing, 2}},
        {"alpha 0", {2, 3, 0}, {kMissing, 3}},
        {"alpha above 1", {2, 3, 1 + kEps}, {kMissing, 3}},
        {"alpha NaN", {2, 3, kNaN}, {kMissing, 3}},
        {"alpha -Inf", {2, 3, -kInf}, {kMissing, 3}},
    };
    korvane::test::CheckOutOfDomain("XINBTA", xinbta_rows, [](const double* a) {
        Outcome out;
        out.result = XINBTA(a[0], a[1], a[2], &out.fault);
        return out;
    });
}

}  // namespace
