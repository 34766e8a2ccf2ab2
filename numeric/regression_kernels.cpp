// regression_kernels.cpp: small numeric procedures shared by the regression analyses.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/regression_kernels.h"

namespace korvane::numeric {

void ComputeColumnMeanSd(const DataMatrix& x, std::int32_t n, std::int32_t r, double& mean,
                         double& stdev) {
    const auto& v = x[static_cast<std::size_t>(r)];
    double sum = 0;
    for (std::int32_t i = 0; i < n; ++i) sum += v[i];
    mean = sum / n;
    double s1 = 0, s2 = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        const double d = v[i] - mean;
        s1 += d;
        s2 += d * d;
    }
    // The s1 term takes out the rounding error of the computed mean.
    stdev = std::sqrt((s2 - s1 * s1 / n) / (n - 1));
}

void ComputeColumnCovariance(double& cov, double& corr, const DataMatrix& x, std::int32_t n,
                             std::int32_t i, std::int32_t j) {
    double mi = 0, si = 0, mj = 0, sj = 0;
    ComputeColumnMeanSd(x, n, i, mi, si);
    ComputeColumnMeanSd(x, n, j, mj, sj);
    const auto& xi = x[static_cast<std::size_t>(i)];
    const auto& xj = x[static_cast<std::size_t>(j)];
    double s = 0, di = 0, dj = 0;
    for (std::int32_t k = 0; k < n; ++k) {
        const double a = xi[k] - mi, b = xj[k] - mj;
        s += a * b;
        di += a;
        dj += b;
    }
    // As for the variances, the di dj term takes out the rounding error of the two means.
    s -= di * dj / n;
    corr = s / ((n - 1) * si * sj);
    cov = s / (n - 1);
}

void PredictionLimitHalfWidths(const std::vector<double>& x, const DataMatrix& c, std::int32_t k,
                               double mse, double t, double& meanHalfWidth,
                               double& predictionHalfWidth) {
    double h = 0;
    for (std::int32_t i = 0; i < k; ++i) {
        double inner = 0;
        for (std::int32_t j = 0; j < k; ++j) inner += c[i][j] * x[j];
        h += x[i] * inner;
    }
    meanHalfWidth = t * std::sqrt(h * mse);
    predictionHalfWidth = t * std::sqrt((1 + h) * mse);
}

void LagDifferences(const std::vector<double>& x, std::vector<double>& d, std::int32_t n,
                    std::int32_t lag, std::int32_t& count) {
    if (lag < 1) return;
    count = 0;
    for (std::int32_t t = lag; t < n; ++t) d[static_cast<std::size_t>(count++)] = x[t] - x[t - lag];
}

void ComputeDurbinWatson(const std::vector<double>& e, std::int32_t n, double& dw) {
    std::vector<double> d(static_cast<std::size_t>(n > 0 ? n : 0) + 1, 0.0);
    std::int32_t count = 0;
    LagDifferences(e, d, n, 1, count);
    double num = 0, den = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        num += d[i] * d[i];
        den += e[i] * e[i];
    }
    dw = num / den;
}

}  // namespace korvane::numeric
