// polynomial_computation.cpp: prediction, back interpolation and areas of a polynomial fit.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/regression/polynomial_computation.h"

#include <algorithm>
#include <cmath>

#include "analyses/regression/regression_arithmetic.h"
#include "numeric/exact_fit.h"
#include "numeric/numlib_routines.h"
#include "numeric/regression_kernels.h"
#include "numeric/shifted_sums.h"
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
    // The value and its intervals from the centred fit: at x = 1e6 + t the terms of the raw
    // form are 1e10 times the value and would keep none of its decimals.
    p.fitted = fit.FittedAt(p.terms);
    double t = 0;
    numeric::QuantileForConfidence(n - k, t, confidence, p.alpha);
    const double s2 = fit.ResidualMeanSquare();
    if (!IsValue(s2)) return p;
    const bool centred = fit.CentredInverse.size() == size_t(k) * size_t(k);
    const std::vector<double> z = centred ? fit.CentredTerms(p.terms) : p.terms;
    const std::vector<double>& inverse = centred ? fit.CentredInverse : fit.InverseCrossProducts;
    numeric::DataMatrix c(static_cast<size_t>(k), std::vector<double>(static_cast<size_t>(k)));
    for (int32_t i = 0; i < k; ++i)
        for (int32_t j = 0; j < k; ++j)
            c[size_t(i)][size_t(j)] = inverse[size_t(i) + size_t(j) * size_t(k)];
    double mean = 0, prediction = 0;
    numeric::PredictionLimitHalfWidths(z, c, k, s2, t, mean, prediction);
    p.meanLower = Sub(p.fitted, mean);
    p.meanUpper = Add(p.fitted, mean);
    p.predictionLower = Sub(p.fitted, prediction);
    p.predictionUpper = Add(p.fitted, prediction);
    return p;
}

namespace {

using Long = long double;

// The fitted polynomial in the centred x, u = (x - centre) / scale, as the fit holds it: its
// value near 1e6 is not the small difference of terms of 1e10.
struct CentredCurve {
    std::vector<Long> a;
    Long centre = 0, scale = 1;

