// eigen_decomposition_test.cpp: singular values, the signs of U and V, reconstruction, sort.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/eigen_decomposition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace korvane::numeric;

// Equals 1/sqrt(2), the size of each component of the unit singular vectors of the symmetric 2 x 2
// matrix.
constexpr double r = 0.70710678118654752;

struct SvdCase {
    const char* name;
    std::int32_t m, n;
    std::vector<double> a;  // row by row
    // Singular values are never negative, so a sign can only sit in U or V: for (-4), U = -1 and V
    // = 1 give -1 * 4 * 1 = -4.
    std::vector<double> w;  // before sorting
    std::vector<double> u;  // row by row; empty: not checked
    std::vector<double> v;
};

TEST(EigenDecompose, SingularValuesSignsAndReconstruction) {
    // Values and signs worked by hand through the Golub-Reinsch steps; the 3 x 2 singular
    // values from R 4.2: svd(matrix(1:6, 3, byrow = TRUE))$d.
    const std::vector<SvdCase> cases = {
        {"(4)", 1, 1, {4}, {4}, {-1}, {-1}},
        {"(-4)", 1, 1, {-4}, {4}, {-1}, {1}},
        {"(0)", 1, 1, {0}, {0}, {1}, {1}},
        {"symmetric 2 1 / 1 2", 2, 2, {2, 1, 1, 2}, {1, 3}, {-r, -r, r, -r}, {-r, -r, r, -r}},
        {"diag(1, 3)", 2, 2, {1, 0, 0, 3}, {1, 3}, {-1, 0, 0, -1}, {-1, 0, 0, -1}},
        {"3 x 2", 3, 2, {1, 2, 3, 4, 5, 6}, {0.514300580658644, 9.52551809156511}, {}, {}},
        {"cancellation 2 x 2", 2, 2, {0, 2, 0, 0}, {0, 2}, {0, -1, 1, 0}, {1, 0, 0, -1}},
        {"upper shift 3 x 3",
         3,
         3,
         {0, 1, 0, 0, 0, 1, 0, 0, 0},
         {0, 1, 1},
         {0, -1, 0, 0, 0, -1, 1, 0, 0},
         {1, 0, 0, 0, -1, 0, 0, 0, -1}},
    };
    for (const auto& c : cases) {
        // The decomposition overwrites a with U, so the input is later read from c.a.
        Matrix1 a(c.m, c.n, c.a), v(c.n, c.n);
        // One element longer than n because the values occupy w[1] to w[n].
        std::vector<double> w(static_cast<std::size_t>(c.n) + 1, 0.0);
        std::int32_t fault = 0;
        EigenDecompose(a, c.m, c.n, w, v, fault);
        ASSERT_EQ(fault, 0) << c.name;
        for (std::int32_t i = 1; i <= c.n; ++i) EXPECT_NEAR(w[i], c.w[i - 1], 1e-13) << c.name;
        // The flat index becomes a 1-based row and column: with n = 3, e = 5 is row 2, column 3.
        for (std::size_t e = 0; e < c.u.size(); ++e)
            EXPECT_NEAR(
                a(static_cast<std::int32_t>(e) / c.n + 1, static_cast<std::int32_t>(e) % c.n + 1),
                c.u[e], 1e-7)
                << c.name << " U element " << e;
        for (std::size_t e = 0; e < c.v.size(); ++e)
            EXPECT_NEAR(
                v(static_cast<std::int32_t>(e) / c.n + 1, static_cast<std::int32_t>(e) % c.n + 1),
                c.v[e], 1e-7)
                << c.name << " V element " << e;
        for (std::int32_t i = 1; i <= c.m; ++i)
            for (std::int32_t j = 1; j <= c.n; ++j) {
                // Rebuilds the input as U W V', reading V by row j. For the symmetric case,
                // element (1, 1) is 0.5 * 1 + 0.5 * 3 = 2. This also covers the 3 x 2 case, whose
                // vectors have no expected signs.
                double sum = 0;
                for (std::int32_t k = 1; k <= c.n; ++k) sum += a(i, k) * w[k] * v(j, k);
                EXPECT_NEAR(sum, c.a[static_cast<std::size_t>((i - 1) * c.n + j - 1)], 1e-14)
                    << c.name;
            }
    }
}

TEST(EigenDecompose, SortingMovesTheVectorsWithTheirValues) {
    Matrix1 a(2, 2, {2, 1, 1, 2}), v(2, 2);
    std::vector<double> w(3, 0.0);
    std::int32_t fault = 0;
    EigenDecompose(a, 2, 2, w, v, fault);
    SortEigenDescending(w, v, 2);
    EXPECT_NEAR(w[1], 3, 1e-14);
    EXPECT_NEAR(w[2], 1, 1e-14);
    // The unsorted V with its two columns exchanged, signs unchanged.
    const double expected[] = {-r, -r, -r, r};
    for (int e = 0; e < 4; ++e) EXPECT_NEAR(v(e / 2 + 1, e % 2 + 1), expected[e], 1e-7);

    // Element 0 is a placeholder; the values are 2, 0, 0. The tied zeros still exchange columns 2
    // and 3, so the order among ties is pinned here.
    std::vector<double> ties{0, 2, 0, 0};
    Matrix1 cols(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    SortEigenDescending(ties, cols, 3);
    EXPECT_EQ(ties, (std::vector<double>{0, 2, 0, 0}));
    EXPECT_EQ(cols(1, 2), 3);
    EXPECT_EQ(cols(1, 3), 2);
}

TEST(EigenDecompose, MoreColumnsThanRowsIsRefusedUntouched) {
    Matrix1 a(1, 2, {1, 2}), v(2, 2);
    // The fill of 7 would reveal a write made before the refusal.
    std::vector<double> w(3, 7.0);
    std::int32_t fault = 0;
    EigenDecompose(a, 1, 2, w, v, fault);
    EXPECT_EQ(fault, 1);
    EXPECT_EQ(w[1], 7.0);
    EXPECT_EQ(a(1, 2), 2.0);
}

TEST(Hypotenuse, NoOverflow) {
    EXPECT_EQ(Hypotenuse(3, 4), 5);
    EXPECT_EQ(Hypotenuse(0, 0), 0);
    // Squaring 1E200 directly would give 1E400, beyond the largest double of about 1.8E308.
    EXPECT_DOUBLE_EQ(Hypotenuse(1E200, 1E200), 1E200 * std::sqrt(2.0));
}

}  // namespace
