// grouped_covariance_computation.cpp: grouped linear regression and analysis of covariance.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: each series' own line; the sum of squares of a common slope and of the differences
//           between slopes against the residual about the separate lines (observations count,
//           N - 2k df) with every pair of slopes; the between, within and total sums of
//           squares and products of y and x; the test of the means adjusted for x against the
//           residual about parallel lines (x values count, NP - k - 1 df); each series' mean
//           adjusted to the baseline x0 and every pair of adjusted means.
// Method:   Armitage, Berry and Matthews, Statistical Methods in Medical Research, 4th ed.,
//           sections 11.4 and 11.5, with every sum taken about values of the data: each series'
//           sums of squares and products by the shifted two-pass pairs routine, its mean and the
//           grand mean against the first observation, the between sums from the differences of
//           those means; the residuals about the separate, parallel and single lines summed
//           directly, the sums for the slopes' differences and the adjusted means as the squared
//           distances between the nested fits (sum Sxx_i (b_i - b_c)^2 and the like), never as
//           a difference of large totals.
// Accuracy: a common offset in x or y costs no digits: every figure keeps about 1E-12 relative
//           beside an offset of 1E12 on the tests' data.
// Special cases: a figure whose divisor (Sxx of a series, W_xx, V_xx, T_xx) or whose degrees
//           of freedom are not positive is MissingValue, and so is everything built on it; a
//           series whose x values are all equal has Sxx exactly 0; a residual or difference of
//           means within the rounding of the values it is taken from counts as 0.
#include "analyses/glm/grouped_covariance_computation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numeric/numlib_routines.h"
#include "numeric/shifted_sums.h"
#include "numeric/tail_areas.h"

