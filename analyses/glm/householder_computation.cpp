// householder_computation.cpp: Householder triangularisation of the weighted design.
//
// Computes: R = Q'A for an m x k matrix, m >= k, keeping Q as k reflections I - u u' with
// u'u = 2, so that applying one needs no division.
// Method: one reflection per column; the norm is a plain sum of squares where no square can
// overflow or underflow, a rescaled sum elsewhere, so no intermediate overflows; the remaining
// columns get all their dot products with u first, then
// all their updates. Zero entries of u and zero dot products are skipped.
// Accuracy: backward stable, as Householder triangularisation is.
// Special cases: a column already zero (or negligible, measured by its largest entry) below
// the diagonal gets no reflection (s(i) = 0) and keeps its diagonal with its sign.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/glm/householder_computation.h"

#include <algorithm>
#include <cmath>

#include "numeric/regression_kernels.h"

namespace korvane::analyses::glm {

using numeric::TransferSign;

namespace {

// The norm of x(0..n-1) as scale * sqrt(ssq), scale the largest magnitude. The plain sum of
// squares, with independent running sums, is used where it can neither overflow nor lose
// digits to underflow; the one-by-one rescaled sum, whose every step waits on a division, only
// where it could.
KORVANE_GLM_ROW_KERNEL void ScaledSumOfSquares(int32_t n, const double* x, double& scale,
                                               double& ssq) {
    double top[4] = {0, 0, 0, 0}, sum[4] = {0, 0, 0, 0};
    int32_t j = 0;
    for (; j + 4 <= n; j += 4) {
        for (int32_t q = 0; q < 4; ++q) {
            const double v = std::fabs(x[j + q]);
            top[q] = std::max(top[q], v);
            sum[q] += v * v;
        }
    }
    for (; j < n; ++j) {
        const double v = std::fabs(x[j]);
        top[0] = std::max(top[0], v);
        sum[0] += v * v;
    }
    const double largest = std::max(std::max(top[0], top[1]), std::max(top[2], top[3]));
    const double total = (sum[0] + sum[1]) + (sum[2] + sum[3]);
    // Squares of entries above 1E-140 keep every digit, and n of them below 1E+150 cannot
    // overflow; NaN falls through to the rescaled sum.
    constexpr double kSmallest = 1E-140, kLargest = 1E+150;
    if (largest > kSmallest && largest < kLargest && std::isfinite(total)) {
        scale = largest;
        ssq = total / (largest * largest);
        return;
    }
    scale = 0;
    ssq = 1;
    for (j = 0; j < n; ++j) {
        if (x[j] != 0) {
            const double v = std::fabs(x[j]);
            if (v <= scale) {
                const double q = v / scale;
                ssq = ssq + q * q;
            } else {
                const double q = scale / v;
                ssq = 1.0 + ssq * q * q;
                scale = v;
            }
        }
    }
}

}  // namespace

void GenerateReflection(int32_t n, double& alpha, ColumnMajorView a, double& tau, int32_t firstRow,
                        int32_t column) {
    double* x0 = &a(firstRow, column);
    auto x = [x0](int32_t j) -> double& { return x0[j - 1]; };  // x(1..n)
    if (n <= 0 || (n == 1 && x(1) == 0)) {
        tau = 0;
        return;
    }
    if (n == 1) {
        if (alpha == 0) {
            tau = 1;
            alpha = std::fabs(x(1));
            x(1) = -TransferSign(1.0, x(1));
            return;
        }
        if (std::fabs(alpha) * kGlmEps >= std::fabs(x(1))) {
            tau = 0;
            return;
        }
        double t = 0;
        if (std::fabs(x(1)) > std::fabs(alpha)) {
            const double q = alpha / x(1);
            t = std::fabs(x(1)) * std::sqrt(q * q + 1.0);
        } else {
            const double q = x(1) / alpha;
            t = std::fabs(alpha) * std::sqrt(q * q + 1.0);
        }
        tau = std::sqrt((std::fabs(alpha) + t) / t);
        if (alpha >= 0) {
            t = -t;
        }
        x(1) = -x(1) / (t * tau);
        alpha = t;
        return;
    }
    double scale = 0;
    double ssq = 1;
    ScaledSumOfSquares(n, x0, scale, ssq);
    // The negligibility test compares with the largest entry, not with the norm.
    if (std::fabs(alpha) * kGlmEps >= scale || scale == 0) {
        tau = 0;
        return;
    }
    if (alpha == 0) {
        tau = 1;
        alpha = scale * std::sqrt(ssq);
        const double factor = -(1.0 / alpha);
        for (int32_t j = 1; j <= n; ++j) {
            x(j) = factor * x(j);
        }
        return;
    }
    double t = 0;
    if (std::fabs(alpha) > scale) {
        const double q = scale / alpha;
        t = std::fabs(alpha) * std::sqrt(q * q * ssq + 1.0);
    } else {
        const double q = alpha / scale;
        t = scale * std::sqrt(q * q + ssq);
    }
    tau = std::sqrt((std::fabs(alpha) + t) / t);
    if (alpha > 0) {
        t = -t;
    }
    const double factor = -(1.0 / (t * tau));
    for (int32_t j = 1; j <= n; ++j) {
        x(j) = factor * x(j);
    }
    alpha = t;
}

void HouseholderQr(int32_t m, int32_t k, ColumnMajorView a, double* s) {
    const int32_t last = MinOfTwoLongs(m - 1, k);
    for (int32_t i = 1; i <= last; ++i) {
        GenerateReflection(m - i, a(i, i), a, s[i], i + 1, i);
        if (s[i] == 0 || i == k) {
            continue;
        }
        const double kept = a(i, i);
        a(i, i) = s[i];
        const double* u = &a(i, i);  // u(r) at u[r - i]
        // Each dot product sums over the rows in order, as a row-by-row accumulation would.
        for (int32_t j = i + 1; j <= k; ++j) {
            const double* column = &a(i, j);
            double sum = 0;
            for (int32_t r = 0; r <= m - i; ++r) {
                if (u[r] != 0) {
                    sum += u[r] * column[r];
                }
            }
            s[j] = sum;
        }
        for (int32_t j = i + 1; j <= k; ++j) {
            const double t = s[j];
            if (t == 0) {
                continue;
            }
            double* column = &a(i, j);
            for (int32_t r = 0; r <= m - i; ++r) {
                column[r] = column[r] - t * u[r];
            }
        }
        a(i, i) = kept;
    }
    if (m == k) {
        s[k] = 0;
    }
}

}  // namespace korvane::analyses::glm
