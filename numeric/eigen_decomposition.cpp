// eigen_decomposition.cpp: Golub-Reinsch singular value decomposition, hypotenuse and sort.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/eigen_decomposition.h"

#include <cmath>
#include <utility>

namespace korvane::numeric {

namespace {

// t is negligible beside anorm; the sum is stored as a double before comparing.
bool Negligible(double t, double anorm) {
    // Beside an anorm of 1, a t of 1E-17 vanishes in the sum and counts as zero, while 1E-15 does
    // not.
    volatile double sum = std::fabs(t) + anorm;
    return sum == anorm;
}

// The set-up of one Householder reflection over x(first..last) (a column or a row of the
// matrix), x(first) the pivot. The scale is the sum of |x|; when it is not 0, x is divided by
// it, g = -sign(pivot) |x|, h = pivot g - |x|^2 and the pivot becomes pivot - g. Returns the
// scale; g and h stay as they are when it is 0.
template <typename Element>
double HouseholderSetUp(Element x, std::int32_t first, std::int32_t last, double& g, double& h) {
    double scale = 0;
    for (std::int32_t k = first; k <= last; ++k) scale += std::fabs(x(k));
    if (scale == 0) return scale;
    double s = 0;
    for (std::int32_t k = first; k <= last; ++k) {
        // Scaled elements are at most 1 in size, so their squares cannot overflow.
        x(k) /= scale;
        s += x(k) * x(k);
    }
    const double f = x(first);
    // g takes the sign opposite to the pivot, so f - g adds two magnitudes instead of cancelling.
    // For x = (3, 4): scale 7, g = -5/7, h = -40/49 and pivot 8/7; scale x g = -5 is the length
    // the caller stores.
    g = f < 0 ? std::sqrt(s) : -std::sqrt(s);
    h = f * g - s;
    x(first) = f - g;
    return scale;
}

double SignOf(double magnitude, double of) {
    // Zero counts as positive, so the shift's f + SignOf(g, f) cannot be 0 when g is at least 1.
    return of >= 0 ? std::fabs(magnitude) : -std::fabs(magnitude);
}

}  // namespace

double Hypotenuse(double a, double b) {
    const double p = std::fabs(a);
    const double q = std::fabs(b);
    // Squaring the ratio of smaller to larger avoids overflow: 3E200 and 4E200 give 5E200, though
    // their squares exceed a double. Two zeros reach the q == 0 test, which prevents 0 / 0.
    if (p > q) return p * std::sqrt(1.0 + (q / p) * (q / p));
    if (q == 0) return 0.0;
    return q * std::sqrt(1.0 + (p / q) * (p / q));
}

// Factors a into U diag(w) V^T in place: a becomes U, w the non-negative singular values in no set
// order, and v becomes V. Reflections first reduce a to two diagonals, w and rv1; both sets of
// reflections are then multiplied out, and rotations shrink rv1 to nothing. Indices run from 1, so
// w needs n + 1 entries. fault is written on failure alone, so the caller clears it beforehand;
// after fault 2 the outputs are half-finished.
void EigenDecompose(Matrix1& a, std::int32_t m, std::int32_t n, std::vector<double>& w, Matrix1& v,
                    std::int32_t& fault) {
    if (m < n) {
        fault = 1;
        return;
    }
    std::vector<double> rv1(static_cast<std::size_t>(n) + 1, 0.0);
    double g = 0, scale = 0, anorm = 0, s = 0, f = 0, h = 0;
    std::int32_t l = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        l = i + 1;
        // scale and g still hold the previous pass's row reflection, hence the store before they
        // are cleared. rv1[1] becomes 0, which later stops the split search at l = 1 before it
        // could look at w[0].
        rv1[i] = scale * g;
        g = s = scale = 0;
        scale = HouseholderSetUp([&](std::int32_t k) -> double& { return a(k, i); }, i, m, g, h);
        if (scale != 0) {
            for (std::int32_t j = l; j <= n; ++j) {
                s = 0;
                for (std::int32_t k = i; k <= m; ++k) s += a(k, i) * a(k, j);
                // h is negative, so adding f times the reflection vector subtracts the projection.
                f = s / h;
                for (std::int32_t k = i; k <= m; ++k) a(k, j) += f * a(k, i);
            }
            for (std::int32_t k = i; k <= m; ++k) a(k, i) *= scale;
        }
        w[i] = scale * g;
        g = s = scale = 0;
        // The last column has nothing to its right to eliminate.
        if (i <= m && i != n) {
            scale =
                HouseholderSetUp([&](std::int32_t k) -> double& { return a(i, k); }, l, n, g, h);
            if (scale != 0) {
                for (std::int32_t k = l; k <= n; ++k) rv1[k] = a(i, k) / h;
                for (std::int32_t j = l; j <= m; ++j) {
                    s = 0;
                    for (std::int32_t k = l; k <= n; ++k) s += a(j, k) * a(i, k);
                    for (std::int32_t k = l; k <= n; ++k) a(j, k) += s * rv1[k];
                }
                for (std::int32_t k = l; k <= n; ++k) a(i, k) *= scale;
            }
        }
        // anorm, the largest such sum, is the yardstick Negligible uses during the iteration.
        const double t = std::fabs(w[i]) + std::fabs(rv1[i]);
        if (t > anorm) anorm = t;
    }
    // Builds V from the last reflection back to the first. g and l carry over from the pass
    // before, so i = n must run first and set them.
    for (std::int32_t i = n; i >= 1; --i) {
        if (i < n) {
            if (g != 0) {
                // Two divisions rather than one by a(i, l) x g, a product that could underflow.
                for (std::int32_t j = l; j <= n; ++j) v(j, i) = (a(i, j) / a(i, l)) / g;
                for (std::int32_t j = l; j <= n; ++j) {
                    s = 0;
                    for (std::int32_t k = l; k <= n; ++k) s += a(i, k) * v(k, j);
                    for (std::int32_t k = l; k <= n; ++k) v(k, j) += s * v(k, i);
                }
            }
            for (std::int32_t j = l; j <= n; ++j) v(i, j) = v(j, i) = 0;
        }
        v(i, i) = 1;
        g = rv1[i];
        l = i;
    }
    // Builds U over the reflection vectors stored in a, again backwards, so that each column is
    // read before it is overwritten.
    for (std::int32_t i = n; i >= 1; --i) {
        l = i + 1;
        g = w[i];
        for (std::int32_t j = l; j <= n; ++j) a(i, j) = 0;
        if (g != 0) {
            g = 1 / g;
            for (std::int32_t j = l; j <= n; ++j) {
                s = 0;
                for (std::int32_t k = l; k <= m; ++k) s += a(k, i) * a(k, j);
                f = (s / a(i, i)) * g;
                for (std::int32_t k = i; k <= m; ++k) a(k, j) += f * a(k, i);
            }
            for (std::int32_t j = i; j <= m; ++j) a(j, i) *= g;
        } else {
            // A zero singular value has no usable reflection; the column becomes a unit vector
            // once 1 is added to the diagonal.
            for (std::int32_t j = i; j <= m; ++j) a(j, i) = 0;
        }
        a(i, i) += 1;
    }
    // Settles one singular value at a time from the bottom; those beyond k are finished.
    for (std::int32_t k = n; k >= 1; --k) {
        for (std::int32_t its = 1; its <= 30; ++its) {
            bool cancel = true;
            std::int32_t nm = 0;
            // Looks upward for the start of the block ending at k. A negligible rv1[l] separates
            // it cleanly; a negligible w[l - 1] means rv1[l] must first be rotated away.
            for (l = k; l >= 1; --l) {
                nm = l - 1;
                if (Negligible(rv1[l], anorm)) {
                    cancel = false;
                    break;
                }
                if (Negligible(w[nm], anorm)) break;
            }
            if (cancel) {
                // c = 0 and s = 1 move the whole of rv1[l] into f and leave 0 behind; each
                // rotation pushes the remainder one column further, with a turned to match.
                double c = 0;
                s = 1;
                for (std::int32_t i = l; i <= k; ++i) {
                    f = s * rv1[i];
                    rv1[i] = c * rv1[i];
                    if (Negligible(f, anorm)) break;
                    g = w[i];
                    h = Hypotenuse(f, g);
                    w[i] = h;
                    h = 1 / h;
                    c = g * h;
                    s = -f * h;
                    for (std::int32_t j = 1; j <= m; ++j) {
                        const double p = a(j, nm);
                        const double q = a(j, i);
                        a(j, nm) = p * c + q * s;
                        a(j, i) = q * c - p * s;
                    }
                }
            }
            double z = w[k];
            if (l == k) {
                // The block has shrunk to one value. Negating the column of v along with w[k]
                // leaves the product unchanged.
                if (z < 0) {
                    w[k] = -z;
                    for (std::int32_t j = 1; j <= n; ++j) v(j, k) = -v(j, k);
                }
                break;
            }
            // Tested after convergence, so the 30th pass can accept a value but not start another
            // sweep.
            if (its >= 30) {
                fault = 2;
                return;
            }
            double x = w[l];
            nm = k - 1;
            double y = w[nm];
            g = rv1[nm];
            h = rv1[k];
            // Takes a shift from the trailing 2 x 2 part of the block, which speeds the
            // convergence of rv1[k].
            f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2 * h * y);
            g = Hypotenuse(f, 1.0);
            f = ((x - z) * (x + z) + h * (y / (f + SignOf(g, f)) - h)) / x;
            double c = 1;
            s = 1;
            for (std::int32_t j = l; j <= nm; ++j) {
                const std::int32_t i = j + 1;
                g = rv1[i];
                y = w[i];
                h = s * g;
                g = c * g;
                z = Hypotenuse(f, h);
                rv1[j] = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y = y * c;
                for (std::int32_t jj = 1; jj <= n; ++jj) {
                    const double p = v(jj, j);
                    const double q = v(jj, i);
                    v(jj, j) = p * c + q * s;
                    v(jj, i) = q * c - p * s;
                }
                z = Hypotenuse(f, h);
                w[j] = z;
                // When z is 0 any rotation will do, so the previous c and s stay.
                if (z != 0) {
                    z = 1 / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                for (std::int32_t jj = 1; jj <= m; ++jj) {
                    const double p = a(jj, j);
                    const double q = a(jj, i);
                    a(jj, j) = p * c + q * s;
                    a(jj, i) = q * c - p * s;
                }
            }
            // The sweep's first step wrote its z into rv1[l], which lies outside the block and
            // must be 0 again.
            rv1[l] = 0;
            rv1[k] = f;
            w[k] = x;
        }
    }
}

// Selection sort that moves the columns of v with their values. The matrix a is not passed in, so
// U's columns keep their old order and no longer match w.
void SortEigenDescending(std::vector<double>& w, Matrix1& v, std::int32_t n) {
    for (std::int32_t i = 1; i < n; ++i) {
        std::int32_t k = i;
        double p = w[i];
        for (std::int32_t j = i + 1; j <= n; ++j) {
            // With >= the last of several equal values is chosen: w = (5, 5) still swaps the two
            // columns of v.
            if (w[j] >= p) {
                k = j;
                p = w[j];
            }
        }
        if (k != i) {
            w[k] = w[i];
            w[i] = p;
            for (std::int32_t j = 1; j <= n; ++j) std::swap(v(j, i), v(j, k));
        }
    }
}

}  // namespace korvane::numeric
