// least_squares_qr.cpp: linear least squares by Householder triangularisation.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: the coefficients minimising ||y - b0 - X b||, the rank of X and its aliased
//           columns, and the residual sum of squares as the squared norm of the part of Q'y
//           beyond the rank (what R's lm() reads its residual off).
// Method:   Householder reflections applied column by column in the given order (Golub and
//           Van Loan, Matrix Computations, 4th ed., 5.2.2 and 5.3.3; the limited pivoting of
//           LINPACK's dqrdc2 as R uses it, an aliased column stepping aside), then back
//           substitution on the kept columns.
// Special cases: no observations or no kept column leave every coefficient 0 and the
//           residual the (centred) response's squares; more columns than observations leave
//           the later ones aliased.
#include "numeric/least_squares_qr.h"

#include <cmath>
#include <limits>

#include "numeric/shifted_sums.h"

namespace korvane::numeric {

namespace {

// The 2-norm of v[0..n) by scaled sums (LAPACK's dnrm2): no square overflows or underflows.
double Norm(const double* v, size_t n) {
    double scale = 0, ssq = 1;
    for (size_t i = 0; i < n; ++i) {
        if (v[i] == 0) continue;
        const double a = std::fabs(v[i]);
        if (scale < a) {
            ssq = 1 + ssq * (scale / a) * (scale / a);
            scale = a;
        } else {
            ssq += (a / scale) * (a / scale);
        }
    }
    return scale * std::sqrt(ssq);
}

// x less a value of its own (its first), then less the two-pass mean of the differences;
// mean receives the mean of x.
std::vector<double> Centred(const std::vector<double>& x, size_t n, double& mean) {
    std::vector<double> c(n, 0.0);
    mean = 0;
    if (n == 0) return c;
    const double shift = x[0];
    const auto visit = [&x, n](auto&& f) {
        for (size_t i = 0; i < n; ++i) f(x[i]);
    };
    const double m = ShiftedMean(visit, shift);
    for (size_t i = 0; i < n; ++i) c[i] = (x[i] - shift) - m;
    mean = shift + m;
    return c;
}

}  // namespace

LeastSquaresQrFit FitLeastSquaresQr(const std::vector<std::vector<double>>& columns,
                                    const std::vector<double>& y, bool intercept) {
    LeastSquaresQrFit fit;
    const size_t n = y.size(), p = columns.size();
    fit.aliased.assign(p, true);
    fit.coefficients.assign(p, 0.0);
    double yMean = 0;
    std::vector<double> r = intercept ? Centred(y, n, yMean) : y;
    // The design column by column, each column's own norm the scale of its rounding.
    std::vector<double> a(n * p, 0.0), own(p, 0.0), means(p, 0.0);
    for (size_t j = 0; j < p; ++j) {
        own[j] = Norm(columns[j].data(), n);
        const std::vector<double> c = intercept ? Centred(columns[j], n, means[j]) : columns[j];
        for (size_t i = 0; i < n; ++i) a[j * n + i] = c[i];
    }
    const double rounding =
        double(n) * double(p + (intercept ? 1 : 0)) * std::numeric_limits<double>::epsilon();
    std::vector<size_t> kept;
    size_t k = 0;  // the row the next reflection starts at
    for (size_t j = 0; j < p && k < n; ++j) {
        double* c = &a[j * n];
        const double norm = Norm(c + k, n - k);
        // Not above rounding (or not a number): a combination of the columns kept so far.
        if (!(norm > rounding * own[j])) continue;
        // The reflection taking c[k..] to beta e_k, its vector v (v_k = 1) stored below c[k];
        // beta takes the sign opposite to c[k], so that alpha - beta adds magnitudes.
        const double alpha = c[k];
        const double beta = alpha >= 0 ? -norm : norm;
        const double tau = (beta - alpha) / beta, scale = 1 / (alpha - beta);
        for (size_t i = k + 1; i < n; ++i) c[i] *= scale;
        c[k] = beta;
        const auto reflect = [c, k, n, tau](double* w) {
            double d = w[k];
            for (size_t i = k + 1; i < n; ++i) d += c[i] * w[i];
            d *= tau;
            w[k] -= d;
            for (size_t i = k + 1; i < n; ++i) w[i] -= d * c[i];
        };
        for (size_t later = j + 1; later < p; ++later) reflect(&a[later * n]);
        reflect(r.data());
        kept.push_back(j);
        fit.aliased[j] = false;
        ++k;
    }
    fit.rank = int32_t(k);
    // R b = (Q'y)[0..k) on the kept columns, from the last.
    for (size_t m = k; m-- > 0;) {
        double s = r[m];
        for (size_t later = m + 1; later < k; ++later)
            s -= a[kept[later] * n + m] * fit.coefficients[kept[later]];
        fit.coefficients[kept[m]] = s / a[kept[m] * n + m];
    }
    const double tail = n > k ? Norm(r.data() + k, n - k) : 0.0;
    fit.residualSS = tail * tail;
    fit.residualDf = int64_t(n) - int64_t(k) - (intercept ? 1 : 0);
    if (intercept) {
        // b0 = mean(y) - sum b_j mean(x_j).
        double b0 = yMean;
        for (size_t j = 0; j < p; ++j) b0 -= fit.coefficients[j] * means[j];
        fit.intercept = b0;
    }
    return fit;
}

}  // namespace korvane::numeric
