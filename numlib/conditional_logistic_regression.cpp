// conditional_logistic_regression.cpp: conditional logistic regression for matched sets
// (CLMAIN) by Newton-Raphson on the exact conditional likelihood.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: the conditional log-likelihood, score and information of matched case-control sets
//           (m cases, any number of controls per set), Newton steps on the coefficients, and the
//           inverse information (the covariance) at the last evaluated point.
// Method:   the likelihood of a set is 1 / B(m) for covariates centred on the set's cases,
//           B(m) the elementary symmetric sum of order m of exp(beta'x); B and its first and
//           second derivatives come from the recursion of Gail, Lubin and Rubinstein,
//           "Likelihood calculations for matched case-control studies and survival studies with
//           tied death times", Biometrika 68 (1981) 703-707, at cost (N - m + 1) m per set
//           rather than C(N, m). Each Newton system is solved by the packed Cholesky routines
//           DPPTRF/DPPTRS of LAPACK and the covariance formed by DPPTRI.
// Accuracy: fully converged, agrees with R's survival::clogit(method = "exact") (survival
//           3.5) within 20 eps in coefficients, log-likelihood and covariance; at fixed
//           coefficients within 2 eps of a brute-force sum over all case subsets.
// Special cases: sets without cases or without controls are skipped (their columns still
//           passed over). IFAULT 4: a weight would overflow (exp beyond the largest double);
//           5: the information is not positive definite; 6: MAXIT passes without convergence
//           (always for MAXIT = 1). IFAULT is otherwise left as the caller set it.
#include "numlib/conditional_logistic_regression.h"

#include <cmath>
#include <cstddef>

#include "numlib/gamma_function.h"
#include "numlib/korvane.h"
#include "numlib/numlib_internal.h"

namespace korvane::numlib {

void Howard(int32_t m, int32_t n, const double* w, const double* xs, int32_t ldx, int32_t p,
            double* b, double* db, double* d2b) {
    const std::ptrdiff_t npack = static_cast<std::ptrdiff_t>(p) * (p + 1) / 2;
    for (int32_t k = 0; k <= m; ++k) {
        b[k] = 0.0;
        for (int32_t a = 0; a < p; ++a) db[a + static_cast<std::ptrdiff_t>(k) * p] = 0.0;
        for (std::ptrdiff_t ab = 0; ab < npack; ++ab) d2b[ab + k * npack] = 0.0;
    }
    b[0] = 1.0;
    // Along diagonals: after diagonal l, B(k) is the sum of order k over members 1..l+k-1, so
    // level k - 1 is always one member behind level k and the recursion
    // B(k; j) = B(k; j-1) + w_j B(k-1; j-1) can update in place with k ascending.
    for (int32_t l = 1; l <= n - m + 1; ++l) {
        for (int32_t k = 1; k <= m; ++k) {
            const int32_t j = l + k - 1;
            const double wj = w[j - 1];
            const double* x = xs + static_cast<std::ptrdiff_t>(j - 1) * ldx;
            const double bprev = b[k - 1];
            const double* dprev = db + static_cast<std::ptrdiff_t>(k - 1) * p;
            double* dcur = db + static_cast<std::ptrdiff_t>(k) * p;
            const double* d2prev = d2b + (k - 1) * npack;
            double* d2cur = d2b + k * npack;
            std::ptrdiff_t ab = 0;
            for (int32_t bb = 0; bb < p; ++bb) {
                for (int32_t a = 0; a <= bb; ++a, ++ab) {
                    d2cur[ab] += wj * (d2prev[ab] + bprev * x[a] * x[bb] + x[bb] * dprev[a] +
                                       x[a] * dprev[bb]);
                }
            }
            for (int32_t a = 0; a < p; ++a) dcur[a] += wj * (dprev[a] + bprev * x[a]);
            b[k] += wj * bprev;
        }
    }
}

}  // namespace korvane::numlib

