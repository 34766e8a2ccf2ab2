// proportion_intervals.cpp: confidence intervals for proportions, their difference and ratio.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/proportion_intervals.h"

#include <algorithm>
#include <cmath>

#include "numeric/numlib_routines.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/number_format.h"

namespace korvane::numeric {

using platform::runtime::MissingValue;

void ExactBinomialCI(double x, double n, double& lower, double& upper, double c, QString& note) {
    const double h = (1.0 - c) / 2.0;
    if (x == 0) {
        lower = 0;
    } else {
        const double dfd = 2 * x, dfn = 2 * (n - x) + 2;
        const double F = lib::FFROMP(&dfd, &dfn, &h);
        lower = F == MissingValue ? MissingValue : x / (x + (n - x + 1) * F);
    }
    if (x == n) {
        upper = 1;
    } else {
        const double dfd = 2 * (n - x), dfn = 2 * x + 2;
        const double F = lib::FFROMP(&dfd, &dfn, &h);
        upper = F == MissingValue ? MissingValue : (x + 1) / ((x + 1) + (n - x) / F);
    }
    note.clear();
    if (x == 0 || x == n) {
        const double level = std::round(1000.0 * (c + (1.0 - c) / 2.0)) / 10.0;
        note = QStringLiteral(" [") + platform::runtime::FormatGeneral(level) +
               QStringLiteral("% one-sided CI]");
    }
}

bool RestrictedMleForDifference(double r1, double n1, double r2, double n2, double delta,
                                double& m) {
    const double tol = 1E-12, eps = 1E-10;
    const double c1 = n1 - r1, c2 = n2 - r2, N = n1 + n2, h = delta / 2;
    m = 0.5;
    if (std::fabs(delta) > 1 + tol) return false;
    if (std::fabs(delta) > 1 - tol) return true;
    // The root replaces the boundary value; with r1 = 0 or r2 = 0 it is the mirrored midpoint.
    const bool mirrored = r1 == 0 || r2 == 0;
    auto root = [&](double b, double c) {
        const double disc = b * b - 4 * N * c;
        if (!(disc >= 0)) return m;  // a failed root keeps the boundary
        const double v = (b + std::sqrt(disc)) / (2 * N);
        return mirrored ? 1 - v : v;
    };
    auto threshold = [&](double a, double b, double den) {
        const double disc = N * N - 4 * a * b;
        return disc >= 0 ? (N - std::sqrt(disc)) / (2 * den) : NAN;
    };
    if (r1 != 0 && c1 != 0 && r2 != 0 && c2 != 0) {
        const double L = std::fabs(h), U = 1 - std::fabs(h);
        for (int iter = 0; iter < 1000; ++iter) {
            const double p1 = m + h, p2 = m - h, q1 = 1 - p1, q2 = 1 - p2;
            if (p1 < tol || p2 < tol || q1 < tol || q2 < tol) return false;
            const double g = r1 / p1 + r2 / p2 - c1 / q1 - c2 / q2;
            const double gp = -r1 / (p1 * p1) - r2 / (p2 * p2) - c1 / (q1 * q1) - c2 / (q2 * q2);
            const double old = m;
            m = m - g / gp;
            if (m <= L + eps) m = (L + old) / 2;
            if (m > U - eps) m = (U + old) / 2;
            if (std::fabs(m - old) <= tol) return true;
        }
        return true;  // the score is monotone in m, so the last iterate is as good as any
    }
    if (r2 == 0) {
        m = h;
        const double t = threshold(r1, c2, c2);
        if (delta < t) m = root((1 + delta) * c2 + c1, ((c2 - c1) * (1 + h) - r1 * h) * h);
    } else if (c1 == 0) {
        m = 1 - h;
        const double t = threshold(r1, c2, r1);
        if (delta < t) m = root((1 + delta) * r1 + r2, ((r1 - r2) * (1 + h) - c2 * h) * h);
    } else if (c2 == 0) {
        m = 1 + h;
        const double t = -threshold(r2, c1, r2);
        if (delta >= t) m = root((1 - delta) * r2 + r1, -h * ((r2 - r1) * (1 - h) + c1 * h));
    } else {  // r1 == 0
        m = -h;
        const double t = -threshold(r2, c1, c1);
        if (delta > t) m = root((1 - delta) * c1 + c2, -h * ((c1 - c2) * (1 - h) + r2 * h));
    }
    return true;
}

void DifferenceOfProportionsCI(int32_t r1, int32_t n1, int32_t r2, int32_t n2, double& lower,
                               double& upper, double z, double /*percent*/) {
    if (r1 < 0 || r2 < 0 || n1 - r1 < 0 || n2 - r2 < 0 || n1 <= 0 || n2 <= 0) {
        lower = upper = MissingValue;
        return;
    }
    const double dr1 = r1, dn1 = n1, dr2 = r2, dn2 = n2;
    const double dhat = dr1 / dn1 - dr2 / dn2, N = dn1 + dn2, c1 = dn1 - dr1, c2 = dn2 - dr2;
    double limits[2];
    for (int side = 0; side < 2; ++side) {
        const double outer = side == 0 ? -1.0 : 1.0;
        if (side == 0 && r1 == 0 && c2 == 0) {
            limits[0] = -1;
            continue;
        }
        if (side == 1 && r2 == 0 && c1 == 0) {
            limits[1] = 1;
            continue;
        }
        double A = dhat, B = outer, delta = (A + B) / 2;
        for (int i = 0; i < 40; ++i) {
            double m = 0;
            if (!RestrictedMleForDifference(dr1, dn1, dr2, dn2, delta, m)) {
                lower = upper = MissingValue;
                return;
            }
            const double p1 = m + delta / 2, p2 = m - delta / 2;
            const double dz = (delta - dhat) / z;
            const double v = p1 * (1 - p1) / dn1 + p2 * (1 - p2) / dn2 - (1 - 1 / N) * dz * dz;
            if (v >= 0)
                A = delta;
            else
                B = delta;
            delta = (A + B) / 2;
        }
        limits[side] = delta;
    }
    lower = limits[0];
    upper = limits[1];
}

namespace {

// Koopman's statistic for the ratio theta = (x2/n2) / (x1/n1): Pearson's chi-square of the
// table fitted under p2 = theta p1. The fitted p1 maximises the binomial likelihood on
// 0 < p1 <= min(1, 1/theta); its log is concave, so that is the smaller root of the score
// equation when it lies inside, else the end of the range. At that end a group's fitted
// proportion is 1 and only a group that has every subject an event gets there, so the cells
// fitted as 0 hold 0.
double KoopmanChiSquare(double x1, double n1, double x2, double n2, double theta) {
    const double top = std::min(1.0, 1 / theta);
    const double A = (n1 + n2) * theta, B = -((x1 + n2) * theta + x2 + n1), C = x1 + x2;
    const double disc = B * B - 4 * A * C;
    // The smaller root written as 2C / (-B + sqrt(disc)), which does not cancel.
    const double root = disc >= 0 ? 2 * C / (-B + std::sqrt(disc)) : top;
    const double p1 = std::min(root, top), p2 = std::min(1.0, theta * p1);
    const double observed[4] = {x1, n1 - x1, x2, n2 - x2};
    const double fitted[4] = {n1 * p1, n1 * (1 - p1), n2 * p2, n2 * (1 - p2)};
    double chi = 0;
    for (int i = 0; i < 4; ++i)
        if (fitted[i] > 0) chi += (observed[i] - fitted[i]) * (observed[i] - fitted[i]) / fitted[i];
    return chi;
}

}  // namespace

double RatioOfProportions(double x1, double x2, double n1, double n2) {
    if (!(n1 > 0 && n2 > 0) || (x1 == 0 && x2 == 0)) return MissingValue;
    return x1 == 0 ? InfinityCode : (x2 / n2) / (x1 / n1);
}

void RatioOfProportionsCI(double x1, double x2, double n1, double n2, double z, double& lower,
                          double& upper) {
    lower = upper = MissingValue;
    if (!(n1 > 0 && n2 > 0) || !(x1 >= 0 && x2 >= 0) || x1 > n1 || x2 > n2) return;
    if (x1 == 0 && x2 == 0) {
        lower = 0;
        upper = InfinityCode;
        return;
    }
    const double z2 = z * z;
    auto chi = [&](double logTheta) {
        return KoopmanChiSquare(x1, n1, x2, n2, std::exp(logTheta));
    };
    // A point inside the interval: the estimate, or with a count of 0 the ratio with half an
    // event in its place, moved towards the estimate until the statistic is below z^2.
    const double inside = std::log((std::max(x2, 0.5) / n2) / (std::max(x1, 0.5) / n1));
    auto limit = [&](double direction) {
        double in = inside;
        for (int i = 0; i < 100 && chi(in) >= z2; ++i) in -= direction;
        double out = in + direction;
        while (chi(out) < z2) {
            out += direction;
            // Beyond 1e300 either way the statistic stays below z^2: no limit on that side.
            if (std::fabs(out) > 690) return direction > 0 ? InfinityCode : 0.0;
        }
        // Bisection on the log scale to the rounding of the ratio.
        for (int i = 0; i < 200 && std::fabs(out - in) > 1e-15 * std::max(1.0, std::fabs(in));
             ++i) {
            const double mid = (in + out) / 2;
            (chi(mid) < z2 ? in : out) = mid;
        }
        return std::exp((in + out) / 2);
    };
    lower = x2 == 0 ? 0.0 : limit(-1);
    upper = x1 == 0 ? InfinityCode : limit(1);
}

}  // namespace korvane::numeric
