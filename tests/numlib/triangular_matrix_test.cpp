// triangular_matrix_test.cpp: triangular solve and inverse (MXINV), Cholesky factor (MXFAC) and
// their kernels.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "numlib/korvane.h"
#include "numlib/linear_algebra_kernels.h"
#include "tests/numlib/reference_table.h"

namespace {

using korvane::test::kEps;

// Checks MXINV and MXFAC through their pointer-argument interface, first on 2 x 2 column-major
// matrices with answers worked by hand, then on larger random ones through properties such as R
// times its inverse being the identity. The helpers Mxinv2 and Mxfac2 fill the output arrays with
// -99 and the rank with -1 before the call, so a test can tell a value the routine wrote from one
// it left alone. MXINV also reads ifault on entry, so it has to be 0 before a call that is meant
// to do work. The last test calls the kernels Snrm2 and Dger directly.
struct Solve {
    int32_t rank = -1;
    int32_t ifault = 0;
    std::vector<double> sol, rinv;
};

// MXINV on the 2 x 2 upper-triangular R (column-major) with one right-hand side b.
Solve Mxinv2(const std::vector<double>& r, const std::vector<double>& b, int32_t mode) {
    Solve s;
    s.sol.assign(2, -99.0);
    s.rinv.assign(4, -99.0);
    // MXINV takes its scalars by address, so the constants need names. One ld serves as the
    // leading dimension of R, b, the solution and the inverse.
    const int32_t n = 2, ld = 2, nb = 1;
    MXINV(&n, r.data(), &ld, &nb, b.data(), &ld, &mode, &s.rank, s.sol.data(), &ld, s.rinv.data(),
          &ld, &s.ifault);
    return s;
}

TEST(Mxinv, WorkedExamples) {
    // R = (2, 1; 0, 4), b = (4, 8): R x = b gives (1, 2), R' x = b gives (2, 1.5),
    // R^-1 = (0.5, -0.125; 0, 0.25).
    const std::vector<double> r = {2, 0, 1, 4};
    const std::vector<double> b = {4, 8};
    // Modes 1 and 3 solve R x = b from the bottom: x2 = 8/4 = 2, x1 = (4 - 1*2)/2 = 1. Modes 2 and
    // 4 solve R' x = b from the top: x1 = 4/2 = 2, x2 = (8 - 1*2)/4 = 1.5. Modes 3 and 4 form the
    // inverse as well.
    const struct {
        int32_t mode;
        std::vector<double> x;
        bool inverse;
    } cases[] = {{1, {1, 2}, false}, {2, {2, 1.5}, false}, {3, {1, 2}, true}, {4, {2, 1.5}, true}};
    for (const auto& c : cases) {
        const Solve s = Mxinv2(r, b, c.mode);
        EXPECT_EQ(s.ifault, 0) << c.mode;
        EXPECT_EQ(s.rank, 2) << c.mode;
        EXPECT_DOUBLE_EQ(s.sol[0], c.x[0]) << c.mode;
        EXPECT_DOUBLE_EQ(s.sol[1], c.x[1]) << c.mode;
        if (c.inverse) {
            // Column-major like r: index 2 is row 1, column 2, which is -1/(2*4) = -0.125.
            const std::vector<double> inv = {0.5, 0, -0.125, 0.25};
            for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(s.rinv[k], inv[k]) << c.mode << " " << k;
        } else {
            EXPECT_EQ(s.rinv[0], -99.0) << "no inverse in mode " << c.mode;
        }
    }
}

TEST(Mxinv, ZeroDiagonalRows) {
    // A zero diagonal sets its unknown to 0 and lowers the rank to 1. For R x = (3, 1) the second
    // row reads 0 = 1, so x2 = 0 with ifault 1, and x1 = 3 - 2*0 = 3 is still delivered. The
    // transposed system reports the same conflict as ifault 2.
    const struct {
        const char* what;
        std::vector<double> r, b;
        int32_t mode;
        int32_t ifault;
        std::vector<double> x;
    } cases[] = {
        // R = (1, 2; 0, 0): a dropped second row.
        {"consistent", {1, 0, 2, 0}, {3, 0}, 1, 0, {3, 0}},
        {"inconsistent component set to 0", {1, 0, 2, 0}, {3, 1}, 1, 1, {3, 0}},
        // R = (1, 0; 0, 0), R' x = b: the second equation reads 0 = b(2).
        {"transposed consistent", {1, 0, 0, 0}, {3, 0}, 2, 0, {3, 0}},
        {"transposed inconsistent", {1, 0, 0, 0}, {3, 1}, 2, 2, {3, 0}},
    };
    for (const auto& c : cases) {
        const Solve s = Mxinv2(c.r, c.b, c.mode);
        EXPECT_EQ(s.ifault, c.ifault) << c.what;
        EXPECT_EQ(s.rank, 1) << c.what;
        EXPECT_DOUBLE_EQ(s.sol[0], c.x[0]) << c.what;
        EXPECT_EQ(s.sol[1], c.x[1]) << c.what;
    }
}

TEST(Mxinv, NonZeroRightOfZeroDiagonalDoesNothing) {
    // R = (0, 1; 0, 2).
    const Solve s = Mxinv2({0, 0, 1, 2}, {1, 1}, 3);
    // The zero at (1,1) has a 1 to its right, so the call ends with ifault 5 before any output is
    // written, and the starting values survive.
    EXPECT_EQ(s.ifault, 5);
    EXPECT_EQ(s.rank, -1);
    EXPECT_EQ(s.sol[0], -99.0);
    EXPECT_EQ(s.rinv[0], -99.0);
}

TEST(Mxinv, FaultOnEntryAndOtherModes) {
    const std::vector<double> r = {2, 0, 1, 4};
    // MXINV is called directly here because Mxinv2 always enters with ifault 0.
    Solve s;
    s.sol.assign(2, -99.0);
    s.rinv.assign(4, -99.0);
    const int32_t n = 2, ld = 2, nb = 1;
    const std::vector<double> b = {4, 8};
    int32_t mode = 1;
    // A non-zero ifault on entry makes the call return at once with that value kept.
    s.ifault = 7;
    MXINV(&n, r.data(), &ld, &nb, b.data(), &ld, &mode, &s.rank, s.sol.data(), &ld, s.rinv.data(),
          &ld, &s.ifault);
    EXPECT_EQ(s.ifault, 7);
    EXPECT_EQ(s.rank, -1);
    EXPECT_EQ(s.sol[0], -99.0);
    // A mode outside 1..4 only counts the rank and copies B.
    mode = 9;
    // Cleared first, since the 7 left from above would stop this call too.
    s.ifault = 0;
    MXINV(&n, r.data(), &ld, &nb, b.data(), &ld, &mode, &s.rank, s.sol.data(), &ld, s.rinv.data(),
          &ld, &s.ifault);
    EXPECT_EQ(s.rank, 2);
    EXPECT_EQ(s.sol[0], 4);
    EXPECT_EQ(s.sol[1], 8);
    EXPECT_EQ(s.rinv[0], -99.0);
    // Mode 3 without right-hand sides forms the inverse in place of R.
    std::vector<double> rr = r;
    // rr is both input and output below, so the expected inverse also shows that no element of R
    // is overwritten while still needed.
    const int32_t none = 0;
    mode = 3;
    MXINV(&n, rr.data(), &ld, &none, b.data(), &ld, &mode, &s.rank, s.sol.data(), &ld, rr.data(),
          &ld, &s.ifault);
    EXPECT_EQ(s.ifault, 0);
    EXPECT_DOUBLE_EQ(rr[2], -0.125);
    EXPECT_DOUBLE_EQ(rr[3], 0.25);
}

TEST(Mxinv, RandomTriangleTimesInverseIsIdentity) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> uniform(0.5, 2.0);
    // ld is larger than n, so mixing up the two strides gives wrong elements.
    const int32_t n = 9, ld = 11;
    // inv starts at -1 rather than 0: the product below comes out right only if the zeros under
    // the inverse's diagonal are written too.
    std::vector<double> r(ld * n, 0.0), inv(ld * n, -1.0), x(ld), b(ld, 1.0);
    // Diagonals lie in 0.5 to 2 and the other elements in 0.15 to 0.6, which keeps pivots away
    // from zero and rounding errors small.
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= j; ++i) r[i + j * ld] = uniform(rng) * (i == j ? 1.0 : 0.3);
    int32_t rank = 0, ifault = 0, mode = 3;
    const int32_t nb = 1;
    MXINV(&n, r.data(), &ld, &nb, b.data(), &ld, &mode, &rank, x.data(), &ld, inv.data(), &ld,
          &ifault);
    ASSERT_EQ(ifault, 0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double s = 0.0;
            for (int k = 0; k < n; ++k) s += r[i + k * ld] * inv[k + j * ld];
            EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 64 * kEps) << i << "," << j;
        }
    // And R x = b reproduces b.
    for (int i = 0; i < n; ++i) {
        double s = 0.0;
        for (int k = i; k < n; ++k) s += r[i + k * ld] * x[k];
        EXPECT_NEAR(s, 1.0, 64 * kEps) << i;
    }
}

