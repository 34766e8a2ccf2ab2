// graph_routines.cpp: self-contained numeric routines kept beside the graph code.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/graph_routines.h"

#include <algorithm>
#include <cmath>

#include "numeric/expression_evaluator.h"
#include "numeric/numlib_routines.h"
#include "numeric/shifted_sums.h"
#include "numeric/tail_areas.h"
#include "platform/runtime/missing_value.h"

namespace korvane::numeric {

double EvaluateFunctionAtX(const QString& text, double x) {
    QString copy = text;
    copy.replace(QStringLiteral("VX"), NumberText(x), Qt::CaseInsensitive);
    return EvaluateExpression(copy);
}

double ExpMinusOne(double x) {
    const double a = std::fabs(x);
    if (a < 2.22044604925031E-16) return x;
    if (a > 0.697) return std::exp(x) - 1.0;
    double y = a > 1E-8 ? std::exp(x) - 1.0 : x * (x / 2.0 + 1.0);
    // One Newton step on ln(1 + y) = x.
    y = y - (1.0 + y) * (lib::DLNREL(&y) - x);
    return y;
}

}  // namespace korvane::numeric

namespace korvane::numeric {

using platform::runtime::MissingValue;

double PearsonCorrelation(std::int32_t n, const std::vector<double>& x,
                          const std::vector<double>& y) {
    if (n <= 1) return MissingValue;
    // Centred cross-products (shifted_sums.h): sxx - sx^2 / n of raw sums keeps nothing of
    // values beside a common offset of 1e9.
    const PairSums s = ShiftedPairSums([&](auto&& f) {
        for (std::int32_t i = 0; i < n; ++i) f(x[std::size_t(i)], y[std::size_t(i)]);
    });
    if (!(s.sxx * s.syy > 0)) return MissingValue;
    return s.sxy / std::sqrt(s.sxx * s.syy);
}

double PercentileOfSorted(const std::vector<double>& x, std::int32_t n, double p) {
    double pos = (n + 1) * p;
    if (pos > n) pos = n;
    if (pos < 1) pos = 1;
    const double j = std::floor(pos);
    const auto at = static_cast<std::size_t>(j) - 1;
    if (pos == j) return x[at];
    return x[at] + (pos - j) * (x[at + 1] - x[at]);
}

double RocAreaTrapezoid(const std::vector<double>& x, const std::vector<double>& y,
                        std::int32_t n) {
    return RocAreaTrapezoidOf(n, [&](std::int32_t i) {
        return std::pair{x[std::size_t(i)], y[std::size_t(i)]};
    });
}

PairedDifferenceInterval PairedProportionsDifferenceCI(std::int32_t a, std::int32_t b,
                                                       std::int32_t c, std::int32_t d, double z) {
    PairedDifferenceInterval r;
    const double A = a, B = b, C = c, D = d;
    const double n = A + B + C + D;
    if (a < 0 || b < 0 || c < 0 || d < 0 || n <= 0) {
        r.fault = true;
        return r;
    }
    const double diff = (B - C) / n;
    const double p1 = (A + B) / n;
    const double p2 = (A + C) / n;
    double phi = 0;
    const double margins = (A + B) * (C + D) * (A + C) * (B + D);
    if (!(B + C + A * D == 0 || A + D + B * C == 0 || margins == 0)) {
        const double q = A * D - B * C;
        const double root = std::sqrt(margins);
        phi = q > 0 ? std::max(q - n / 2.0, 0.0) / root : q / root;
    }
    const double z2 = z * z;
    const auto wilson = [&](double events, double rest, double& lo, double& hi) {
        const double spread = z * std::sqrt(4.0 * events * rest / n + z2);
        hi = (events + (spread + z2) / 2.0) / (n + z2);
        lo = (events + (z2 - spread) / 2.0) / (n + z2);
    };
    double l1 = 0, u1 = 0, l2 = 0, u2 = 0;
    wilson(A + B, C + D, l1, u1);
    wilson(A + C, B + D, l2, u2);
    const auto root0 = [](double v) { return v > 0 ? std::sqrt(v) : 0.0; };
    r.lower = diff - root0((p1 - l1) * (p1 - l1) - 2.0 * phi * (p1 - l1) * (u2 - p2) +
                           (u2 - p2) * (u2 - p2));
    r.upper = diff + root0((u1 - p1) * (u1 - p1) - 2.0 * phi * (u1 - p1) * (p2 - l2) +
                           (p2 - l2) * (p2 - l2));
    return r;
}

double SpearmanUpperTailP(std::int32_t n, double d, std::int32_t& fault) {
    fault = 1;
    if (n <= 1) return 1.0;
    fault = 0;
    if (d <= 0) return 1.0;
    const double nn = n;
    if (d > nn * (nn * nn - 1.0) / 3.0) return 0.0;
    double j = std::floor(d);
    if (std::fmod(j, 2.0) != 0) j += 1.0;
    const double b = 1.0 / nn;
    const double x = (6.0 * (j - 1.0) * b / (1.0 / (b * b) - 1.0) - 1.0) * std::sqrt(1.0 / b - 1.0);
    const double y = x * x;
    const double u = x * b *
                     (0.2274 + b * (0.2531 + 0.1745 * b) +
                      y * (-0.0758 + b * (0.1033 + 0.3932 * b) -
                           y * b *
                               (0.0879 + 0.0151 * b -
                                y * (0.0072 - 0.0831 * b + y * b * (0.0131 - 0.00046 * y)))));
    double p = u / std::exp(y / 2.0) + NormalTailP(x);
    if (p < 0) p = 0;
    if (p > 1) p = 1;
    return p;
}

void GaussJordanSolve(std::vector<std::vector<double>>& a, std::int32_t n,
                      std::vector<std::vector<double>>& b, std::int32_t m, std::int32_t& fault) {
    const auto N = static_cast<std::size_t>(std::max(n, 0));
    const auto M = static_cast<std::size_t>(std::max(m, 0));
    bool small = a.size() < N || b.size() < N;
    for (std::size_t i = 0; i < N && !small; ++i) small = a[i].size() < N || b[i].size() < M;
    if (small) {
        fault = 1;
        return;
    }
    std::vector<int> used(N, 0);
    std::vector<std::size_t> rows(N), cols(N);
    for (std::size_t i = 0; i < N; ++i) {
        double big = 0;
        std::size_t pr = 0, pc = 0;
        for (std::size_t j = 0; j < N; ++j) {
            if (used[j] == 1) continue;
            for (std::size_t k = 0; k < N; ++k) {
                if (used[k] == 0) {
                    if (std::fabs(a[j][k]) >= big) {
                        big = std::fabs(a[j][k]);
                        pr = j;
                        pc = k;
                    }
                } else if (used[k] > 1) {
                    fault = 2;
                    return;
                }
            }
        }
        ++used[pc];
        if (pr != pc) {
            std::swap_ranges(a[pr].begin(), a[pr].begin() + n, a[pc].begin());
            std::swap_ranges(b[pr].begin(), b[pr].begin() + m, b[pc].begin());
        }
        rows[i] = pr;
        cols[i] = pc;
        if (a[pc][pc] == 0) {
            fault = 3;
            return;
        }
        const double q = 1.0 / a[pc][pc];
        a[pc][pc] = 1.0;
        for (std::size_t l = 0; l < N; ++l) a[pc][l] *= q;
        for (std::size_t l = 0; l < M; ++l) b[pc][l] *= q;
        for (std::size_t r = 0; r < N; ++r) {
            if (r == pc) continue;
            const double t = a[r][pc];
            a[r][pc] = 0.0;
            for (std::size_t l = 0; l < N; ++l) a[r][l] -= a[pc][l] * t;
            for (std::size_t l = 0; l < M; ++l) b[r][l] -= b[pc][l] * t;
        }
    }
    for (std::size_t l = N; l-- > 0;) {
        if (rows[l] == cols[l]) continue;
        for (std::size_t k = 0; k < N; ++k) std::swap(a[k][rows[l]], a[k][cols[l]]);
    }
}

std::map<double, double> ExpectedNormalOrderOfRanks(const std::vector<double>& ranks,
                                                    std::int32_t n) {
    std::map<double, double> score;
    for (double r : ranks) score[r] += 1;
    for (auto& [r, m] : score) {
        const auto count = std::int32_t(m);
        auto k = std::int32_t(std::nearbyint(r - (count - 1) / 2.0));
        double sum = 0;
        for (const std::int32_t last = k + count; k < last; ++k) sum += lib::EXPNOS(&k, &n);
        m = sum / count;
    }
    return score;
}

void MeanSdIgnoringMissing(const std::vector<double>& x, std::int32_t& n, double& mean,
                           double& deviation) {
    const auto present = [&](auto&& f) {
        for (std::int32_t i = 0; i < n; ++i)
            if (x[std::size_t(i)] != MissingValue) f(x[std::size_t(i)]);
    };
    std::int32_t first = 0;
    while (first < n && x[std::size_t(first)] == MissingValue) ++first;
    if (first == n) {
        mean = deviation = MissingValue;
        return;
    }
    // About the first value, by the corrected two-pass formula (shifted_sums.h); values that
    // are all equal give their value and a deviation of exactly 0.
    const double shift = x[std::size_t(first)];
    int64_t count = 0;
    const double centred = ShiftedMean(present, shift, &count);
    if (count <= 1) {
        mean = deviation = MissingValue;
        return;
    }
    mean = shift + centred;
    deviation = std::sqrt(ShiftedSquares(present, shift, centred) / double(count - 1));
    n = std::int32_t(count);
}

}  // namespace korvane::numeric
