// grouped_covariance_computation.cpp: grouped linear regression and analysis of covariance.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: each series' own line; the sum of squares of a common slope and of the differences
//           between slopes against the residual about the separate lines (observations count,
//           N - 2k df) with every pair of slopes; the between, within and total sums of
//           squares and products of y and x; the test of the means adjusted for x against the
//           residual about parallel lines (x values count, NP - k - 1 df); each series' mean
//           adjusted to the baseline x0 and every pair of adjusted means.
// Method:   raw sums per series in one pass (Armitage, Berry and Matthews, Statistical Methods
//           in Medical Research, 4th ed., sections 11.4 and 11.5).
// Accuracy: raw sums lose about log10(mean^2 / variance) digits to cancellation; on the tests'
//           data the figures agree with R's lm and anova within 1E-10 relative.
// Special cases: a figure whose divisor (Sxx of a series, W_xx, V_xx, T_xx) or whose degrees
//           of freedom are not positive is MissingValue, and so is everything built on it; a
//           sum of squares of x within a few ulps of 0 counts as 0 (all x of a series equal).
#include "analyses/glm/grouped_covariance_computation.h"

#include <cmath>
#include <limits>

#include "numeric/numlib_routines.h"
#include "numeric/rounding_zero.h"
#include "numeric/tail_areas.h"