struct Factor {
    std::vector<double> r;
    int32_t rank = -1;
    int32_t ifault = 0;
};

Factor Mxfac2(const std::vector<double>& a, double tol) {
    Factor f;
    f.r.assign(4, -99.0);
    const int32_t n = 2, ld = 2;
    MXFAC(&n, a.data(), &ld, &tol, &f.rank, f.r.data(), &ld, &f.ifault);
    return f;
}

TEST(Mxfac, WorkedExamples) {
    // Row by row, (4, 2; 2, 5) gives r11 = 2, r12 = 2/2 = 1, r22 = sqrt(5 - 1) = 2. In the
    // indefinite case the second pivot is 1 - 2*2 = -3, so its row becomes 0 and ifault is 2.
    const struct {
        const char* what;
        std::vector<double> a;
        double tol;
        std::vector<double> r;
        int32_t rank, ifault;
    } cases[] = {
        {"(4, 2; 2, 5)", {4, 2, 2, 5}, 1e-8, {2, 0, 1, 2}, 2, 0},
        {"(1, 1; 1, 1) singular", {1, 1, 1, 1}, 1e-8, {1, 0, 1, 0}, 1, 0},
        {"(1, 2; 2, 1) indefinite", {1, 2, 2, 1}, 1e-8, {1, 0, 2, 0}, 1, 2},
        {"(0, 1; 1, 1) off-diagonal at a zero pivot", {0, 1, 1, 1}, 1e-8, {0, 0, 0, 1}, 1, 2},
    };
    for (const auto& c : cases) {
        const Factor f = Mxfac2(c.a, c.tol);
        EXPECT_EQ(f.ifault, c.ifault) << c.what;
        EXPECT_EQ(f.rank, c.rank) << c.what;
        for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(f.r[k], c.r[k]) << c.what << " " << k;
    }
    // NaN is listed because it fails every ordered comparison and would slip past a plain test for
    // below 0 or above 1.
    for (double bad : {1.5, -0.1, std::nan("")}) {
        const Factor f = Mxfac2({4, 2, 2, 5}, bad);
        EXPECT_EQ(f.ifault, 1) << bad;
        EXPECT_EQ(f.r[0], -99.0) << bad;
    }
}

