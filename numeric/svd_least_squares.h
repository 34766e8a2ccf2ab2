// svd_least_squares.h: weighted least squares through the numeric library's singular value
// decomposition, the fallback when the QR fit fails.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_NUMERIC_SVD_LEAST_SQUARES_H
#define KORVANE_NUMERIC_SVD_LEAST_SQUARES_H

#include <cstdint>
#include <vector>

namespace korvane::numeric {

// Matrices are stored column by column: X and U m x n (element (i, j) at i + j m, 0-based),
// V and cov n x n. Vectors are 0-based. Row i of the problem is divided by sigma[i].

// Fills U, V, w (singular values below wmax x 2^-53(1 + 14 x 2^-52) set to 0), b, fitted and
// resid; fault is the library's convergence fault (0 or the position that failed), and the
// outputs are computed whatever it is.
void SvdSolve(const std::vector<double>& x, const std::vector<double>& y,
              const std::vector<double>& sigma, std::int32_t m, std::int32_t n,
              std::vector<double>& b, std::vector<double>& u, std::vector<double>& v,
              std::vector<double>& w, std::vector<double>& fitted, std::vector<double>& resid,
              std::int32_t& fault);

// b = V diag(1/w) U^T (y / sigma), zero singular values contributing nothing.
void SvdBackSubstitute(const std::vector<double>& u, const std::vector<double>& w,
                       const std::vector<double>& v, std::int32_t m, std::int32_t n,
                       const std::vector<double>& y, const std::vector<double>& sigma,
                       std::vector<double>& b);

// cov = V diag(1/w^2) V^T, the unscaled covariance of the coefficients.
void SvdCovarianceMatrix(const std::vector<double>& v, const std::vector<double>& w, std::int32_t n,
                         std::vector<double>& cov);

}  // namespace korvane::numeric

#endif  // KORVANE_NUMERIC_SVD_LEAST_SQUARES_H