namespace korvane::analyses::glm {

namespace {

using platform::runtime::MissingValue;

bool Ok(double v) { return v != MissingValue && std::isfinite(v); }

// Sxx = sum x^2 - (sum x)^2 / n cancels to rounding noise when every x is equal.
bool PositiveSpread(double sxx, double sumSquares) {
    return sxx > 64 * std::numeric_limits<double>::epsilon() * std::fabs(sumSquares);
}

double TwoSidedP(double t, double df) {
    if (!Ok(t) || !(df > 0)) return MissingValue;
    double p = numeric::TTailP(std::fabs(t), df);
    if (p == MissingValue) return MissingValue;
    if (1 - p < p) p = 1 - p;
    return 2 * p;
}

}  // namespace

double CovarianceBaselineMean(const std::vector<CovarianceSeries>& series) {
    double n = 0, sx = 0;
    for (const CovarianceSeries& s : series)
        for (size_t p = 0; p < s.x.size(); ++p) {
            if (s.x[p] == MissingValue || p >= s.y.size()) continue;
            for (double v : s.y[p])
                if (v != MissingValue) {
                    ++n;
                    sx += s.x[p];
                }
        }
    return n > 0 ? sx / n : MissingValue;
}

GroupedCovarianceResult ComputeGroupedCovariance(const std::vector<CovarianceSeries>& series,
                                                 double confidence, double baseline) {
    GroupedCovarianceResult r;
    const int32_t k = int32_t(series.size());
    r.k = k;
    r.confidence = confidence;
    r.points.assign(size_t(k), 0);
    r.replicates.resize(size_t(k));
    r.keptX.resize(size_t(k));
    r.keptY.resize(size_t(k));
    r.meanX.assign(size_t(k), MissingValue);
    r.meanY = r.slope = r.intercept = r.adjustedMean = r.adjustedSE = r.meanX;
    std::vector<double> invSxx(size_t(k), MissingValue);

    double SX = 0, SY = 0, Wxx = 0, Wyy = 0, Wxy = 0, Rsep = 0, Esep = 0;
    double Cxx = 0, Cyy = 0, Cxy = 0, TX2 = 0, TY2 = 0, TXY = 0;
    bool separateLines = true, everySeries = true;
    for (int32_t i = 0; i < k; ++i) {
        const CovarianceSeries& s = series[size_t(i)];
        double n = 0, Sx = 0, Sy = 0, Sx2 = 0, Sy2 = 0, Sxy = 0;
        for (size_t p = 0; p < s.x.size(); ++p) {
            const double x = s.x[p];
            if (x == MissingValue || p >= s.y.size()) continue;
            std::vector<double> kept;
            double T = 0;
            for (double v : s.y[p]) {
                if (v == MissingValue) continue;
                kept.push_back(v);
                T += v;
                Sy2 += v * v;
            }
            if (kept.empty()) continue;
            const double m = double(kept.size());
            n += m;
            Sy += T;
            Sx += m * x;
            Sx2 += m * x * x;
            Sxy += T * x;
            r.keptX[size_t(i)].push_back(x);
            r.replicates[size_t(i)].push_back(int32_t(kept.size()));
            r.keptY[size_t(i)].push_back(std::move(kept));
        }
        r.points[size_t(i)] = int32_t(r.keptX[size_t(i)].size());
        TX2 += Sx2;
        TXY += Sxy;
        TY2 += Sy2;
        r.N += n;
        r.NP += r.points[size_t(i)];
        SX += Sx;
        SY += Sy;
        if (n == 0) {
            separateLines = everySeries = false;
            continue;
        }
        r.meanX[size_t(i)] = Sx / n;
        r.meanY[size_t(i)] = Sy / n;
        const double Sxx = Sx2 - Sx * Sx / n, Syy = Sy2 - Sy * Sy / n, Sxyi = Sxy - Sy * Sx / n;
        Wxx += Sxx;
        Wyy += Syy;
        Wxy += Sxyi;
        Cyy += Sy * Sy / n;
        Cxx += Sx * Sx / n;
        Cxy += Sx * Sy / n;
        if (PositiveSpread(Sxx, Sx2)) {
            invSxx[size_t(i)] = 1 / Sxx;
            r.slope[size_t(i)] = Sxyi / Sxx;
            r.intercept[size_t(i)] = Sy / n - (Sx / n) * r.slope[size_t(i)];
            Rsep += Sxyi * Sxyi / Sxx;
            Esep += Syy - Sxyi * Sxyi / Sxx;
        } else {
            separateLines = false;
        }
    }
    const double N = r.N, NP = r.NP;
    r.baseline = baseline == MissingValue ? (N > 0 ? SX / N : MissingValue) : baseline;

    // Comparison of slopes.
    r.slopeDf = int32_t(N) - 2 * k;
    if (everySeries) r.Wyy = Wyy;
    if (everySeries && PositiveSpread(Wxx, TX2)) r.COM = Wxy * Wxy / Wxx;
    if (separateLines) {
        r.Esep = Esep;
        if (Ok(r.COM)) r.BET = Rsep - r.COM;
        if (r.slopeDf > 0) r.s2 = Esep / r.slopeDf;
    }
    if (Ok(r.BET) && k > 1) r.BETms = r.BET / (k - 1);
    if (Ok(r.s2) && r.s2 > 0) {
        if (Ok(r.COM)) {
            r.Fcom = r.COM / r.s2;
            r.Pcom = numeric::FTailP(r.Fcom, 1, r.slopeDf);
        }
        if (Ok(r.BETms)) {
            r.Fbet = r.BETms / r.s2;
            r.Pbet = numeric::FTailP(r.Fbet, k - 1, r.slopeDf);
        }
    }
    r.commonNotSignificant = !(Ok(r.Pcom) && r.Pcom <= 0.05);
    r.slopesNotDifferent = !(Ok(r.Pbet) && r.Pbet <= 0.05);
    double t1 = MissingValue, alpha = 1 - confidence;
    if (r.slopeDf > 0) numeric::QuantileForConfidence(r.slopeDf, t1, confidence, alpha);
    for (int32_t i = 0; i < k; ++i)
        for (int32_t j = i + 1; j < k; ++j) {
            SlopePair pair;
            pair.i = i + 1;
            pair.j = j + 1;
            pair.bi = r.slope[size_t(i)];
            pair.bj = r.slope[size_t(j)];
            if (Ok(pair.bi) && Ok(pair.bj) && Ok(r.s2)) {
                pair.difference = std::fabs(pair.bi - pair.bj);
                const double se = std::sqrt((invSxx[size_t(i)] + invSxx[size_t(j)]) * r.s2);
                if (Ok(t1)) {
                    pair.lower = pair.difference - t1 * se;
                    pair.upper = pair.difference + t1 * se;
                }
                if (se > 0) {
                    pair.t = (pair.bi - pair.bj) / se;
                    pair.p = TwoSidedP(pair.t, r.slopeDf);
                }
            } else if (Ok(pair.bi) && Ok(pair.bj)) {
                pair.difference = std::fabs(pair.bi - pair.bj);
            }
            r.slopePairs.push_back(pair);
        }

    // Analysis of covariance.
    // Each sum is a difference of nearly equal terms where the groups' means agree: within the
    // rounding of the term it is taken from, it is an exact 0.
    using numeric::ZeroBelowRounding;
    if (N > 0) {
        r.Byy = ZeroBelowRounding(Cyy - SY * SY / N, Cyy);
        r.Bxy = ZeroBelowRounding(Cxy - SX * SY / N, Cxy);
        r.Bxx = ZeroBelowRounding(Cxx - SX * SX / N, Cxx);
        r.Tyy = ZeroBelowRounding(TY2 - SY * SY / N, TY2);
        r.Txy = ZeroBelowRounding(TXY - SX * SY / N, TXY);
        r.Txx = ZeroBelowRounding(TX2 - SX * SX / N, TX2);
    }
    r.Vyy = ZeroBelowRounding(TY2 - Cyy, TY2);
    r.Vxy = ZeroBelowRounding(TXY - Cxy, TXY);
    r.Vxx = ZeroBelowRounding(TX2 - Cxx, TX2);
    const bool within = everySeries && PositiveSpread(r.Vxx, TX2);
    if (N > 0 && PositiveSpread(r.Txx, TX2)) r.ET = r.Tyy - r.Txy * r.Txy / r.Txx;
    if (within) {
        r.EW = r.Vyy - r.Vxy * r.Vxy / r.Vxx;
        r.commonSlope = r.Vxy / r.Vxx;
    }
    if (Ok(r.ET) && Ok(r.EW)) r.EB = r.ET - r.EW;
    if (Ok(r.EB) && k > 1) r.EBms = r.EB / (k - 1);
    r.adjustedDf = int32_t(NP) - k - 1;
    if (Ok(r.EW) && r.adjustedDf > 0) r.s2w = r.EW / r.adjustedDf;
    if (Ok(r.s2w) && r.s2w > 0 && Ok(r.EBms)) {
        r.Fadj = r.EBms / r.s2w;
        r.Padj = numeric::FTailP(r.Fadj, k - 1, r.adjustedDf);
    }

    // Adjusted means.
    const double x0 = r.baseline;
    for (int32_t i = 0; i < k; ++i) {
        const double mx = r.meanX[size_t(i)], my = r.meanY[size_t(i)];
        if (!Ok(mx) || !Ok(r.commonSlope) || !Ok(x0)) continue;
        r.adjustedMean[size_t(i)] = (x0 - mx) * r.commonSlope + my;
        if (Ok(r.s2w))
            r.adjustedSE[size_t(i)] =
                std::sqrt(r.s2w * (1.0 / r.points[size_t(i)] + (x0 - mx) * (x0 - mx) / r.Vxx));
    }
    double t2 = MissingValue;
    if (r.adjustedDf > 0) {
        const double h = alpha / 2, df = r.adjustedDf;
        t2 = numeric::lib::TFROMP(&h, &df);
    }
    for (int32_t i = 0; i < k; ++i)
        for (int32_t j = i + 1; j < k; ++j) {
            AdjustedMeanPair pair;
            pair.i = i + 1;
            pair.j = j + 1;
            const double mxi = r.meanX[size_t(i)], mxj = r.meanX[size_t(j)];
            if (Ok(mxi) && Ok(mxj) && Ok(r.commonSlope)) {
                pair.difference =
                    r.meanY[size_t(i)] - r.meanY[size_t(j)] - (mxi - mxj) * r.commonSlope;
                if (Ok(r.s2w)) {
                    const double se =
                        std::sqrt(r.s2w * (1.0 / r.points[size_t(i)] + 1.0 / r.points[size_t(j)] +
                                           (mxi - mxj) * (mxi - mxj) / r.Vxx));
                    if (Ok(t2)) {
                        pair.lower = pair.difference - t2 * se;
                        pair.upper = pair.difference + t2 * se;
                    }
                    if (se > 0) {
                        pair.t = pair.difference / se;
                        pair.p = TwoSidedP(pair.t, r.adjustedDf);
                    }
                }
            }
            r.meanPairs.push_back(pair);
        }

    const double figures[] = {r.COM, r.Fcom, r.Pcom, r.BET, r.Fbet, r.Pbet, r.Esep, r.s2,
                              r.Wyy, r.ET,   r.EW,   r.EB,  r.s2w,  r.Fadj, r.Padj, r.commonSlope};
    for (double f : figures)
        if (!Ok(f)) r.fault = kCovarianceDegenerate;
    for (int32_t i = 0; i < k; ++i)
        if (!Ok(r.slope[size_t(i)]) || !Ok(r.adjustedSE[size_t(i)]))
            r.fault = kCovarianceDegenerate;
    return r;
}

}  // namespace korvane::analyses::glm
