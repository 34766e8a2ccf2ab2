// triangular_matrix.cpp: triangular solve and inverse (MXINV), Cholesky factorisation (MXFAC).
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: MXINV solves R x = b or R' x = b for upper-triangular R, tolerating zero diagonal
//           elements (the rows of dropped regressors), and can form R^-1. MXFAC factors a
//           symmetric non-negative definite A as R'R with R upper triangular and counts the
//           positive pivots.
// Method:   back and forward substitution; the inverse by the column sweep
//           R^-1(1..j-1, j) = -R^-1(1..j-1, 1..j-1) R(1..j-1, j) / R(j,j) done as rank-one
//           updates; MXFAC is the column-oriented Cholesky (Cholesky-Banachiewicz by columns)
//           with a relative pivot tolerance and a zero row at each zero pivot.
// Accuracy: backward stable substitution, a few eps times the condition number of R.
// Special cases: a zero diagonal element with non-zero elements to its right stops MXINV with
//           IFAULT 5; an inconsistent right-hand side at a zero diagonal element gives its
//           component 0 and IFAULT 1 (R x = b) or 2 (R' x = b); MXFAC gives IFAULT 1 for TOL
//           outside [0, 1] and 2 for a negative pivot or an inconsistent off-diagonal element,
//           the factor being complete all the same. A non-zero IFAULT on entry does nothing.
#include "numlib/triangular_matrix.h"

#include <cmath>
#include <cstddef>

#include "numlib/korvane.h"
#include "numlib/linear_algebra_kernels.h"
#include "numlib/numlib_internal.h"

namespace korvane::numlib {

namespace {

inline std::ptrdiff_t At(int32_t i, int32_t j, int32_t ld) {
    return i + static_cast<std::ptrdiff_t>(j) * ld;
}

}  // namespace

void TriangularSolveInverse(int32_t n, const double* r, int32_t ldr, int32_t nb, const double* b,
                            int32_t ldb, int32_t mode, int32_t* rank, double* sol, int32_t ldsol,
                            double* rinv, int32_t ldrinv, int32_t* ifault, double tol_factor) {
    if (*ifault != 0) return;
    for (int32_t j = 0; j < n; ++j) {
        if (r[At(j, j, ldr)] != 0.0) continue;
        for (int32_t k = j + 1; k < n; ++k) {
            if (r[At(j, k, ldr)] != 0.0) {
                *ifault = 5;
                return;
            }
        }
    }
    int32_t nonzero = 0;
    for (int32_t j = 0; j < n; ++j)
        if (r[At(j, j, ldr)] != 0.0) ++nonzero;
    *rank = nonzero;

    const int32_t one = 1;
    for (int32_t c = 0; c < nb; ++c)
        blas::dcopy_(&n, b + At(0, c, ldb), &one, sol + At(0, c, ldsol), &one);

    const bool upper_solve = mode == 1 || mode == 3;
    const bool transposed_solve = mode == 2 || mode == 4;
    for (int32_t c = 0; c < nb; ++c) {
        double* x = sol + At(0, c, ldsol);
        if (upper_solve) {
            if (nonzero == n) {
                Sutrs('n', n, r, ldr, x);
                continue;
            }
            for (int32_t i = n - 1; i >= 0; --i) {
                const double d = r[At(i, i, ldr)];
                if (d == 0.0) {
                    // A dropped row: its component must already be zero to be consistent.
                    if (x[i] != 0.0) *ifault = 1;
                    x[i] = 0.0;
                    continue;
                }
                x[i] /= d;
                const double minus_xi = -x[i];
                blas::daxpy_(&i, &minus_xi, r + At(0, i, ldr), &one, x, &one);
            }
        } else if (transposed_solve) {
            if (nonzero == n) {
                Sutrs('t', n, r, ldr, x);
                continue;
            }
            for (int32_t i = 0; i < n; ++i) {
                const double* col = r + At(0, i, ldr);
                const double s = x[i] - blas::ddot_(&i, col, &one, x, &one);
                if (r[At(i, i, ldr)] == 0.0) {
                    // The residual must vanish to rounding relative to the terms that formed it.
                    if (std::fabs(s) > 200.0 * tol_factor * (AbsProd(i, col, x) + std::fabs(x[i])))
                        *ifault = 2;
                    x[i] = 0.0;
                } else {
                    x[i] = s / r[At(i, i, ldr)];
                }
            }
        }
    }

    if (mode != 3 && mode != 4) return;
    for (int32_t j = 0; j < n; ++j)
        for (int32_t i = 0; i <= j; ++i) rinv[At(i, j, ldrinv)] = r[At(i, j, ldr)];
    for (int32_t j = 0; j < n; ++j) {
        double& d = rinv[At(j, j, ldrinv)];
        const int32_t rest = n - j - 1;
        if (d == 0.0) {
            Dset(j + 1, 0.0, rinv + At(0, j, ldrinv), 1);
            Dset(rest, 0.0, rinv + At(j, j + 1, ldrinv), ldrinv);
            continue;
        }
        d = 1.0 / d;
        const double minus_d = -d;
        blas::dscal_(&j, &minus_d, rinv + At(0, j, ldrinv), &one);
        if (rest > 0) {
            Dger(j, rest, 1.0, rinv + At(0, j, ldrinv), 1, rinv + At(j, j + 1, ldrinv), ldrinv,
                 rinv + At(0, j + 1, ldrinv), ldrinv);
            const double djj = d;
            blas::dscal_(&rest, &djj, rinv + At(j, j + 1, ldrinv), &ldrinv);
        }
    }
    for (int32_t j = 0; j < n; ++j)
        for (int32_t i = j + 1; i < n; ++i) rinv[At(i, j, ldrinv)] = 0.0;
}

}  // namespace korvane::numlib

