// polynomial_computation.cpp: prediction, back interpolation and areas of a polynomial fit.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/regression/polynomial_computation.h"

#include <cmath>

#include "analyses/regression/regression_arithmetic.h"
#include "numeric/numlib_routines.h"
#include "numeric/regression_kernels.h"
#include "numeric/tail_areas.h"

namespace korvane::analyses::regression {

double PolynomialValue(const std::vector<double>& b, int32_t k, double x) {
    double y = 0;
    for (int32_t h = k - 1; h >= 0; --h) y = y * x + b[size_t(h)];
    return Checked(y);
}

PolynomialPrediction PredictPolynomial(const LinearModelFit& fit, double x0, double confidence) {
    std::vector<double> terms(static_cast<size_t>(std::max(fit.ParameterCount, 0)), 1.0);
    for (size_t h = 1; h < terms.size(); ++h) terms[h] = terms[h - 1] * x0;
    return PredictAtTerms(fit, std::move(terms), confidence);
}

PolynomialPrediction PredictAtTerms(const LinearModelFit& fit, std::vector<double> terms,
                                    double confidence) {
    PolynomialPrediction p;
    const int32_t k = fit.ParameterCount, n = fit.RowCount;
    p.terms = std::move(terms);
    p.terms.resize(size_t(k), 0.0);
    double y = 0;
    for (int32_t h = 0; h < k; ++h) y += p.terms[size_t(h)] * fit.Coefficients[size_t(h)];
    p.fitted = Checked(y);
    double t = 0;
    numeric::QuantileForConfidence(n - k, t, confidence, p.alpha);
    const double s2 = fit.ResidualMeanSquare();
    if (!IsValue(s2)) return p;
    numeric::DataMatrix c(static_cast<size_t>(k), std::vector<double>(static_cast<size_t>(k)));
    for (int32_t i = 0; i < k; ++i)
        for (int32_t j = 0; j < k; ++j)
            c[size_t(i)][size_t(j)] = fit.InverseCrossProducts[size_t(i) + size_t(j) * size_t(k)];
    double mean = 0, prediction = 0;
    numeric::PredictionLimitHalfWidths(p.terms, c, k, s2, t, mean, prediction);
    p.meanLower = Sub(p.fitted, mean);
    p.meanUpper = Add(p.fitted, mean);
    p.predictionLower = Sub(p.fitted, prediction);
    p.predictionUpper = Add(p.fitted, prediction);
    return p;
}

BackInterpolation BackInterpolatePolynomial(const LinearModelFit& fit, const std::vector<double>& x,
                                            double y0) {
    BackInterpolation r;
    const int32_t n = std::min(fit.RowCount, int32_t(x.size())), k = fit.ParameterCount;
    if (n < 1) return r;
    double minX = x[0], maxX = x[0];
    r.minFitted = r.maxFitted = fit.FittedValues[0];
    for (int32_t i = 0; i < n; ++i) {
        r.minFitted = std::min(r.minFitted, fit.FittedValues[size_t(i)]);
        r.maxFitted = std::max(r.maxFitted, fit.FittedValues[size_t(i)]);
        minX = std::min(minX, x[size_t(i)]);
        maxX = std::max(maxX, x[size_t(i)]);
    }
    r.inRange = !(y0 > r.maxFitted || y0 < r.minFitted);
    if (!r.inRange) return r;
    // Walks forward from the smallest x and backs up a step whenever the curve comes within
    // the tolerance, then walks on ten times finer: the first crossing from the left wins.
    double dx = (maxX - minX) / 10, tolerance = r.maxFitted - r.minFitted, at = minX - dx;
    double previous = 0;
    int32_t evaluations = 0;
    for (;;) {
        bool refine = false;
        while (!refine) {
            if (++evaluations > 10000) {
                r.failed = true;
                break;
            }
            at += dx;
            const double d = std::fabs(PolynomialValue(fit.Coefficients, k, at) - y0);
            if (d == previous) break;
            previous = d;
            if (d < tolerance) {
                tolerance /= 10;
                at -= dx;
                refine = true;
            }
        }
        dx /= 10;
        if (dx < 10 * 1.11022302462516e-16 || r.failed) break;
    }
    r.y = PolynomialValue(fit.Coefficients, k, at);
    // A search that ran out of evaluations has found no x.
    r.x = r.failed ? MissingValue : at;
    return r;
}

bool IntegratePolynomialRomberg(double a, double z, double& area, const std::vector<double>& b,
                                int32_t k) {
    constexpr double kEps = 100 * 1.11022302462516e-16;
    double s[18] = {}, h[18] = {};
    h[1] = 1;
    for (int32_t j = 1; j <= 16; ++j) {
        numeric::lib::TRAPZD(&a, &z, &s[j], &j, b.data(), &k);
        if (j >= 5) {
            const int32_t points = 5;
            const double zero = 0;
            double estimate = 0, error = 0;
            int32_t fault = 0;
            numeric::lib::POLINT(&h[j - 4], &s[j - 4], &points, &zero, &estimate, &error, &fault);
            if (fault != 0) return false;
            if (std::fabs(error) <= kEps * std::fabs(estimate)) {
                area = estimate;
                return true;
            }
        }
        s[j + 1] = s[j];
        h[j + 1] = 0.25 * h[j];
    }
    return false;
}

double IntegrateDataByTrapezoids(const std::vector<double>& x, const std::vector<double>& y) {
    double area = 0;
    for (size_t i = 1; i < std::min(x.size(), y.size()); ++i)
        area += (y[i] + y[i - 1]) / 2 * std::fabs(x[i] - x[i - 1]);
    return area;
}

std::vector<double> LinearPredictionDefaults(const LinearModelFit& fit,
                                             const std::vector<QString>& lines) {
    const int32_t ic = fit.HasIntercept ? 1 : 0, n = fit.RowCount;
    const int32_t predictors = std::min(fit.ParameterCount - ic, int32_t(lines.size()));
    std::vector<double> d;
    for (int32_t l = 0; l < predictors; ++l) {
        const double* column = fit.Design.data() + size_t(l + ic) * size_t(n);
        const double first = n > 0 ? column[0] : 0;
        double second = MissingValue, sum = 0;
        bool twoValued = true;
        for (int32_t r = 0; r < n; ++r) {
            const double x = column[r];
            sum += x;
            if (x != first && x != second) {
                if (second == MissingValue)
                    second = x;
                else
                    twoValued = false;
            }
        }
        double value = Div(sum, double(n));
        if (twoValued) {
            const QString& line = lines[size_t(l)];
            const qsizetype open = line.indexOf(u'(');
            if (open < 0) {
                value = 0.5;
            } else {
                const QString prefix = line.left(open);
                int32_t count = 1;
                for (const QString& other : lines)
                    count += other.contains(prefix, Qt::CaseInsensitive);
                value = 1.0 / count;
            }
        }
        d.push_back(value);
    }
    return d;
}

}  // namespace korvane::analyses::regression
