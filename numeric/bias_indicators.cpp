// bias_indicators.cpp: Begg-Mazumdar, Egger and score bias indicators.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/bias_indicators.h"

#include <algorithm>
#include <cmath>

#include "numeric/kendall_tau_text.h"
#include "numeric/numlib_routines.h"
#include "numeric/proportion_intervals.h"
#include "numeric/shifted_sums.h"
#include "numeric/tail_areas.h"
#include "platform/runtime/missing_value.h"

namespace korvane::numeric {

using platform::runtime::MissingValue;

namespace {

// Tests a meta-analysis for small-study bias and writes each statistic as text through the
// caller's fill callback. ReportBiasIndicators works from finished estimates: it correlates
// standardised effects with their variances by rank and regresses effect / se on 1 / se.
// ScoreBiasRegression goes back to the cells and regresses the score on its root information. In
// both the regression intercept measures the bias, with a t interval on strata - 2 degrees of
// freedom. StandardErrorsFromLimits prepares the errors for the first when the limits came without
// any. A figure that cannot be had stays MissingValue down to the formatters.
const QString kTooFew = QStringLiteral("<too few strata>");

// Ordinary least squares of y on x with an intercept: the intercept and its standard error.
// False when the fit has no residual degrees of freedom or x does not vary.
bool InterceptFit(const std::vector<double>& x, const std::vector<double>& y, double& b0,
                  double& se0) {
    const std::size_t m = x.size();
    // With m = 3 one residual degree of freedom is left, the least that m - 2 below can divide by.
    if (m < 3) return false;
    // Centred sums about the first pair (shifted_sums.h).
    const PairSums s = ShiftedPairSums([&](auto&& f) {
        for (std::size_t i = 0; i < m; ++i) f(x[i], y[i]);
    });
    // Written as a negation so that a NaN sum is turned away along with 0.
    if (!(s.sxx > 0)) return false;
    const double b1 = s.sxy / s.sxx, mx = s.MeanX();
    b0 = s.MeanY() - b1 * mx;
    // The residuals about the centred line, whose intercept would cancel against b1 x.
    double rss = 0;
    for (std::size_t i = 0; i < m; ++i) {
        const double r = ((y[i] - s.shiftY) - s.meanY) - b1 * ((x[i] - s.shiftX) - s.meanX);
        rss += r * r;
    }
    const double s2 = rss / (m - 2.0);
    // The intercept is the line's height at x = 0, so its variance grows with the distance of mx
    // from 0. For x = 1, 2, 3 and y = 1, 2, 4: b1 = 1.5, b0 = -0.667, rss = s2 = 1/6 and se0 =
    // sqrt(1/6 x (1/3 + 4/2)) = 0.624.
    se0 = std::sqrt(s2 * (1.0 / m + mx * mx / s.sxx));
    return std::isfinite(b0) && std::isfinite(se0);
}

double TwoSidedT(double t, double df) {
    // A NaN or infinite ratio and a df of 0 or less give MissingValue, which FormatPValue is then
    // handed in place of a number.
    if (!std::isfinite(t) || !(df > 0)) return MissingValue;
    return TTwoSidedP(t, df);
}

}  // namespace

void ReportBiasIndicators(const std::vector<double>& StratumEstimates,
                          const std::vector<double>& StratumLower,
                          const std::vector<double>& StratumUpper,
                          const std::vector<double>& StratumStandardErrors, int32_t k, double& conf,
                          bool isRatio, const TemplateFieldWriter& fill,
                          const ReportNumberFormats& formats) {
    if (!(conf > 0)) conf = 0.95;
    auto defined = [](double x) { return x != MissingValue && x != InfinityCode; };
    std::vector<double> e, v, y, x;
    for (int32_t i = 0; i < k; ++i) {
        const double est = StratumEstimates[i], lo = StratumLower[i], hi = StratumUpper[i];
        const double se = StratumStandardErrors[i];
        // The effects are divided by se and weighted by 1 / se^2 below, so 0, negative, NaN and
        // infinite errors must all drop out here. The four vectors grow together and stay aligned
        // by index.
        if (!defined(est) || !defined(lo) || !defined(hi) || se == MissingValue || !(se > 0) ||
            !std::isfinite(se))
            continue;
        if (isRatio && !(est > 0 && lo > 0 && hi > 0)) continue;
        // A ratio goes to the log scale because its standard error is that of the logarithm. A
        // ratio of 2 with se 0.5 gives effect 0.693, v 0.25, y 1.386 and x 2.
        const double effect = isRatio ? std::log(est) : est;
        e.push_back(effect);
        v.push_back(se * se);
        y.push_back(effect / se);
        x.push_back(1 / se);
    }
    const int32_t m = static_cast<int32_t>(e.size());
    // Both indicators share this threshold, although the regression alone could run on three
    // strata. All seven fields are still filled, in the order of the full report.
    if (m < 4) {
        fill(QStringLiteral("tau"), kTooFew);
        fill(QStringLiteral("p2"), QStringLiteral("*"));
        fill(QStringLiteral("a"), kTooFew);
        fill(QStringLiteral("pc"), formats.FormatStat(conf * 100, 2));
        fill(QStringLiteral("cl"), formats.FormatStatDefault(MissingValue));
        fill(QStringLiteral("cu"), formats.FormatStatDefault(MissingValue));
        fill(QStringLiteral("p"), FormatPValue(MissingValue));
        return;
    }
    // Inverse-variance weights: E / W is the pooled fixed-effect estimate.
    double W = 0, E = 0;
    for (int32_t j = 0; j < m; ++j) {
        W += 1 / v[j];
        E += e[j] / v[j];
    }
    std::vector<double> t(static_cast<std::size_t>(m));
    // The pooled effect contains e[j] itself, so the variance of their difference is v[j] - 1 / W,
    // not v[j]. W exceeds 1 / v[j] by the other strata's weights, which keeps the difference
    // positive. Four strata with v = 1 give W = 4 and a divisor of sqrt(0.75) = 0.866.
    for (int32_t j = 0; j < m; ++j) t[j] = (e[j] - E / W) / std::sqrt(v[j] - 1 / W);
    QString tauText, pText;
    ComputeKendallTauText(t, v, m, tauText, pText, formats);

    double b0 = MissingValue, se0 = 0, cl = MissingValue, cu = MissingValue, P = MissingValue;
    // A perfect fit has se0 = 0 and no t ratio, so it is reported like a failed fit.
    if (InterceptFit(x, y, b0, se0) && se0 > 0) {
        double crit = 0, alpha = 0;
        QuantileForConfidence(m - 2, crit, conf, alpha);
        P = TwoSidedT(std::fabs(b0 / se0), m - 2);
        cl = b0 - crit * se0;
        cu = b0 + crit * se0;
    } else {
        // InterceptFit may have written b0 before it returned false, so it is put back to match
        // the missing limits.
        b0 = MissingValue;
    }
    fill(QStringLiteral("tau"), tauText);
    fill(QStringLiteral("p2"), pText);
    const auto [intercept, lower, upper] = IntervalTexts(formats, b0, cl, cu);
    fill(QStringLiteral("a"), intercept);
    fill(QStringLiteral("pc"), formats.FormatStat(conf * 100, 2));
    fill(QStringLiteral("cl"), lower);
    fill(QStringLiteral("cu"), upper);
    fill(QStringLiteral("p"), FormatPValue(P));
}

std::vector<double> StandardErrorsFromLimits(const std::vector<double>& lower,
                                             const std::vector<double>& upper, double conf,
                                             bool isRatio) {
    // The interval is two-sided, so half of the error goes to each tail: conf 0.95 gives p = 0.975
    // and z = 1.96.
    double p = 1 - (1 - (conf > 0 ? conf : 0.95)) / 2;
    int32_t fault = 0;
    const double z = lib::GAUINV(&p, &fault);
    // Entries skipped below keep MissingValue, which ReportBiasIndicators drops.
    std::vector<double> se(std::min(lower.size(), upper.size()), MissingValue);
    for (std::size_t i = 0; i < se.size(); ++i) {
        const double lo = lower[i], hi = upper[i];
        if (lo == MissingValue || hi == MissingValue || lo == InfinityCode || hi == InfinityCode)
            continue;
        if (isRatio && !(lo > 0 && hi > 0)) continue;
        // Ratio limits 0.5 and 2 are 1.386 apart in logs, and 1.386 / 2 / 1.96 = 0.354. The
        // absolute value makes the order of the two limits irrelevant.
        se[i] = std::fabs(isRatio ? std::log(hi) - std::log(lo) : hi - lo) / 2 / z;
    }
    return se;
}

void ScoreBiasRegression(const MetaStratumTable& table, int32_t k, double conf, int32_t tableType,
                         const TemplateFieldWriter& fill, const ReportNumberFormats& formats) {
    // The interval is at the level asked for.
    const double level = conf > 0 ? conf : 0.95;
    std::vector<double> xs, ss;
    for (int32_t i = 0; i < k; ++i) {
        if (!IsStratumIncluded(table, i)) continue;
        const StratumCells& t = table[i];
        const double N = t.a + t.b + t.c + t.d;
        if (!(N > 0)) continue;
        double OminusE = 0, V = 0;
        // Relative risks: a + c is one group, a + b the outcomes and c + d the non-outcomes. When
        // c + d is 0 the variance is not finite and the stratum is dropped below.
        if (tableType == 2) {
            OminusE = (t.a * N - (t.a + t.b) * (t.a + t.c)) / (t.c + t.d);
            V = (t.b + t.d) * (t.a + t.c) * (t.a + t.b) / ((t.c + t.d) * N);
        } else if (tableType == 3) {
            // Here b holds the subjects and c the pooled proportion, so b c is the expected count.
            // With 8 of 20 against 0.25, O - E = 3 and V = 3.75. N serves this type merely as the
            // test for an empty row.
            OminusE = t.a - t.b * t.c;
            V = t.b * t.c * (1 - t.c);
        } else {
            OminusE = t.a - (t.a + t.b) * (t.a + t.c) / N;
            // The hypergeometric variance of a: Fisher's information of the score at OR = 1.
            V = (t.a + t.b) * (t.c + t.d) * (t.a + t.c) * (t.b + t.d) / (N * N * (N - 1));
        }
        // A stratum with no variance has no standardised score.
        if (!(V > 0) || !std::isfinite(V) || !std::isfinite(OminusE)) continue;
        // Cells 10, 5, 90, 95 as an odds ratio: O - E = 10 - 15 x 100 / 200 = 2.5 and V = 3.49, so
        // x = 1.87 and the standardised score is 1.34.
        const double x = std::sqrt(V);
        xs.push_back(x);
        ss.push_back(OminusE / x);
    }
    double a = MissingValue, cl = MissingValue, cu = MissingValue, P = MissingValue;
    const double n = double(xs.size());
    if (n > 0) {
        // Centred sums of the score on its root information (shifted_sums.h), where
        // Sxx - Sx^2 / n of raw sums cancels when the strata are of a size.
        const PairSums q = ShiftedPairSums([&](auto&& f) {
            for (std::size_t i = 0; i < xs.size(); ++i) f(xs[i], ss[i]);
        });
        const double Qxx = q.sxx;
        // A single stratum makes this 0 / 0, and the NaN intercept then leaves a at MissingValue.
        const double slope = q.sxy / Qxx;
        const double intercept = q.MeanY() - q.MeanX() * slope;
        double R = 0;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            const double e =
                ((ss[i] - q.shiftY) - q.meanY) - slope * ((xs[i] - q.shiftX) - q.meanX);
            R += e * e;
        }
        if (std::isfinite(intercept)) a = intercept;
        // Two strata fix a line exactly: their intercept is shown, but without limits or P.
        if (n > 2 && R >= 0 && std::isfinite(R)) {
            const double s2 = R / (n - 2);
            const double se = std::sqrt((q.MeanX() * q.MeanX() / Qxx + 1 / n) * s2);
            double crit = 0, alpha = 0;
            QuantileForConfidence(static_cast<int32_t>(n) - 2, crit, level, alpha);
            if (std::isfinite(se) && a != MissingValue) {
                cl = a - crit * se;
                cu = a + crit * se;
                // Unlike the Egger fit above, a perfect fit here keeps its zero-width interval and
                // loses just the P value.
                if (se > 0) P = TwoSidedT(std::fabs(a / se), n - 2);
            }
        }
    }
    const auto [intercept, lower, upper] = IntervalTexts(formats, a, cl, cu);
    fill(QStringLiteral("a"), intercept);
    fill(QStringLiteral("pc"), formats.FormatStat(level * 100, 2));
    fill(QStringLiteral("cl"), lower);
    fill(QStringLiteral("cu"), upper);
    fill(QStringLiteral("p"), FormatPValue(P));
}

}  // namespace korvane::numeric
