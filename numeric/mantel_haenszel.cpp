// mantel_haenszel.cpp: Mantel-Haenszel pooling of stratified 2 x 2 tables.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/mantel_haenszel.h"

#include <cmath>
#include <utility>

#include "numeric/computation_hooks.h"
#include "numeric/p_value_text.h"
#include "numeric/proportion_intervals.h"
#include "numeric/tail_areas.h"

namespace korvane::numeric {

using platform::runtime::MissingValue;

namespace {

// A statement whose arithmetic fails (division by zero, overflow, a logarithm or square root
// outside its domain) leaves its target unchanged; the fault is remembered for the status.
class Statements {
public:
    bool Set(double& target, double value) {
        if (!std::isfinite(value)) {
            faulted_ = true;
            return false;
        }
        target = value;
        return true;
    }
    bool Add(double& sum, double term) {
        double next = sum + term;
        return Set(sum, next);
    }
    bool Faulted() const { return faulted_; }

private:
    bool faulted_ = false;
};

bool AnyCellZero(const StratumCells& t) {
    return !(t.a > 0) || !(t.b > 0) || !(t.c > 0) || !(t.d > 0);
}

double Total(const StratumCells& t) { return t.a + t.b + t.c + t.d; }

void SortLimits(double& lower, double& upper) {
    if (lower > upper) std::swap(lower, upper);
}

// A stratum's estimate, and unless the exact limits stand in, its log-scale limits.
void SetStratumEstimate(Statements& run, StratumLimitArrays& limits, int32_t i, double estimate,
                        bool exact, double Z, double se) {
    run.Set(limits.StratumEstimates[i], estimate);
    if (exact) return;
    run.Set(limits.StratumLower[i], std::exp(std::log(estimate) - Z * se));
    run.Set(limits.StratumUpper[i], std::exp(std::log(estimate) + Z * se));
    limits.LowerMissingFlags[i] = limits.UpperMissingFlags[i] = 0;
}

// The random-effects estimate from the sums of w* log and w*: e^mean, its chi-square and
// limits; a failed estimate leaves the rest as they are.
void SetRandomEffects(Statements& run, double sumWL, double sumW, double Z, double& estimate,
                      double& chiSquare, double& lower, double& upper) {
    const double mu = sumWL / sumW;
    if (!run.Set(estimate, std::exp(mu))) return;
    run.Set(chiSquare, sumWL * sumWL / sumW);
    run.Set(lower, std::exp(mu - Z / std::sqrt(sumW)));
    run.Set(upper, std::exp(mu + Z / std::sqrt(sumW)));
    SortLimits(lower, upper);
}

// The Mantel-Haenszel test of no association on the observed counts: the first cell against
// its hypergeometric mean and variance, summed over the strata, with the continuity correction
// of R's mantelhaen.test (half a count off |O - E| when that is at least a half).
class MantelHaenszelTestSums {
public:
    void Add(Statements& run, const StratumCells& t) {
        const double N = Total(t);
        run.Add(OminusE_, t.a - (t.a + t.c) * (t.a + t.b) / N);
        run.Add(V_, (t.a + t.c) * (t.b + t.d) * (t.a + t.b) * (t.c + t.d) / (N * N * (N - 1)));
    }
    // MissingValue when every stratum has an empty margin, which leaves no variance.
    double ChiSquare(Statements& run) const {
        if (V_ == 0) return MissingValue;
        const double deviation = std::fabs(OminusE_) - (std::fabs(OminusE_) >= 0.5 ? 0.5 : 0.0);
        double chi = MissingValue;
        run.Set(chi, deviation * deviation / V_);
        return chi;
    }

private:
    double OminusE_ = 0, V_ = 0;
};

}  // namespace

void PoolMantelHaenszelOddsRatio(int32_t StratumCount, const MetaStratumTable& Table, double Z,
                                 double Confidence, const MetaPoolingOptions& options,
                                 StratumLimitArrays& limits,
                                 MantelHaenszelOddsRatioResult& result) {
    result = MantelHaenszelOddsRatioResult{};
    Statements run;
    const int32_t k = StratumCount;

    // The Mantel-Haenszel sums and test need no correction: a stratum's zero cell only
    // corrects its own odds ratio, its limits, Q and the random effects.
    double R = 0, S = 0, PR = 0, PSQR = 0, QS = 0, W = 0;
    MantelHaenszelTestSums test;
    for (int32_t i = 0; i < k; ++i) {
        StratumCells t = Table[i];
        const double N = Total(t);
        limits.StratumTotals[i] = N;
        if (!(N > 0)) {
            computationHooks().ShowInvalidInputError();
            return;
        }
        if (options.MetaExact) {
            double estimate = MissingValue;
            ExactStratumOddsRatioLimits(Confidence, t, estimate, limits.StratumLower[i],
                                        limits.StratumUpper[i], limits.LowerMissingFlags[i],
                                        limits.UpperMissingFlags[i]);
        }
        if (!IsStratumIncluded(t)) {
            limits.MarkExcluded(size_t(i));
            continue;
        }
        ++result.IncludedCount;
        const double Ri = t.a * t.d / N, Si = t.b * t.c / N;
        const double Pi = (t.a + t.d) / N, Qi = (t.b + t.c) / N;
        run.Add(R, Ri);
        run.Add(S, Si);
        run.Add(PR, Pi * Ri);
        run.Add(PSQR, Pi * Si + Qi * Ri);
        run.Add(QS, Qi * Si);
        run.Add(W, (1 / N + Qi) * Ri + (1 / N + Pi) * Si);
        test.Add(run, t);
        limits.FixedWeights[i] = Si;
        const bool correct = AnyCellZero(t);
        if (correct) AddContinuityCorrection(t, t, options.MetaCC);
        limits.CorrectedFlags[i] = correct ? -1 : 0;
        SetStratumEstimate(run, limits, i, t.a * t.d / (t.b * t.c), options.MetaExact, Z,
                           std::sqrt(1 / t.a + 1 / t.b + 1 / t.c + 1 / t.d));
    }
    result.DenominatorS = S;
    result.NumeratorR = R;

    // Robins-Breslow-Greenland limits for an estimate inside (0, infinity); at either end Sato's
    // limits, the roots of (R - psi S)^2 = Z^2 psi W: with S = 0 a lower limit R^2/(Z^2 W), with
    // R = 0 an upper limit Z^2 W/S^2.
    const bool defined = S != 0 && R != 0;
    double logPsi = MissingValue;
    if (defined) {
        const double psi = R / S;
        run.Set(result.PooledOddsRatio, psi);
        const double var = PR / (2 * R * R) + PSQR / (2 * R * S) + QS / (2 * S * S);
        const double h = std::sqrt(Z * Z * var);
        if (run.Set(logPsi, std::log(psi))) {
            run.Set(result.PooledLower, std::exp(logPsi - h));
            run.Set(result.PooledUpper, std::exp(logPsi + h));
        }
    } else if (S == 0 && R != 0) {
        result.PooledOddsRatio = MissingValue;
        run.Set(result.PooledLower, R * R / (Z * Z * W));
        result.PooledUpper = MissingValue;
    } else if (R == 0 && S != 0) {
        result.PooledOddsRatio = 0;
        result.PooledLower = 0;
        run.Set(result.PooledUpper, Z * Z * W / (S * S));
    }
    SortLimits(result.PooledLower, result.PooledUpper);
    result.MantelHaenszelChiSquare = test.ChiSquare(run);

    // Heterogeneity around the pooled estimate; neither statistic exists without one.
    const double psi = result.PooledOddsRatio;
    double breslowDay = 0, Q = 0, sumW = 0, sumW2 = 0;
    std::vector<double> variances(static_cast<std::size_t>(k), MissingValue),
        logs(static_cast<std::size_t>(k), 0);
    for (int32_t i = 0; i < k; ++i) {
        const StratumCells& raw = Table[i];
        const double y1 = raw.a + raw.b, y0 = raw.c + raw.d, g1 = raw.a + raw.c, g2 = raw.b + raw.d;
        if (defined && logPsi != MissingValue && y1 != 0 && y0 != 0 && g1 != 0 && g2 != 0) {
            double A = 0;
            if (psi == 1) {
                // The quadratic is linear here: the expected count under independence.
                A = y1 * g1 / (y1 + y0);
            } else {
                const double B = y0 - g1 + psi * (y1 + g1);
                A = (-B + std::sqrt(B * B + 4 * (1 - psi) * psi * y1 * g1)) / (2 * (1 - psi));
            }
            const double variance = 1 / (1 / A + 1 / (y1 - A) + 1 / (g1 - A) + 1 / (y0 - g1 + A));
            run.Add(breslowDay, (raw.a - A) * (raw.a - A) / variance);
        }
        if (!IsStratumIncluded(raw)) continue;
        StratumCells t = raw;
        if (AnyCellZero(t)) AddContinuityCorrection(t, t, options.MetaCC);
        const double v = 1 / t.a + 1 / t.b + 1 / t.c + 1 / t.d;
        const double w = 1 / v;
        const double L = std::log(t.a * t.d / (t.b * t.c));
        if (!run.Set(variances[i], v) || !run.Set(logs[i], L)) continue;
        if (defined && logPsi != MissingValue) run.Add(Q, w * (L - logPsi) * (L - logPsi));
        run.Add(sumW, w);
        run.Add(sumW2, w * w);
    }
    // One stratum is its own pooled estimate: what the two sums hold then is rounding alone,
    // on no degree of freedom.
    if (result.IncludedCount <= 1) breslowDay = Q = 0;
    if (defined && logPsi != MissingValue) {
        result.BreslowDay = breslowDay;
        result.CochranQ = Q;
    }

    // DerSimonian-Laird.
    double tau2 = 0;
    const double denominator = sumW * sumW - sumW2;
    if (result.CochranQ != MissingValue && denominator != 0) {
        const double value = (Q - (result.IncludedCount - 1)) * sumW / denominator;
        tau2 = std::isfinite(value) && value > 0 ? value : 0;
    }
    result.TauSquared = tau2;
    double sumWStar = 0, sumWStarL = 0;
    for (int32_t i = 0; i < k; ++i) {
        if (!IsStratumIncluded(Table[i]) || variances[i] == MissingValue) continue;
        const double wStar = 1 / (variances[i] + tau2);
        run.Set(limits.RandomWeights[i], wStar);
        run.Add(sumWStar, wStar);
        run.Add(sumWStarL, wStar * logs[i]);
    }
    SetRandomEffects(run, sumWStarL, sumWStar, Z, result.RandomOddsRatio, result.RandomChiSquare,
                     result.RandomLower, result.RandomUpper);
    result.Status = run.Faulted() ? -1 : 0;
}

PooledOddsRatioTexts FormatPooledOddsRatio(const MantelHaenszelOddsRatioResult& result,
                                           const std::function<QString(double)>& stat) {
    return FormatPooledOddsRatio(result, stat, [&](double e, double l, double u) {
        return std::array<QString, 3>{stat(e), stat(l), stat(u)};
    });
}

PooledOddsRatioTexts FormatPooledOddsRatio(const MantelHaenszelOddsRatioResult& result,
                                           const std::function<QString(double)>& stat,
                                           const IntervalFormat& interval) {
    const bool zero = result.NumeratorR == 0, unbounded = result.DenominatorS == 0;
    PooledOddsRatioTexts t;
    t.method =
        zero != unbounded ? QStringLiteral("Sato") : QStringLiteral("Robins-Breslow-Greenland");
    const auto [estimate, lower, upper] =
        interval(result.PooledOddsRatio, result.PooledLower, result.PooledUpper);
    t.estimate = unbounded ? QStringLiteral("undefined") : estimate;
    t.lower = lower;
    t.upper = unbounded && !zero ? QStringLiteral("infinity") : upper;
    const int32_t df = result.IncludedCount - 1;
    if (!zero && !unbounded) {
        t.breslowDay = stat(result.BreslowDay);
        t.breslowDayP = FormatPValue(df > 0 ? ChiSquareTailP(result.BreslowDay, df) : MissingValue);
    } else {
        t.breslowDay = QStringLiteral("not computable");
        t.breslowDayP = zero && unbounded ? QStringLiteral("(the pooled odds ratio is undefined)")
                        : zero            ? QStringLiteral("(the pooled odds ratio is 0)")
                                          : QStringLiteral("(the pooled odds ratio is infinite)");
    }
    return t;
}

void PoolMantelHaenszelRelativeRisk(int32_t StratumCount, const MetaStratumTable& Table, double Z,
                                    const MetaPoolingOptions& options, StratumLimitArrays& limits,
                                    MantelHaenszelRelativeRiskResult& result) {
    result = MantelHaenszelRelativeRiskResult{};
    Statements run;
    const int32_t k = StratumCount;

    // The pooled sums, their variance and the test take the observed counts; a stratum's zero
    // cell corrects its own estimate and limits, Q and the random effects.
    double R = 0, S = 0, P = 0;
    MantelHaenszelTestSums test;
    for (int32_t i = 0; i < k; ++i) {
        StratumCells t = Table[i];
        const double N = Total(t);
        limits.StratumTotals[i] = N;
        if (!(N > 0)) {
            computationHooks().ShowInvalidInputError();
            return;
        }
        if (!IsStratumIncluded(t)) {
            limits.MarkExcluded(size_t(i));
            continue;
        }
        ++result.IncludedCount;
        const double Si = t.b * (t.a + t.c) / N;
        run.Add(R, t.a * (t.b + t.d) / N);
        run.Add(S, Si);
        run.Add(P, ((t.a + t.b) * (t.a + t.c) * (t.b + t.d) - t.a * t.b * N) / (N * N));
        test.Add(run, t);
        limits.FixedWeights[i] = Si;
        const bool correct = AnyCellZero(t);
        if (correct) AddContinuityCorrection(t, t, options.MetaCC);
        limits.CorrectedFlags[i] = correct ? -1 : 0;
        // The limits printed beside the estimate are those of the cells it comes from.
        if (options.MetaExact) {
            RatioOfProportionsCI(t.b, t.a, t.b + t.d, t.a + t.c, Z, limits.StratumLower[i],
                                 limits.StratumUpper[i]);
            limits.LowerMissingFlags[i] = limits.StratumLower[i] == MissingValue ? -1 : 0;
            limits.UpperMissingFlags[i] = limits.StratumUpper[i] == MissingValue ? -1 : 0;
        }
        SetStratumEstimate(run, limits, i, (t.a / (t.a + t.c)) / (t.b / (t.b + t.d)),
                           options.MetaExact, Z,
                           std::sqrt(1 / t.a + 1 / t.b - 1 / (t.a + t.c) - 1 / (t.b + t.d)));
    }

    // Greenland-Robins limits for an estimate inside (0, infinity). No treated events leave an
    // estimate of 0, no control events none at all, and either no limits.
    double logPooled = MissingValue;
    if (R != 0 && S != 0) {
        if (run.Set(result.PooledRelativeRisk, R / S) && run.Set(logPooled, std::log(R / S))) {
            const double var = P / (R * S);
            run.Set(result.PooledLower, std::exp(logPooled - Z * std::sqrt(var)));
            run.Set(result.PooledUpper, std::exp(logPooled + Z * std::sqrt(var)));
            SortLimits(result.PooledLower, result.PooledUpper);
        }
    } else if (R == 0 && S != 0) {
        result.PooledRelativeRisk = 0;
    }
    result.PooledChiSquare = test.ChiSquare(run);

    // Heterogeneity and random effects, on the corrected cells and their own totals.
    std::vector<double> weights(static_cast<std::size_t>(k), MissingValue),
        logs(static_cast<std::size_t>(k), 0);
    double Q = 0, sumW = 0, sumW2 = 0;
    for (int32_t i = 0; i < k; ++i) {
        if (!IsStratumIncluded(Table[i])) continue;
        StratumCells t = Table[i];
        if (AnyCellZero(t)) AddContinuityCorrection(t, t, options.MetaCC);
        const double N = Total(t);
        const double Ri = t.a * (t.b + t.d) / N, Si = t.b * (t.a + t.c) / N;
        const double Pi = ((t.a + t.b) * (t.a + t.c) * (t.b + t.d) - t.a * t.b * N) / (N * N);
        const double y = std::log((t.a / (t.a + t.c)) / (t.b / (t.b + t.d)));
        if (!run.Set(weights[i], Ri * Si / Pi) || !run.Set(logs[i], y)) {
            weights[i] = MissingValue;
            continue;
        }
        const double w = weights[i];
        if (logPooled != MissingValue) run.Add(Q, w * (y - logPooled) * (y - logPooled));
        run.Add(sumW, w);
        run.Add(sumW2, w * w);
    }
    // One stratum is its own pooled estimate: what the sum holds then is rounding alone.
    if (result.IncludedCount <= 1) Q = 0;
    if (logPooled != MissingValue) result.CochranQ = Q;
    double tau2 = 0;
    const double denominator = sumW - sumW2 / sumW;
    if (result.CochranQ != MissingValue && std::isfinite(denominator) && denominator != 0) {
        const double value = (Q - (result.IncludedCount - 1)) / denominator;
        tau2 = std::isfinite(value) && value > 0 ? value : 0;
    }
    result.TauSquared = tau2;
    double A = 0, B = 0;
    for (int32_t i = 0; i < k; ++i) {
        if (weights[i] == MissingValue) continue;
        const double wStar = 1 / (1 / weights[i] + tau2);
        run.Set(limits.RandomWeights[i], wStar);
        run.Add(A, wStar * logs[i]);
        run.Add(B, wStar);
    }
    SetRandomEffects(run, A, B, Z, result.RandomRelativeRisk, result.RandomChiSquare,
                     result.RandomLower, result.RandomUpper);
    result.Status = run.Faulted() ? -1 : 0;
}

}  // namespace korvane::numeric
