// incidence_rate_computation.cpp: incidence rate meta-analysis.
//
// Method: rate differences with test-based limits (Miettinen 1976) and weights
// 1/(a1/t1^2 + a0/t0^2); rate ratios with exact limits from the conditional binomial
// distribution of the exposed cases via the F distribution, pooled on the log scale with
// weights a1 a0/(a1 + a0); inverse-variance fixed effects, Cochran's Q and DerSimonian-Laird
// random effects (Control Clin Trials 1986;7:177-188). Rothman KJ, Greenland S. Modern
// epidemiology, 2nd ed. 1998, chapter 15.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/meta/incidence_rate_computation.h"

#include <cmath>
#include <utility>

#include "numeric/numlib_routines.h"
#include "platform/runtime/missing_value.h"

namespace korvane::analyses::meta {

using platform::runtime::MissingValue;

namespace {

// The pooling shared by both measures over the strata with a fixed weight; y is the estimate
// on the pooling scale; back carries a pooled value to the reported scale.
template <typename Y, typename Back>
void Pool(size_t k, const std::vector<double>& w, Y y, Back back, double z, double& fixed,
          double& fixedLower, double& fixedUpper, double& fixedZ, std::vector<double>& wRandom,
          double& Q, double& random, double& randomZ, double& randomLower, double& randomUpper,
          int32_t included, double& tauSquared, int32_t& status) {
    // W, S and W2 are the sums of the weights, of weight times estimate and of the squared
    // weights. With no weighted stratum W is 0 and S / W is not a number; that runs through to the
    // finite check at the end, which then leaves the status alone.
    double W = 0, S = 0, W2 = 0;
    for (size_t i = 0; i < k; ++i)
        if (w[i] != MissingValue) {
            W += w[i];
            S += w[i] * y(i);
            W2 += w[i] * w[i];
        }
    const double P = S / W, se = std::sqrt(1 / W);
    fixed = back(P);
    // Limits are formed on the pooling scale and only then carried back. For ratios that makes
    // them symmetric by factor: a log ratio of 0.693 with se 0.25 and z 1.96 gives 2 with limits
    // 1.23 and 3.26.
    fixedLower = back(P - z * se);
    fixedUpper = back(P + z * se);
    if (fixedLower > fixedUpper) std::swap(fixedLower, fixedUpper);
    // Tests the pooled value against 0 on the pooling scale, which is a difference of 0 or a ratio
    // of 1.
    fixedZ = P / se;
    Q = 0;
    for (size_t i = 0; i < k; ++i)
        if (w[i] != MissingValue) Q += w[i] * (y(i) - P) * (y(i) - P);
    // One study is its own pooled estimate: what the sum holds then is rounding alone.
    if (included <= 1) Q = 0;
    // Moment estimate of the variance between studies. Estimates 0 and 2 with weights 4 and 4 give
    // P 1, Q 8, W 8 and W2 32, so D is 4 and tauSquared (8 - 1) / 4 = 1.75. A single study makes D
    // 0, hence the guard on the division.
    const double D = W - W2 / W;
    tauSquared = D != 0 ? (Q - (included - 1)) / D : 0;
    // Written as a negation so that a value that is not a number becomes 0 as well as a negative
    // one. With 0 the random weights equal the fixed ones.
    if (!(tauSquared >= 0)) tauSquared = 0;
    double Ws = 0, Ss = 0;
    for (size_t i = 0; i < k; ++i) {
        if (w[i] == MissingValue) {
            wRandom[i] = MissingValue;
            continue;
        }
        // Adds the variance between studies to the study's own: weight 4 and tauSquared 1.75 give
        // 1 / (0.25 + 1.75) = 0.5.
        wRandom[i] = 1 / (1 / w[i] + tauSquared);
        Ws += wRandom[i];
        Ss += wRandom[i] * y(i);
    }
    random = back(Ss / Ws);
    // The same as the pooled value over its standard error, since that error is 1 / sqrt(Ws); it
    // stays on the pooling scale.
    randomZ = Ss / std::sqrt(Ws);
    randomLower = back(Ss / Ws - z / std::sqrt(Ws));
    randomUpper = back(Ss / Ws + z / std::sqrt(Ws));
    if (randomLower > randomUpper) std::swap(randomLower, randomUpper);
    // The outputs are already written by now, so a caller must look at the status before using
    // them.
    for (double v :
         {fixed, fixedLower, fixedUpper, fixedZ, Q, random, randomZ, randomLower, randomUpper})
        if (!std::isfinite(v)) return;
    if (included > 0) status = 0;
}

// Leaves limitSE and the random weight alone: the callers preset the first to MissingValue, and
// Pool sets the second when it meets a missing fixed weight.
void Exclude(size_t i, std::vector<double>& e, std::vector<double>& w, std::vector<double>& lo,
             std::vector<double>& hi, std::vector<int32_t>& loMissing,
             std::vector<int32_t>& hiMissing) {
    e[i] = w[i] = lo[i] = hi[i] = MissingValue;
    loMissing[i] = hiMissing[i] = -1;
}

}  // namespace

// The unnamed double receives conf, which test-based limits do not need beyond z. The signature
// must match StratumRateRatios, because the caller chooses between the two through one function
// pointer.
void StratumRateDifferences(int32_t k, const std::vector<double>& a1, const std::vector<double>& a0,
                            const std::vector<double>& t1, const std::vector<double>& t0,
                            double& fixed, double& fixedLower, double& fixedUpper, double& fixedZ,
                            double z, double, std::vector<double>& estimates,
                            std::vector<double>& fixedWeights, std::vector<double>& randomWeights,
                            std::vector<double>& lower, std::vector<double>& upper,
                            std::vector<int32_t>& lowerMissing, std::vector<int32_t>& upperMissing,
                            double& Q, double& random, double& randomZ, double& randomLower,
                            double& randomUpper, int32_t& included, double& tauSquared,
                            int32_t& resultStatus, std::vector<double>& limitSE) {
    // Pool only ever writes 0 to the status, so failure has to be set beforehand.
    resultStatus = -1;
    included = 0;
    const size_t n = size_t(k);
    limitSE.assign(n, MissingValue);
    for (size_t i = 0; i < n; ++i) {
        // Without a case the weight below would divide by zero. The negated form also excludes
        // values that are not numbers.
        if (!(a1[i] + a0[i] > 0 && t1[i] > 0 && t0[i] > 0)) {
            Exclude(i, estimates, fixedWeights, lower, upper, lowerMissing, upperMissing);
            continue;
        }
        ++included;
        const double d = a1[i] / t1[i] - a0[i] / t0[i];
        estimates[i] = d;
        const double cases = a1[i] + a0[i], T = t1[i] + t0[i];
        // Exposed cases less those expected if both rates were equal. With 10 cases in 100 and 5
        // in 100, e is 10 - 7.5 = 2.5, X2 is 6.25 / 3.75 = 1.667, d is 0.05 and the standard error
        // sqrt(0.0025 / 1.667) = 0.0387.
        const double e = a1[i] - cases * t1[i] / T;
        const double X2 = e * e / (cases * t1[i] * t0[i] / (T * T));
        if (X2 != 0) {
            limitSE[i] = std::sqrt(d * d / X2);
            const double h = z * limitSE[i];
            lower[i] = d - h;
            upper[i] = d + h;
        } else {
            // Equal rates make d and X2 both 0, which leaves no standard error. The stratum loses
            // its limits but keeps its estimate and weight and is still pooled.
            lower[i] = upper[i] = MissingValue;
            lowerMissing[i] = upperMissing[i] = -1;
        }
        fixedWeights[i] = 1 / (a1[i] / (t1[i] * t1[i]) + a0[i] / (t0[i] * t0[i]));
    }
    Pool(
        n, fixedWeights, [&](size_t i) { return estimates[i]; }, [](double x) { return x; }, z,
        fixed, fixedLower, fixedUpper, fixedZ, randomWeights, Q, random, randomZ, randomLower,
        randomUpper, included, tauSquared, resultStatus);
}

void StratumRateRatios(int32_t k, const std::vector<double>& a1, const std::vector<double>& a0,
                       const std::vector<double>& t1, const std::vector<double>& t0, double& fixed,
                       double& fixedLower, double& fixedUpper, double& fixedZ, double z,
                       double conf, std::vector<double>& estimates,
                       std::vector<double>& fixedWeights, std::vector<double>& randomWeights,
                       std::vector<double>& lower, std::vector<double>& upper,
                       std::vector<int32_t>& lowerMissing, std::vector<int32_t>& upperMissing,
                       double& Q, double& random, double& randomZ, double& randomLower,
                       double& randomUpper, int32_t& included, double& tauSquared,
                       int32_t& resultStatus, std::vector<double>& limitSE) {
    resultStatus = -1;
    included = 0;
    const size_t n = size_t(k);
    limitSE.assign(n, MissingValue);
    // The probability in one tail, 0.025 for a level of 0.95.
    double p = (1 - conf) / 2;
    for (size_t i = 0; i < n; ++i) {
        // The estimate and the upper limit divide by a0, so non-exposed cases are required.
        if (!(a1[i] + a0[i] > 0 && a0[i] > 0 && t1[i] > 0 && t0[i] > 0)) {
            Exclude(i, estimates, fixedWeights, lower, upper, lowerMissing, upperMissing);
            continue;
        }
        estimates[i] = (a1[i] / t1[i]) / (a0[i] / t0[i]);
        const double ratio = t0[i] / t1[i];
        if (a1[i] == 0) {
            // F would have 0 degrees of freedom here, so the limit is set directly.
            lower[i] = 0;
        } else {
            // For 10 exposed and 5 non-exposed cases over equal person-time, dfd is 20, dfn 12 and
            // the limit 10 / 6 over F; the upper limit below uses 10 and 22 and is 11 / 5 times F.
            double dfd = 2 * a1[i], dfn = 2 * (a0[i] + 1);
            lower[i] = ratio * a1[i] / (a0[i] + 1) / numeric::lib::FFROMP(&dfd, &dfn, &p);
        }
        double dfd = 2 * a0[i], dfn = 2 * (a1[i] + 1);
        upper[i] = ratio * (a1[i] + 1) / a0[i] * numeric::lib::FFROMP(&dfd, &dfn, &p);
        if (lower[i] > 0 && upper[i] > 0)
            limitSE[i] = (std::log(upper[i]) - std::log(lower[i])) / 2 / z;
        // Without exposed cases the log ratio has no value to pool.
        if (a1[i] == 0) {
            // A missing weight makes Pool skip the stratum, so the log of 0 is never taken.
            fixedWeights[i] = MissingValue;
            continue;
        }
        ++included;
        // The inverse of 1/a1 + 1/a0, the variance of the log ratio: 10 and 5 cases give 50 / 15 =
        // 3.33.
        fixedWeights[i] = a1[i] * a0[i] / (a1[i] + a0[i]);
    }
    Pool(
        n, fixedWeights, [&](size_t i) { return std::log(estimates[i]); },
        [](double x) { return std::exp(x); }, z, fixed, fixedLower, fixedUpper, fixedZ,
        randomWeights, Q, random, randomZ, randomLower, randomUpper, included, tauSquared,
        resultStatus);
}

}  // namespace korvane::analyses::meta
