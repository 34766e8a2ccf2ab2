// normal_distribution_test.cpp: error functions, Chebyshev evaluator, ALNORM and GAUINV.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numlib/normal_distribution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "numlib/boundaries.h"
#include "numlib/chebyshev_series.h"
#include "numlib/error_function.h"
#include "numlib/korvane.h"
#include "tests/numlib/out_of_domain.h"
#include "tests/numlib/reference_table.h"

namespace {

using korvane::numlib::Tail;
using namespace korvane::test;

std::string Describe1(double x) {
    std::ostringstream out;
    out.precision(17);
    out << x;
    return out.str();
}

TEST(Dcsevl, ClenshawSumAndTermLimits) {
    // T0 = 1 (halved), T1 = x, T2 = 2x^2 - 1: 0.5*2 + 3*0.5 + 4*(2*0.25 - 1) = 0.5.
    const double cs[3] = {2.0, 3.0, 4.0};
    EXPECT_DOUBLE_EQ(korvane::numlib::DCSEVL(0.5, cs, 3), 0.5);
    // Outside [-1, 1] the same recurrence runs: 1 + 3*2 + 4*7 = 35.
    EXPECT_DOUBLE_EQ(korvane::numlib::DCSEVL(2.0, cs, 3), 35.0);
    EXPECT_EQ(korvane::numlib::DCSEVL(0.5, cs, 0), kMissingValue);
    EXPECT_EQ(korvane::numlib::DCSEVL(0.5, cs, 1001), kMissingValue);
}

// mpmath 1.3 at 40 digits, evaluated at the double nearest each x:
//   mp.dps = 40; [(x, erf(mpf(x)), erfc(mpf(x))) for x in xs]
constexpr struct {
    double x, erf, erfc;
} kErfTable[] = {
    {1e-9, 1.1283791670955126e-9, 0.99999999887162083},
    {0.001, 0.0011283787909692364, 0.99887162120903076},
    {0.1, 0.1124629160182849, 0.8875370839817151},
    {0.5, 0.52049987781304654, 0.47950012218695346},
    {0.75, 0.71115563365351513, 0.28884436634648487},
    {1, 0.84270079294971487, 0.15729920705028513},
    {1.25, 0.92290012825645823, 0.07709987174354177},
    {1.5, 0.96610514647531073, 0.033894853524689273},
    {2, 0.99532226501895273, 0.0046777349810472658},
    {2.5, 0.99959304798255504, 0.00040695201744495894},
    {3, 0.99997790950300141, 2.2090496998585441e-5},
    {4, 0.9999999845827421, 1.5417257900280019e-8},
    {5, 0.99999999999846254, 1.5374597944280349e-12},
    {5.9, 0.99999999999999993, 7.1904097835504777e-17},
    {-0.3, -0.32862675945912742, 1.3286267594591274},
    {-1.7, -0.98379045859077456, 1.9837904585907746},
    {-4, -0.9999999845827421, 1.9999999845827421},
};

struct ValueRow {
    double x;
    double expected;
    double tol_eps;
};

TEST(ErrorFunction, AgreesWithHighPrecisionReference) {
    std::vector<ValueRow> erf_rows, erfc_rows;
    for (const auto& r : kErfTable) {
        erf_rows.push_back({r.x, r.erf, 4});
        // For |x| <= 1 erfc is formed as 1 - erf (about 10 eps lost near x = 1); beyond, it
        // carries e^(-x^2), where the rounding of x^2 costs about 2 x^2 eps.
        erfc_rows.push_back({r.x, r.erfc, std::fabs(r.x) <= 1 ? 16 : 4 + 2 * r.x * r.x});
    }
    CheckTable<ValueRow>(
        "DERF", erf_rows, [](const ValueRow& r) { return korvane::numlib::DERF(r.x); },
        [](const ValueRow& r) { return Describe1(r.x); });
    CheckTable<ValueRow>(
        "DERFC", erfc_rows, [](const ValueRow& r) { return korvane::numlib::DERFC(r.x); },
        [](const ValueRow& r) { return Describe1(r.x); });
}

TEST(ErrorFunction, FarTailsAndLimits) {
    // mpmath 1.3, 40 digits: erfc(x) at the double x.
    const ValueRow tail[] = {
        {6.5, 3.8421483271206475e-20, 4 + 2 * 6.5 * 6.5},
        {10, 2.0884875837625448e-45, 4 + 2 * 100},
        {20, 5.3958656116079009e-176, 4 + 2 * 400},
        {26.5, 2.2109076642637343e-307, 4 + 2 * 26.5 * 26.5},
        {-5.5, 1.9999999999999926, 2},
    };
    CheckTable<ValueRow>(
        "DERFC tail", tail, [](const ValueRow& r) { return korvane::numlib::DERFC(r.x); },
        [](const ValueRow& r) { return Describe1(r.x); });
    // Limits: beyond XSML (about -6.0137) and XMAX (about 26.5333) the exact limiting values.
    EXPECT_EQ(korvane::numlib::DERFC(-7), 2.0);
    EXPECT_EQ(korvane::numlib::DERFC(27), 0.0);
    EXPECT_EQ(korvane::numlib::DERF(6.1), 1.0);
    EXPECT_EQ(korvane::numlib::DERF(-6.1), -1.0);
    // Tiny arguments use 2x/sqrt(pi), odd in x.
    EXPECT_NEAR(korvane::numlib::DERF(1e-9), 1.1283791670955126e-9, 1e-24);
    EXPECT_EQ(korvane::numlib::DERF(-1e-9), -korvane::numlib::DERF(1e-9));
    EXPECT_EQ(korvane::numlib::DERF(kMissingValue), kMissingValue);
    EXPECT_EQ(korvane::numlib::DERFC(korvane::test::kNaN), kMissingValue);
}

// R 4.2.2: x <- c(...); sprintf("%.17g", pnorm(x)); sprintf("%.17g", pnorm(x, lower.tail=FALSE))
struct NormalRow {
    double x, lower, upper;
};
constexpr NormalRow kNormalTable[] = {
    {-37.5, 4.6053530095819552e-308, 1},
    {-37, 5.7255712225245771e-300, 1},
    {-30, 4.9067139271481872e-198, 1},
    {-20, 2.7536241186062337e-89, 1},
    {-10, 7.6198530241605269e-24, 1},
    {-8, 6.2209605742717849e-16, 0.99999999999999933},
    {-6.5, 4.0160005838591178e-11, 0.99999999995984001},
    {-5, 2.8665157187919391e-07, 0.99999971334842808},
    {-3, 0.0013498980316300946, 0.9986501019683699},
    {-2, 0.022750131948179212, 0.97724986805182079},
    {-1.5, 0.066807201268858071, 0.93319279873114191},
    {-1, 0.15865525393145705, 0.84134474606854293},
    {-0.5, 0.30853753872598694, 0.69146246127401301},
    {-0.1, 0.46017216272297101, 0.53982783727702899},
    {-1e-05, 0.49999601057719606, 0.500003989422804},
    {0.3, 0.61791142218895267, 0.38208857781104733},
    {0.7, 0.75803634777692697, 0.24196365222307298},
    {1.2, 0.88493032977829178, 0.11506967022170828},
    {1.96, 0.97500210485177963, 0.024997895148220428},
    {2.5, 0.99379033467422384, 0.0062096653257761349},
    {4, 0.99996832875816688, 3.1671241833119924e-05},
    {6, 0.9999999990134123, 9.8658764503769809e-10},
    {8, 0.99999999999999933, 6.2209605742717849e-16},
    {10, 1, 7.6198530241605269e-24},
    {30, 1, 4.9067139271481872e-198},
    {37, 1, 5.7255712225245771e-300},
};

TEST(Alnorm, BothTailsAgreeWithR) {
    std::vector<ValueRow> lower, upper;
    for (const auto& r : kNormalTable) {
        // Cody's tail forms e^(-x^2/2) from x split at a multiple of 1/16, so no rounding of
        // x^2 enters it: a few eps to x = -37, as R's pnorm (the same algorithm).
        const double tol = 4;
        lower.push_back({r.x, r.lower, tol});
        upper.push_back({r.x, r.upper, tol});
    }
    CheckTable<ValueRow>(
        "ALNORM", lower, [](const ValueRow& r) { return ALNORM(&r.x); },
        [](const ValueRow& r) { return Describe1(r.x); });
    CheckTable<ValueRow>(
        "upper normal tail", upper,
        [](const ValueRow& r) { return korvane::numlib::NormalCdf(r.x, Tail::kUpper); },
        [](const ValueRow& r) { return Describe1(r.x); });
}

TEST(Alnorm, SymmetryAndExactLimits) {
    for (const auto& r : kNormalTable) {
        const double minus = -r.x;
        // Phi(-x) and the upper tail at x are the same computation: equal bit for bit.
        EXPECT_EQ(ALNORM(&minus), korvane::numlib::NormalCdf(r.x, Tail::kUpper)) << r.x;
        if (std::fabs(r.x) <= 5) {
            EXPECT_NEAR(ALNORM(&r.x) + ALNORM(&minus), 1.0, 2 * kEps) << r.x;
        }
    }
    const double zero = 0, far_low = -40, high = 8.6, inf = korvane::test::kInf;
    const double minus_inf = -inf;
    EXPECT_EQ(ALNORM(&zero), 0.5);
    EXPECT_EQ(ALNORM(&far_low), 0.0);  // R 4.2: pnorm(-40) = 0
    EXPECT_EQ(ALNORM(&high), 1.0);     // R 4.2: pnorm(8.6) = 1
    EXPECT_EQ(ALNORM(&inf), 1.0);
    EXPECT_EQ(ALNORM(&minus_inf), 0.0);
}

// R 4.2.2: sprintf("%.17g", qnorm(p))
constexpr ValueRow kQuantileTable[] = {
    {1e-300, -37.047096299361201, 8}, {1e-100, -21.273453560965319, 8},
    {1e-20, -9.2623400897984052, 8},  {1e-10, -6.3613409024040557, 8},
    {1e-05, -4.2648907939228256, 8},  {0.001, -3.0902323061678132, 8},
    {0.02, -2.0537489106318225, 8},   {0.075, -1.4395314709384557, 8},
    {0.2, -0.84162123357291418, 8},   {0.6, 0.25334710313579978, 8},
    {0.925, 1.4395314709384559, 8},   {0.975, 1.9599639845400536, 8},
    {0.999, 3.0902323061678132, 8},   {0.9999999999, 6.3613408896974208, 8},
};

TEST(Gauinv, AgreesWithRAndRoundTrips) {
    CheckTable<ValueRow>(
        "GAUINV", kQuantileTable,
        [](const ValueRow& r) {
            int32_t fault = -1;
            const double z = GAUINV(&r.x, &fault);
            EXPECT_EQ(fault, 0);
            return z;
        },
        [](const ValueRow& r) { return Describe1(r.x); });
    // Round trip through ALNORM; the upper-tail quantile mirrors the lower one exactly.
    for (const auto& r : kQuantileTable) {
        int32_t fault = -1;
        const double z = GAUINV(&r.x, &fault);
        // z's own few eps, magnified by the tail's slope, plus Phi's tail error at z.
        const double tol = (8 + 3 * z * z) * kEps;
        EXPECT_NEAR(ALNORM(&z) / r.x, 1.0, tol) << r.x;
        EXPECT_EQ(korvane::numlib::NormalQuantile(r.x, Tail::kUpper, &fault), -z);
    }
    const double half = 0.5, p975 = 0.975;
    int32_t fault = -1;
    EXPECT_EQ(GAUINV(&half, &fault), 0.0);
    EXPECT_EQ(fault, 0);
    // The documented 16-digit value of the upper 2.5% point.
    EXPECT_NEAR(GAUINV(&p975, &fault), 1.959963984540054, 4 * kEps * 1.96);
}

TEST(NormalFamily, OutOfDomain) {
    const DomainRow alnorm_rows[] = {
        {"NaN", {kNaN}, {kMissing}},
        {"MissingValue", {kMissing}, {kMissing}},
    };
    korvane::test::CheckOutOfDomain("ALNORM", alnorm_rows,
                                    [](const double* a) { return Outcome{ALNORM(&a[0])}; });
    const DomainRow gauinv_rows[] = {
        {"NaN", {kNaN}, {kMissing, 1}},     {"MissingValue", {kMissing}, {kMissing, 1}},
        {"+Inf", {kInf}, {0.0, 1}},         {"-Inf", {-kInf}, {0.0, 1}},
        {"p = 0", {0.0}, {0.0, 1}},         {"p = 1", {1.0}, {0.0, 1}},
        {"p below 0", {-1e-300}, {0.0, 1}}, {"p above 1", {1.0 + kEps}, {0.0, 1}},
    };
    korvane::test::CheckOutOfDomain("GAUINV", gauinv_rows, [](const double* a) {
        Outcome out;
        out.result = GAUINV(&a[0], &out.fault);
        return out;
    });
}

}  // namespace