extern "C" void MXINV(const int32_t* n, const double* r, const int32_t* ldr, const int32_t* nb,
                      const double* b, const int32_t* ldb, const int32_t* mode, int32_t* rank,
                      double* sol, const int32_t* ldsol, double* rinv, const int32_t* ldrinv,
                      int32_t* ifault) {
    // The published factor of this routine's tolerance, kept as it is (slightly above eps).
    constexpr double kTolFactor = 2.22096e-16;
    korvane::numlib::TriangularSolveInverse(*n, r, *ldr, *nb, b, *ldb, *mode, rank, sol, *ldsol,
                                            rinv, *ldrinv, ifault, kTolFactor);
}

extern "C" void MXFAC(const int32_t* n, const double* a, const int32_t* lda, const double* tol,
                      int32_t* rank, double* r, const int32_t* ldr, int32_t* ifault) {
    using korvane::numlib::At;
    if (*tol < 0.0 || *tol > 1.0 || std::isnan(*tol)) *ifault = 1;
    if (*ifault != 0) return;
    const int32_t nn = *n;
    const int32_t la = *lda;
    const int32_t lr = *ldr;
    const double t_rel = *tol;
    for (int32_t j = 0; j < nn; ++j)
        for (int32_t i = 0; i <= j; ++i) r[At(i, j, lr)] = a[At(i, j, la)];
    int32_t positive = 0;
    bool failed = false;
    for (int32_t j = 0; j < nn; ++j) {
        // R may be A itself: column j of A below its diagonal position is not yet overwritten
        // while column j is worked on, so A(j,j) is read from the copy.
        const double ajj = r[At(j, j, lr)];
        const double t = t_rel * std::sqrt(std::fabs(ajj));
        double q = 0.0;
        for (int32_t i = 0; i < j; ++i) {
            double s = r[At(i, j, lr)];
            for (int32_t k = 0; k < i; ++k) s -= r[At(k, i, lr)] * r[At(k, j, lr)];
            if (r[At(i, i, lr)] == 0.0) {
                r[At(i, j, lr)] = 0.0;
                // At a zero pivot the element must vanish to within the tolerance scaled by the
                // length of the column that formed it.
                if (!failed && korvane::numlib::Snrm2(i, r + At(0, i, lr)) * t < std::fabs(s))
                    failed = true;
            } else {
                r[At(i, j, lr)] = s / r[At(i, i, lr)];
                q += r[At(i, j, lr)] * r[At(i, j, lr)];
            }
        }
        double d = ajj - q;
        if (std::fabs(d) <= t_rel * std::fabs(ajj)) {
            d = 0.0;  // within the tolerance of cancellation: a rank deficiency, not a failure
        } else if (d > 0.0) {
            ++positive;
        } else {
            d = 0.0;
            failed = true;
        }
        r[At(j, j, lr)] = std::sqrt(d);
    }
    *rank = positive;
    if (failed) *ifault = 2;
    for (int32_t j = 0; j < nn; ++j)
        for (int32_t i = j + 1; i < nn; ++i) r[At(i, j, lr)] = 0.0;
}
