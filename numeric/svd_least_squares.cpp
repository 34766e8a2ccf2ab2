// svd_least_squares.cpp: weighted least squares through the library's singular value
// decomposition.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/svd_least_squares.h"

#include "numeric/numlib_routines.h"

namespace korvane::numeric {

// Fits a weighted linear model by decomposing the rows of x divided by sigma and solving for b
// from the factors. SvdSolve zeroes negligible singular values before back-substitution, because
// the other two functions drop a direction only when its w is exactly 0. The v and w it leaves are
// what SvdCovarianceMatrix takes, and u, v and w can be reused to solve for another y with the
// same sigma.
void SvdSolve(const std::vector<double>& x, const std::vector<double>& y,
              const std::vector<double>& sigma, std::int32_t m, std::int32_t n,
              std::vector<double>& b, std::vector<double>& u, std::vector<double>& v,
              std::vector<double>& w, std::vector<double>& fitted, std::vector<double>& resid,
              std::int32_t& fault) {
    const auto M = static_cast<std::size_t>(m);
    const auto N = static_cast<std::size_t>(n);
    u.assign(M * N, 0.0);
    v.assign(N * N, 0.0);
    w.assign(N, 0.0);
    b.assign(N, 0.0);
    fitted.assign(M, 0.0);
    resid.assign(M, 0.0);
    for (std::size_t i = 0; i < M; ++i) {
        const double r = 1.0 / sigma[i];
        // u holds the weighted matrix on entry to the decomposition and U afterwards; x stays
        // unweighted for the fitted values below.
        for (std::size_t j = 0; j < N; ++j) u[i + j * M] = r * x[i + j * M];
    }
    std::vector<double> work(N, 0.0);
    fault = 0;
    lib::SVD(&m, &m, &n, w.data(), u.data(), v.data(), &fault, work.data());
    double wmax = N > 0 ? w[0] : 0.0;
    for (std::size_t j = 0; j < N; ++j)
        if (w[j] > wmax) wmax = w[j];
    // The cutoff is relative to the largest value: with wmax = 1000, anything under about 1.1E-13
    // becomes 0.
    const double thresh = wmax * 1.11022302462516E-16;
    for (std::size_t j = 0; j < N; ++j)
        if (w[j] < thresh) w[j] = 0.0;
    // y goes in unweighted, since the back-substitution divides by sigma itself.
    SvdBackSubstitute(u, w, v, m, n, y, sigma, b);
    for (std::size_t i = 0; i < M; ++i) {
        double f = 0;
        for (std::size_t j = 0; j < N; ++j) f += b[j] * x[i + j * M];
        fitted[i] = f;
        resid[i] = y[i] - f;
    }
}

void SvdBackSubstitute(const std::vector<double>& u, const std::vector<double>& w,
                       const std::vector<double>& v, std::int32_t m, std::int32_t n,
                       const std::vector<double>& y, const std::vector<double>& sigma,
                       std::vector<double>& b) {
    const auto M = static_cast<std::size_t>(m);
    const auto N = static_cast<std::size_t>(n);
    std::vector<double> t(N, 0.0);
    for (std::size_t j = 0; j < N; ++j) {
        double s = 0;
        // A zero singular value leaves t[j] at 0 instead of dividing by it, which gives the
        // minimum-norm solution when columns are dependent.
        if (w[j] != 0) {
            for (std::size_t i = 0; i < M; ++i) s += (u[i + j * M] * y[i]) / sigma[i];
            s /= w[j];
        }
        t[j] = s;
    }
    b.assign(N, 0.0);
    for (std::size_t j = 0; j < N; ++j) {
        double s = 0;
        for (std::size_t jj = 0; jj < N; ++jj) s += v[j + jj * N] * t[jj];
        b[j] = s;
    }
}

void SvdCovarianceMatrix(const std::vector<double>& v, const std::vector<double>& w, std::int32_t n,
                         std::vector<double>& cov) {
    const auto N = static_cast<std::size_t>(n);
    std::vector<double> q(N, 0.0);
    // For w = (2, 0), q = (0.25, 0): a dropped direction adds no variance.
    for (std::size_t k = 0; k < N; ++k) q[k] = w[k] != 0 ? 1.0 / (w[k] * w[k]) : 0.0;
    cov.assign(N * N, 0.0);
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = i; j < N; ++j) {
            double s = 0;
            for (std::size_t k = 0; k < N; ++k) s += v[i + k * N] * v[j + k * N] * q[k];
            cov[i + j * N] = s;
            // Mirroring the upper triangle makes cov exactly symmetric.
            cov[j + i * N] = s;
        }
}

}  // namespace korvane::numeric
