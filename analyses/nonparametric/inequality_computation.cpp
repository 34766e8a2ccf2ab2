// inequality_computation.cpp: Gini coefficient and diversity indices with their bootstraps.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Gini: bootstrap percentile and bias-corrected accelerated intervals (Efron and Tibshirani,
// An Introduction to the Bootstrap, 1993, ch. 14), the acceleration from the jackknife values
// of the Gini coefficient of each sample with one value left out. Diversity: Simpson's index
// without replacement and Shannon's index with their large-sample variances (Simpson, Nature
// 163 (1949); Hutcheson, J. Theor. Biol. 29 (1970)), Chao's richness estimate and variance
// (Chao, Scand. J. Statist. 11 (1984); without singletons the variance of Colwell, EstimateS
// User's Guide, Appendix B), and bootstrap-t intervals.
#include "analyses/nonparametric/inequality_computation.h"

#include <algorithm>
#include <cmath>

#include "numeric/numlib_routines.h"
#include "platform/runtime/missing_value.h"

namespace korvane::analyses::nonparametric {

using platform::runtime::MissingValue;

namespace {

// Normal distribution function as a fraction from 0 to 1; the library routine takes a pointer,
// here to the local copy, so the caller's deviate is never changed.
double Normal(double z) { return numeric::lib::ALNORM(&z); }

// Rounds in the current floating-point mode, by default halves to even: 2.5 gives 2 and 3.5 gives
// 4. The replicate picks and Chao's estimate share this rule.
double RoundEven(double x) { return std::nearbyint(x); }

// Zero counts as missing too, so replicates that are all identical report no standard error
// instead of 0.
double SqrtOrMissing(double v) { return v > 0 ? std::sqrt(v) : MissingValue; }

// A picked replicate of an ascending set by its tail fraction.
double Pick(const std::vector<double>& sorted, double f) {
    // Written as a negated range test so that a NaN fraction also ends here; the conversion to an
    // index below would be undefined for it.
    if (!(f >= 0 && f <= 1)) return MissingValue;
    const double B = double(sorted.size());
    // With 2000 replicates, f = 0.025 gives 1999 * 0.025 = 49.975, so index 50, and f = 0.975
    // gives 1949.025, so index 1949: both lie 50 places in from their end. The set must not be
    // empty.
    const size_t k = size_t(RoundEven((B - 1) * f));
    return sorted[std::min(k, sorted.size() - 1)];
}

// Draws between progress checks inside one resample.
constexpr int64_t kDrawsPerCheck = 1 << 16;

}  // namespace

// Positions count from 1, so a caller indexing a vector subtracts 1. With n = 5, u = 0.99 gives
// floor(4.95) + 1 = 5.
int64_t ResamplePosition(int64_t n, double u) {
    const int64_t j = int64_t(std::floor(double(n) * u)) + 1;
    // A stream value of exactly 1 would give n + 1; the clamp keeps it on the last position.
    return std::clamp<int64_t>(j, 1, n);
}

// Two passes, first the mean and then the squared and cubed deviations. For 1, 2, 6 the mean is 3,
// the deviations 2, 1, -3, s2 = 14 and s3 = -18, so a is about -0.057.
double JackknifeAcceleration(const std::vector<double>& jack) {
    if (jack.empty()) return 0;
    double jbar = 0;
    for (double g : jack) jbar += g;
    jbar /= double(jack.size());
    double s2 = 0, s3 = 0;
    for (double g : jack) {
        // Mean less value, not the reverse: the cube keeps the sign, so turning it round would
        // flip the acceleration and shift both limits the wrong way.
        const double d = jbar - g;
        s2 += d * d;
        s3 += d * d * d;
    }
    // Equal values make both sums 0, and the test avoids 0 / 0; an acceleration of 0 leaves only
    // the bias correction at work.
    return s2 > 0 ? s3 / (6 * std::pow(s2, 1.5)) : 0.0;
}

// With z0 and a both 0 the fractions are Phi(-z) and Phi(z), the plain percentile limits. With z0
// = 0.1, a = 0 and z = 1.96 they become Phi(-1.76) = 0.039 and Phi(2.16) = 0.985, so both limits
// move up. The replicates must already be sorted.
BootstrapLimits AcceleratedLimits(const std::vector<double>& sorted, double z0, double a,
                                  double z) {
    return {Pick(sorted, Normal(z0 + (z0 - z) / (1 - a * (z0 - z)))),
            Pick(sorted, Normal(z0 + (z0 + z) / (1 - a * (z0 + z))))};
}

// The weights run from -(n - 1) to n - 1 in steps of 2, so the order of the values matters and
// equal values give 0. For 1, 2, 3 the weights are -2, 0, 2, and G = 4 / (3 * 6) = 0.222. The sum
// must not be 0.
double GiniOfSorted(const std::vector<double>& y) {
    const double n = double(y.size());
    double num = 0, sum = 0;
    for (size_t k = 0; k < y.size(); ++k) {
        num += (2 * double(k + 1) - n - 1) * y[k];
        sum += y[k];
    }
    return num / (n * sum);
}

// Computes G and CV from the sample, then B resamples for bias, standard error and percentile
// limits, then a jackknife for the acceleration. Each resample takes n draws from the stream in a
// fixed order, so the same stream repeats the same result. A progress callback that returns true
// cancels.
GiniResult ComputeGini(const std::vector<double>& x, int32_t B, double c, double z,
                       const UniformStream& uniform, const ProgressCallback& progress) {
    GiniResult r;
    const int32_t n = int32_t(x.size());
    r.n = n;
    // One value has no inequality, so its G is 0; with no values, or with B below 1 for a larger
    // sample, G is missing as well. Returning here also protects the divisions by n - 1 below.
    if (n < 2 || B < 1) {
        const double M = MissingValue;
        r.G = n == 1 ? 0.0 : M;
        r.CV = r.bias = r.se = M;
        r.percentileLower = r.percentileUpper = r.acceleratedLower = r.acceleratedUpper = M;
        return r;
    }
    double sum = 0;
    for (double v : x) sum += v;
    const double mean = sum / n;
    double ss = 0;
    for (double v : x) ss += (v - mean) * (v - mean);
    r.G = GiniOfSorted(x);
    r.CV = std::sqrt(ss / (n - 1)) / mean;
    std::vector<double> replicates(static_cast<size_t>(B));
    // Holds how often each sample position was drawn, which spares sorting every resample.
    std::vector<int32_t> copies(static_cast<size_t>(n));
    double total = 0;
    int64_t notAbove = 0;
    for (int32_t b = 0; b < B && !r.cancelled; ++b) {
        std::fill(copies.begin(), copies.end(), 0);
        for (int32_t d = 0; d < n; ++d) {
            ++copies[size_t(ResamplePosition(n, uniform()) - 1)];
            // Only samples of 65536 values or more reach this check; smaller ones are polled once
            // per resample. The fraction counts finished resamples plus the part of the current
            // one already drawn.
            if (progress && (d + 1) % kDrawsPerCheck == 0 && progress((b + double(d) / n) / B)) {
                r.cancelled = true;
                break;
            }
        }
        if (r.cancelled) break;
        // The resample in ascending order is the sample's values with their copy counts.
        double num = 0, s = 0, k = 0;
        // Because x is ascending, walking it with its copy counts visits the resample in rank
        // order. For x = 1, 2, 3 with copies 2, 0, 1 the resample is 1, 1, 3, the weights -2, 0, 2
        // give num = 4 and s = 5, and g = 4 / 15.
        for (int32_t i = 0; i < n; ++i)
            for (int32_t m = 0; m < copies[size_t(i)]; ++m) {
                k += 1;
                num += (2 * k - n - 1) * x[size_t(i)];
                s += x[size_t(i)];
            }
        const double g = num / (n * s);
        replicates[size_t(b)] = g;
        total += g;
        // Replicates equal to G count as not above it; their share sets the bias correction z0.
        if (g <= r.G) ++notAbove;
        if (progress && progress(double(b + 1) / B)) r.cancelled = true;
    }
    // G and CV come from the sample itself and stay valid after a cancel; only the bootstrap
    // results are withdrawn, even if the cancel came with the last resample.
    if (r.cancelled) {
        r.bias = r.se = MissingValue;
        r.percentileLower = r.percentileUpper = MissingValue;
        r.acceleratedLower = r.acceleratedUpper = MissingValue;
        return r;
    }
    const double meanStar = total / B;
    double dev = 0;
    for (double g : replicates) dev += (g - meanStar) * (g - meanStar);
    r.se = B > 1 ? SqrtOrMissing(dev / (B - 1)) : MissingValue;
    r.bias = BootstrapBias(meanStar, r.G);
    std::sort(replicates.begin(), replicates.end());
    // A level given as 0.05 or as 0.95 leads to the same tails of 0.025.
    const double cc = std::max(c, 1 - c);
    const double q = (1 - cc) / 2;
    r.percentileLower = Pick(replicates, q);
    r.percentileUpper = Pick(replicates, 1 - q);
    r.z0 = 0;
    // A share of 0 or 1 has no finite normal quantile, so z0 stays 0 when the replicates all fall
    // on one side. With 1100 of 2000 not above G, f = 0.55 and z0 is about 0.126.
    if (notAbove > 0 && notAbove < B) {
        const double f = double(notAbove) / B;
        int32_t fault = 0;
        r.z0 = numeric::lib::GAUINV(&f, &fault);
    }
    // Jackknife: each reduced sample's own Gini, its values renumbered 1..n-1.
    std::vector<double> jack(static_cast<size_t>(n));
    {
        // sum_{j != i} (2 j' - (n - 1) - 1) x(j) with j' = j below i and j - 1 above it.
        std::vector<double> prefixWeighted(static_cast<size_t>(n) + 1, 0.0),
            prefix(static_cast<size_t>(n) + 1, 0.0);
        // Running sums of the values and of the weighted values let each leave-one-out Gini be
        // found in constant time, so the jackknife is linear in n.
        for (int32_t j = 0; j < n; ++j) {
            prefix[size_t(j) + 1] = prefix[size_t(j)] + x[size_t(j)];
            prefixWeighted[size_t(j) + 1] =
                prefixWeighted[size_t(j)] + (2.0 * (j + 1) - n) * x[size_t(j)];
        }
        // Leaving out i lowers the ranks above it by 1 and their weights by 2, hence the
        // subtraction of twice their sum. For 1, 2, 3 without the 2, below = -1 and above = 9 - 6
        // = 3, so the value is 2 / (2 * 4) = 0.25, the Gini of 1, 3.
        for (int32_t i = 0; i < n; ++i) {
            // Below i the weight is 2j - n (j from 1); above it 2(j - 1) - n.
            const double below = prefixWeighted[size_t(i)];
            const double above = prefixWeighted[size_t(n)] - prefixWeighted[size_t(i) + 1] -
                                 2 * (prefix[size_t(n)] - prefix[size_t(i) + 1]);
            const double rest = sum - x[size_t(i)];
            jack[size_t(i)] = (below + above) / ((n - 1) * rest);
        }
    }
    r.acceleration = JackknifeAcceleration(jack);
    // Uses z rather than c, so the caller must pass a z that matches the confidence level for the
    // two intervals to agree.
    const BootstrapLimits bca = AcceleratedLimits(replicates, r.z0, r.acceleration, z);
    r.acceleratedLower = bca.lower;
    r.acceleratedUpper = bca.upper;
    return r;
}

// Takes the indices and their large-sample intervals from the counts, then redraws all N
// individuals B times for the bootstrap ones. Chao's richness needs no resampling and is computed
// even after a cancel. B must be at least 1.
DiversityResult ComputeDiversity(const std::vector<double>& counts, int32_t B, double confidence,
                                 double z, double t, const UniformStream& uniform,
                                 const ProgressCallback& progress) {
    DiversityResult r;
    r.s = int32_t(counts.size());
    double sumNN = 0, sumNL = 0, sumNL2 = 0;
    int64_t F1 = 0, F2 = 0;
    for (double c : counts) {
        r.N += c;
        sumNN += (c - 1) * c;
        sumNL += std::log(c) * c;
        sumNL2 += std::log(c) * std::log(c) * c;
        if (c == 1) ++F1;
        if (c == 2) ++F2;
    }
    const double N = r.N;
    double P2 = 0, P3 = 0;
    for (double c : counts) {
        const double p = c / N;
        P2 += p * p;
        P3 += p * p * p;
    }
    // Chance that two individuals drawn without replacement differ in class. Counts 5, 3, 2 give 1
    // - 28 / 90 = 0.689.
    r.simpson = 1 - sumNN / ((N - 1) * N);
    r.dominance = 1 - r.simpson;
    // When each class holds a single individual the index is exactly 1 and the reciprocal would
    // divide by 0.
    r.reciprocal = r.simpson == 1 ? MissingValue : 1 / (1 - r.simpson);
    // Equals minus the sum of p ln p, rearranged to work from the counts.
    r.shannon = (N * std::log(N) - sumNL) / N;
    r.VD = (P3 - P2 * P2) / (0.25 * N);
    r.VDs = (4 * N * (N - 1) * (N - 2) * P3 + 2 * N * (N - 1) * P2 -
             2 * N * (N - 1) * (2 * N - 3) * P2 * P2) /
            ((N * (N - 1)) * (N * (N - 1)));
    // The variance is a difference of nearly equal terms when the classes are about even; a
    // negative result becomes missing rather than a NaN from the square root.
    const double seD = r.VD >= 0 ? std::sqrt(r.VD) : MissingValue;
    r.simpsonLower = seD == MissingValue ? MissingValue : r.simpson - z * seD;
    r.simpsonUpper = seD == MissingValue ? MissingValue : r.simpson + z * seD;
    r.VH = (sumNL2 - sumNL * sumNL / N) / (N * N);
    r.VHs = r.VH + (r.s - 1) / (2 * N * N);
    const double seH = r.VH >= 0 ? std::sqrt(r.VH) : MissingValue;
    r.shannonLower = seH == MissingValue ? MissingValue : r.shannon - z * seH;
    r.shannonUpper = seH == MissingValue ? MissingValue : r.shannon + z * seH;

    // Bootstrap of the individuals.
    const int64_t total = int64_t(N);
    std::vector<int64_t> cumulative(counts.size());
    {
        int64_t c = 0;
        // Last position held by each class: counts 5, 3, 2 give 5, 8, 10. The lower_bound search
        // below then sends position 5 to the first class and 6 to the second, so classes are drawn
        // in proportion to their counts.
        for (size_t k = 0; k < counts.size(); ++k) cumulative[k] = c += int64_t(counts[k]);
    }
    std::vector<double> Ds(static_cast<size_t>(B)), Hs(static_cast<size_t>(B)),
        TD(static_cast<size_t>(B), 0.0), TH(static_cast<size_t>(B), 0.0);
    std::vector<double> m(counts.size());
    bool failure = false;
    double sumD = 0, sumH = 0;
    int64_t done = 0;
    for (int32_t b = 0; b < B && !r.cancelled; ++b) {
        std::fill(m.begin(), m.end(), 0.0);
        for (int64_t d = 0; d < total; ++d) {
            const int64_t pos = ResamplePosition(total, uniform());
            const size_t k = size_t(std::lower_bound(cumulative.begin(), cumulative.end(), pos) -
                                    cumulative.begin());
            m[k] += 1;
            if (progress && (d + 1) % kDrawsPerCheck == 0 &&
                progress((b + double(d) / double(total)) / B)) {
                r.cancelled = true;
                break;
            }
        }
        if (r.cancelled) break;
        double Nst = 0, sNN = 0, sNL = 0, sNL2 = 0;
        // A class can be absent from a resample; its log would be minus infinity and turn the sums
        // into NaN.
        for (double mk : m)
            if (mk > 0) {
                Nst += mk;
                sNN += mk * (mk - 1);
                sNL += mk * std::log(mk);
                sNL2 += mk * std::log(mk) * std::log(mk);
            }
        double p2 = 0, p3 = 0;
        for (double mk : m) {
            const double p = mk / Nst;
            p2 += p * p;
            p3 += p * p * p;
        }
        Ds[size_t(b)] = 1 - sNN / ((Nst - 1) * Nst);
        Hs[size_t(b)] = (Nst * std::log(Nst) - sNL) / Nst;
        const double vD = (p3 - p2 * p2) / (0.25 * Nst);
        // Each replicate is studentized by its own variance, which is 0 when the resample falls
        // into one class. One such replicate sets the shared flag, and that withdraws the
        // bootstrap-t limits of both indices.
        if (vD > 0)
            TD[size_t(b)] = (Ds[size_t(b)] - r.simpson) / std::sqrt(vD);
        else
            failure = true;
        const double vH = (sNL2 - sNL * sNL / Nst) / (Nst * Nst);
        if (vH > 0)
            TH[size_t(b)] = (Hs[size_t(b)] - r.shannon) / std::sqrt(vH);
        else
            failure = true;
        sumD += Ds[size_t(b)];
        sumH += Hs[size_t(b)];
        ++done;
        if (progress && progress(double(b + 1) / B)) r.cancelled = true;
    }
    const double M = MissingValue;
    if (r.cancelled || done < B) {
        r.cancelled = true;
        r.simpsonBias = r.simpsonSE = r.simpsonSELower = r.simpsonSEUpper = M;
        r.simpsonTLower = r.simpsonTUpper = M;
        r.shannonBias = r.shannonSE = r.shannonSELower = r.shannonSEUpper = M;
        r.shannonTLower = r.shannonTUpper = M;
    } else {
        const double meanD = sumD / B, meanH = sumH / B;
        double devD = 0, devH = 0;
        for (int32_t b = 0; b < B; ++b) {
            devD += (Ds[size_t(b)] - meanD) * (Ds[size_t(b)] - meanD);
            devH += (Hs[size_t(b)] - meanH) * (Hs[size_t(b)] - meanH);
        }
        r.simpsonBias = BootstrapBias(meanD, r.simpson);
        r.shannonBias = BootstrapBias(meanH, r.shannon);
        if (B > 1) {
            r.simpsonSE = std::sqrt(devD / (B - 1));
            r.shannonSE = std::sqrt(devH / (B - 1));
            r.simpsonSELower = r.simpson - t * r.simpsonSE;
            r.simpsonSEUpper = r.simpson + t * r.simpsonSE;
            r.shannonSELower = r.shannon - t * r.shannonSE;
            r.shannonSEUpper = r.shannon + t * r.shannonSE;
        } else {
            r.simpsonSE = r.shannonSE = r.simpsonSELower = r.simpsonSEUpper = M;
            r.shannonSELower = r.shannonSEUpper = M;
        }
        // The two sets are sorted separately, so from here position b no longer belongs to
        // resample b.
        std::sort(TD.begin(), TD.end());
        std::sort(TH.begin(), TH.end());
        const double a = (1 - confidence) / 2;
        const size_t k1 = size_t(std::clamp<double>(RoundEven((B - 1) * a), 0, B - 1));
        const size_t k2 = size_t(std::clamp<double>(RoundEven((1 - a) * (B - 1)), 0, B - 1));
        auto studentized = [&](double index, double se, const std::vector<double>& T, double& lo,
                               double& hi) {
            if (failure || se == M) {
                lo = hi = M;
                return;
            }
            // The low quantile of T gives the upper limit and the high one the lower. With index
            // 0.7, se 0.02 and quantiles -2.5 and 1.5, U = 0.75 and L = 0.67; half their distance,
            // 0.04, is then laid either side of the index, giving 0.66 to 0.74.
            const double U = index - se * T[k1], L = index - se * T[k2];
            const double h = (U - L) / 2;
            lo = index - h;
            hi = index + h;
        };
        studentized(r.simpson, seD, TD, r.simpsonTLower, r.simpsonTUpper);
        studentized(r.shannon, seH, TH, r.shannonTLower, r.shannonTUpper);
    }

    // Chao's richness estimate.
    if (F1 == 0) {
        // Without singletons every form of the estimate is the classes seen; F1 raised to 1
        // would lend it a spread it has not. This case has the variance
        // sum (e^-c - e^-2c) - (sum c e^-c)^2 / N over the class counts c.
        r.richness = r.s;
        double spread = 0, weighted = 0;
        for (double c : counts) {
            spread += std::exp(-c) - std::exp(-2 * c);
            weighted += c * std::exp(-c);
        }
        r.richnessVariance = spread - weighted * weighted / N;
    } else {
        // Classes seen twice are the divisor, so none counts as one: four singletons and no
        // doubletons add 16 / 2 = 8 unseen classes.
        const double f1 = double(F1), f2 = double(std::max<int64_t>(F2, 1));
        r.richness = r.s + int64_t(RoundEven(f1 * f1 / (2 * f2)));
        const double x = f1 / f2;
        // With four singletons and two doubletons x = 2, and the variance is 2 * (4 + 8 + 2) = 28.
        r.richnessVariance = f2 * (0.25 * x * x * x * x + x * x * x + 0.5 * x * x);
    }
    if (r.richnessVariance >= 0) {
        const double sv = std::sqrt(r.richnessVariance);
        // The population holds at least the classes seen: a lower limit below them is no
        // limit at all.
        r.richnessLower = std::max(int64_t(RoundEven(double(r.richness) - z * sv)), int64_t(r.s));
        // Needs no floor at s, since the estimate is never below the classes seen and z * sv is
        // not negative for a positive z.
        r.richnessUpper = int64_t(RoundEven(double(r.richness) + z * sv));
    }
    return r;
}

}  // namespace korvane::analyses::nonparametric
