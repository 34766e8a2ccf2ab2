// simple_regression_computation.cpp: the straight-line fit and its options.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/regression/simple_regression_computation.h"

#include <cmath>

#include "analyses/regression/regression_arithmetic.h"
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
    double sxy = 0;
    for (size_t i = 0; i < count; ++i)
        sxy += ((fit.XValues[i] - shiftX) - mx) * ((fit.YValues[i] - shiftY) - my);
    s.sumX = count > 0 ? Checked(n * (shiftX + mx)) : 0;
    s.sxx = count > 0 ? Checked(numeric::ShiftedSquares(xs, shiftX, mx)) : MissingValue;
    s.syy = count > 0 ? Checked(numeric::ShiftedSquares(ys, shiftY, my)) : MissingValue;
    if (count == 0) sxy = MissingValue;
    s.stdDevX = Sqrt(Div(s.sxx, n - 1));
    // With every x equal the slope is undefined, and so is the line.
    fit.LineSlope = s.sxx > 0 ? Div(sxy, s.sxx) : MissingValue;
    fit.LineIntercept =
        count > 0 ? Sub(Add(shiftY, my), Mul(Add(shiftX, mx), fit.LineSlope)) : MissingValue;
    s.r = Div(sxy, Sqrt(Mul(s.sxx, s.syy)));
    s.regressionSS = s.sxx > 0 ? Div(sxy * sxy, s.sxx) : MissingValue;
    // The residuals summed themselves: Syy - Sxy^2 / Sxx of a close fit keeps only the digits
    // that the fit leaves (Norris: five fewer), and F is read from them.
    double rss = 0;
    if (s.sxx > 0) {
        for (size_t i = 0; i < count; ++i) {
            const double e =
                ((fit.YValues[i] - shiftY) - my) - fit.LineSlope * ((fit.XValues[i] - shiftX) - mx);
            rss += e * e;
        }
    }
    const double residualSS = s.sxx > 0 ? numeric::ZeroBelowRounding(rss, s.syy) : MissingValue;
    s.residualSS = residualSS;
    s.noSpreadX = !(s.sxx > 0);
    // Points on a line leave r a few eps short of 1: the residual sum says the fit is exact.
    s.perfectFit = IsValue(s.r) && (std::fabs(s.r) >= 1 || residualSS == 0);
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

CorrelationTest TestCorrelation(double r, int32_t n, double alpha) {
    CorrelationTest c;
    double p = 1 - alpha / 2;
    int32_t fault = 0;
    const double z = numeric::lib::GAUINV(&p, &fault);
    const double zr = Mul(0.5, Log(Div(1 + r, 1 - r)));
    const double half = Div(z, Sqrt(double(n) - 3));
    auto back = [](double w) {
        const double e = Exp(Mul(2, w));
        return Div(Sub(e, 1), Add(e, 1));
    };
    c.lower = back(Sub(zr, half));
    c.upper = back(Add(zr, half));
    c.df = n - 2;
    c.t = Mul(r, Sqrt(std::fabs(Div(double(n) - 2, 1 - r * r))));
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
    return Add(Mul(fit.LineSlope, x), fit.LineIntercept);
}

double InterpolateX(const SimpleRegressionFit& fit, double y) {
    return Div(Sub(y, fit.LineIntercept), fit.LineSlope);
}

MeanYConfidence ComputeMeanYConfidence(const SimpleRegressionFit& fit, int32_t n, double x0) {
    MeanYConfidence m;
    const double meanX = Div(fit.SumX, double(n));
    const double lever = Div(Mul(Sub(x0, meanX), Sub(x0, meanX)), fit.SumSquaresX);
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
