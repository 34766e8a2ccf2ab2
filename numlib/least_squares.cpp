// least_squares.cpp: least squares by weighted plane rotations (GLSQR, GLSR), the triangular
// solve that finishes a fit (DUTLSI) and the covariance of the coefficients (RCOVARB).
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: GLSQR accumulates rows (with frequencies and weights, in several calls, removable)
//           into an upper-triangular factor R and rotated responses B, drops linearly dependent
//           regressors and solves for the coefficients; GLSR is a one-call fit of one response.
//           DUTLSI solves R x = b or R' x = b (and forms R^-1) like MXINV with an eps-based
//           tolerance; RCOVARB forms S2 (R'R)^-1 from the returned factor.
// Method:   square-root-free (modified) Givens rotations of Gentleman, "Least squares
//           computations by Givens transformations without square roots", J. Inst. Maths Applics
//           12 (1973) 329-336, constructed and applied by BLAS DROTMG/DROTM (Lawson, Hanson,
//           Kincaid and Krogh, ACM TOMS 5 (1979) 308-323); optional centring by running weighted
//           means (Welford-type updating); removal by rotations with negative weight
//           (downdating). Rank detection compares each column's unexplained part with 100 eps
//           times its length. The covariance is T T' with T = R^-1.
// Accuracy: the rotations are backward stable; on the NIST StRD Longley data (condition
//           number about 5e9) the coefficients agree with the certified values within 420 eps
//           and SSRES within 45 eps, with or without centring; R's lm agrees within 20 eps on
//           well-conditioned data. Downdating loses accuracy in proportion to the condition of
//           the remaining rows.
// Special cases: a non-zero IFAULT on entry does nothing. Rows with a missing (or NaN)
//           regressor, response, frequency or weight are skipped and counted in NMISS; a zero
//           frequency skips the row; a zero weight counts the row in DFERR, XLO and XHI only.
//           A negative frequency or weight stops the call at that row with IFAULT 2/3 or 5/6.
//           Removing a row that holds a regressor's minimum or maximum sets IFAULT 10 or 11.
//           DFERR <= 0 after the fit sets IFAULT 12. GLSR reports 99 when a column is dropped.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "numlib/korvane.h"
#include "numlib/linear_algebra_kernels.h"
#include "numlib/numlib_internal.h"
#include "numlib/triangular_matrix.h"

namespace {

using korvane::numlib::kEps;
using korvane::numlib::kMissingValue;
namespace blas = korvane::numlib::blas;

constexpr int32_t kOne = 1;

// (100 eps)^2: a column whose part unexplained by the earlier columns has squared length at
// most this fraction of its own squared length is taken as linearly dependent.
constexpr double kDependenceRatio = 4.930380657631324e-28;

// A missing data value. NaN counts as missing too, so that it can never spread into the factor.
bool Disnan(double v) { return v == kMissingValue || std::isnan(v); }

// The smallest 1-based k in [i, n] with v(k) missing, 0 when none.
int32_t Ixnan(int32_t n, const double* v, int32_t i) {
    if (n < 0) return 0;
    for (int32_t k = i; k <= n; ++k)
        if (Disnan(v[k - 1])) return k;
    return 0;
}

// Sum of x(i) y(i) z(i) over n elements with BLAS-style strides.
double Dxyz(int32_t n, const double* x, int32_t incx, const double* y, int32_t incy,
            const double* z, int32_t incz) {
    if (n < 1) return 0.0;
    std::ptrdiff_t ix = incx >= 0 ? 0 : -static_cast<std::ptrdiff_t>(n - 1) * incx;
    std::ptrdiff_t iy = incy >= 0 ? 0 : -static_cast<std::ptrdiff_t>(n - 1) * incy;
    std::ptrdiff_t iz = incz >= 0 ? 0 : -static_cast<std::ptrdiff_t>(n - 1) * incz;
    double sum = 0.0;
    for (int32_t i = 0; i < n; ++i, ix += incx, iy += incy, iz += incz)
        sum += x[ix] * y[iy] * z[iz];
    return sum;
}

enum class RowCode { kUse = 0, kZeroFrequency = 1, kMissing = 2, kStop = 3 };

// Frequency and weight of row i (1-based) of X; sign is -1 when the row is being removed.
RowCode Dc1wfr(int32_t phase, const double* x, int32_t ldx, int32_t i, int32_t sign, int32_t fcol,
               int32_t wcol, int32_t* nmiss, double* freq, double* wt, int32_t* ifault) {
    auto cell = [&](int32_t col) {
        return x[(i - 1) + static_cast<std::ptrdiff_t>(col - 1) * ldx];
    };
    RowCode code = RowCode::kUse;
    *freq = 1.0;
    *wt = 1.0;
    if (fcol >= 1) {
        *freq = cell(fcol);
        if (Disnan(*freq)) {
            code = RowCode::kMissing;
            *nmiss += sign;
        } else if (*freq == 0.0) {
            return RowCode::kZeroFrequency;
        }
    }
    if (wcol >= 1) {
        *wt = cell(wcol);
        // A row with both missing counts once.
        if (Disnan(*wt) && code != RowCode::kMissing) {
            code = RowCode::kMissing;
            *nmiss += sign;
        }
    }
    if (!Disnan(*freq) && *freq < 0.0) {
        *ifault = phase <= 0 ? 3 : 2;
        return RowCode::kStop;
    }
    if (sign == -1) *freq = -*freq;  // removal is accumulation with negative frequency
    if (!Disnan(*wt) && *wt < 0.0) {
        *ifault = phase <= 0 ? 6 : 5;
        return RowCode::kStop;
    }
    return code;
}

}  // namespace

