// risk_difference_computation.cpp: risk difference meta-analysis.
//
// Method: Mantel-Haenszel risk difference sum((a nC - b nT)/N) / sum(nT nC / N) with the
// Greenland-Robins variance sum((a c nC^3 + b d nT^3)/(N^2 nT nC)) / (sum nT nC / N)^2
// (Greenland S, Robins JM. Biometrics 1985;41:55-68); Cochran's Q about it with the
// inverse-variance weights 1/(a c/nT^3 + b d/nC^3); DerSimonian-Laird random effects
// (Control Clin Trials 1986;7:177-188). Cells with a zero are continuity corrected for the
// variances only; the differences and Mantel-Haenszel sums use the counts as given.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/meta/risk_difference_computation.h"

#include <cmath>
#include <utility>

#include "numeric/proportion_intervals.h"
#include "platform/runtime/missing_value.h"

namespace korvane::analyses::meta {

using platform::runtime::MissingValue;

namespace {

// Whole counts for the score interval, halves to the even one.
int32_t Whole(double x) { return int32_t(std::nearbyint(x)); }

// The cells the variances use: corrected when any is 0.
numeric::StratumCells Working(const numeric::StratumCells& t, double metaCC, bool& corrected) {
    // Starting from a copy leaves the counts as given when nothing needs correcting, and the
    // caller's table is never altered. The negated test also counts a NaN cell as needing
    // correction.
    numeric::StratumCells w = t;
    corrected = !(t.a > 0 && t.b > 0 && t.c > 0 && t.d > 0);
    if (corrected) numeric::AddContinuityCorrection(t, w, metaCC);
    return w;
}

// Each term is p(1 - p)/n for one arm, since a c/nT^3 = (a/nT)(c/nT)/nT. With 10 of 100 against 20
// of 100 it gives 0.0009 + 0.0016 = 0.0025, a standard error of 0.05. Uncorrected cells of 0 of 10
// in both arms would give 0, and the inverse-variance weight 1/v would not be finite; hence the
// call to Working first.
double ApproximateVariance(const numeric::StratumCells& w) {
    const double nT = w.a + w.c, nC = w.b + w.d;
    return w.a * w.c / (nT * nT * nT) + w.b * w.d / (nC * nC * nC);
}

}  // namespace

void StratumRiskDifferences(int32_t strataCount, const numeric::MetaStratumTable& stratumCells,
                            double& mhDifference, double& mhLower, double& mhUpper,
                            double& mhChiSquare, double zValue, double confidenceLevel,
                            std::vector<double>& stratumDifferences, std::vector<double>& mhWeights,
                            std::vector<double>& randomWeights, std::vector<double>& lowerLimits,
                            std::vector<double>& upperLimits, std::vector<double>& stratumTotals,
                            std::vector<int32_t>& lowerMissing, std::vector<int32_t>& upperMissing,
                            double& heterogeneityQ, double& randomDifference,
                            double& randomChiSquare, double& randomLower, double& randomUpper,
                            double& tauSquared, std::vector<int16_t>& correctedStrata,
                            int32_t& resultStatus, const numeric::MetaPoolingOptions& options,
                            std::vector<double>& limitSE) {
    // Failure is the starting assumption, so each early return below reports it; 0 is set on the
    // last line alone. After a failure the outputs may be partly filled.
    resultStatus = -1;
    const size_t k = size_t(strataCount);
    double numerator = 0, denominator = 0, varianceSum = 0;
    std::vector<bool> used(k, false);
    // limitSE is sized here, unlike the other series, which are indexed as they come and must
    // already hold k elements.
    limitSE.assign(k, MissingValue);
    for (size_t i = 0; i < k; ++i) {
        const numeric::StratumCells& t = stratumCells[i];
        const double nT = t.a + t.c, nC = t.b + t.d, N = nT + nC;
        stratumTotals[i] = N;
        stratumDifferences[i] = lowerLimits[i] = upperLimits[i] = MissingValue;
        mhWeights[i] = randomWeights[i] = MissingValue;
        correctedStrata[i] = 0;
        // Gives up on the whole analysis at once: later strata are not visited and their elements
        // keep what the caller put there. A NaN total ends here too.
        if (!(N > 0)) return;
        used[i] = nT > 0 && nC > 0;
        if (used[i]) {
            // With 10 of 100 against 20 of 100, the difference is -0.1, the weight 100 * 100 / 200
            // = 50 and the numerator term (1000 - 2000) / 200 = -5, so this stratum alone pools to
            // -5 / 50 = -0.1.
            stratumDifferences[i] = t.a / nT - t.b / nC;
            mhWeights[i] = nT * nC / N;
            numerator += (t.a * nC - t.b * nT) / N;
            denominator += mhWeights[i];
            bool corrected = false;
            const numeric::StratumCells w = Working(t, options.MetaCC, corrected);
            correctedStrata[i] = corrected ? -1 : 0;
            // Arm totals are taken again from the working cells, because a correction changes them
            // as well as the cells.
            const double wT = w.a + w.c, wC = w.b + w.d, wN = wT + wC;
            varianceSum +=
                (w.a * w.c * wC * wC * wC + w.b * w.d * wT * wT * wT) / (wN * wN * wT * wC);
            if (options.MetaExact) {
                // The score interval gets the counts as given, without the continuity correction,
                // and the level as a percentage: 0.95 is passed as 95.
                numeric::DifferenceOfProportionsCI(Whole(t.a), Whole(nT), Whole(t.b), Whole(nC),
                                                   lowerLimits[i], upperLimits[i], zValue,
                                                   100 * confidenceLevel);
                // Without both limits there is no width to measure, and limitSE stays at
                // MissingValue. Limits of -0.2 and 0 with z = 1.96 give 0.1 / 1.96 = 0.051.
                if (lowerLimits[i] != MissingValue && upperLimits[i] != MissingValue)
                    limitSE[i] = (upperLimits[i] - lowerLimits[i]) / 2 / zValue;
            } else {
                const double s = std::sqrt(ApproximateVariance(w));
                limitSE[i] = s;
                lowerLimits[i] = stratumDifferences[i] - zValue * s;
                upperLimits[i] = stratumDifferences[i] + zValue * s;
            }
        }
        // Set outside the branches so that a stratum with an empty arm, whose limits were never
        // computed, is flagged too. -1 stands for missing.
        lowerMissing[i] = lowerLimits[i] == MissingValue ? -1 : 0;
        upperMissing[i] = upperLimits[i] == MissingValue ? -1 : 0;
    }
    // Without a single stratum that has both arms the sum is 0, and the division below would have
    // no meaning.
    if (!(denominator > 0)) return;
    mhDifference = numerator / denominator;
    // For the 10 of 100 against 20 of 100 example varianceSum is 6.25, so se is the root of 6.25 /
    // 2500 = 0.05, the limits are about -0.198 and -0.002, and the chi-square is (-2)^2 = 4.
    const double se = std::sqrt(varianceSum / (denominator * denominator));
    mhLower = mhDifference - se * zValue;
    mhUpper = mhDifference + se * zValue;
    if (mhLower > mhUpper) std::swap(mhLower, mhUpper);
    mhChiSquare = (mhDifference / se) * (mhDifference / se);

    // A second pass is needed because Q measures departures from mhDifference, which is known only
    // once all strata have been summed.
    std::vector<double> v(k, 0);
    double Q = 0, W = 0, W2 = 0;
    int32_t usedCount = 0;
    for (size_t i = 0; i < k; ++i) {
        if (!used[i]) continue;
        ++usedCount;
        bool corrected = false;
        v[i] = ApproximateVariance(Working(stratumCells[i], options.MetaCC, corrected));
        const double w = 1 / v[i], e = stratumDifferences[i] - mhDifference;
        Q += w * e * e;
        W += w;
        W2 += w * w;
    }
    // One stratum is its own pooled estimate: what the sum holds then is rounding alone.
    if (usedCount <= 1) Q = 0;
    heterogeneityQ = Q;
    // Two strata with variance 0.0025 and differences -0.1 and 0.1 about a pooled 0 have weights
    // of 400, so Q = 8, spread = 800 - 400 = 400 and tau-squared = (8 - 1) / 400 = 0.0175. With
    // one stratum spread is 0 up to rounding, and the test on it avoids dividing by 0.
    const double spread = W - W2 / W;
    tauSquared = spread != 0 && std::isfinite(spread) ? (Q - (usedCount - 1)) / spread : 0;
    // Q below its degrees of freedom gives a negative estimate, which is cut to 0; the random
    // effects weights then equal the inverse-variance ones.
    if (!(tauSquared > 0)) tauSquared = 0;
    double T0 = 0, T1 = 0;
    for (size_t i = 0; i < k; ++i) {
        if (!used[i]) continue;
        // Adding tau-squared evens out the weights: in the example above each becomes 1 / (0.0025
        // + 0.0175) = 50 instead of 400. Strata with an empty arm keep MissingValue.
        randomWeights[i] = 1 / (v[i] + tauSquared);
        T1 += randomWeights[i] * stratumDifferences[i];
        T0 += randomWeights[i];
    }
    randomDifference = T1 / T0;
    // Same as the squared ratio of randomDifference to its standard error 1 / sqrt(T0), because
    // randomDifference is T1 / T0.
    randomChiSquare = T1 * T1 / T0;
    randomLower = randomDifference - zValue / std::sqrt(T0);
    randomUpper = randomDifference + zValue / std::sqrt(T0);
    if (randomLower > randomUpper) std::swap(randomLower, randomUpper);
    // A zero standard error or zero variance shows up here as an infinity or NaN, and the status
    // then stays -1 although the outputs have been written.
    const double figures[] = {mhDifference, mhLower,          mhUpper,     mhChiSquare, Q,
                              tauSquared,   randomDifference, randomLower, randomUpper};
    for (double f : figures)
        if (!std::isfinite(f)) return;
    resultStatus = 0;
}

}  // namespace korvane::analyses::meta
