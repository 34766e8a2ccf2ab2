// shapiro_wilk_computation.cpp: the Shapiro-Wilk W test of normality, with right censoring.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Method: algorithm AS R94, P. Royston (1995), "A remark on algorithm AS 181: the W-test for
// normality", Applied Statistics 44, 547-551, step by step. The coefficients are the
// approximations of Royston (1992) to the normalised expected normal scores; the P value
// comes from a normalising transformation of 1 - W (n <= 11: log of gamma - log(1 - W);
// n >= 12: log(1 - W)), shifted and scaled for censoring by the published polynomials.
// Differences from the published routine: the expected normal scores use the 16-digit normal
// quantile GAUINV in place of the 7-digit PPND7, all quantities are doubles, the coefficients
// are recomputed at every call, the values are taken less the smallest before they are scaled
// by the range, and the arcsine of n = 3 is formed through the arctangent.
#include "analyses/describe/shapiro_wilk_computation.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "numeric/numlib_routines.h"
#include "numeric/summary.h"
#include "numeric/tail_areas.h"
#include "platform/runtime/missing_value.h"

namespace korvane::analyses::describe {

using platform::runtime::MissingValue;

namespace {

// AS R94's polynomial coefficients, lowest power first.
constexpr std::array<double, 6> C1 = {0.0, 0.221157, -0.147981, -2.07119, 4.434685, -2.706056};
constexpr std::array<double, 6> C2 = {0.0, 0.042981, -0.293762, -1.752461, 5.682633, -3.582633};
constexpr std::array<double, 4> C3 = {0.544, -0.39978, 0.025054, -6.714e-4};
constexpr std::array<double, 4> C4 = {1.3822, -0.77857, 0.062767, -0.0020322};
constexpr std::array<double, 4> C5 = {-1.5861, -0.31082, -0.083751, 0.0038915};
constexpr std::array<double, 3> C6 = {-0.4803, -0.082676, 0.0030302};
constexpr std::array<double, 2> C7 = {0.164, 0.533};
constexpr std::array<double, 2> C8 = {0.1736, 0.315};
constexpr std::array<double, 2> C9 = {0.256, -0.00635};
constexpr std::array<double, 2> G = {-2.273, 0.459};

constexpr double Z90 = 1.2816, Z95 = 1.6449, Z99 = 2.3263;
constexpr double ZM = 1.7509, ZSS = 0.56268, BF1 = 0.8378;
constexpr double XX90 = 0.556, XX95 = 0.622;
constexpr double SQRTH = 0.70711, TH = 0.375, SMALL = 1e-19;
constexpr double PI6 = 1.909859, STQR = 1.047198;

double Sign(int32_t v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); }

double Gauinv(double p) {
    int32_t fault = 0;
    return numeric::lib::GAUINV(&p, &fault);
}

}  // namespace

double EvaluatePolynomial(std::span<const double> c, int32_t k, double x) {
    if (k < 1 || static_cast<std::size_t>(k) > c.size()) return MissingValue;
    if (k == 1) return c[0];
    double p = x * c[static_cast<std::size_t>(k - 1)];
    for (int32_t j = k - 2; j >= 1; --j) p = (p + c[static_cast<std::size_t>(j)]) * x;
    return c[0] + p;
}