extern "C" void GLSQR(const int32_t* phase_in, const int32_t* inter_in, const int32_t* centre_in,
                      const int32_t* nrows, const int32_t* ncols, const double* x,
                      const int32_t* ldx_in, const int32_t* nx_in, const int32_t* xcols,
                      const int32_t* ny_in, const int32_t* ycols, const int32_t* fcol,
                      const int32_t* wcol, double* b, const int32_t* ldb_in, double* r,
                      const int32_t* ldr_in, double* scale, int32_t* rank, double* dferr,
                      double* ssres, int32_t* nmiss, double* xlo, double* xhi, double* work,
                      int32_t* ifault) {
    if (*ifault != 0) return;
    const int32_t phase = *phase_in;
    const int32_t inter = *inter_in;
    const bool centre = *centre_in != 0;
    const int32_t nx = std::abs(*nx_in);
    const int32_t ny = std::abs(*ny_in);
    const int32_t ncoef = inter + nx;
    const int32_t ldx = *ldx_in;
    const std::ptrdiff_t ldb = *ldb_in;
    const std::ptrdiff_t ldr = *ldr_in;
    const int32_t ldb32 = *ldb_in;
    const int32_t ldr32 = *ldr_in;
    // 1-based accessors.
    auto R = [&](int32_t i, int32_t j) -> double& { return r[(i - 1) + (j - 1) * ldr]; };
    auto B = [&](int32_t i, int32_t j) -> double& { return b[(i - 1) + (j - 1) * ldb]; };
    auto X = [&](int32_t i, int32_t j) {
        return x[(i - 1) + static_cast<std::ptrdiff_t>(j - 1) * ldx];
    };
    double* const resp = work + ncoef;  // the responses of the current row

    if (phase <= 1) {
        for (int32_t j = 1; j <= ncoef; ++j) korvane::numlib::Dset(ncoef, 0.0, &R(1, j), 1);
        for (int32_t j = 1; j <= ny; ++j) korvane::numlib::Dset(ncoef, 0.0, &B(1, j), 1);
        korvane::numlib::Dset(ncoef, 1.0, scale, 1);
        korvane::numlib::Dset(ncoef, kMissingValue, xlo, 1);
        korvane::numlib::Dset(ncoef, kMissingValue, xhi, 1);
        *dferr = 0.0;
        *ssres = 0.0;
        *nmiss = 0;
    }

    const int32_t sign = *nrows < 0 ? -1 : 1;
    const int32_t count = std::abs(*nrows);
    double param[5];
    for (int32_t i = 1; i <= count; ++i) {
        double freq = 1.0;
        double wt = 1.0;
        const RowCode code =
            Dc1wfr(phase, x, ldx, i, sign, *fcol, *wcol, nmiss, &freq, &wt, ifault);
        if (code == RowCode::kStop) return;
        if (code != RowCode::kUse) continue;

        if (inter == 1) work[0] = 1.0;
        for (int32_t k = 1; k <= nx; ++k) work[inter + k - 1] = X(i, *nx_in > 0 ? xcols[k - 1] : k);
        if (Ixnan(ncoef, work, inter + 1) != 0) {
            *nmiss += sign;
            continue;
        }
        for (int32_t k = 1; k <= ny; ++k)
            resp[k - 1] = X(i, *ny_in > 0 ? ycols[k - 1] : *ncols - ny + k);
        if (Ixnan(ny, resp, 1) != 0) {
            *nmiss += sign;
            continue;
        }
        *dferr += freq;

        if (sign > 0) {
            if (xlo[0] == kMissingValue) {
                for (int32_t j = 0; j < ncoef; ++j) xlo[j] = xhi[j] = work[j];
            }
            for (int32_t j = 0; j < ncoef; ++j) {
                if (work[j] < xlo[j]) xlo[j] = work[j];
                if (work[j] > xhi[j]) xhi[j] = work[j];
            }
        } else {
            // A running extreme cannot be taken back: the caller is told, the row goes anyway.
            for (int32_t j = inter; j < ncoef; ++j) {
                if (work[j] == xlo[j]) *ifault = 10;
                if (work[j] == xhi[j]) *ifault = 11;
            }
        }
        if (wt == 0.0) continue;
        double w = wt * freq;

        int32_t first = 1;
        if (centre) {
            first = 2;
            const double w0 = R(1, 1);
            R(1, 1) += w;
            for (int32_t k = 2; k <= ncoef; ++k) R(1, k) += w * work[k - 1];
            for (int32_t c = 1; c <= ny; ++c) B(1, c) += w * resp[c - 1];
            if (R(1, 1) == 0.0) continue;
            scale[0] = 1.0 / R(1, 1);
            for (int32_t k = 2; k <= ncoef; ++k) work[k - 1] -= R(1, k) * scale[0];
            for (int32_t c = 1; c <= ny; ++c) resp[c - 1] -= B(1, c) * scale[0];
            if (w0 == 0.0) continue;  // the first row is all mean: nothing left to rotate
            // Deviations from the new mean carry weight w * W_new / W_old.
            w = w * R(1, 1) / w0;
        }
        for (int32_t j = first; j <= ncoef; ++j) {
            blas::drotmg_(&scale[j - 1], &w, &R(j, j), &work[j - 1], param);
            blas::drotm_(&ny, &B(j, 1), &ldb32, resp, &kOne, param);
            if (j < ncoef) {
                const int32_t len = ncoef - j;
                blas::drotm_(&len, &R(j, j + 1), &ldr32, &work[j], &kOne, param);
            }
        }
        // What the rotations leave of the first response is its residual, with weight w.
        if (ny >= 1) *ssres += w * resp[0] * resp[0];
    }

    if (phase != 0 && phase != 3) return;

    // Final phase: rank detection.
    int32_t constants = 0;
    for (int32_t j = 1; j <= ncoef; ++j) {
        bool drop = false;
        if (xlo[j - 1] == xhi[j - 1]) {
            if (xlo[j - 1] == 0.0) {
                drop = true;
            } else {
                ++constants;
                drop = constants > 1;  // only the first constant column carries the level
            }
        } else if (j > inter + 1) {
            const double length =
                Dxyz(j - inter, &scale[inter], 1, &R(inter + 1, j), 1, &R(inter + 1, j), 1);
            drop = scale[j - 1] * R(j, j) * R(j, j) <= kDependenceRatio * length;
        }
        if (!drop) continue;
        // Rotate row j into the rows below it, so the factor loses the column's information.
        for (int32_t k = j + 1; k <= ncoef; ++k) {
            blas::drotmg_(&scale[k - 1], &scale[j - 1], &R(k, k), &R(j, k), param);
            blas::drotm_(&ny, &B(k, 1), &ldb32, &B(j, 1), &ldb32, param);
            if (k < ncoef) {
                const int32_t len = ncoef - k;
                blas::drotm_(&len, &R(k, k + 1), &ldr32, &R(j, k + 1), &ldr32, param);
            }
        }
        if (ny >= 1) *ssres += scale[j - 1] * B(j, 1) * B(j, 1);
        for (int32_t c = 1; c <= ny; ++c) B(j, c) = 0.0;
        for (int32_t k = j; k <= ncoef; ++k) R(j, k) = 0.0;
    }

    // Solve R b = B over the original B; the scale factors cancel from both sides.
    korvane::numlib::TriangularSolveInverse(ncoef, r, ldr32, ny, b, ldb32, 1, rank, b, ldb32, r,
                                            ldr32, ifault, kEps);
    *dferr -= *rank;
    if (*dferr <= 0.0) *ifault = 12;

    // Fold the scale factors into R: the ordinary factor with a non-negative diagonal.
    for (int32_t i = 1; i <= ncoef; ++i) {
        double s = std::sqrt(scale[i - 1]);
        if (R(i, i) < 0.0) s = -s;
        const int32_t len = ncoef - i + 1;
        blas::dscal_(&len, &s, &R(i, i), &ldr32);
        scale[i - 1] = 1.0;
    }
}

