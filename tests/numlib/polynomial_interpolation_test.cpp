// polynomial_interpolation_test.cpp: POLYFUNC, TRAPZD and POLINT, and Romberg integration built
// from them.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "numlib/korvane.h"
#include "tests/numlib/out_of_domain.h"
#include "tests/numlib/reference_table.h"

namespace {

using namespace korvane::test;

TEST(Polyfunc, TermByTermValues) {
    const struct {
        double x;
        std::vector<double> coef;
        double expected;
    } rows[] = {
        {2, {1, 2, 3}, 17},
        {0, {1, 2, 3}, 1},
        {-1, {0, 0, 0, 1}, -1},
        {0.5, {1, -1}, 0.5},
    };
    for (const auto& row : rows) {
        const int32_t n = static_cast<int32_t>(row.coef.size());
        EXPECT_EQ(POLYFUNC(&row.x, row.coef.data(), &n), row.expected) << row.x;
    }
}

TEST(Polyfunc, RefusesNonFiniteArguments) {
    const double coef[] = {1, 2, 3};
    const int32_t ncoef = 3;
    std::vector<DomainRow> rows;
    for (double v : kNonFinite) rows.push_back({"non-finite X", {v, 0, 0, 0}, {kMissingValue}});
    korvane::test::CheckOutOfDomain(
        "POLYFUNC", std::span<const DomainRow>(rows),
        [&](const double* args) { return Outcome{POLYFUNC(&args[0], coef, &ncoef)}; });
    // TRAPZD: a non-finite bound, or a non-finite estimate from the previous stage.
    rows.clear();
    for (double v : kNonFinite) {
        rows.push_back({"non-finite A", {v, 1, 0, 1}, {kMissingValue}});
        rows.push_back({"non-finite B", {0, v, 0, 1}, {kMissingValue}});
        rows.push_back({"non-finite S at stage 2", {0, 1, v, 2}, {kMissingValue}});
    }
    korvane::test::CheckOutOfDomain("TRAPZD", std::span<const DomainRow>(rows),
                                    [&](const double* args) {
                                        double s = args[2];
                                        const int32_t stage = static_cast<int32_t>(args[3]);
                                        TRAPZD(&args[0], &args[1], &s, &stage, coef, &ncoef);
                                        return Outcome{s};
                                    });
}

TEST(Trapzd, StagesRefineTheEstimate) {
    // x^2 over [0, 1]: the trapezoid sums with 2, 3 and 5 points.
    const double coef[] = {0, 0, 1};
    const int32_t ncoef = 3;
    const double a = 0, b = 1;
    const double expected[] = {0.5, 0.375, 0.34375, 0.3359375};
    double s = 0;
    for (int32_t stage = 1; stage <= 4; ++stage) {
        TRAPZD(&a, &b, &s, &stage, coef, &ncoef);
        EXPECT_DOUBLE_EQ(s, expected[stage - 1]) << stage;
    }
}

TEST(Polint, NevilleInterpolation) {
    const struct {
        const char* what;
        std::vector<double> xa, ya;
        double x, y, dy;
    } cases[] = {
        {"parabola extrapolated", {0, 1, 2}, {0, 1, 4}, 3, 9, 2},
        {"single point leaves DY", {5}, {7}, 1, 7, -123},
        // Richardson step of the trapezoid estimates of x^2 (squared step, estimate) to step 0.
        {"extrapolation to zero step", {1, 0.25, 0.0625}, {0.5, 0.375, 0.34375}, 0, 1.0 / 3.0, 0},
    };
    for (const auto& c : cases) {
        const int32_t n = static_cast<int32_t>(c.xa.size());
        double y = 0, dy = -123;
        int32_t ifault = 0;
        POLINT(c.xa.data(), c.ya.data(), &n, &c.x, &y, &dy, &ifault);
        EXPECT_EQ(ifault, 0) << c.what;
        EXPECT_NEAR(y, c.y, 4 * kEps) << c.what;
        if (c.dy != 0) {
            EXPECT_EQ(dy, c.dy) << c.what;
        }
    }
    const double xa[] = {1, 1, 2}, ya[] = {1, 2, 3}, x = 0.5;
    const int32_t n = 3;
    double y = 0, dy = 0;
    int32_t ifault = 0;
    POLINT(xa, ya, &n, &x, &y, &dy, &ifault);
    EXPECT_EQ(ifault, 1) << "equal abscissas";
}

TEST(Polint, OutsideItsLimitsDoesNothing) {
    // Regression: more than 10 points overran the fixed tableau; now nothing is computed.
    std::vector<double> xa(11), ya(11);
    for (int i = 0; i < 11; ++i) xa[i] = ya[i] = i;
    const int32_t n = 11;
    const double x = 0.5;
    double y = -1, dy = -1;
    int32_t ifault = 0;
    POLINT(xa.data(), ya.data(), &n, &x, &y, &dy, &ifault);
    EXPECT_EQ(y, -1);
    EXPECT_EQ(dy, -1);
    EXPECT_EQ(ifault, 0);
    // Likewise TRAPZD outside stages 1..32 (the point count 2^(STAGE-2) would not fit).
    const double coef[] = {0, 1};
    const int32_t ncoef = 2;
    const double a = 0, b = 1;
    for (int32_t stage : {0, 33}) {
        double s = 7;
        TRAPZD(&a, &b, &s, &stage, coef, &ncoef);
        EXPECT_EQ(s, 7) << stage;
    }
}

TEST(Romberg, IntegratesAFittedPolynomial) {
    // 1 + 2x - 3x^2 + 0.5x^4 over [-1, 2]: exact integral 3 + 3 - 9 + 3.3 = 0.3.
    const double coef[] = {1, 2, -3, 0, 0.5};
    const int32_t ncoef = 5;
    const double a = -1, b = 2;
    std::vector<double> h, s;
    double est = 0;
    double value = 0, err = 0;
    for (int32_t stage = 1; stage <= 6; ++stage) {
        TRAPZD(&a, &b, &est, &stage, coef, &ncoef);
        const double step = 1.0 / (1 << (stage - 1));
        h.push_back(step * step);
        s.push_back(est);
        if (stage >= 5) {
            const int32_t k = 5;
            const double zero = 0;
            int32_t ifault = 0;
            POLINT(h.data() + h.size() - k, s.data() + s.size() - k, &k, &zero, &value, &err,
                   &ifault);
            EXPECT_EQ(ifault, 0);
        }
    }
    EXPECT_NEAR(value, 0.3, 64 * kEps);
}

}  // namespace
