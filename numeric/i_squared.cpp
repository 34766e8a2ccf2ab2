// i_squared.cpp: I-squared and its confidence interval.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/i_squared.h"

#include <algorithm>
#include <cmath>

#include "numeric/computation_hooks.h"
#include "numeric/numeric_utilities.h"
#include "numeric/numlib_routines.h"
#include "platform/runtime/missing_value.h"

namespace korvane::numeric {

using platform::runtime::MissingValue;

namespace {

// Brent's zero finder on f over [low, high]; f gives MissingValue where the library fails, and
// the result is then 0 with fault left as it was. fault 1 after 300 iterations.
template <typename F>
double BrentZero(const F& f, double low, double high, int32_t& fault) {
    double fa = f(low), fb = f(high);
    if (fa == MissingValue || fb == MissingValue) return 0;
    fault = 0;
    double a = low, b = high, c = b, fc = fb, d = 0, e = 0;
    for (int iteration = 1;; ++iteration) {
        if (iteration > 300) {
            fault = 1;
            return b;
        }
        if ((fb > 0 && fc > 0) || (fb < 0 && fc < 0)) {
            c = a;
            fc = fa;
            d = e = b - a;
        }
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const double tol1 = 4.44089209850062e-16 * std::fabs(b) + 0.5 * 1e-6;
        const double xm = (c - b) / 2;
        if (std::fabs(xm) <= tol1 || fb == 0) return b;
        if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
            const double s = fb / fa;
            double num = 0, den = 0;
            if (a == c) {
                num = 2 * xm * s;
                den = 1 - s;
            } else {
                const double g = fa / fc, r = fb / fc;
                num = s * (2 * xm * g * (g - r) - (b - a) * (r - 1));
                den = (g - 1) * (r - 1) * (s - 1);
            }
            if (num > 0) den = -den;
            num = std::fabs(num);
            if (2 * num < std::min(3 * xm * den - std::fabs(tol1 * den), std::fabs(e * den))) {
                e = d;
                d = num / den;
            } else {
                d = xm;
                e = d;
            }
        } else {
            d = xm;
            e = d;
        }
        a = b;
        fa = fb;
        if (std::fabs(d) > tol1)
            b += d;
        else
            b += xm > 0 ? tol1 : -tol1;
        fb = f(b);
        if (fb == MissingValue) return 0;
    }
}

double NoncentralChiSquare(double df, double lambda, double x) {
    return lib::NCHI2(&df, &lambda, &x);
}

// 100 lambda / (lambda + df): the I-squared whose expected Q is df + lambda; MissingValue stays.
double ShareOfNoncentrality(double lambda, double df) {
    return lambda == MissingValue ? MissingValue : 100 * lambda / (lambda + df);
}

}  // namespace

double FindNoncentralChiSquareQuantile(double low, double high, double lambda, double df,
                                       double probability, int32_t& fault) {
    auto f = [&](double x) {
        const double p = NoncentralChiSquare(df, lambda, x);
        return p == MissingValue ? MissingValue : p - probability;
    };
    return BrentZero(f, low, high, fault);
}

double FindNoncentrality(double q, double df, double probability) {
    auto f = [&](double lambda) {
        const double p = NoncentralChiSquare(df, lambda, q);
        return p == MissingValue ? MissingValue : p - probability;
    };
    const double atZero = f(0);
    if (atZero == MissingValue) return MissingValue;
    if (atZero <= 0) return 0;
    // P(Q <= q) falls as lambda grows: widen the bracket until it holds the root.
    double high = 2 * q + 100;
    for (int widening = 0;; ++widening) {
        const double value = f(high);
        if (value == MissingValue || widening > 60) return MissingValue;
        if (value < 0) break;
        high *= 2;
    }
    int32_t fault = -1;
    const double lambda = BrentZero(f, 0, high, fault);
    return fault == 0 ? lambda : MissingValue;
}

void ComputeISquared(double q, int32_t k, double confidence, double z, bool exact, double& iSquared,
                     double& lower, double& upper) {
    computationHooks().SetBusyCursor();
    iSquared = lower = upper = MissingValue;
    const double df = k - 1.0;
    if (q == MissingValue || !(q >= 0) || df < 1) return;
    if (confidence < 0.1 || confidence > 0.99) return;
    // Q = 0 (identical studies) is no heterogeneity at all: 0 %, not a division by zero.
    iSquared = q > 0 ? MaxOfTwoDoubles(0, 100 * (q - df) / q) : 0;
    if (exact) {
        // The non-centralities at which the observed Q is the upper and the lower quantile.
        lower = ShareOfNoncentrality(FindNoncentrality(q, df, (1 + confidence) / 2), df);
        upper = ShareOfNoncentrality(FindNoncentrality(q, df, (1 - confidence) / 2), df);
        return;
    }
    // Higgins and Thompson's test-based interval; with two studies and Q <= k the standard
    // error of ln H is not defined, and neither are the limits.
    const double H2 = q / df;
    const double I = H2 > 0 ? MaxOfTwoDoubles(0, (H2 - 1) / H2) : 0;
    double H = std::sqrt(q / df);
    if (H < 1) H = 1;
    double se = 0;
    if (q > k)
        se = 0.5 * (std::log(q) - std::log(df)) / (std::sqrt(2 * q) - std::sqrt(2.0 * k - 3));
    else if (k > 2)
        se = std::sqrt((1 / (2 * (k - 2.0))) * (1 - 1 / (3 * (k - 2.0) * (k - 2.0))));
    else
        return;
    const double seI = 2 * se / (H * H);
    lower = 100 * std::max(0.0, I - z * seI);
    upper = 100 * std::min(1.0, I + z * seI);
}

}  // namespace korvane::numeric