void ComputeShapiroWilk(const std::vector<double>& x, int32_t n, int32_t nu, double& w, double& pw,
                        int32_t& fault) {
    pw = 1.0;
    w = 1.0;
    fault = kSwTooFew;
    if (n < 3) return;

    // Coefficients a(1..n/2), the antisymmetric half of the weight vector.
    const int32_t nn2 = n / 2;
    std::vector<double> a(static_cast<std::size_t>(nn2) + 1, 0.0);
    const double an = n;
    if (n == 3) {
        a[1] = SQRTH;
    } else {
        double summ2 = 0.0;
        for (int32_t i = 1; i <= nn2; ++i) {
            a[i] = Gauinv((i - TH) / (an + 0.25));
            summ2 += a[i] * a[i];
        }
        summ2 *= 2.0;
        const double ssumm2 = std::sqrt(summ2);
        const double rsn = 1.0 / std::sqrt(an);
        const double a1 = EvaluatePolynomial(C1, 6, rsn) - a[1] / ssumm2;
        int32_t first = 2;
        double fac = 0.0;
        if (n > 5) {
            // Both extreme coefficients get the polynomial correction; the rest are rescaled
            // so the vector keeps unit length.
            const double a2 = -a[2] / ssumm2 + EvaluatePolynomial(C2, 6, rsn);
            fac = std::sqrt((summ2 - 2.0 * a[1] * a[1] - 2.0 * a[2] * a[2]) /
                            (1.0 - 2.0 * a1 * a1 - 2.0 * a2 * a2));
            a[2] = a2;
            first = 3;
        } else {
            fac = std::sqrt((summ2 - 2.0 * a[1] * a[1]) / (1.0 - 2.0 * a1 * a1));
        }
        a[1] = a1;
        for (int32_t i = first; i <= nn2; ++i) a[i] = -a[i] / fac;
    }

    if (nu < 3 || static_cast<int64_t>(x.size()) <= nu) return;  // fault 1
    const int32_t ncens = n - nu;
    if (ncens < 0 || (ncens > 0 && n < 20)) {
        fault = kSwBadCensoring;
        return;
    }
    const double delta = static_cast<double>(ncens) / an;
    if (delta > 0.8) {
        fault = kSwCensoredShare;
        return;
    }

    const double range = x[nu] - x[1];
    if (range < SMALL) {
        fault = kSwNoRange;
        return;
    }

    // Check the order and sum the scaled values and the coefficients of the uncensored part.
    // The values are taken less the smallest before scaling: W is unchanged by a shift, and
    // values beside a common offset then differ from it exactly, where x / range of 1e12 + x
    // leaves W with the offset's rounding.
    fault = kSwNotAscending;
    const double low = x[1];
    const auto scaled = [&](int32_t i) { return (x[i] - low) / range; };
    double xx = scaled(1);
    double sx = xx;
    double sa = -a[1];
    for (int32_t i = 2, j = n - 1; i <= nu; ++i, --j) {
        const double xi = scaled(i);
        if (xx - xi > SMALL) return;
        sx += xi;
        if (i != j) sa += Sign(i - j) * a[std::min(i, j)];
        xx = xi;
    }
    fault = n > 5000 ? kSwTooMany : 0;

    // W as the squared correlation between the data and the coefficients.
    sa /= nu;
    sx /= nu;
    double ssa = 0.0, ssx = 0.0, sax = 0.0;
    for (int32_t i = 1, j = n; i <= nu; ++i, --j) {
        const double asa = i != j ? Sign(i - j) * a[std::min(i, j)] - sa : -sa;
        const double xsx = scaled(i) - sx;
        ssa += asa * asa;
        ssx += xsx * xsx;
        sax += asa * xsx;
    }
    // 1 - W from the difference of squares, which keeps its digits when W is near 1.
    const double ssassx = std::sqrt(ssa * ssx);
    const double w1 = (ssassx - sax) * (ssassx + sax) / (ssa * ssx);
    w = 1.0 - w1;

    if (n == 3) {
        // Exact for n = 3. The rounded constants can put a W at its minimum 0.75 a hair
        // below zero; a probability never is.
        pw = std::max(0.0, PI6 * (std::atan(std::sqrt(w) / std::sqrt(1.0 - w)) - STQR));
        return;
    }

    double y = std::log(w1);
    const double lxx = std::log(an);
    double m = 0.0, s = 0.0;
    if (n <= 11) {
        const double gamma = EvaluatePolynomial(G, 2, an);
        if (y >= gamma) {  // beyond the range of the transformation: W is extremely small
            pw = SMALL;
            return;
        }
        y = -std::log(gamma - y);
        m = EvaluatePolynomial(C3, 4, an);
        s = std::exp(EvaluatePolynomial(C4, 4, an));
    } else {
        m = EvaluatePolynomial(C5, 4, lxx);
        s = std::exp(EvaluatePolynomial(C6, 3, lxx));
    }

    if (ncens > 0) {
        // Censoring moves and widens the null distribution of the normalised statistic.
        const double ld = -std::log(delta);
        const double bf = 1.0 + lxx * BF1;
        const double z90f = Z90 + bf * std::pow(EvaluatePolynomial(C7, 2, std::pow(XX90, lxx)), ld);
        const double z95f = Z95 + bf * std::pow(EvaluatePolynomial(C8, 2, std::pow(XX95, lxx)), ld);
        const double z99f = Z99 + bf * std::pow(EvaluatePolynomial(C9, 2, lxx), ld);
        const double zfm = (z90f + z95f + z99f) / 3.0;
        const double zsd = (Z90 * (z90f - zfm) + Z95 * (z95f - zfm) + Z99 * (z99f - zfm)) / ZSS;
        const double zbar = zfm - zsd * ZM;
        m += zbar * s;
        s *= zsd;
    }
    pw = numeric::NormalTailP((y - m) / s);
}

ShapiroWilkSample CollectShapiroWilkSample(const std::vector<double>& column, int32_t rows) {
    ShapiroWilkSample sample;
    const int32_t last = static_cast<int32_t>(
        std::max<int64_t>(0, std::min<int64_t>(rows, static_cast<int64_t>(column.size()) - 1)));
    sample.values.assign(1, 0.0);
    for (int32_t i = 1; i <= last; ++i) {
        const double v = column[static_cast<std::size_t>(i)];
        if (v == MissingValue) continue;
        sample.values.push_back(v);
        sample.sum += v;
    }
    sample.k = static_cast<int32_t>(sample.values.size()) - 1;
    if (sample.k == 0) {
        sample.mean = sample.ss = MissingValue;
        return sample;
    }
    sample.mean = sample.sum / sample.k;
    // A second pass adds the mean deviation: the first estimate keeps the rounding of a sum
    // whose terms dwarf their spread.
    numeric::CompensatedSum deviation;
    for (int32_t i = 1; i <= sample.k; ++i)
        deviation.Add(sample.values[static_cast<std::size_t>(i)] - sample.mean);
    sample.mean += deviation.Value() / sample.k;
    for (int32_t i = 1; i <= sample.k; ++i) {
        if (std::fabs(sample.ss) > 1e300) {
            sample.ss = MissingValue;
            break;
        }
        const double d = sample.values[static_cast<std::size_t>(i)] - sample.mean;
        sample.ss += d * d;
    }
    return sample;
}

}  // namespace korvane::analyses::describe
