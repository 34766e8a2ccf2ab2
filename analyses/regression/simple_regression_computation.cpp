// simple_regression_computation.cpp: the straight-line fit and its options.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/regression/simple_regression_computation.h"

#include <algorithm>
#include <cmath>

#include "analyses/regression/regression_arithmetic.h"
#include "numeric/exact_fit.h"
#include "numeric/numlib_routines.h"
#include "numeric/power_functions.h"
#include "numeric/shifted_sums.h"
#include "numeric/tail_areas.h"

namespace korvane::analyses::regression {

SimpleRegressionSums ComputeSimpleRegression(SimpleRegressionFit& fit) {
    SimpleRegressionSums s;
    fit.LineSlope = 0;
    fit.LineIntercept = 0;
    const size_t count = std::min(fit.XValues.size(), fit.YValues.size());
    const double n = double(count);
    // The sums of squares and products about the means, each mean by two passes about the
    // first pair, so that a common offset in x or y costs no digits.
    const auto xs = [&](auto&& f) {
        for (size_t i = 0; i < count; ++i) f(fit.XValues[i]);
    };
    const auto ys = [&](auto&& f) {
        for (size_t i = 0; i < count; ++i) f(fit.YValues[i]);
    };
    const double shiftX = count > 0 ? fit.XValues[0] : 0, shiftY = count > 0 ? fit.YValues[0] : 0;
    const double mx = numeric::ShiftedMean(xs, shiftX), my = numeric::ShiftedMean(ys, shiftY);
    s.sumX = count > 0 ? Checked(n * (shiftX + mx)) : 0;
    s.sxx = count > 0 ? Checked(numeric::ShiftedSquares(xs, shiftX, mx)) : MissingValue;
    s.syy = count > 0 ? Checked(numeric::ShiftedSquares(ys, shiftY, my)) : MissingValue;
    s.stdDevX = Sqrt(Div(s.sxx, n - 1));
    // The slope and the residuals in long double about means of the same two passes: a close
    // fit's residuals of 1e-9 on values near 40 keep their digits, which the rounding of a
    // double slope times x - mean would take (R's lm keeps five of them).
    using Long = long double;
    const auto dx = [&](size_t i) { return Long(fit.XValues[i]) - shiftX; };
    const auto dy = [&](size_t i) { return Long(fit.YValues[i]) - shiftY; };
    Long lx = 0, ly = 0;
    for (size_t i = 0; i < count; ++i) {
        lx += dx(i);
        ly += dy(i);
    }
    if (count > 0) {
        lx /= Long(count);
        ly /= Long(count);
        Long cx = 0, cy = 0;
        for (size_t i = 0; i < count; ++i) {
            cx += dx(i) - lx;
            cy += dy(i) - ly;
        }
        lx += cx / Long(count);
        ly += cy / Long(count);
    }
    Long sxy = 0, sxx = 0;
    for (size_t i = 0; i < count; ++i) {
        sxy += (dx(i) - lx) * (dy(i) - ly);
        sxx += (dx(i) - lx) * (dx(i) - lx);
    }
    // With every x equal the slope is undefined, and so is the line.
    const bool spread = s.sxx > 0 && sxx > 0;
    const Long slope = spread ? sxy / sxx : 0;
    fit.LineSlope = spread ? Checked(double(slope)) : MissingValue;
    fit.LineIntercept =
        count > 0 && spread ? Checked(double(shiftY + ly - (shiftX + lx) * slope)) : MissingValue;
    fit.Centred = count > 0;
    fit.ShiftX = shiftX;
    fit.ShiftY = shiftY;
    fit.MeanX = double(lx);
    fit.MeanY = double(ly);
    const double products = count > 0 ? double(sxy) : MissingValue;
    s.r = Div(products, Sqrt(Mul(s.sxx, s.syy)));
    s.regressionSS = spread ? Checked(double(sxy * sxy / sxx)) : MissingValue;
    // The residuals summed themselves: Syy - Sxy^2 / Sxx of a close fit keeps only the digits
    // that the fit leaves (Norris: five fewer), and F is read from them.
    Long residuals = 0;
    if (spread) {
        for (size_t i = 0; i < count; ++i) {
            const Long e = (dy(i) - ly) - slope * (dx(i) - lx);
            residuals += e * e;
        }
    }
    const double rss = double(residuals);
    double largest = 0;
    for (size_t i = 0; i < count; ++i) largest = std::max(largest, std::fabs(fit.YValues[i]));
    // Points on a line leave residuals of the rounding of the data, and r a few eps from 1
    // either way: the fit is exact. Noise far above that rounding is no exact fit, though r
    // rounds to 1.
    const bool exact = numeric::ResidualsWithinRounding(rss, n, largest);
    const double residualSS = spread ? (exact ? 0.0 : rss) : MissingValue;
    s.residualSS = residualSS;
    s.noSpreadX = !spread;
    s.perfectFit = IsValue(s.r) && spread && exact;
    if (IsValue(s.r)) s.r = std::clamp(s.r, -1.0, 1.0);
    s.unexplained = Div(residualSS, s.syy);
    s.residualMS = Div(residualSS, n - 2);
    s.residualSD =
        IsValue(s.residualMS) && s.residualMS > 0 ? std::sqrt(s.residualMS) : MissingValue;
    return s;
}

SlopeInterval ComputeSlopeInterval(const SimpleRegressionFit& fit, const SimpleRegressionSums& s,
                                   double t) {
    SlopeInterval out;
    const double n = double(fit.XValues.size());
    out.standardError = Div(s.residualSD, Mul(s.stdDevX, Sqrt(n - 1)));
    out.lower = Sub(fit.LineSlope, Mul(t, out.standardError));
    out.upper = Add(fit.LineSlope, Mul(t, out.standardError));
    return out;
}

CorrelationTest TestCorrelation(double r, int32_t n, double alpha, double unexplained) {
    CorrelationTest c;
    double p = 1 - alpha / 2;
    int32_t fault = 0;
    const double z = numeric::lib::GAUINV(&p, &fault);
    const double q = IsValue(unexplained) ? unexplained : Sub(1, Mul(r, r));
    // atanh r = log((1 + |r|)^2 / (1 - r^2)) / 2 with the sign of r: (1 + r) / (1 - r) near
    // r = 1 has lost what 1 - r^2 from the residuals keeps.
    const double magnitude = Mul(0.5, Log(Div(Mul(1 + std::fabs(r), 1 + std::fabs(r)), q)));
    const double zr = IsValue(r) && IsValue(magnitude) ? std::copysign(magnitude, r) : MissingValue;
    const double half = Div(z, Sqrt(double(n) - 3));
    auto back = [](double w) {
        if (!IsValue(w)) return MissingValue;
        return std::tanh(w);
    };
    c.lower = back(Sub(zr, half));
    c.upper = back(Add(zr, half));
    c.df = n - 2;
    c.t = Mul(r, Sqrt(Div(double(n) - 2, q)));
    if (IsValue(c.t)) {
        double p1 = numeric::TTailP(std::fabs(c.t), double(n - 2));
        if (IsValue(p1)) {
            if (1 - p1 < p1) p1 = 1 - p1;
            c.P = 2 * p1;
        }
    }
    c.power = numeric::CorrelationPower(0, r, double(n), alpha);
    return c;
}

SimpleAnovaTable SimpleRegressionAnova(const SimpleRegressionFit& fit, int32_t n) {
    SimpleAnovaTable a;
    a.regressionSS = fit.RegressionSumOfSquares;
    a.totalSS = fit.TotalSumOfSquares;
    a.residualSS = fit.ResidualSumOfSquares;
    a.residualDf = n - 2;
    a.totalDf = n - 1;
    a.residualMS = Div(a.residualSS, double(n) - 2);
    VarianceRatio(a.regressionSS, 1, a.residualMS, double(n - 2), a.F, a.P);
    a.rSquared = Div(a.regressionSS, a.totalSS);
    a.rootMse = Sqrt(a.residualMS);
    return a;
}

double InterpolateY(const SimpleRegressionFit& fit, double x) {
    if (!fit.Centred) return Add(Mul(fit.LineSlope, x), fit.LineIntercept);
    // About the means: mean y + b (x - mean x), the differences taken from the shifts exactly.
    const double dx = Sub(Sub(x, fit.ShiftX), fit.MeanX);
    return Add(fit.ShiftY, Add(fit.MeanY, Mul(fit.LineSlope, dx)));
}

double InterpolateX(const SimpleRegressionFit& fit, double y) {
    if (!fit.Centred) return Div(Sub(y, fit.LineIntercept), fit.LineSlope);
    const double dy = Sub(Sub(y, fit.ShiftY), fit.MeanY);
    return Add(fit.ShiftX, Add(fit.MeanX, Div(dy, fit.LineSlope)));
}

MeanYConfidence ComputeMeanYConfidence(const SimpleRegressionFit& fit, int32_t n, double x0) {
    MeanYConfidence m;
    const double dx =
        fit.Centred ? Sub(Sub(x0, fit.ShiftX), fit.MeanX) : Sub(x0, Div(fit.SumX, double(n)));
    const double lever = Div(Mul(dx, dx), fit.SumSquaresX);
    m.fitted = InterpolateY(fit, x0);
    m.meanSe = Sqrt(Mul(Add(lever, Div(1, double(n))), fit.ResidualMeanSquare));
    m.meanLower = Sub(m.fitted, Mul(fit.CiCriticalT, m.meanSe));
    m.meanUpper = Add(m.fitted, Mul(fit.CiCriticalT, m.meanSe));
    m.predictionSe = Sqrt(Mul(Add(Add(lever, Div(1, double(n))), 1), fit.ResidualMeanSquare));
    m.predictionLower = Sub(m.fitted, Mul(fit.CiCriticalT, m.predictionSe));
    m.predictionUpper = Add(m.fitted, Mul(fit.CiCriticalT, m.predictionSe));
    return m;
}

}  // namespace korvane::analyses::regression
