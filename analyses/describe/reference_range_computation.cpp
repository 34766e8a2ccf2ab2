// reference_range_computation.cpp: normal, log-normal and distribution-free reference limits.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The standard error of a normal reference limit mean +- z s is the usual large-sample one,
// var(mean) + z^2 var(s) with var(s) = s^2 / (2n). The log-normal limits are the same on the
// logarithms, taken back by the exponential. The distribution-free limits are the sample
// quantiles with order-statistic confidence limits (numeric/quantile_limits).
#include "analyses/describe/reference_range_computation.h"

#include <algorithm>
#include <cmath>

#include "numeric/numlib_routines.h"
#include "numeric/summary.h"
#include "numeric/tail_areas.h"
#include "platform/runtime/missing_value.h"
#include "platform/sortlib/array_sort.h"

namespace korvane::analyses::describe {

using platform::runtime::MissingValue;

namespace {

int32_t LastRow(const std::vector<double>& column, int32_t rows) {
    return static_cast<int32_t>(
        std::max<int64_t>(0, std::min<int64_t>(rows, static_cast<int64_t>(column.size()) - 1)));
}

// Two-pass moments of v[1..n].
ColumnMoments MomentsOf(const std::vector<double>& v, int32_t n) {
    ColumnMoments m;
    m.n = n;
    if (n < 1) {
        m.mean = m.sd = MissingValue;
        return m;
    }
    double sum = 0.0;
    for (int32_t i = 1; i <= n; ++i) sum += v[static_cast<std::size_t>(i)];
    m.mean = sum / n;
    // A second pass adds the mean deviation: the first estimate keeps the rounding of a sum
    // whose terms dwarf their spread.
    numeric::CompensatedSum deviation;
    for (int32_t i = 1; i <= n; ++i) deviation.Add(v[static_cast<std::size_t>(i)] - m.mean);
    m.mean += deviation.Value() / n;
    double q = 0.0;
    for (int32_t i = 1; i <= n; ++i) {
        if (std::fabs(q) > 1e300) {  // tested before each term, so the last one may still pass
            q = MissingValue;
            break;
        }
        const double d = v[static_cast<std::size_t>(i)] - m.mean;
        q += d * d;
    }
    m.sd = (q == MissingValue || n < 2) ? MissingValue : std::sqrt(q / (n - 1));
    return m;
}

double Exp(double x) { return x == MissingValue ? MissingValue : std::exp(x); }

}  // namespace

int32_t CountValidValues(const std::vector<double>& column, int32_t rows) {
    const int32_t last = LastRow(column, rows);
    int32_t n = 0;
    for (int32_t i = 1; i <= last; ++i)
        if (column[static_cast<std::size_t>(i)] != MissingValue) ++n;
    return n;
}

bool ReferenceMultiplier(double r, double& zr) {
    zr = 0.0;
    if (!(r >= 0.0 && r <= 1.0)) return false;
    double p = (1.0 - r) / 2.0;
    int32_t fault = 0;
    const double z = numeric::lib::GAUINV(&p, &fault);
    if (fault != 0) return false;  // a coverage of 100 % has no finite multiplier
    zr = std::fabs(z);
    return true;
}

ModelLimits NormalReferenceLimits(const ColumnMoments& m, double zr, double zc) {
    ModelLimits l;
    const auto usable = [](double v) { return std::isfinite(v) && v != MissingValue; };
    if (!usable(m.mean) || !usable(m.sd) || m.n < 1) {
        l.lower = l.upper = l.lowerFrom = l.lowerTo = l.upperFrom = l.upperTo = MissingValue;
        return l;
    }
    const double s = m.sd;
    l.lower = m.mean - zr * s;
    l.upper = m.mean + zr * s;
    const double se = std::sqrt(s * s / m.n + zr * zr * s * s / (2.0 * m.n));
    l.lowerFrom = l.lower - se * zc;
    l.lowerTo = l.lower + se * zc;
    l.upperFrom = l.upper - se * zc;
    l.upperTo = l.upper + se * zc;
    return l;
}

ReferenceRangeResult ComputeReferenceRange(const std::vector<double>& column, int32_t rows,
                                           const ColumnMoments& moments, double r, double c,
                                           bool conservative) {
    ReferenceRangeResult res;
    res.moments = moments;
    double zr = 0.0;
    ReferenceMultiplier(r, zr);
    double zc = 0.0, alpha = 0.0;
    numeric::QuantileForConfidence(0, zc, c, alpha);

    res.normal = NormalReferenceLimits(moments, zr, zc);

    const int32_t last = LastRow(column, rows);

    // Log-normal: only when every valid value is positive.
    std::vector<double> logs(1, 0.0);
    res.logNormal = true;
    for (int32_t i = 1; i <= last; ++i) {
        const double x = column[static_cast<std::size_t>(i)];
        if (x == MissingValue) continue;
        if (!(x > 0)) {
            res.logNormal = false;
            break;
        }
        logs.push_back(std::log(x));
    }
    if (res.logNormal) {
        res.logMoments = MomentsOf(logs, static_cast<int32_t>(logs.size()) - 1);
        const ModelLimits onLogs = NormalReferenceLimits(res.logMoments, zr, zc);
        res.logLimits = {Exp(onLogs.lower),   Exp(onLogs.upper),     Exp(onLogs.lowerFrom),
                         Exp(onLogs.lowerTo), Exp(onLogs.upperFrom), Exp(onLogs.upperTo)};
    }

    // Distribution-free: the sample quantiles of every valid value.
    std::vector<double> sorted(1, 0.0);
    for (int32_t i = 1; i <= last; ++i)
        if (column[static_cast<std::size_t>(i)] != MissingValue)
            sorted.push_back(column[static_cast<std::size_t>(i)]);
    const int32_t j = static_cast<int32_t>(sorted.size()) - 1;
    platform::sortlib::DxSortArray(sorted, 1, j);
    const std::vector<double> x(sorted.begin() + 1, sorted.end());
    res.quantileLower.p = (1.0 - r) / 2.0;
    res.quantileUpper.p = 1.0 - (1.0 - r) / 2.0;
    res.quantileLower.limits =
        numeric::ComputeQuantileConfidenceLimits(res.quantileLower.p, x, c, conservative);
    res.quantileUpper.limits =
        numeric::ComputeQuantileConfidenceLimits(res.quantileUpper.p, x, c, conservative);
    return res;
}

}  // namespace korvane::analyses::describe
