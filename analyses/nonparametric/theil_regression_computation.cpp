// theil_regression_computation.cpp: Theil's slope and its limits.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The slopes of all pairs with different x are formed once; the middle slopes and the two
// limits are order statistics of them, taken by selection rather than by a full sort.
#include "analyses/nonparametric/theil_regression_computation.h"

#include <algorithm>
#include <cmath>

#include "numeric/tail_areas.h"
#include "platform/runtime/missing_value.h"

namespace korvane::analyses::nonparametric {

using platform::runtime::MissingValue;

double MedianOfSorted(const std::vector<double>& a) {
    const size_t m = a.size();
    if (m == 0) return MissingValue;
    double h = (double(m) + 1) / 2;
    h = std::clamp(h, 1.0, double(m));
    const size_t f = size_t(h);
    if (double(f) == h) return a[f - 1];
    return a[f - 1] + (h - double(f)) * (a[f] - a[f - 1]);
}

TheilRegression ComputeTheilRegression(const std::vector<double>& x, const std::vector<double>& y,
                                       double confidence) {
    TheilRegression r;
    const int32_t n = int32_t(std::min(x.size(), y.size()));
    r.n = n;
    std::vector<double> sx(x.begin(), x.begin() + n), sy(y.begin(), y.begin() + n);
    std::sort(sx.begin(), sx.end());
    std::sort(sy.begin(), sy.end());
    r.medianX = MedianOfSorted(sx);
    r.medianY = MedianOfSorted(sy);
    r.slope = r.lower = r.upper = r.intercept = MissingValue;
    double a = (1 - confidence) / 2;
    if (!(a > 0 && a < 1)) a = 0.025;
    double P = 0;
    int32_t C = 0, fault = 0;
    numeric::KendallCriticalTau(a, P, C, n, fault);
    r.critical = C;
    const int64_t N = int64_t(n) * (n - 1) / 2;
    if (N >= 2000000 || fault != 0) return r;
    std::vector<double> slopes;
    slopes.reserve(size_t(N));
    for (int32_t i = 0; i + 1 < n; ++i)
        for (int32_t k = i + 1; k < n; ++k)
            if (x[size_t(i)] != x[size_t(k)])
                slopes.push_back((y[size_t(i)] - y[size_t(k)]) / (x[size_t(i)] - x[size_t(k)]));
    const int64_t j = int64_t(slopes.size());
    r.slopes = j;
    if (j == 0) return r;
    // The k-th smallest slope (k from 1), selected in place.
    auto at = [&](int64_t k) {
        std::nth_element(slopes.begin(), slopes.begin() + (k - 1), slopes.end());
        return slopes[size_t(k - 1)];
    };
    const double h = (double(j) + 1) / 2;
    const int64_t f = int64_t(h);
    if (double(f) == h) {
        r.slope = at(f);
    } else {
        const double lo = at(f);
        const double hi = *std::min_element(slopes.begin() + f, slopes.end());
        r.slope = lo + (h - double(f)) * (hi - lo);
    }
    // Hollander and Wolfe: with C = k - 2, k the critical score, M1 = (N - C)/2 and
    // M2 = (N + C)/2, the interval runs from slope M1 to slope M2 + 1.
    const int64_t L = int64_t(std::floor((double(j) - C) / 2));
    const int64_t U = int64_t(std::nearbyint((double(j) + C) / 2)) + 1;
    if (L >= 1 && L <= j) r.lower = at(L);
    if (U >= 1 && U <= j) r.upper = at(U);
    r.intercept = r.medianY - r.slope * r.medianX;
    return r;
}

}  // namespace korvane::analyses::nonparametric