    explicit CentredCurve(const LinearModelFit& fit) {
        const int32_t k = fit.ParameterCount;
        const bool centred = fit.CentredCoefficients.size() == size_t(k) && k > 1 &&
                             fit.Centres.size() == size_t(k) && fit.Scales.size() == size_t(k);
        const std::vector<double>& b = centred ? fit.CentredCoefficients : fit.Coefficients;
        a.assign(b.begin(), b.begin() + std::min<std::ptrdiff_t>(k, std::ptrdiff_t(b.size())));
        if (centred) {
            centre = fit.Centres[1];
            scale = fit.Scales[1];
        }
    }
    Long U(double x) const { return (Long(x) - centre) / scale; }
    double X(Long u) const { return double(centre + scale * u); }
};

Long Horner(const std::vector<Long>& a, Long u) {
    Long y = 0;
    for (size_t h = a.size(); h-- > 0;) y = y * u + a[h];
    return y;
}

std::vector<Long> Derivative(const std::vector<Long>& a) {
    std::vector<Long> d;
    for (size_t h = 1; h < a.size(); ++h) d.push_back(Long(h) * a[h]);
    return d;
}

int Sign(Long v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// The root of g - y0 in [lo, hi], where g is monotone and changes sign, by bisection to the
// last bit.
Long Bisect(const std::vector<Long>& g, Long y0, Long lo, Long hi) {
    const int atLo = Sign(Horner(g, lo) - y0);
    for (int32_t i = 0; i < 200; ++i) {
        const Long mid = lo + (hi - lo) / 2;
        if (mid <= lo || mid >= hi) break;
        const int s = Sign(Horner(g, mid) - y0);
        if (s == 0) return mid;
        (s == atLo ? lo : hi) = mid;
    }
    return std::fabs(Horner(g, lo) - y0) <= std::fabs(Horner(g, hi) - y0) ? lo : hi;
}

// The points of [lo, hi] where g reaches y0, left to right: a crossing inside a piece on which
// g is monotone (the pieces bounded by the roots of g'), or a bound of a piece where g is
// within tolerance of y0 (an end of the data, or an extreme that touches y0 without crossing).
std::vector<Long> Reaches(const std::vector<Long>& g, Long y0, Long lo, Long hi, Long tolerance) {
    std::vector<Long> bounds = {lo};
    if (g.size() > 2) {
        for (Long c : Reaches(Derivative(g), 0, lo, hi, 0))
            if (c > bounds.back() && c < hi) bounds.push_back(c);
    }
    bounds.push_back(hi);
    std::vector<Long> found;
    for (size_t i = 0; i < bounds.size(); ++i) {
        const Long d = Horner(g, bounds[i]) - y0;
        if (std::fabs(d) <= tolerance) {
            if (found.empty() || found.back() != bounds[i]) found.push_back(bounds[i]);
            continue;
        }
        if (i + 1 == bounds.size()) break;
        const Long next = Horner(g, bounds[i + 1]) - y0;
        if (std::fabs(next) > tolerance && Sign(d) != Sign(next))
            found.push_back(Bisect(g, y0, bounds[i], bounds[i + 1]));
    }
    return found;
}

}  // namespace

BackInterpolation BackInterpolatePolynomial(const LinearModelFit& fit, const std::vector<double>& x,
                                            double y0) {
    BackInterpolation r;
    const int32_t n = std::min(fit.RowCount, int32_t(x.size()));
    if (n < 1) return r;
    double minX = x[0], maxX = x[0];
    r.minFitted = r.maxFitted = fit.FittedValues[0];
    for (int32_t i = 0; i < n; ++i) {
        r.minFitted = std::min(r.minFitted, fit.FittedValues[size_t(i)]);
        r.maxFitted = std::max(r.maxFitted, fit.FittedValues[size_t(i)]);
        minX = std::min(minX, x[size_t(i)]);
        maxX = std::max(maxX, x[size_t(i)]);
    }
    // A Y within rounding of the curve's least or greatest value lies on the curve: y = x^2
    // fitted at x = -1 reaches 1 - 2e-16, and Y = 1 is its end.
    const double size = std::max(std::fabs(r.minFitted), std::fabs(r.maxFitted));
    const double tolerance = numeric::RoundingOf(size);
    r.inRange = !(y0 > r.maxFitted + tolerance || y0 < r.minFitted - tolerance);
    if (!r.inRange) return r;
    // The first point from the smallest x at which the curve reaches Y.
    const CentredCurve curve(fit);
    const std::vector<Long> found = Reaches(curve.a, y0, curve.U(minX), curve.U(maxX), tolerance);
    if (found.empty()) {
        r.failed = true;
        return r;
    }
    double at = found.front() == curve.U(minX) ? minX : curve.X(found.front());
    // An x within rounding of 0 against the spread of the data is 0: the vertex of y = x^2.
    if (numeric::WithinRounding(at, 0, std::max(std::fabs(minX), std::fabs(maxX)))) at = 0;
    r.x = at;
    // The curve's value there, which is Y when within the rounding of its values.
    const double value = Checked(double(Horner(curve.a, curve.U(at))));
    r.y = numeric::WithinRounding(value, y0, size) ? y0 : value;
    return r;
}

bool PolynomialArea(const LinearModelFit& fit, double from, double to, double& area) {
    const CentredCurve curve(fit);
    const std::vector<double> a(curve.a.begin(), curve.a.end());
    // Over the centred x, dx = scale du: the integrand keeps its digits at an offset.
    const double lo = double(curve.U(from)), hi = double(curve.U(to));
    double inCentred = 0;
    if (!IntegratePolynomialRomberg(lo, hi, inCentred, a, int32_t(a.size()))) return false;
    area = Checked(double(curve.scale) * inCentred);
    return true;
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
        double second = MissingValue;
        bool twoValued = true;
        for (int32_t r = 0; r < n; ++r) {
            const double x = column[r];
            if (x != first && x != second) {
                if (second == MissingValue)
                    second = x;
                else
                    twoValued = false;
            }
        }
        // The mean about the first value, whose digits an offset of 1e12 would take in one sum.
        const auto visit = [&](auto&& f) {
            for (int32_t r = 0; r < n; ++r) f(column[r]);
        };
        double value = n > 0 ? first + numeric::ShiftedMean(visit, first) : MissingValue;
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
