// column_transform_computation.cpp: the column transformations and standardisation.
//
// Computes: ln(x + c), log10(x + c), logit, probit (z + 5) and the angular transformation of
//   p = x / d, the running sum, the ladder of powers of x + c, and (x - mean) / SD, x / SD,
//   x - mean.
// Method: row by row; the probit uses the normal quantile GAUINV (AS 241); the mean and SD are
//   computed in two passes (sum, then squared deviations).
// Special cases: MissingValue stays missing; a value outside a formula's domain becomes
//   MissingValue; once the running sum meets a missing value the rest of it is missing.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/tools/column_transform_computation.h"

#include <cmath>

#include "numeric/numlib_routines.h"

namespace korvane::worksheet::tools {

namespace {

// The arcsine of the root in degrees, with this factor (a shade above 180 / pi).
constexpr double kDegreesPerRadian = 57.2957795130824;

// A proportion below 0 (or a negative count) stays below 0 and so outside every formula's
// domain, as one above 1 does: |x| would take -0.1 for 0.1.
double Proportion(double x, double divisor) { return divisor == 0 ? 0 : x / divisor; }

double TransformValue(TransformMode mode, double x, double shift, double divisor) {
    switch (mode) {
        case TransformMode::NaturalLog:
        case TransformMode::Log10: {
            const double v = x + shift;
            if (v <= 0) return MissingValue;
            return mode == TransformMode::NaturalLog ? std::log(v) : std::log(v) / std::log(10.0);
        }
        case TransformMode::Logit: {
            const double p = Proportion(x, divisor);
            if (!(p > 0 && p < 1)) return MissingValue;
            return std::log(p / (1 - p));
        }
        case TransformMode::Probit: {
            double p = Proportion(x, divisor);
            if (!(p > 0 && p < 1)) return MissingValue;
            int32_t fault = 0;
            const double z = numeric::lib::GAUINV(&p, &fault);
            return fault != 0 ? MissingValue : z + 5;
        }
        case TransformMode::Angular: {
            const double p = Proportion(x, divisor);
            if (!(p >= 0 && p <= 1)) return MissingValue;
            if (p == 0) return 0;
            if (p == 1) return 90;
            return std::atan(std::sqrt(p) / std::sqrt(1 - p)) * kDegreesPerRadian;
        }
        case TransformMode::Cumulative:
            break;
    }
    return MissingValue;
}

}  // namespace

std::vector<double> TransformColumn(TransformMode mode, const std::vector<double>& values,
                                    double shift, double divisor) {
    std::vector<double> out(values.size(), 0);
    bool broken = false;
    double sum = 0;
    for (size_t i = 1; i < values.size(); ++i) {
        const double x = values[i];
        if (mode == TransformMode::Cumulative) {
            broken = broken || x == MissingValue;
            sum += broken ? 0 : x;
            out[i] = broken ? MissingValue : sum;
            continue;
        }
        out[i] = x == MissingValue ? MissingValue : TransformValue(mode, x, shift, divisor);
    }
    return out;
}

bool NeedsTransformShift(const std::vector<double>& values, double& minimum, double& maximum) {
    minimum = 3E+300;
    maximum = -3E+300;
    bool positive = true;
    for (size_t i = 1; i < values.size(); ++i) {
        const double x = values[i];
        if (x == MissingValue) continue;
        positive = positive && x > 0;
        minimum = std::min(minimum, x);
        maximum = std::max(maximum, x);
    }
    return !positive;
}

double LargestMagnitude(const std::vector<double>& values) {
    double d = 0;
    for (size_t i = 1; i < values.size(); ++i)
        if (values[i] != MissingValue) d = std::max(d, std::fabs(values[i]));
    return d;
}

std::vector<std::vector<double>> LadderOfPowers(const std::vector<double>& values, double shift) {
    std::vector<std::vector<double>> rungs(6, std::vector<double>(values.size(), 0));
    auto finite = [](double v) { return std::isfinite(v) ? v : MissingValue; };
    for (size_t i = 1; i < values.size(); ++i) {
        if (values[i] == MissingValue) {
            for (auto& rung : rungs) rung[i] = MissingValue;
            continue;
        }
        const double v = values[i] + shift;
        rungs[0][i] = v != 0 ? finite(std::pow(v, -2.0)) : MissingValue;
        rungs[1][i] = v != 0 ? finite(1 / v) : MissingValue;
        rungs[2][i] = v > 0 ? finite(std::pow(v, -0.5)) : MissingValue;
        rungs[3][i] = v > 0 ? std::log(v) : MissingValue;
        rungs[4][i] = v >= 0 ? std::sqrt(v) : MissingValue;
        rungs[5][i] = finite(v * v);
    }
    return rungs;
}

StandardisedColumn StandardiseColumn(StandardiseMethod method, const std::vector<double>& values) {
    StandardisedColumn out;
    out.values.assign(values.size(), 0);
    double sum = 0;
    int64_t m = 0;
    for (size_t i = 1; i < values.size(); ++i)
        if (values[i] != MissingValue) {
            sum += values[i];
            ++m;
        }
    out.mean = m > 0 ? sum / double(m) : 0;
    if (m > 1) {
        double squares = 0;
        for (size_t i = 1; i < values.size(); ++i)
            if (values[i] != MissingValue)
                squares += (values[i] - out.mean) * (values[i] - out.mean);
        out.sd = std::sqrt(squares / double(m - 1));
    }
    for (size_t i = 1; i < values.size(); ++i) {
        const double x = values[i];
        if (x == MissingValue) {
            out.values[i] = kEmptyResult;
            continue;
        }
        switch (method) {
            case StandardiseMethod::CentreAndScale:
                out.values[i] = out.sd == 0 ? MissingValue : (x - out.mean) / out.sd;
                break;
            case StandardiseMethod::ScaleOnly:
                out.values[i] = out.sd == 0 ? MissingValue : x / out.sd;
                break;
            case StandardiseMethod::CentreOnly:
                out.values[i] = x - out.mean;
                break;
        }
    }
    return out;
}

}  // namespace korvane::worksheet::tools
