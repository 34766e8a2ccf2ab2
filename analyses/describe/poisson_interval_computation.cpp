// poisson_interval_computation.cpp: exact Poisson confidence limits of a mean count.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The limits of the total count x are the chi-square quantiles qchisq(a, 2x) / 2 and
// qchisq(1 - a, 2x + 2) / 2 (Garwood 1936), a half the error rate; divided by the number of
// observations they bound the mean count.
#include "analyses/describe/poisson_interval_computation.h"

#include <algorithm>
#include <cmath>

#include "numeric/numlib_routines.h"
#include "platform/runtime/missing_value.h"

namespace korvane::analyses::describe {

using platform::runtime::MissingValue;

PoissonLimits PoissonExactLimits(const std::vector<double>& values, int32_t m, double c) {
    PoissonLimits r{MissingValue, MissingValue, MissingValue, 0};
    if (m <= 0) {
        r.fault = kPoissonNoValues;
        return r;
    }
    const int32_t last =
        static_cast<int32_t>(std::min<int64_t>(m, static_cast<int64_t>(values.size()) - 1));
    if (last < m) {  // fewer values than the count claims: nothing to read beyond them
        r.fault = kPoissonNoValues;
        return r;
    }
    double sum = 0.0;
    for (int32_t i = 1; i <= m; ++i) {
        const double v = values[static_cast<std::size_t>(i)];
        if (v < 0) {
            r.fault = kPoissonNegative;
            return r;
        }
        sum += v;
    }
    r.mean = sum / m;
    if (!(c > 0 && c < 100)) {
        r.fault = kPoissonBadLevel;
        return r;
    }
    const double a = (100.0 - c) * 0.005;
    const double b = 1.0 - a;
    if (sum > 0) {
        int32_t fault = 0;
        if (sum > 0.9 && sum < 1.1) {
            // A total of about one: the 2-df quantile in closed form.
            r.lower = -std::log(b) / m;
        } else {
            const double df = 2.0 * sum;
            const double q = numeric::lib::PPCHI2(&a, &df, &fault);
            if (fault != 0) {
                r.fault = fault;
                return r;
            }
            r.lower = q * 0.5 / m;
        }
        const double df = 2.0 * sum + 2.0;
        const double q = numeric::lib::PPCHI2(&b, &df, &fault);
        if (fault != 0) {
            r.fault = fault;
            return r;
        }
        r.upper = q * 0.5 / m;
    } else {
        r.lower = 0.0;
        r.upper = -std::log(a) / m;
    }
    return r;
}

PoissonColumn CollectPoissonColumn(const std::vector<double>& column, int32_t rows) {
    PoissonColumn col;
    col.values.assign(1, 0.0);
    const int64_t last =
        std::max<int64_t>(0, std::min<int64_t>(rows, static_cast<int64_t>(column.size()) - 1));
    for (int64_t i = 1; i <= last; ++i) {
        const double v = column[static_cast<std::size_t>(i)];
        if (v == MissingValue) continue;
        col.values.push_back(v);
        if (std::trunc(v) != v) col.fractional = true;
        if (v < 0) col.negative = true;
    }
    col.m = static_cast<int32_t>(col.values.size()) - 1;
    return col;
}

double PoissonLevelUsed(double c, bool oneSided) {
    return oneSided ? 100.0 - 2.0 * (100.0 - c) : c;
}

}  // namespace korvane::analyses::describe