TEST(Mxfac, FactorInPlaceReproducesTheMatrix) {
    // A = L L' for a random L, factored over itself; R'R must give A back.
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    const int32_t n = 6;
    // g is a full square matrix; g times its transpose is symmetric and, for a nonsingular g,
    // positive definite, hence the full rank expected.
    std::vector<double> g(n * n), a(n * n, 0.0);
    for (double& v : g) v = uniform(rng);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k) a[i + j * n] += g[i + k * n] * g[j + k * n];
    std::vector<double> r = a;
    const double tol = 1e-10;
    int32_t rank = 0, ifault = 0;
    MXFAC(&n, r.data(), &n, &tol, &rank, r.data(), &n, &ifault);
    EXPECT_EQ(ifault, 0);
    EXPECT_EQ(rank, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double s = 0.0;
            for (int k = 0; k < n; ++k) s += r[k + i * n] * r[k + j * n];
            EXPECT_NEAR(s, a[i + j * n], 64 * kEps * a[j + j * n]) << i << "," << j;
            if (i > j) {
                // These places held the lower half of A before the call, so they must be cleared,
                // not just skipped.
                EXPECT_EQ(r[i + j * n], 0.0);
            }
        }
}

TEST(LinearAlgebraKernels, NormAndRankOneUpdate) {
    using korvane::numlib::Dger;
    using korvane::numlib::Snrm2;
    const double v34[] = {3, 4};
    const double zeros[] = {0, 0};
    const double minus7 = -7;
    EXPECT_EQ(Snrm2(2, v34), 5.0);
    EXPECT_EQ(Snrm2(2, zeros), 0.0);
    EXPECT_EQ(Snrm2(1, &minus7), 7.0);
    const double big[] = {3e200, 4e200};  // squares overflow
    // 9e400 exceeds the largest double, about 1.8e308, so the norm has to be scaled, at the cost
    // of some rounding.
    EXPECT_NEAR(Snrm2(2, big), 5e200, 4 * kEps * 5e200);
    // A 2 x 2 zero matrix plus 2 x y' with y taken from its far end (INCY = -1).
    double a[4] = {0, 0, 0, 0};
    const double x[] = {1, 2};
    const double y[] = {10, 20};
    Dger(2, 2, 2.0, x, 1, y, -1, a, 2);
    // With the step of -1, y is read as (20, 10): the first column is 2*20*(1, 2) = (40, 80), the
    // second 2*10*(1, 2) = (20, 40).
    EXPECT_EQ(a[0], 40);
    EXPECT_EQ(a[1], 80);
    EXPECT_EQ(a[2], 20);
    EXPECT_EQ(a[3], 40);
}

}  // namespace
