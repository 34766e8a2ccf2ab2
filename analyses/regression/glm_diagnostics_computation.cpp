// glm_diagnostics_computation.cpp: logistic influence statistics and the Poisson residual
// graphs' predictors.
//
// Method: Pregibon's one-step approximations (Hosmer DW, Lemeshow S, Applied Logistic
// Regression, 2nd ed., 2000, ch. 5.3): with the Pearson residual c and the leverage h,
// delta beta c^2 h / (1 - h)^2, its standardised form B = c^2 h / (1 - h), delta deviance
// d^2 + B and delta chi-square c^2 / (1 - h).
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/regression/glm_diagnostics_computation.h"

#include <cmath>

#include "analyses/regression/regression_arithmetic.h"

namespace korvane::analyses::regression {

namespace {

using platform::runtime::MissingValue;

double At(const std::vector<double>& v, size_t i, double otherwise = MissingValue) {
    return i < v.size() ? v[i] : otherwise;
}

}  // namespace

LogisticDiagnostics ComputeLogisticDiagnostics(const GlmModelState& model) {
    LogisticDiagnostics d;
    const size_t n = size_t(std::max(model.ObservationCount, 0));
    d.Probability.assign(n, MissingValue);
    d.Pearson = d.DeltaBeta = d.DeltaBetaStd = d.DeltaDeviance = d.DeltaChiSquare = d.Probability;
    for (size_t i = 0; i < n; ++i) {
        const double m = At(model.Trials, i), y = At(model.Responses, i);
        const double pi = Div(At(model.Fitted, i), m);
        d.Probability[i] = pi;
        if (!IsValue(pi) || pi * (1 - pi) == 0) continue;
        const double w = model.UseWeights ? At(model.PriorWeights, i) : 1.0;
        const double c = Div(Mul(y - pi * m, Sqrt(w)), Sqrt(pi * m * (1 - pi)));
        d.Pearson[i] = c;
        const double h = At(model.Leverages, i), dev = At(model.DevianceResiduals, i);
        // At leverage 1 no statistic is finite; they are left out, never taken from elsewhere.
        if (!IsValue(c) || !IsValue(h) || h == 1) continue;
        d.DeltaBeta[i] = Checked(c * c * h / ((1 - h) * (1 - h)));
        const double B = Checked(c * c * h / (1 - h));
        d.DeltaBetaStd[i] = B;
        d.DeltaDeviance[i] = Add(Mul(dev, dev), B);
        d.DeltaChiSquare[i] = Div(B, h);
    }
    return d;
}

std::vector<PoissonPredictorSeries> PoissonPlottedPredictors(const GlmModelState& model) {
    std::vector<PoissonPredictorSeries> out;
    const size_t n = size_t(std::max(model.ObservationCount, 0));
    const size_t m = size_t(std::max(model.PredictorCount, 0));
    for (int32_t j = 1; j <= model.ParameterCount; ++j) {
        if (model.HasIntercept && j == 1) continue;
        const int32_t p = model.HasIntercept ? j - 1 : j;
        if (p < 1 || size_t(p) > m) continue;
        PoissonPredictorSeries s;
        s.Predictor = p;
        bool coded = true;
        for (size_t i = 0; i < n; ++i) {
            const double v = At(model.Design, i * m + size_t(p - 1));
            s.Values.push_back(v);
            if (v != 1 && v != 0 && v != -1) coded = false;
        }
        if (!coded) out.push_back(std::move(s));
    }
    return out;
}

}  // namespace korvane::analyses::regression
