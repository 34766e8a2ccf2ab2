// influence_computation.cpp: leverages, studentised and jackknife residuals, Cook's distance
// and DFIT of a least-squares fit.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/regression/influence_computation.h"

#include <cmath>

#include "analyses/regression/regression_arithmetic.h"
#include "numeric/numlib_routines.h"

namespace korvane::analyses::regression {

namespace {

// The negated test also turns away a NaN df, and it covers the deleted-row cut-off when n = k + 1,
// where n - k - 1 is 0.
double TUpper(double p, double df) {
    if (!(df > 0)) return MissingValue;
    return Checked(numeric::lib::TFROMP(&p, &df));
}

// The library routine takes the denominator's degrees of freedom before the numerator's, the
// reverse of this signature.
double FUpper(double p, double numerator, double denominator) {
    if (!(numerator > 0 && denominator > 0)) return MissingValue;
    return Checked(numeric::lib::FFROMP(&denominator, &numerator, &p));
}

}  // namespace

// Every row starts as MissingValue and is filled only as far as its leverage allows, so the
// vectors keep one entry per row.
InfluenceStatistics ComputeInfluence(const LinearModelFit& fit, double alpha) {
    InfluenceStatistics s;
    const int32_t n = fit.RowCount, k = fit.ParameterCount;
    const size_t rows = size_t(std::max(n, 0));
    for (auto* v : {&s.fittedSd, &s.leverage, &s.studentised, &s.jackknife, &s.cook, &s.dfit})
        v->assign(rows, MissingValue);
    if (n < 1 || k < 1) return s;
    // With k = 2 and n = 20 the cut is 0.3; k = 4 and n = 10 would give 1.2, beyond any leverage,
    // hence the cap.
    s.leverageCut = std::min(3.0 * k / n, 0.99);
    // Residuals are flagged on either side, so alpha is halved; Cook's distance is never negative
    // and takes it whole.
    s.studentisedCut = TUpper(alpha / 2, double(n - k));
    s.jackknifeCut = TUpper(alpha / 2, double(n - k - 1));
    s.cookCut = FUpper(alpha, double(k), double(n - k));
    s.dfitCut = 2 * std::sqrt(double(k) / n);
    const double dfRes = double(n - k);
    const double s2 = Div(fit.ResidualSumOfSquares, dfRes);
    // x'(X'WX)^-1 x from the centred fit, where the raw form cancels at an offset.
    const std::vector<double> forms = fit.RowInverseForms();
    for (int32_t i = 0; i < n; ++i) {
        const double q = forms[size_t(i)];
        const double w = fit.Weights[size_t(i)], e = fit.Residuals[size_t(i)];
        // Set before the skip below, so a row of weight 0 keeps its standard deviation and
        // leverage.
        s.fittedSd[size_t(i)] = Sqrt(Mul(s2, q));
        const double h = w * q;
        s.leverage[size_t(i)] = h;
        // Leverage 1 leaves no residual to scale: the statistics are undefined there.
        if (h == 0 || w == 0 || !(1 - h > 1e-10)) continue;
        // This is sqrt(w) times the residual standard deviation without row i, which is why t has
        // w * e above it.
        const double deleted =
            Sqrt(Div(Sub(Mul(w * dfRes, s2), (w * e) * (w * e) / (1 - h)), dfRes - 1));
        const double t = Div(w * e, Mul(deleted, std::sqrt(1 - h)));
        const double r = Div(e, Sqrt(Div(Mul(s2, 1 - h), w)));
        s.jackknife[size_t(i)] = t;
        s.studentised[size_t(i)] = r;
        // With r = 2, h = 0.2 and k = 2 this is 4 * 0.25 / 2 = 0.5.
        s.cook[size_t(i)] = Div(Mul(Mul(r, r), h / (1 - h)), double(k));
        s.dfit[size_t(i)] = Mul(std::sqrt(h / (1 - h)), t);
    }
    return s;
}

}  // namespace korvane::analyses::regression