extern "C" void GLSR(const int32_t* nobs, const double* y, const int32_t* ncol, const double* x,
                     const int32_t* ldx, const int32_t* inter, double* b, double* sstot,
                     double* ssres, int32_t* ifault) {
    *ifault = (*inter == 0 || *inter == 1) ? 0 : 1;
    const int32_t ncoef = *ncol + *inter;
    if (ncoef <= 0) *ifault = 2;
    if (*ifault != 0) return;

    const std::size_t factor_size = static_cast<std::size_t>(ncoef) * ncoef;
    const std::size_t work_size = 5 * static_cast<std::size_t>(*ncol) + 4 * *inter + 2;
    double* factor = new (std::nothrow) double[factor_size];
    double* vec = new (std::nothrow) double[work_size];
    if (factor == nullptr || vec == nullptr) {
        delete[] factor;
        delete[] vec;
        *ifault = 3;
        return;
    }
    // The checks of the fit's dimensions; a later one overrides an earlier one.
    if (*nobs < 1) *ifault = 4;
    if (*nobs > *ldx) *ifault = 5;
    if (*ifault == 0) {
        double* row = vec;
        double* scale = row + *ncol + 1;
        double* xlo = scale + ncoef;
        double* xhi = xlo + ncoef;
        double* work = xhi + ncoef;
        const int32_t ncols = *ncol + 1;
        const int32_t nx = -*ncol;
        const int32_t ny = -1;
        const int32_t zero = 0, one = 1, two = 2, three = 3;
        const int32_t ldb = ncoef;
        int32_t rank = 0;
        int32_t nmiss = 0;
        double dferr = 0.0;
        GLSQR(&one, inter, inter, &zero, &ncols, row, &one, &nx, nullptr, &ny, nullptr, &zero,
              &zero, b, &ldb, factor, &ldb, scale, &rank, &dferr, ssres, &nmiss, xlo, xhi, work,
              ifault);
        for (int32_t i = 0; i < *nobs; ++i) {
            for (int32_t j = 0; j < *ncol; ++j)
                row[j] = x[i + static_cast<std::ptrdiff_t>(j) * *ldx];
            row[*ncol] = y[i];
            GLSQR(&two, inter, inter, &one, &ncols, row, &one, &nx, nullptr, &ny, nullptr, &zero,
                  &zero, b, &ldb, factor, &ldb, scale, &rank, &dferr, ssres, &nmiss, xlo, xhi, work,
                  ifault);
        }
        // The total sum of squares: the residual plus what the regressors after the intercept
        // explain, read off the rotated responses before any column is dropped.
        double explained = 0.0;
        for (int32_t k = *inter; k < ncoef; ++k) explained += scale[k] * b[k] * b[k];
        *sstot = *ssres + explained;
        GLSQR(&three, inter, inter, &zero, &ncols, row, &one, &nx, nullptr, &ny, nullptr, &zero,
              &zero, b, &ldb, factor, &ldb, scale, &rank, &dferr, ssres, &nmiss, xlo, xhi, work,
              ifault);
        if (rank < ncoef) *ifault = 99;
    }
    delete[] factor;
    delete[] vec;
}

