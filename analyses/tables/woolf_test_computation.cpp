// woolf_test_computation.cpp: Woolf's test.
//
// Method: Woolf B (1955) On estimating the relation between blood group and disease, Ann Hum
// Genet 19:251-253: inverse-variance pooling of log odds ratios with the variance 1/a + 1/b +
// 1/c + 1/d, and the heterogeneity chi-square sum w (L - M)^2 on k - 1 degrees of freedom.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/tables/woolf_test_computation.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "numeric/shifted_sums.h"
#include "numeric/tail_areas.h"

namespace korvane::analyses::tables {

namespace {

bool Finite(const LogOddsRatio& l) {
    return std::isfinite(l.log) && std::isfinite(l.weight) && std::isfinite(l.chi2);
}

// The pooled log odds ratio of the tables' logs and weights, and the heterogeneity chi-square
// sum w (L - M)^2 as squared deviations about the weighted mean (numeric/shifted_sums.h), where
// sum w L^2 - (sum w L)^2 / W cancels when the log odds ratios are near each other.
WoolfSummary Summarise(const std::vector<LogOddsRatio>& logs, double z) {
    WoolfSummary s;
    const auto visit = [&logs](auto&& f) {
        for (const LogOddsRatio& l : logs) f(l.log, l.weight);
    };
    const double shift = logs.empty() ? 0 : logs[0].log;
    double W = 0;
    const double centred = numeric::ShiftedWeightedMean(visit, shift, &W);
    const int32_t K = int32_t(logs.size());
    s.tables = K;
    s.mean = shift + centred;
    s.odds = std::exp(s.mean);
    s.variance = 1 / W;
    s.se = std::sqrt(s.variance);
    s.lower = s.mean - z * s.se;
    s.upper = s.mean + z * s.se;
    if (s.lower > s.upper) std::swap(s.lower, s.upper);
    s.oddsLower = std::exp(s.lower);
    s.oddsUpper = std::exp(s.upper);
    s.chi = s.mean / s.se;
    s.chi2 = s.chi * s.chi;
    s.chiP = numeric::ChiSquareTailP(s.chi2, 1);
    s.Q = numeric::ShiftedWeightedSquares(visit, shift, centred);
    s.df = K - 1;
    s.qP = numeric::ChiSquareTailP(s.Q, s.df);
    return s;
}

}  // namespace

LogOddsRatio ComputeLogOddsRatio(double a, double b, double c, double d, double variance,
                                 double z) {
    LogOddsRatio l;
    l.odds = a * d / (b * c);
    l.log = std::log(l.odds);
    l.variance = variance;
    l.se = std::sqrt(variance);
    l.weight = 1 / variance;
    l.chi = std::sqrt(l.weight) * l.log;
    l.chi2 = l.chi * l.chi;
    l.chiP = numeric::ChiSquareTailP(l.chi2, 1);
    l.lower = l.log - z * l.se;
    l.upper = l.log + z * l.se;
    if (l.lower > l.upper) std::swap(l.lower, l.upper);
    l.oddsLower = std::exp(l.lower);
    l.oddsUpper = std::exp(l.upper);
    return l;
}

WoolfResult ComputeWoolfTest(const TableSeries2x2& T, double z) {
    WoolfResult r;
    std::vector<LogOddsRatio> raw, corrected;
    bool undefined = false;
    for (const numeric::StratumCells& t : T) {
        const double a = t.a, b = t.b, c = t.c, d = t.d;
        const double R1 = a + b, R2 = c + d, C1 = a + c, C2 = b + d, N = R1 + R2;
        if (R1 <= 0 || N <= 0 || R2 <= 0) {
            r.fault = kWoolfEmptyRow;
            return r;
        }
        WoolfTable w;
        w.pcA = 100 * a / R1;
        w.pcC = 100 * c / R2;
        w.pcT = 100 * C1 / N;
        w.smallExpected = R1 * C1 / N < 5 || R1 * C2 / N < 5 || R2 * C1 / N < 5 || R2 * C2 / N < 5;
        const double D = a * d - b * c, margins = R1 * R2 * C1 * C2;
        w.chi2 = D * D * N / margins;
        w.chi = D == 0 ? 0 : std::copysign(std::sqrt(w.chi2), D);
        const double Dy = std::max(std::abs(D) - N / 2, 0.0);
        w.yatesChi2 = Dy * Dy * N / margins;
        w.yatesChi = D == 0 ? 0 : std::copysign(std::sqrt(w.yatesChi2), D);
        w.yatesP = numeric::ChiSquareTailP(w.yatesChi2, 1);
        if (!std::isfinite(w.chi2) || !std::isfinite(w.yatesChi2)) undefined = true;
        w.allPositive = a > 0 && b > 0 && c > 0 && d > 0;
        if (w.allPositive) {
            w.raw = ComputeLogOddsRatio(a, b, c, d, 1 / a + 1 / b + 1 / c + 1 / d, z);
            if (!Finite(w.raw)) undefined = true;
            raw.push_back(w.raw);
        }
        // Haldane's correction: the variance is formed from the same corrected cells as the
        // log odds ratio it belongs to.
        const double ac = a + 0.5, bc = b + 0.5, cc = c + 0.5, dc = d + 0.5;
        w.corrected = ComputeLogOddsRatio(ac, bc, cc, dc, 1 / ac + 1 / bc + 1 / cc + 1 / dc, z);
        if (!Finite(w.corrected)) undefined = true;
        corrected.push_back(w.corrected);
        r.tables.push_back(w);
    }
    r.showUncorrected = corrected.size() > 1 && raw.size() == corrected.size();
    r.showCorrected = corrected.size() > 1;
    if (r.showUncorrected) r.uncorrected = Summarise(raw, z);
    if (r.showCorrected) r.corrected = Summarise(corrected, z);
    if (undefined) r.fault = kWoolfUndefined;
    return r;
}

}  // namespace korvane::analyses::tables
