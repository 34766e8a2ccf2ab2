// Tests of the fit decomposition's kernels: guarded division and plane rotations (to one
// ulp of the hand values), Householder triangularisation and the triangular SVD (against
// LAPACK's singular values through R, and by reconstruction).
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "analyses/glm/householder_computation.h"
#include "analyses/glm/plane_rotation_computation.h"
#include "analyses/glm/svd_computation.h"
#include "tests/analyses/glm/glm_reference_data.h"

namespace korvane::analyses::glm {
namespace {

namespace ref = reference;

const double kHuge = 1.0 / kGlmTiny;

// Distance in units in the last place; doubles of one sign.
int64_t Ulps(double a, double b) {
    if (a == b) {
        return 0;
    }
    if ((a < 0) != (b < 0)) {
        return INT64_MAX;
    }
    const int64_t ia = std::bit_cast<int64_t>(std::fabs(a));
    const int64_t ib = std::bit_cast<int64_t>(std::fabs(b));
    return ia > ib ? ia - ib : ib - ia;
}

#define EXPECT_ULP(a, b) EXPECT_LE(Ulps((a), (b)), 1) << (a) << " vs " << (b)

TEST(PlaneRotationTest, SafeDivide) {
    struct Case {
        double a, b, expected;
        bool overflow;
    };
    const Case cases[] = {
        {0, 0, 0, true},
        {0, 5, 0, false},
        {-3, 0, -kHuge, true},
        {1e-300, 1e10, 0, false},
        {1e300, 1e-10, kHuge, true},
        {-1e300, 1e-10, -kHuge, true},
        {1e300, -1e-10, -kHuge, true},
        {6, 3, 2, false},
        {1, 0.5, 2, false},
    };
    for (const Case& c : cases) {
        bool overflow = !c.overflow;
        EXPECT_EQ(SafeDivide(c.a, c.b, overflow), c.expected) << c.a << " / " << c.b;
        EXPECT_EQ(overflow, c.overflow) << c.a << " / " << c.b;
    }
    EXPECT_EQ(kHuge, 4.494232837155793E+307);
}

TEST(PlaneRotationTest, RotationsToOneUlp) {
    struct Case {
        double t, c, sn;
    };
    // By hand: c = 1/sqrt(1 + t^2), sn = c t, with the limits below sqrt(eps) and above
    // 1/sqrt(eps).
    const Case cases[] = {
        {1e-9, 1, 1e-9},  {1e9, 1e-9, 1},
        {-1e9, 1e-9, -1}, {-1, 0.7071067811865475, -0.7071067811865475},
        {0.75, 0.8, 0.6}, {4.0 / 3, 0.6, 0.8},
        {0, 1, 0},
    };
    for (const Case& r : cases) {
        double c = 0;
        double sn = 0;
        RotationFromRatio(r.t, c, sn);
        EXPECT_ULP(c, r.c);
        EXPECT_ULP(sn, r.sn);
    }
    double c = 0;
    double sn = 0;
    RotationFromRatio(1e-9, c, sn);
    EXPECT_EQ(c, 1.0);  // exactly
    RotationFromRatio(1e9, c, sn);
    EXPECT_EQ(sn, 1.0);

    double f = 3;
    double g = 4;
    GeneratePlaneRotation(f, g, c, sn);
    EXPECT_ULP(c, 0.6);
    EXPECT_ULP(sn, 0.8);
    EXPECT_ULP(f, 5.0);
    EXPECT_ULP(g, 4.0 / 3);
    // The ratio rebuilds the rotation, its negation the transpose.
    double c2 = 0;
    double sn2 = 0;
    RotationFromRatio(g, c2, sn2);
    EXPECT_EQ(c2, c);
    EXPECT_EQ(sn2, sn);
    RotationFromRatio(-g, c2, sn2);
    EXPECT_EQ(sn2, -sn);

    f = 0;
    g = -2;
    GeneratePlaneRotation(f, g, c, sn);
    EXPECT_EQ(f, 2);
    EXPECT_EQ(sn, -1);
    EXPECT_ULP(c, 1 / kHuge);
    EXPECT_EQ(g, -kHuge);

    f = -7;
    g = 0;
    GeneratePlaneRotation(f, g, c, sn);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(sn, 0);
    EXPECT_EQ(f, -7);
}

TEST(PlaneRotationTest, ScaleVectorAndSmallKernels) {
    std::vector<double> x = {99, 0.1, -0.3, 7};
    const std::vector<double> original = x;
    ScaleVector(3, 1, x.data());
    EXPECT_EQ(x, original);
    ScaleVector(0, 5, x.data());
    EXPECT_EQ(x, original);
    ScaleVector(3, -1, x.data());
    EXPECT_EQ(x, (std::vector<double>{99, -0.1, 0.3, -7}));
    ScaleVector(2, 0, x.data());
    EXPECT_EQ(x, (std::vector<double>{99, 0, 0, -7}));
    ScaleVector(3, 2, x.data());
    EXPECT_EQ(x, (std::vector<double>{99, 0, 0, -14}));
    EXPECT_EQ(MaxOfThreeDoubles(1, 3, 2), 3);
    EXPECT_EQ(MaxOfThreeDoubles(1, 2, 3), 3);
    EXPECT_EQ(MinOfTwoLongs(4, -2), -2);
    EXPECT_EQ(MinOfThreeLongs(4, 5, 3), 3);
    EXPECT_EQ(MinOfThreeLongs(2, 5, 3), 2);
}

// A column-major copy of a matrix given by rows.
std::vector<double> ByColumns(const std::vector<double>& rows, int32_t m, int32_t k) {
    std::vector<double> out(static_cast<size_t>(m * k));
    for (int32_t i = 0; i < m; ++i) {
        for (int32_t j = 0; j < k; ++j) {
            out[static_cast<size_t>(j * m + i)] = rows[static_cast<size_t>(i * k + j)];
        }
    }
    return out;
}

TEST(HouseholderTest, ReflectionOfThreeFour) {
    std::vector<double> column = {3, 4};
    ColumnMajorView a{column.data(), 2};
    double tau = 0;
    GenerateReflection(1, a(1, 1), a, tau, 2, 1);
    EXPECT_ULP(a(1, 1), -5.0);
    EXPECT_ULP(tau, std::sqrt(1.6));
    // u = (tau, x) maps (3, 4) to (-5, 0): u'u = 2 and 3 - (u'v) u1 = -5.
    const double u1 = tau;
    const double u2 = a(2, 1);
    EXPECT_NEAR(u1 * u1 + u2 * u2, 2, 1e-15);
    const double dot = u1 * 3 + u2 * 4;
    EXPECT_NEAR(3 - dot * u1, -5, 1e-15);
    EXPECT_NEAR(4 - dot * u2, 0, 1e-15);
}

// The reflection's norm is summed plainly where the squares keep their digits and rescaled
// where they would overflow or underflow: (3, 4, 12) times a scale has the norm 13 times it.
TEST(HouseholderTest, ReflectionNormOverTheWholeRange) {
    for (const double scale : {1.0, 1e-170, 1e-300, 1e170, 1e300}) {
        std::vector<double> column = {3 * scale, 4 * scale, 12 * scale};
        ColumnMajorView a{column.data(), 3};
        double tau = 0;
        GenerateReflection(2, a(1, 1), a, tau, 2, 1);
        EXPECT_NEAR(a(1, 1) / (-13 * scale), 1, 1e-15) << scale;
        EXPECT_NEAR(tau * tau + a(2, 1) * a(2, 1) + a(3, 1) * a(3, 1), 2, 1e-14) << scale;
    }
    // Entries far apart: the small one does not move the norm of the large.
    std::vector<double> column = {1, 1e-200, 1e200};
    ColumnMajorView a{column.data(), 3};
    double tau = 0;
    GenerateReflection(2, a(1, 1), a, tau, 2, 1);
    EXPECT_ULP(a(1, 1), -1e200);
}

TEST(HouseholderTest, TriangularisesTheHilbertSection) {
    const int32_t m = 8;
    const int32_t k = 6;
    std::vector<double> data = ByColumns(ref::kHilbert, m, k);
    const std::vector<double> original = data;
    ColumnMajorView a{data.data(), m};
    std::vector<double> s(k + 1, -1.0);
    HouseholderQr(m, k, a, s.data());
    for (int32_t i = 1; i <= k; ++i) {
        EXPECT_NEAR(std::fabs(a(i, i)), ref::kHilbertAbsDiagR[i - 1],
                    1e-15 * ref::kHilbertAbsDiagR[0])
            << i;
        EXPECT_GE(s[i], 1.0);
        EXPECT_LE(s[i], std::sqrt(2.0) + 1e-15);
    }
    // Applying the reflections in order to the input reproduces R, zeros below the diagonal.
    std::vector<double> q = original;
    ColumnMajorView b{q.data(), m};
    for (int32_t i = 1; i <= k; ++i) {
        std::vector<double> u(m + 1, 0.0);
        u[i] = s[i];
        for (int32_t r = i + 1; r <= m; ++r) {
            u[r] = a(r, i);
        }
        double uu = 0;
        for (int32_t r = i; r <= m; ++r) {
            uu += u[r] * u[r];
        }
        EXPECT_NEAR(uu, 2, 1e-14);
        for (int32_t j = 1; j <= k; ++j) {
            double dot = 0;
            for (int32_t r = i; r <= m; ++r) {
                dot += u[r] * b(r, j);
            }
            for (int32_t r = i; r <= m; ++r) {
                b(r, j) -= dot * u[r];
            }
        }
    }
    for (int32_t j = 1; j <= k; ++j) {
        for (int32_t r = 1; r <= m; ++r) {
            const double expected = r <= j ? a(r, j) : 0.0;
            EXPECT_NEAR(b(r, j), expected, 1e-15) << r << "," << j;
        }
    }
}

TEST(HouseholderTest, SquareAndDegenerateColumns) {
    // m = k: the last column has nothing below its diagonal.
    std::vector<double> data = {1, 0, 2, 3};  // columns (1, 0), (2, 3)
    std::vector<double> s(3, 9.0);
    HouseholderQr(2, 2, {data.data(), 2}, s.data());
    EXPECT_EQ(s[1], 0);  // already zero below the diagonal: no reflection, sign kept
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(s[2], 0);
    // A zero diagonal with a nonzero entry below: beta = +norm, s = 1.
    data = {0, 2, 1, 1};
    HouseholderQr(2, 2, {data.data(), 2}, s.data());
    EXPECT_ULP(data[0], 2.0);
    EXPECT_EQ(s[1], 1);
}

struct Svd {
    std::vector<double> s;   // 1..k
    std::vector<double> vt;  // k x k by columns: V'
    std::vector<double> y;   // 1..k: U'y
    int32_t failure = -1;
};

Svd RunSvd(const std::vector<double>& rByRows, int32_t k, std::vector<double> y,
           int32_t transform = 1) {
    Svd out;
    out.vt = ByColumns(rByRows, k, k);
    out.s.assign(k + 1, 0.0);
    y.insert(y.begin(), 0.0);
    out.y = y;
    ComputeTriangularSvd(k, {out.vt.data(), k}, transform, out.y.data(), out.s.data(), out.failure);
    return out;
}

// Checks R = U diag(s) V' and the orthogonality of U and V, with U built column by column
// from U'e_j.
void ExpectDecomposes(const std::vector<double>& rByRows, int32_t k,
                      const std::vector<double>& singular) {
    std::vector<double> u(static_cast<size_t>(k * k));  // u[i*k + l] = U(i, l)
    Svd svd;
    for (int32_t j = 1; j <= k; ++j) {
        std::vector<double> e(k, 0.0);
        e[j - 1] = 1;
        svd = RunSvd(rByRows, k, e);
        ASSERT_EQ(svd.failure, 0);
        for (int32_t l = 1; l <= k; ++l) {
            u[static_cast<size_t>((j - 1) * k + (l - 1))] = svd.y[l];
        }
    }
    double norm = 0;
    for (const double v : rByRows) {
        norm = std::max(norm, std::fabs(v));
    }
    ColumnMajorView vt{svd.vt.data(), k};
    for (int32_t l = 1; l <= k; ++l) {
        EXPECT_NEAR(svd.s[l], singular[l - 1], 1e-14 * singular[0]) << "s " << l;
    }
    for (int32_t i = 1; i <= k; ++i) {
        for (int32_t j = 1; j <= k; ++j) {
            double rebuilt = 0;
            double vv = 0;
            double uu = 0;
            for (int32_t l = 1; l <= k; ++l) {
                rebuilt += u[static_cast<size_t>((i - 1) * k + (l - 1))] * svd.s[l] * vt(l, j);
                vv += vt(i, l) * vt(j, l);
                uu += u[static_cast<size_t>((l - 1) * k + (i - 1))] *
                      u[static_cast<size_t>((l - 1) * k + (j - 1))];
            }
            EXPECT_NEAR(rebuilt, rByRows[static_cast<size_t>((i - 1) * k + (j - 1))], 1e-14 * norm)
                << i << "," << j;
            EXPECT_NEAR(vv, i == j ? 1 : 0, 1e-14);
            EXPECT_NEAR(uu, i == j ? 1 : 0, 1e-14);
        }
    }
}

TEST(TriangularSvdTest, AgreesWithLapackAndDecomposes) {
    ExpectDecomposes(ref::kTriangle5, 5, ref::kTriangle5Singular);
    ExpectDecomposes(ref::kHilbertR, 6, ref::kHilbertSingular);
}

TEST(TriangularSvdTest, EdgeCases) {
    Svd r = RunSvd({-2}, 1, {3});
    EXPECT_EQ(r.s[1], 2);
    EXPECT_EQ(r.vt[0], 1);
    EXPECT_EQ(r.y[1], -3);
    EXPECT_EQ(r.failure, 0);

    // A zero row and column: the zero singular value comes last.
    r = RunSvd({1, 2, 0, 0, 0, 3, 0, 0, 4}, 3, {1, 1, 1});
    EXPECT_NEAR(r.s[1], 5, 1e-15);
    EXPECT_NEAR(r.s[2], std::sqrt(5.0), 1e-15);
    EXPECT_NEAR(r.s[3], 0, 1e-15);

    // A zero R: identity, y unchanged.
    r = RunSvd({0, 0, 0, 0, 0, 0, 0, 0, 0}, 3, {1, 2, 3});
    EXPECT_EQ(r.s, (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(r.vt, (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(r.y, (std::vector<double>{0, 1, 2, 3}));

    // diag(1, 1, 2): s = (2, 1, 1), V' rows e3, e2, e1, y reordered.
    r = RunSvd({1, 0, 0, 0, 1, 0, 0, 0, 2}, 3, {10, 20, 30});
    EXPECT_EQ(r.s, (std::vector<double>{0, 2, 1, 1}));
    EXPECT_EQ(r.vt, (std::vector<double>{0, 0, 1, 0, 1, 0, 1, 0, 0}));
    EXPECT_EQ(r.y, (std::vector<double>{0, 30, 20, 10}));

    // diag(-1, 3): s = (3, 1), V' rows e2, e1, y = (7, -5).
    r = RunSvd({-1, 0, 0, 3}, 2, {5, 7});
    EXPECT_EQ(r.s, (std::vector<double>{0, 3, 1}));
    EXPECT_EQ(r.vt, (std::vector<double>{0, 1, 1, 0}));
    EXPECT_EQ(r.y, (std::vector<double>{0, 7, -5}));

    // Without the transform y stays bit for bit; s and V' are those of the transform.
    const Svd with = RunSvd(ref::kTriangle5, 5, {0.1, 0.2, 0.3, 0.4, 0.5});
    const Svd without = RunSvd(ref::kTriangle5, 5, {0.1, 0.2, 0.3, 0.4, 0.5}, 0);
    EXPECT_EQ(without.y, (std::vector<double>{0, 0.1, 0.2, 0.3, 0.4, 0.5}));
    EXPECT_EQ(without.s, with.s);
    EXPECT_EQ(without.vt, with.vt);
}

TEST(TriangularSvdTest, BidiagonalIteration) {
    // A diagonal B deflates at once; only signs and order change, V rows follow.
    std::vector<double> d = {0, -1, 3, 2};
    std::vector<double> e = {0, 0, 0, 0};
    std::vector<double> y = {0, 1, 2, 3};
    std::vector<double> v = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    int32_t info = -1;
    DiagonalizeBidiagonal(3, d.data(), e.data(), 1, y.data(), 3, {v.data(), 3}, info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(d, (std::vector<double>{0, 3, 2, 1}));
    EXPECT_EQ(y, (std::vector<double>{0, 2, 3, -1}));
    // Equal values: the first of equal largest wins, so [1, 1, 2] becomes [2, 1, 1].
    d = {0, 1, 1, 2};
    e = {0, 0, 0, 0};
    y = {0, 10, 20, 30};
    DiagonalizeBidiagonal(3, d.data(), e.data(), 1, y.data(), 0, {v.data(), 3}, info);
    EXPECT_EQ(d, (std::vector<double>{0, 2, 1, 1}));
    EXPECT_EQ(y, (std::vector<double>{0, 30, 20, 10}));
    // An exactly zero interior diagonal with a nonzero superdiagonal: singular values of
    // [[1, 1, 0], [0, 0, 1], [0, 0, 1]] are sqrt 2, sqrt 2 and 0.
    d = {0, 1, 0, 1};
    e = {0, 1, 1, 0};
    y = {0, 1, 1, 1};
    DiagonalizeBidiagonal(3, d.data(), e.data(), 1, y.data(), 0, {v.data(), 3}, info);
    EXPECT_EQ(info, 0);
    EXPECT_NEAR(d[1], std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(d[2], std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(d[3], 0, 1e-15);
    EXPECT_NEAR(y[1] * y[1] + y[2] * y[2] + y[3] * y[3], 3, 1e-14);  // U' is orthogonal
}

}  // namespace
}  // namespace korvane::analyses::glm
