// incomplete_gamma_test.cpp: GAMMAD and its upper tail.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numlib/incomplete_gamma.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "numlib/korvane.h"
#include "tests/numlib/out_of_domain.h"
#include "tests/numlib/reference_table.h"

namespace {

using korvane::numlib::IncompleteGammaRatio;
using korvane::numlib::Tail;
using namespace korvane::test;

struct GammaRow {
    double x, shape, lower, upper;
};

// R 4.2.2: sprintf("%.17g", c(pgamma(x, a), pgamma(x, a, lower.tail = FALSE)))
constexpr GammaRow kGammaRatioTable[] = {
    {0.001, 0.5, 0.035670591729679881, 0.9643294082703201},
    {0.5, 0.5, 0.68268949213708596, 0.31731050786291415},
    {1, 1, 0.63212055882855767, 0.36787944117144233},
    {3, 2, 0.80085172652854419, 0.19914827347145581},
    {0.2, 0.01, 0.98778440945675405, 0.012215590543245808},
    {0.9, 5, 0.0023441225662776274, 0.9976558774337223},
    {2, 5, 0.052653017343711146, 0.94734698265628881},
    {5, 5, 0.55950671493478754, 0.44049328506521246},
    {7.5, 5, 0.8679381437122794, 0.13206185628772063},
    {20, 5, 0.9999830552560699, 1.6944743930067385e-05},
    {50, 10, 0.99999999999874034, 1.259608459166091e-12},
    {0.5, 100, 5.1523427339717521e-189, 0.99999999999999989},
    {90, 100, 0.15822098918643021, 0.84177901081356976},
    {100, 100, 0.51329879827914882, 0.48670120172085113},
    {110, 100, 0.841721329939913, 0.15827867006008703},
    {150, 100, 0.99999407545966457, 5.9245403354839159e-06},
    {700, 700, 0.50502624005568253, 0.49497375994431753},
    {800, 700, 0.99985594984617898, 0.00014405015382104551},
    {1e-10, 3, 1.6666666665416671e-31, 1},
    {30, 1.5, 0.99999999999941214, 5.8782307279069133e-13},
    {200, 3, 1, 2.7956093736608839e-83},
};

struct GammaRatioRow {
    double x, shape, expected, tol_eps;
};

std::string DescribeGammaRatio(const GammaRatioRow& r) {
    std::ostringstream out;
    out.precision(17);
    out << "x " << r.x << ", shape " << r.shape;
    return out.str();
}

// The tail a branch computes directly is accurate to the rounding of its exponent
// shape ln x - x - ln Gamma(shape), bounded by (shape (|ln x| + ln(shape + 1)) + x) eps (the
// largest seen is 4000 eps at x 800, shape 700);
// the other tail is 1 minus it, accurate in absolute terms only.
double GammaRatioTolerance(double x, double shape, double value, bool direct) {
    const double direct_tol = 32 + shape * (std::fabs(std::log(x)) + std::log(shape + 1)) + x;
    return direct ? direct_tol : direct_tol + 4 / std::fmax(value, 1e-300);
}

TEST(Gammad, BothTailsAgreeWithR) {
    std::vector<GammaRatioRow> lower, upper;
    for (const auto& r : kGammaRatioTable) {
        // Series branch (x <= 1 or x < shape) computes P, the continued fraction Q.
        const bool series = r.x <= 1 || r.x < r.shape;
        lower.push_back(
            {r.x, r.shape, r.lower, GammaRatioTolerance(r.x, r.shape, r.lower, series)});
        upper.push_back(
            {r.x, r.shape, r.upper, GammaRatioTolerance(r.x, r.shape, r.upper, !series)});
    }
    CheckTable<GammaRatioRow>(
        "GAMMAD", lower,
        [](const GammaRatioRow& r) {
            int32_t fault = -1;
            const double v = GAMMAD(&r.x, &r.shape, &fault);
            EXPECT_EQ(fault, 0);
            return v;
        },
        DescribeGammaRatio);
    CheckTable<GammaRatioRow>(
        "upper incomplete gamma", upper,
        [](const GammaRatioRow& r) {
            int32_t fault = -1;
            return IncompleteGammaRatio(r.x, r.shape, Tail::kUpper, &fault);
        },
        DescribeGammaRatio);
    for (const auto& r : kGammaRatioTable) {
        int32_t fault = 0;
        EXPECT_NEAR(IncompleteGammaRatio(r.x, r.shape, Tail::kLower, &fault) +
                        IncompleteGammaRatio(r.x, r.shape, Tail::kUpper, &fault),
                    1.0, 2 * kEps)
            << r.x << " " << r.shape;
    }
}

TEST(Gammad, DocumentedValues) {
    int32_t fault = -1;
    const double zero = 0, one = 1, three = 3, two = 2, huge = 1e13;
    EXPECT_EQ(GAMMAD(&zero, &three, &fault), 0.0);
    EXPECT_EQ(fault, 0);
    EXPECT_EQ(GAMMAD(&one, &zero, &fault), 0.0);
    EXPECT_EQ(fault, 1);
    EXPECT_EQ(GAMMAD(&huge, &two, &fault), 1.0);
    EXPECT_EQ(fault, 0);
    // 1 - e^-1 by the series (x <= 1).
    EXPECT_NEAR(GAMMAD(&one, &one, &fault), 0.6321205588285577, 2 * kEps);
    EXPECT_EQ(IncompleteGammaRatio(0, 3, Tail::kUpper, &fault), 1.0);
    EXPECT_EQ(IncompleteGammaRatio(1e13, 2, Tail::kUpper, &fault), 0.0);
}

TEST(Gammad, WilsonHilfertyAboveShape1000) {
    // R 4.2.2: pgamma(990, 1000.5) = 0.37350787822867881. The normal approximation used
    // above shape 1000 agrees to about 5 decimals here.
    int32_t fault = -1;
    EXPECT_NEAR(IncompleteGammaRatio(990, 1000.5, Tail::kLower, &fault), 0.37350787822867881, 1e-5);
    EXPECT_EQ(fault, 0);
    // Its two tails come from the two normal tails: they add to 1.
    EXPECT_NEAR(IncompleteGammaRatio(1100, 1001, Tail::kLower, &fault) +
                    IncompleteGammaRatio(1100, 1001, Tail::kUpper, &fault),
                1.0, 2 * kEps);
}

TEST(Gammad, OutOfDomain) {
    const DomainRow rows[] = {
        {"x NaN", {kNaN, 2}, {kMissing, 1}},
        {"x MissingValue", {kMissing, 2}, {kMissing, 1}},
        {"shape NaN", {1, kNaN}, {kMissing, 1}},
        {"shape MissingValue", {1, kMissing}, {kMissing, 1}},
        {"x -Inf", {-kInf, 2}, {0.0, 1}},
        {"x just below 0", {-1e-300, 2}, {0.0, 1}},
        {"shape 0", {1, 0}, {0.0, 1}},
        {"shape below 0", {1, -0.5}, {0.0, 1}},
        {"shape +Inf", {1, kInf}, {0.0, 1}},
        {"shape -Inf", {1, -kInf}, {0.0, 1}},
        {"x +Inf is the upper support end", {kInf, 2}, {1.0, 0}},
    };
    korvane::test::CheckOutOfDomain("GAMMAD", rows, [](const double* a) {
        Outcome out;
        out.result = GAMMAD(&a[0], &a[1], &out.fault);
        return out;
    });
}

}  // namespace
