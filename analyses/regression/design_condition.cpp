// design_condition.cpp: the conditioning of a linear fit's design.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/regression/design_condition.h"

#include <algorithm>
#include <cmath>

#include "analyses/regression/regression_arithmetic.h"
#include "numeric/eigen_decomposition.h"
#include "platform/runtime/number_format.h"

namespace korvane::analyses::regression {

namespace {

// Three digits say how far from singular; more would claim what the figure cannot hold.
QString Short(double x) { return platform::runtime::FormatNumber(x, QStringLiteral("0.00E+00")); }

}  // namespace

double ReciprocalConditionNumber(const LinearModelFit& fit) {
    const int32_t n = fit.RowCount, ic = fit.HasIntercept ? 1 : 0;
    const int32_t k = fit.ParameterCount - ic;
    if (k < 1 || n < k || fit.Design.size() < size_t(n) * size_t(fit.ParameterCount))
        return MissingValue;
    // The columns the fit is made on: centring and scaling each column leaves the figure as it
    // is, and a polynomial's powers of the centred x are not those of an offset x.
    std::vector<std::vector<double>> rows(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) rows[size_t(i)] = fit.CentredTerms(fit.DesignRow(i));
    numeric::Matrix1 a(n, k);
    for (int32_t j = 1; j <= k; ++j) {
        auto column = [&](int32_t i) { return rows[size_t(i)][size_t(j - 1 + ic)]; };
        double sumW = 0, mean = 0;
        for (int32_t i = 0; i < n; ++i) {
            const double w = size_t(i) < fit.Weights.size() ? fit.Weights[size_t(i)] : 1.0;
            sumW += w;
            mean += w * column(i);
        }
        mean = ic == 1 && sumW > 0 ? mean / sumW : 0.0;
        // The mean is taken again from the centred values so that an offset large against the
        // spread leaves no rounding behind.
        double again = 0;
        for (int32_t i = 0; i < n; ++i) {
            const double w = size_t(i) < fit.Weights.size() ? fit.Weights[size_t(i)] : 1.0;
            again += w * (column(i) - mean);
        }
        if (ic == 1 && sumW > 0) mean += again / sumW;
        double length = 0;
        for (int32_t i = 1; i <= n; ++i) {
            const double w = size_t(i - 1) < fit.Weights.size() ? fit.Weights[size_t(i - 1)] : 1.0;
            a(i, j) = std::sqrt(w) * (column(i - 1) - mean);
            length = numeric::Hypotenuse(length, a(i, j));
        }
        if (!(length > 0)) return 0.0;
        for (int32_t i = 1; i <= n; ++i) a(i, j) /= length;
    }
    if (k == 1) return 1.0;
    std::vector<double> w(size_t(k) + 1, 0.0);
    numeric::Matrix1 v(k, k);
    int32_t fault = 0;
    numeric::EigenDecompose(a, n, k, w, v, fault);
    if (fault != 0) return MissingValue;
    const auto [lo, hi] = std::minmax_element(w.begin() + 1, w.end());
    return *hi > 0 ? *lo / *hi : MissingValue;
}

std::vector<double> FittedInflationFactors(const LinearModelFit& fit) {
    const int32_t n = fit.RowCount, p = fit.ParameterCount, ic = fit.HasIntercept ? 1 : 0;
    // A polynomial is fitted on the powers of its centred x, whose inflation is not that of
    // the powers of x; of other designs the two are the same.
    if (!fit.PolynomialTerms || fit.CentredInverse.size() != size_t(p) * size_t(p))
        return fit.InflationFactors;
    std::vector<double> factors(size_t(std::max(p, 0)), MissingValue);
    std::vector<std::vector<double>> rows(static_cast<size_t>(n));
    double sw = 0;
    for (int32_t i = 0; i < n; ++i) {
        rows[size_t(i)] = fit.CentredTerms(fit.DesignRow(i));
        sw += fit.Weights[size_t(i)];
    }
    for (int32_t k = ic; k < p; ++k) {
        double mean = 0, ss = 0;
        if (ic == 1 && sw > 0) {
            for (int32_t i = 0; i < n; ++i)
                mean += fit.Weights[size_t(i)] * rows[size_t(i)][size_t(k)];
            mean /= sw;
        }
        for (int32_t i = 0; i < n; ++i) {
            const double d = rows[size_t(i)][size_t(k)] - mean;
            ss += fit.Weights[size_t(i)] * d * d;
        }
        factors[size_t(k)] = ss * fit.CentredInverse[size_t(k) * size_t(p + 1)];
    }
    return factors;
}

QString LostDigitsNote(const LinearModelFit& fit) {
    double largest = 0;
    const std::vector<double> factors = FittedInflationFactors(fit);
    for (int32_t j = fit.HasIntercept ? 1 : 0; j < int32_t(factors.size()); ++j)
        if (IsValue(factors[size_t(j)])) largest = std::max(largest, factors[size_t(j)]);
    const double rcond = ReciprocalConditionNumber(fit);
    const bool inflated = largest > kIllConditionedInflation;
    const bool nearSingular = IsValue(rcond) && rcond < kIllConditionedReciprocal;
    if (!inflated && !nearSingular) return QString();
    QString figures;
    if (inflated) figures = QStringLiteral("largest VIF ") + Short(largest);
    if (nearSingular) {
        if (!figures.isEmpty()) figures += QStringLiteral(", ");
        figures += QStringLiteral("reciprocal condition number ") + Short(rcond);
    }
    return QStringLiteral("The design is ill-conditioned (") + figures +
           QStringLiteral("): the estimates may have lost digits.");
}

}  // namespace korvane::analyses::regression
