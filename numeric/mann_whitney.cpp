// mann_whitney.cpp: the Mann-Whitney U statistic through the library's mid-ranks.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/mann_whitney.h"

#include <cmath>

#include "numeric/numlib_routines.h"
#include "platform/runtime/missing_value.h"

namespace korvane::numeric {

MannWhitneyResult ComputeMannWhitneyU(const std::vector<double>& x, int32_t n1) {
    MannWhitneyResult r;
    const int64_t bigN = static_cast<int64_t>(x.size());
    if (bigN <= 1 || bigN > INT32_MAX || n1 < 1 || n1 > bigN - 1) return r;
    const int32_t N = static_cast<int32_t>(bigN);
    const int32_t n2 = N - n1;
    r.error = false;
    r.ranks.assign(x.size(), 0.0);
    const int32_t tieKind = 1;
    lib::RANK(x.data(), r.ranks.data(), &N, &tieKind, &r.T);
    double r2 = 0.0;
    for (int32_t i = 0; i < N; ++i) (i < n1 ? r.R1 : r2) += r.ranks[i];
    const double dn1 = n1, dn2 = n2, dN = N;
    r.U = dn2 * (dn2 + 1) / 2 + dn1 * dn2 - r2;
    const double var = r.T != 0.0
                           ? (dN * dN * dN - dN - 12.0 * r.T) * dn1 * dn2 / (12.0 * dN * (dN - 1))
                           : (dN + 1) * dn1 * dn2 / 12.0;
    r.z = var > 0 ? (r.U - dn1 * dn2 / 2) / std::sqrt(var) : platform::runtime::MissingValue;
    return r;
}

}  // namespace korvane::numeric
