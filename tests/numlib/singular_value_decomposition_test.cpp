// singular_value_decomposition_test.cpp: SVD and its hypotenuse kernel.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numlib/singular_value_decomposition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "numlib/korvane.h"
#include "tests/numlib/reference_table.h"

namespace {

using korvane::test::kEps;

// Carries the results of one SVD call from Decompose to the checks. The factors are judged by
// multiplying them back together and by the orthogonality of their columns, so no test depends on
// the order of the singular values or on the signs of the vectors. ierr has to be tested first,
// because the factors mean something only after success.
struct Decomposition {
    // u is column-major with leading dimension nm and v is n x n with leading dimension n; column
    // k of each belongs to w[k].
    std::vector<double> w, u, v;
    // Starts at a value other than 0, so success is seen only if SVD writes it.
    int32_t ierr = -1;
};

// Runs SVD on the M x N matrix `a` (column-major, leading dimension nm >= m).
Decomposition Decompose(int32_t nm, int32_t m, int32_t n, const std::vector<double>& a) {
    Decomposition d;
    // A singular value that is never written stays at -1 and fails the tests for wi >= 0.
    d.w.assign(n, -1.0);
    // SVD takes its input matrix in the array that receives U, so the caller's copy stays intact
    // for the reconstruction check.
    d.u = a;
    d.v.assign(static_cast<std::size_t>(n) * n, -1.0);
    std::vector<double> rv1(n);
    SVD(&nm, &m, &n, d.w.data(), d.u.data(), d.v.data(), &d.ierr, rv1.data());
    return d;
}

// Largest |(U diag(W) V')(i,j) - A(i,j)| over the M x N matrix.
double ReconstructionError(int32_t nm, int32_t m, int32_t n, const std::vector<double>& a,
                           const Decomposition& d) {
    double worst = 0.0;
    for (int32_t i = 0; i < m; ++i)
        for (int32_t j = 0; j < n; ++j) {
            double s = 0.0;
            // v is read as v[j + k * n], row j of column k, because the product needs V
            // transposed.
            for (int32_t k = 0; k < n; ++k) s += d.u[i + k * nm] * d.w[k] * d.v[j + k * n];
            worst = std::max(worst, std::fabs(s - a[i + j * nm]));
        }
    return worst;
}

// Largest |Q'Q - I| over the `cols` columns of Q (rows 0..rows-1, leading dimension ld).
double OrthogonalityError(const std::vector<double>& q, int32_t ld, int32_t rows, int32_t cols) {
    double worst = 0.0;
    for (int32_t a = 0; a < cols; ++a)
        for (int32_t b = 0; b < cols; ++b) {
            double s = 0.0;
            for (int32_t i = 0; i < rows; ++i) s += q[i + a * ld] * q[i + b * ld];
            // The diagonal must give 1 (unit columns) and the other pairs 0 (perpendicular
            // columns). Only the first `rows` entries of a column are summed, which leaves out
            // padding up to ld.
            worst = std::max(worst, std::fabs(s - (a == b ? 1.0 : 0.0)));
        }
    return worst;
}

TEST(Svd, WorkedTwoByTwoExample) {
    // Rows (3, 0) and (4, 5): singular values sqrt(45) and sqrt(5) (A'A has eigenvalues 45, 5).
    const std::vector<double> a = {3, 4, 0, 5};
    const Decomposition d = Decompose(2, 2, 2, a);
    ASSERT_EQ(d.ierr, 0);
    // A copy is sorted because d.w must keep its order to stay paired with the columns of u and v.
    std::vector<double> w = d.w;
    std::sort(w.begin(), w.end());
    EXPECT_NEAR(w[0], std::sqrt(5.0), 4 * kEps * std::sqrt(5.0));
    EXPECT_NEAR(w[1], std::sqrt(45.0), 4 * kEps * std::sqrt(45.0));
    // The bound is absolute, so it is scaled by 5, the largest entry of the matrix.
    EXPECT_LE(ReconstructionError(2, 2, 2, a, d), 16 * kEps * 5);
    EXPECT_LE(OrthogonalityError(d.u, 2, 2, 2), 16 * kEps);
    EXPECT_LE(OrthogonalityError(d.v, 2, 2, 2), 16 * kEps);
}

TEST(Svd, SignsGoIntoTheVectorsAndZeroColumnsGiveZeroValues) {
    const struct {
        const char* what;
        std::vector<double> a;  // 2 x 2, column-major
        std::vector<double> sorted_w;
    } cases[] = {
        {"diag(2, -3)", {2, 0, 0, -3}, {2, 3}},
        {"zero second column", {1, 2, 0, 0}, {0, std::sqrt(5.0)}},
    };
    for (const auto& c : cases) {
        const Decomposition d = Decompose(2, 2, 2, c.a);
        ASSERT_EQ(d.ierr, 0) << c.what;
        // For diag(2, -3) the value must be 3, with the minus sign moved into a column of U or V.
        for (double wi : d.w) EXPECT_GE(wi, 0.0) << c.what;
        std::vector<double> w = d.w;
        std::sort(w.begin(), w.end());
        // One of the expected values is 0, where a relative bound would allow no error at all, so
        // an absolute bound scaled by 3 is used.
        for (std::size_t k = 0; k < w.size(); ++k)
            EXPECT_NEAR(w[k], c.sorted_w[k], 8 * kEps * 3) << c.what;
        EXPECT_LE(ReconstructionError(2, 2, 2, c.a, d), 16 * kEps * 3) << c.what;
    }
}

TEST(Svd, SeededRandomMatricesAreReconstructedWithOrthogonalFactors) {
    const struct {
        int32_t nm, m, n;
    } shapes[] = {{1, 1, 1}, {4, 4, 1}, {3, 3, 3}, {7, 5, 5}, {20, 20, 12}, {33, 30, 7}, {3, 3, 6}};
    std::mt19937_64 rng(20261215);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (const auto& s : shapes) {
        std::vector<double> a(static_cast<std::size_t>(s.nm) * s.n);
        for (double& v : a) v = uniform(rng);
        // Rows beyond M are padding the routine must leave alone.
        const double kPad = 12345.0;
        // The random fill above covers the padding too, so it is overwritten here with a value
        // outside the random range. For nm = 7 and m = 5, these are rows 5 and 6 of each column.
        for (int32_t j = 0; j < s.n; ++j)
            for (int32_t i = s.m; i < s.nm; ++i) a[i + j * s.nm] = kPad;
        const Decomposition d = Decompose(s.nm, s.m, s.n, a);
        ASSERT_EQ(d.ierr, 0) << s.m << " x " << s.n;
        // Rounding error grows with the dimensions, so the bounds do too: a 30 x 7 matrix is
        // allowed 64 * 30 = 1920 eps.
        const double scale = std::max(s.m, s.n);
        EXPECT_LE(ReconstructionError(s.nm, s.m, s.n, a, d), 64 * kEps * scale)
            << s.m << " x " << s.n;
        EXPECT_LE(OrthogonalityError(d.v, s.n, s.n, s.n), 64 * kEps * scale) << s.m << " x " << s.n;
        // With m < n, U has more columns than rows, and six columns of length 3 cannot be mutually
        // orthonormal. V is square and is checked for all shapes.
        if (s.m >= s.n) {
            EXPECT_LE(OrthogonalityError(d.u, s.nm, s.m, s.n), 64 * kEps * scale)
                << s.m << " x " << s.n;
        }
        for (double wi : d.w) EXPECT_GE(wi, 0.0);
        // Compared exactly, since padding must come back untouched and not merely close.
        for (int32_t j = 0; j < s.n; ++j)
            for (int32_t i = s.m; i < s.nm; ++i) EXPECT_EQ(d.u[i + j * s.nm], kPad);
    }
}

TEST(Svd, SingularValuesAgreeWithR) {
    // R 4.2: svd(matrix(c(1,2,3,4, 2,1,0,-1, 5,5,1,2), 4))$d
    const std::vector<double> a = {1, 2, 3, 4, 2, 1, 0, -1, 5, 5, 1, 2};
    // Listed in ascending order to match the sorted copy of w; R itself returns them in descending
    // order.
    const double expected[] = {0.78393386567535517, 4.14871758914593336, 8.55415630321064846};
    const Decomposition d = Decompose(4, 4, 3, a);
    ASSERT_EQ(d.ierr, 0);
    std::vector<double> w = d.w;
    std::sort(w.begin(), w.end());
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(w[k], expected[k], 32 * kEps * expected[k]) << k;
}

TEST(Svd, NoColumnsReturnsAtOnce) {
    // With n = 0 there is no column to touch, so plain scalars can stand in for the arrays.
    const int32_t nm = 1, m = 1, n = 0;
    int32_t ierr = -5;
    double w = 0, u = 7, v = 0, rv1 = 0;
    SVD(&nm, &m, &n, &w, &u, &v, &ierr, &rv1);
    EXPECT_EQ(ierr, 0);
    // u keeps its starting value 7, which shows that the call returned without writing to the
    // matrix.
    EXPECT_EQ(u, 7);
}

TEST(Svd, NanInputEndsWithoutReadingOutsideTheArrays) {
    // Regression: with a NaN the hypotenuse iteration never ended and the splitting search ran
    // past W(1). Now both stop and the iteration limit reports the failure.
    const std::vector<double> a = {1, std::nan(""), 2, 3};
    const Decomposition d = Decompose(2, 2, 2, a);
    // Returning at all is half of the check. The factors are not examined, because a failed run
    // promises nothing about them.
    EXPECT_NE(d.ierr, 0);
}

TEST(Pythag, HypotenuseWithoutOverflow) {
    using korvane::numlib::Pythag;
    const struct {
        double a, b, expected;
    } rows[] = {
        {3, 4, 5},
        {0, 0, 0},
        {-5, 12, 13},
        {1e300, 1e300, 1.4142135623730951e300},  // sqrt(2) * 1e300; a^2 would overflow
        {1e-300, 1e-300, 1.4142135623730951e-300},
    };
    for (const auto& row : rows)
        EXPECT_NEAR(Pythag(row.a, row.b), row.expected, 4 * kEps * row.expected)
            << row.a << ", " << row.b;
    // Regression: a NaN or infinite side looped for ever.
    EXPECT_TRUE(std::isnan(Pythag(std::nan(""), 1)));
    EXPECT_EQ(Pythag(HUGE_VAL, 1), HUGE_VAL);
}

}  // namespace
