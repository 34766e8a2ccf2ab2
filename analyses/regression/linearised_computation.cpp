// linearised_computation.cpp: the linearised curves.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/regression/linearised_computation.h"

#include <cmath>

#include "analyses/regression/regression_arithmetic.h"

namespace korvane::analyses::regression {

QString LinearisedModelText(LinearisedModel model) {
    switch (model) {
        case LinearisedModel::Exponential:
            return QStringLiteral("(Exponential)  Y = a * exp(b * x)");
        case LinearisedModel::Geometric:
            return QStringLiteral("(Geometric / Power)  Y = a * x^b");
        case LinearisedModel::Hyperbolic:
            break;
    }
    // Hyperbolic breaks out to here, so a value outside the three cases also gets a string.
    return QStringLiteral("(Hyperbolic)  Y = x / (a + b * x)");
}

// Transforms the pairs so that the curve becomes a straight line, fits that line, then turns its
// slope and intercept back into a and b. The figures in sums therefore belong to the transformed
// scale, not to Y.
LinearisedFit FitLinearised(LinearisedModel model, const std::vector<double>& x,
                            const std::vector<double>& y) {
    LinearisedFit f;
    // The surplus of a longer vector is ignored and not counted in leftOut.
    const size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i) {
        double tx = MissingValue, ty = MissingValue;
        switch (model) {
            case LinearisedModel::Exponential:
                tx = x[i];
                ty = Log(y[i]);
                break;
            case LinearisedModel::Geometric:
                tx = Log(x[i]);
                ty = Log(y[i]);
                break;
            case LinearisedModel::Hyperbolic:
                tx = Div(1, x[i]);
                ty = Div(1, y[i]);
                break;
        }
        // A pair is dropped whole, which keeps XValues and YValues aligned.
        if (!IsValue(tx) || !IsValue(ty)) {
            ++f.leftOut;
            continue;
        }
        f.line.XValues.push_back(tx);
        f.line.YValues.push_back(ty);
    }
    f.sums = ComputeSimpleRegression(f.line);
    if (model == LinearisedModel::Hyperbolic) {
        // 1/Y = a (1/x) + b: the slope is a and the intercept b.
        f.a = f.line.LineSlope;
        f.b = f.line.LineIntercept;
    } else {
        // Here ln Y = ln a + b x (or b ln x), so the intercept is ln a: an intercept of 0 gives a
        // = 1.
        f.a = Exp(f.line.LineIntercept);
        f.b = f.line.LineSlope;
    }
    return f;
}

double EvaluateLinearised(LinearisedModel model, double a, double b, double x) {
    switch (model) {
        case LinearisedModel::Exponential:
            return Mul(a, Exp(Mul(b, x)));
        case LinearisedModel::Geometric:
            // The plain product and std::pow know nothing of MissingValue, so it is ruled out
            // first.
            if (!IsValue(a) || !IsValue(b) || !IsValue(x)) return MissingValue;
            return Checked(a * std::pow(x, b));
        case LinearisedModel::Hyperbolic:
            break;
    }
    double d = Add(a, Mul(b, x));
    // With a = 2, b = -0.5, x = 4 the denominator is exactly 0; the substitute gives 4 / 1E-07 =
    // 4E7.
    if (d == 0) d = 1E-07;
    return Div(x, d);
}

}  // namespace korvane::analyses::regression
