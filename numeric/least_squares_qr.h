// least_squares_qr.h: linear least squares by Householder triangularisation of the design,
// the columns taken in their order and a column that lies within rounding of those before it
// left out as aliased, as R's lm() leaves it out.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace korvane::numeric {

struct LeastSquaresQrFit {
    int32_t rank = 0;                  // columns kept, the intercept not counted
    std::vector<bool> aliased;         // per column: within rounding of the columns before it
    std::vector<double> coefficients;  // per column; 0 for an aliased column
    double intercept = 0;              // 0 without an intercept
    double residualSS = 0;             // the sum of squared residuals
    int64_t residualDf = 0;            // observations less the rank (and the intercept)
};

// columns[j][i] is observation i of column j, y[i] its response; every column as long as y.
// With an intercept, the response and each column are taken less a value of their own and
// centred about their two-pass means before the factorisation (the intercept's column then
// drops out), so that a common offset in any of them costs no digits. A column is aliased when
// what is left of it after the reflections of the columns before it has a norm within the
// backward error of the triangularisation, n p eps of the column's own norm (Higham, Accuracy
// and Stability of Numerical Algorithms, 2nd ed., 19.3): within the rounding of the data it is
// a combination of those columns, and its coefficient is not determined.
LeastSquaresQrFit FitLeastSquaresQr(const std::vector<std::vector<double>>& columns,
                                    const std::vector<double>& y, bool intercept);

}  // namespace korvane::numeric