namespace korvane::analyses::glm {

namespace {

using platform::runtime::MissingValue;

constexpr double kEps = std::numeric_limits<double>::epsilon();

bool Ok(double v) { return v != MissingValue && std::isfinite(v); }

double TwoSidedP(double t, double df) {
    if (!Ok(t) || !(df > 0)) return MissingValue;
    double p = numeric::TTailP(std::fabs(t), df);
    if (p == MissingValue) return MissingValue;
    if (1 - p < p) p = 1 - p;
    return 2 * p;
}

// A visitor of the observations (x, y) of one series, every replicate one pair.
auto Observations(const GroupedCovarianceResult& r, size_t i) {
    return [&r, i](auto&& f) {
        for (size_t p = 0; p < r.keptX[i].size(); ++p)
            for (double y : r.keptY[i][p]) f(r.keptX[i][p], y);
    };
}

// A sum of squared residuals. A residual rounds by a few eps of the values it is formed from
// (the shifted y, the mean, the slope times the shifted x); a sum within that rounding of every
// term is that of a line through every point, exactly 0.
struct ResidualSum {
    double ss = 0, scale = 0, n = 0;
    void Add(double residual, double formedFrom) {
        ss += residual * residual;
        scale = std::max(scale, formedFrom);
        ++n;
    }
    double Value() const {
        const double rounding = 16 * kEps * scale;
        return ss <= n * rounding * rounding ? 0.0 : ss;
    }
};

}  // namespace

double CovarianceBaselineMean(const std::vector<CovarianceSeries>& series) {
    double shift = 0;
    bool any = false;
    const auto observed = [&series](auto&& f) {
        for (const CovarianceSeries& s : series)
            for (size_t p = 0; p < s.x.size() && p < s.y.size(); ++p) {
                if (s.x[p] == MissingValue) continue;
                for (double v : s.y[p])
                    if (v != MissingValue) f(s.x[p]);
            }
    };
    observed([&](double x) {
        if (!any) shift = x;
        any = true;
    });
    if (!any) return MissingValue;
    return shift + numeric::ShiftedMean(observed, shift);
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

    for (int32_t i = 0; i < k; ++i) {
        const CovarianceSeries& s = series[size_t(i)];
        for (size_t p = 0; p < s.x.size(); ++p) {
            const double x = s.x[p];
            if (x == MissingValue || p >= s.y.size()) continue;
            std::vector<double> kept;
            for (double v : s.y[p])
                if (v != MissingValue) kept.push_back(v);
            if (kept.empty()) continue;
            r.keptX[size_t(i)].push_back(x);
            r.replicates[size_t(i)].push_back(int32_t(kept.size()));
            r.keptY[size_t(i)].push_back(std::move(kept));
        }
        r.points[size_t(i)] = int32_t(r.keptX[size_t(i)].size());
        r.NP += r.points[size_t(i)];
    }

    // The sums over every observation; their shift, the first observation, is the origin of
    // every mean below, so that the differences of means keep their digits.
    const numeric::PairSums total = numeric::ShiftedPairSums([&r, k](auto&& f) {
        for (int32_t i = 0; i < k; ++i) Observations(r, size_t(i))(f);
    });
    const double N = r.N = double(total.n);
    const double originX = total.shiftX, originY = total.shiftY;
    const double grandX = total.meanX, grandY = total.meanY;  // less the origin

    std::vector<numeric::PairSums> own(static_cast<size_t>(k));
    // Each series' means less the origin.
    std::vector<double> mx(size_t(k), MissingValue), my(size_t(k), MissingValue);
    double Wxx = 0, Wyy = 0, Wxy = 0;
    double largestX = 0, largestY = 0;  // the largest x and y less the origin
    bool separateLines = true, everySeries = true;
    for (int32_t i = 0; i < k; ++i) {
        const numeric::PairSums& s = own[size_t(i)] =
            numeric::ShiftedPairSums(Observations(r, size_t(i)));
        if (s.n == 0) {
            separateLines = everySeries = false;
            continue;
        }
        Observations(r, size_t(i))([&](double x, double y) {
            largestX = std::max(largestX, std::fabs(x - originX));
            largestY = std::max(largestY, std::fabs(y - originY));
        });
        mx[size_t(i)] = (s.shiftX - originX) + s.meanX;
        my[size_t(i)] = (s.shiftY - originY) + s.meanY;
        r.meanX[size_t(i)] = s.MeanX();
        r.meanY[size_t(i)] = s.MeanY();
        Wxx += s.sxx;
        Wyy += s.syy;
        Wxy += s.sxy;
        if (s.sxx > 0) {
            invSxx[size_t(i)] = 1 / s.sxx;
            r.slope[size_t(i)] = s.sxy / s.sxx;
            r.intercept[size_t(i)] = r.meanY[size_t(i)] - r.meanX[size_t(i)] * r.slope[size_t(i)];
        } else {
            separateLines = false;
        }
    }
    // The residual about series i's own line (slope b) or a line of slope b through its mean.
    const auto aboutSeriesLine = [&](ResidualSum& e, size_t i, double b) {
        const numeric::PairSums& s = own[i];
        Observations(r, i)([&](double x, double y) {
            const double u = x - s.shiftX, v = y - s.shiftY;
            e.Add((v - s.meanY) - b * (u - s.meanX),
                  std::fabs(v) + std::fabs(s.meanY) +
                      std::fabs(b) * (std::fabs(u) + std::fabs(s.meanX)));
        });
    };
    r.baseline = baseline == MissingValue ? (N > 0 ? originX + grandX : MissingValue) : baseline;

    // Comparison of slopes.
    r.slopeDf = int32_t(N) - 2 * k;
    const double bc = everySeries && Wxx > 0 ? Wxy / Wxx : MissingValue;
    if (everySeries) r.Wyy = Wyy;
    if (Ok(bc)) r.COM = Wxy * bc;
    if (separateLines) {
        ResidualSum e;
        for (int32_t i = 0; i < k; ++i) aboutSeriesLine(e, size_t(i), r.slope[size_t(i)]);
        r.Esep = e.Value();
        if (Ok(bc)) {
            // R_sep - COM, the distance of the separate lines from the parallel ones.
            r.BET = 0;
            for (int32_t i = 0; i < k; ++i) {
                const double d = r.slope[size_t(i)] - bc;
                r.BET += own[size_t(i)].sxx * d * d;
            }
        }
        if (r.slopeDf > 0) r.s2 = r.Esep / r.slopeDf;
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
            if (Ok(pair.bi) && Ok(pair.bj)) pair.difference = pair.bi - pair.bj;
            if (Ok(pair.difference) && Ok(r.s2)) {
                const double se = std::sqrt((invSxx[size_t(i)] + invSxx[size_t(j)]) * r.s2);
                if (Ok(t1)) {
                    pair.lower = pair.difference - t1 * se;
                    pair.upper = pair.difference + t1 * se;
                }
                if (se > 0) {
                    pair.t = pair.difference / se;
                    pair.p = TwoSidedP(pair.t, r.slopeDf);
                }
            }
            r.slopePairs.push_back(pair);
        }

    // Analysis of covariance. A series mean within the rounding of the grand mean is the grand
    // mean: the same x values in every series give between sums of x of exactly 0.
    const auto fromGrand = [](double mean, double grand, double largest) {
        const double d = mean - grand;
        return std::fabs(d) <= 16 * kEps * largest ? 0.0 : d;
    };
    std::vector<double> dx(size_t(k), 0.0), dy(size_t(k), 0.0);
    if (N > 0) {
        for (int32_t i = 0; i < k; ++i) {
            const double n = double(own[size_t(i)].n);
            if (n == 0) continue;
            dx[size_t(i)] = fromGrand(mx[size_t(i)], grandX, largestX);
            dy[size_t(i)] = fromGrand(my[size_t(i)], grandY, largestY);
            r.Byy += n * dy[size_t(i)] * dy[size_t(i)];
            r.Bxy += n * dx[size_t(i)] * dy[size_t(i)];
            r.Bxx += n * dx[size_t(i)] * dx[size_t(i)];
        }
        r.Tyy = total.syy;
        r.Txy = total.sxy;
        r.Txx = total.sxx;
    }
    r.Vyy = Wyy;
    r.Vxy = Wxy;
    r.Vxx = Wxx;
    const bool within = Ok(bc);
    const double bt = N > 0 && r.Txx > 0 ? r.Txy / r.Txx : MissingValue;
    if (Ok(bt)) {
        ResidualSum e;
        for (int32_t i = 0; i < k; ++i)
            Observations(r, size_t(i))([&](double x, double y) {
                const double u = x - originX, v = y - originY;
                e.Add((v - grandY) - bt * (u - grandX),
                      std::fabs(v) + std::fabs(grandY) +
                          std::fabs(bt) * (std::fabs(u) + std::fabs(grandX)));
            });
        r.ET = e.Value();
    }
    if (within) {
        ResidualSum e;
        for (int32_t i = 0; i < k; ++i) aboutSeriesLine(e, size_t(i), bc);
        r.EW = e.Value();
        r.commonSlope = bc;
    }
    if (Ok(r.ET) && Ok(r.EW)) {
        // E_T - E_W, the squared distance of the parallel lines' fit from the single line's.
        const double db = bc - bt;
        r.EB = db * db * Wxx;
        for (int32_t i = 0; i < k; ++i) {
            const double a = dy[size_t(i)] - bt * dx[size_t(i)];
            r.EB += double(own[size_t(i)].n) * a * a;
        }
    }
    if (Ok(r.EB) && k > 1) r.EBms = r.EB / (k - 1);
    r.adjustedDf = int32_t(r.NP) - k - 1;
    if (Ok(r.EW) && r.adjustedDf > 0) r.s2w = r.EW / r.adjustedDf;
    if (Ok(r.s2w) && r.s2w > 0 && Ok(r.EBms)) {
        r.Fadj = r.EBms / r.s2w;
        r.Padj = numeric::FTailP(r.Fadj, k - 1, r.adjustedDf);
    }

    // Adjusted means, every distance in x taken from the origin.
    // The default baseline is the mean itself, which the double r.baseline may only round.
    const double x0 = baseline == MissingValue ? (N > 0 ? grandX : MissingValue)
                      : Ok(baseline)           ? baseline - originX
                                               : MissingValue;
    for (int32_t i = 0; i < k; ++i) {
        if (!Ok(mx[size_t(i)]) || !Ok(r.commonSlope) || !Ok(x0)) continue;
        const double d = x0 - mx[size_t(i)];
        r.adjustedMean[size_t(i)] = originY + (my[size_t(i)] + d * r.commonSlope);
        if (Ok(r.s2w))
            r.adjustedSE[size_t(i)] =
                std::sqrt(r.s2w * (1.0 / r.points[size_t(i)] + d * d / r.Vxx));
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
            if (Ok(mx[size_t(i)]) && Ok(mx[size_t(j)]) && Ok(r.commonSlope)) {
                const double ddx = mx[size_t(i)] - mx[size_t(j)];
                pair.difference = (my[size_t(i)] - my[size_t(j)]) - ddx * r.commonSlope;
                if (Ok(r.s2w)) {
                    const double se =
                        std::sqrt(r.s2w * (1.0 / r.points[size_t(i)] + 1.0 / r.points[size_t(j)] +
                                           ddx * ddx / r.Vxx));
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
