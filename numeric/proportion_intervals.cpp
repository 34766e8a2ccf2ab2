// proportion_intervals.cpp: confidence intervals for proportions, their difference and ratio.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/proportion_intervals.h"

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

struct RatioCounts {
    double x1, x2, n1, n2, N;
};

double RatioScoreStatistic(const RatioCounts& k, double theta) {
    const double A = k.N * theta, B = -((k.x1 + k.n2) * theta + k.x2 + k.n1), C = k.x1 + k.x2;
    const double disc = B * B - 4 * A * C;
    if (!(disc >= 0) || A == 0) return MissingValue;
    const double rp = (-B + std::sqrt(disc)) / (2 * A), rm = (-B - std::sqrt(disc)) / (2 * A);
    auto inUnit = [](double v) { return v >= 0 && v <= 1; };
    double p1;
    if (!inUnit(rp))
        p1 = rm;
    else if (!inUnit(rm))
        p1 = rp;
    else
        p1 = inUnit(theta * rp) ? rp : rm;
    const double p2 = theta * p1, q1 = 1 - p1, q2 = 1 - p2;
    if (p1 == 0 || q2 == 0) return MissingValue;
    const double w = 1 / (q1 / (p1 * k.n1) + q2 / (p2 * k.n2));
    const double r = (k.x2 - p2 * k.n2) / q2 / std::sqrt(w);
    return std::isfinite(r) ? r : MissingValue;
}

}  // namespace

void RatioOfProportionsCI(double x1, double x2, double n1, double n2, double z, double& lower,
                          double& upper) {
    if (x1 == 0 && x2 == 0) {
        lower = 0;
        upper = InfinityCode;
        return;
    }
    if (x1 == n1 && x2 == n2 && n1 > 0 && n2 > 0) {
        // Both proportions 1: the score statistic has a closed form on each side, n2 (1 - t) / t
        // below 1 and n1 (t - 1) above it, so the limits are finite (Koopman 1984).
        lower = n2 / (n2 + z * z);
        upper = (n1 + z * z) / n1;
        return;
    }
    const double n1p = n1 + (x1 == n1 ? 0.5 : 0.0), n2p = n2 + (x2 == n2 ? 0.5 : 0.0);
    if (n1p == 0 || n2p == 0) {
        lower = upper = MissingValue;
        return;
    }
    const RatioCounts k{x1, x2, n1p, n2p, n1p + n2p};
    const double p1 = x1 / n1p, p2 = x2 / n2p;
    const double V = 1 / (x2 + 0.5) + 1 / (x1 + 0.5) - 1 / (n1p + 0.5) - 1 / (n2p + 0.5);
    const double L = std::log((x2 + 0.5) / (n2p + 0.5)) - std::log((x1 + 0.5) / (n1p + 0.5));
    const double sv = V >= 0 ? std::sqrt(V) : 0.0;
    const double start[2] = {std::exp(L) * std::exp(z * sv), std::exp(L) * std::exp(-z * sv)};
    double previousBest = 0;  // carried over from the upper to the lower limit, as before
    for (int side = 0; side < 2; ++side) {
        const double T = side == 0 ? -z : z;
        double thetaB = start[side], fB = RatioScoreStatistic(k, thetaB);
        double thetaS = 0.9 * start[side], fS = RatioScoreStatistic(k, thetaS);
        double eB = std::fabs(z - std::fabs(fB)), eS = std::fabs(z - std::fabs(fS));
        // The later point wins ties.
        if (eS <= eB) {
            std::swap(thetaB, thetaS);
            std::swap(fB, fS);
            std::swap(eB, eS);
        }
        bool ok = fB != MissingValue && fS != MissingValue;
        double thetaNew = thetaB;
        int64_t step = 0;
        while (ok) {
            ++step;
            thetaNew =
                std::exp(std::log(thetaS) + (T - fS) / (fB - fS) * std::log(thetaB / thetaS));
            const double fNew = RatioScoreStatistic(k, thetaNew);
            if (fNew == MissingValue || !std::isfinite(thetaNew)) {
                ok = false;
                break;
            }
            const double eOld = std::fabs(T - fB), eNew = std::fabs(T - fNew);
            if (eNew <= eOld) {
                thetaS = thetaB;
                fS = fB;
                thetaB = thetaNew;
                fB = fNew;
                eB = eNew;
            } else {
                thetaS = thetaNew;
                fS = fNew;
                eB = eOld;
            }
            if (step > 5000) {
                ok = false;
                break;
            }
            const bool settled = (eB == previousBest && eB < 0.001) || eB < 1E-7;
            previousBest = eB;
            if (settled) break;
        }
        if (side == 0)
            upper = ok ? thetaNew : (p1 == 0 ? InfinityCode : MissingValue);
        else
            lower = ok ? thetaNew : (p2 == 0 ? 0.0 : MissingValue);
    }
}

}  // namespace korvane::numeric
