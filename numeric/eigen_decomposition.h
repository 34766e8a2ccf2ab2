// eigen_decomposition.h: singular value decomposition (Golub-Reinsch) used for the eigen
// decomposition of covariance and correlation matrices, its hypotenuse and its sort.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_NUMERIC_EIGEN_DECOMPOSITION_H
#define KORVANE_NUMERIC_EIGEN_DECOMPOSITION_H

#include <cstdint>
#include <vector>

namespace korvane::numeric {

// Dense matrix addressed (row, column) from 1.
class Matrix1 {
public:
    Matrix1() = default;
    Matrix1(std::int32_t rows, std::int32_t cols)
        : rows_(rows), cols_(cols), data_(static_cast<std::size_t>(rows) * cols, 0.0) {}
    Matrix1(std::int32_t rows, std::int32_t cols, std::vector<double> rowMajor)
        : rows_(rows), cols_(cols), data_(std::move(rowMajor)) {}
    double& operator()(std::int32_t r, std::int32_t c) {
        return data_[static_cast<std::size_t>(r - 1) * cols_ + (c - 1)];
    }
    double operator()(std::int32_t r, std::int32_t c) const {
        return data_[static_cast<std::size_t>(r - 1) * cols_ + (c - 1)];
    }
    std::int32_t rows() const { return rows_; }
    std::int32_t cols() const { return cols_; }

private:
    std::int32_t rows_ = 0;
    std::int32_t cols_ = 0;
    std::vector<double> data_;
};

// Overflow-safe sqrt(a^2 + b^2).
double Hypotenuse(double a, double b);

// a (m x n, m >= n) = U diag(w) V^T: a becomes U, w[1..n] the singular values (w[0] unused),
// v (n x n) becomes V. fault is written only on failure: 1 for m < n (nothing touched),
// 2 when a singular value does not converge in 30 passes (outputs unusable).
void EigenDecompose(Matrix1& a, std::int32_t m, std::int32_t n, std::vector<double>& w, Matrix1& v,
                    std::int32_t& fault);

// Sorts w[1..n] descending, moving the columns of v with their values; ties take the later.
void SortEigenDescending(std::vector<double>& w, Matrix1& v, std::int32_t n);

}  // namespace korvane::numeric

#endif  // KORVANE_NUMERIC_EIGEN_DECOMPOSITION_H