extern "C" void CLMAIN(const int32_t* nsets, const int32_t* ncase, const int32_t* ncont,
                       const int32_t* p_in, const double* x, const int32_t* ldx_in, double* logl,
                       double* beta, double* u, double* cov, double* wb, double* wd1, double* wd2,
                       double* we, const int32_t* maxit_in, const double* tol, int32_t* iter,
                       int32_t* ifault) {
    namespace nl = korvane::numlib;
    const int32_t p = *p_in;
    const int32_t ldx = *ldx_in;
    const int32_t maxit = *maxit_in;
    const std::ptrdiff_t npack = static_cast<std::ptrdiff_t>(p) * (p + 1) / 2;
    // -ln(smallest normal double): exp of anything at or above this would overflow B.
    constexpr double kOverflowBound = 708.3964185322641;
    const char upper = 'U';
    int32_t info = 0;
    double previous = 0.0;

    *iter = 0;
    for (;;) {
        ++*iter;
        *logl = 0.0;
        for (int32_t a = 0; a < p; ++a) u[a] = 0.0;
        for (std::ptrdiff_t ab = 0; ab < npack; ++ab) cov[ab] = 0.0;

        std::ptrdiff_t first_column = 0;
        for (int32_t s = 0; s < *nsets; ++s) {
            const int32_t m = ncase[s];
            const int32_t n = m + ncont[s];
            const double* xs = x + first_column * ldx;
            first_column += n;
            if (m < 1 || ncont[s] < 1) continue;
            double mean = 0.0;
            for (int32_t i = 0; i < n; ++i) {
                double eta = 0.0;
                for (int32_t a = 0; a < p; ++a)
                    eta += beta[a] * xs[a + static_cast<std::ptrdiff_t>(i) * ldx];
                we[i] = eta;
                mean += eta;
            }
            // Centre the linear predictors so that B(m) stays near 1: the mean, plus the share
            // of ln of the number of subsets that each of the m factors carries.
            const double c =
                mean / n + (nl::LogGamma(n) - nl::LogGamma(m) - nl::LogGamma(n - m)) / m;
            for (int32_t i = 0; i < n; ++i) {
                if (we[i] - c >= kOverflowBound) {
                    *ifault = 4;
                    return;
                }
                we[i] = std::exp(we[i] - c);
            }
            nl::Howard(m, n, we, xs, ldx, p, wb, wd1, wd2);
            const double bm = wb[m];
            const double* dbm = wd1 + static_cast<std::ptrdiff_t>(m) * p;
            const double* d2bm = wd2 + m * npack;
            *logl -= std::log(bm) + m * c;
            for (int32_t a = 0; a < p; ++a) u[a] -= dbm[a] / bm;
            std::ptrdiff_t ab = 0;
            for (int32_t bb = 0; bb < p; ++bb)
                for (int32_t a = 0; a <= bb; ++a, ++ab)
                    cov[ab] += d2bm[ab] / bm - (dbm[a] / bm) * (dbm[bb] / bm);
        }

        nl::blas::dpptrf_(&upper, p_in, cov, &info, 1);
        if (info > 0) {
            *ifault = 5;
            return;
        }
        if (maxit > 0) {
            const int32_t one = 1;
            for (int32_t a = 0; a < p; ++a) wd1[a] = u[a];
            nl::blas::dpptrs_(&upper, p_in, &one, cov, wd1, p_in, &info, 1);
            for (int32_t a = 0; a < p; ++a) beta[a] += wd1[a];
        }

        if (*iter == 1) {
            if (maxit >= 2) {
                previous = *logl;
                continue;
            }
            if (maxit == 1) *ifault = 6;
            break;
        }
        if (std::fabs(previous - *logl) <= (std::fabs(previous) + 1.0) * *tol) break;
        if (*iter >= maxit) {
            *ifault = 6;
            break;
        }
        previous = *logl;
    }
    nl::blas::dpptri_(&upper, p_in, cov, &info, 1);
    if (info > 0) *ifault = 5;
}