extern "C" void DUTLSI(const int32_t* n, const double* r, const int32_t* ldr, const int32_t* nb,
                       const double* b, const int32_t* ldb, const int32_t* mode, int32_t* rank,
                       double* sol, const int32_t* ldsol, double* rinv, const int32_t* ldrinv,
                       int32_t* ifault) {
    korvane::numlib::TriangularSolveInverse(*n, r, *ldr, *nb, b, *ldb, *mode, rank, sol, *ldsol,
                                            rinv, *ldrinv, ifault, kEps);
}

extern "C" void RCOVARB(const int32_t* n_in, const double* r, const int32_t* ldr, const double* s2,
                        double* cov, const int32_t* ldcov_in, int32_t* ifault) {
    if (*ifault != 0) return;
    const int32_t n = *n_in;
    const int32_t nb = 0;
    const int32_t mode = 3;
    int32_t rank = 0;
    double unused = 0.0;  // no right-hand sides: the solution arguments are never touched
    const int32_t one = 1;
    MXINV(n_in, r, ldr, &nb, &unused, &one, &mode, &rank, &unused, &one, cov, ldcov_in, ifault);
    if (*ifault != 0) return;
    const std::ptrdiff_t ld = *ldcov_in;
    auto C = [&](int32_t i, int32_t j) -> double& { return cov[(i - 1) + (j - 1) * ld]; };
    // T T' in place over the upper triangle of T = R^-1, one column of T at a time.
    for (int32_t j = 1; j <= n; ++j) {
        const double tjj = C(j, j);
        if (tjj <= 0.0) {
            korvane::numlib::Dset(j, 0.0, &C(1, j), 1);
            continue;
        }
        for (int32_t k = 1; k < j; ++k) {
            const double tkj = C(k, j);
            blas::daxpy_(&k, &tkj, &C(1, j), &one, &C(1, k), &one);
        }
        blas::dscal_(&j, &tjj, &C(1, j), &one);
    }
    for (int32_t j = 1; j <= n; ++j) blas::dscal_(&j, s2, &C(1, j), &one);
    for (int32_t j = 1; j <= n; ++j)
        for (int32_t i = j + 1; i <= n; ++i) C(i, j) = C(j, i);
}
