// t_test_computation.cpp: t and z tests from sample summaries.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/describe/t_test_computation.h"

#include <algorithm>
#include <cmath>

#include "numeric/numlib_routines.h"
#include "numeric/power_functions.h"
#include "numeric/summary.h"
#include "numeric/tail_areas.h"
#include "platform/runtime/missing_value.h"

namespace korvane::analyses::describe {

using platform::runtime::MissingValue;

namespace {

// Turns sample summaries (size, mean, SD, variance) into the statistics, P values, limits and
// power of the t and z tests. The small helpers check their operands before computing, so a
// division by zero or an overflow becomes MissingValue instead of an infinity or NaN, and results
// built on it through them become missing too. Each test takes its critical value first, then its
// standard error, statistic, P and limits. The marking functions for equal values run after the
// matching test, because they overwrite fields of its result. The functions keep no state between
// calls.
bool Usable(double x) { return std::isfinite(x) && std::fabs(x) < MissingValue; }

// A result that cannot be formed (a division by zero, a missing operand) prints as "*".
double OrMissing(double x) { return Usable(x) ? x : MissingValue; }

// A negative argument gives MissingValue rather than NaN; 0 is accepted and gives 0.
double Sqrt(double x) { return Usable(x) && x >= 0 ? std::sqrt(x) : MissingValue; }

// The operands are checked before dividing, since MissingValue over an ordinary number could pass
// for a real result. Both 0 / 0 and x / 0 are missing, and a quotient that overflows is caught by
// OrMissing.
double Divide(double a, double b) {
    if (!Usable(a) || !Usable(b) || b == 0) return MissingValue;
    return OrMissing(a / b);
}

// x -/+ q se, missing when any part is.
double Limit(double x, double q, double se, int sign) {
    // With x = 2, q = 2 and se = 0.5, sign -1 gives 1 and sign +1 gives 3.
    if (!Usable(x) || !Usable(q) || !Usable(se)) return MissingValue;
    return OrMissing(x + sign * q * se);
}

// The sign of t is dropped, so both directions of a difference give the same tail. Zero degrees of
// freedom, as a single value leaves, give a missing P.
double UpperTailT(double t, double df) {
    if (!Usable(t) || !Usable(df) || df <= 0) return MissingValue;
    return numeric::TTailP(std::fabs(t), df);
}

// Two-sided critical t value for a confidence fraction at fractional degrees of freedom.
double CriticalT(double confidence, double df) {
    if (!Usable(df) || df <= 0) return MissingValue;
    // The area beyond one limit: confidence 0.95 gives 0.025. Confidence 1 gives 0, which the
    // range check below turns into MissingValue because no finite t cuts off an empty tail.
    double h = (1.0 - confidence) / 2.0;
    if (1.0 - h < h) h = 1.0 - h;
    if (!(h > 0 && h < 1)) return MissingValue;
    const double q = numeric::lib::TFROMP(&h, &df);
    return OrMissing(q);
}

// Works on |z|, so callers may pass a signed statistic.
double NormalUpperTail(double z) {
    if (!Usable(z)) return MissingValue;
    // The lower tail at -|z| is the upper tail at |z| without the 1 - P cancellation.
    const double x = -std::fabs(z);
    return numeric::lib::ALNORM(&x);
}

double Power(double p) { return Usable(p) ? p : MissingValue; }

// Values exactly equal, not a standard deviation of 0: rounding leaves an SD of equal values
// a hair above 0 and a tiny true spread may round to 0.
bool AllEqual(const std::vector<double>& values) {
    // An empty vector never enters the loop and counts as all equal, so callers test the size
    // first.
    for (double v : values)
        if (v != values.front()) return false;
    return true;
}

// Leaves se and df as computed, so a report can still show them beside the missing statistic.
void SetMissing(TTestLine& line) {
    line.from = line.to = line.t = line.power = MissingValue;
    line.p = {MissingValue, MissingValue};
}

}  // namespace

// An upper tail of 0.02 gives 0.02 and 0.04; one of 0.7 is folded to 0.3 and gives 0.3 and 0.6.
// The fold keeps the two-sided P at or below 1.
TwoTailP FoldUpperTail(double upper) {
    if (!Usable(upper)) return {MissingValue, MissingValue};
    double p = upper;
    if (1.0 - p < p) p = 1.0 - p;
    return {p, 2.0 * p};
}

// For n = 10 and sd = 2 the variance is 4 and the sum of squares 36. centred keeps its default
// MissingValue, which makes MeanLess and MeanDifference work from the plain mean.
TSample SampleFromSummary(const QString& title, int32_t n, double mean, double sd) {
    TSample s;
    s.title = title;
    s.n = n;
    s.mean = mean;
    s.sd = sd;
    s.variance = sd * sd;
    s.ss = sd * sd * (n - 1);
    return s;
}

// The order of the terms matters: shift less value cancels the large common part before the small
// centred mean is added. With shift and value both 1e12 and centred 0.25 the result is exactly
// 0.25.
double MeanLess(const TSample& s, double value) {
    if (s.centred == MissingValue) return OrMissing(s.mean - value);
    return OrMissing((s.shift - value) + s.centred);
}

// One sample without a centred mean is enough to fall back to the plain means.
double MeanDifference(const TSample& a, const TSample& b) {
    if (a.centred == MissingValue || b.centred == MissingValue) return OrMissing(a.mean - b.mean);
    // With one shift, as ColumnSample gives both samples, the shifts cancel exactly.
    return OrMissing(((a.shift - b.shift) + a.centred) - b.centred);
}

// Fills the pooled line, the Welch line and the F pre-test from the same two samples; the pre-test
// only informs the reader and does not choose between the lines.
UnpairedTResult UnpairedTTest(const TSample& a, const TSample& b, double confidence) {
    UnpairedTResult r;
    r.df = a.n + b.n - 2;
    double q = 0;
    // Sets both q and r.alpha, so the confidence percentage below must come after it.
    numeric::QuantileForConfidence(r.df, q, confidence, r.alpha);
    q = OrMissing(q);
    r.confidencePercent = (1.0 - r.alpha) * 100.0;
    r.difference = MeanDifference(a, b);
    // t and power use the size of the difference, the limits its signed value. Means 3 and 5 give
    // a difference of -2, a positive t and limits around -2.
    const double delta = Usable(r.difference) ? std::fabs(r.difference) : MissingValue;
    const double n1 = a.n, n2 = b.n;

    // Equal variances: the pooled sums of squares.
    const double pooledVariance = Divide(a.ss + b.ss, r.df);
    TTestLine& e = r.pooled;
    e.df = r.df;
    // The reciprocals use plain division, hence the checks on n1 and n2. Two samples of 10 with
    // sums of squares 36 give a pooled variance of 72 / 18 = 4 and se = sqrt(4 x 0.2), about
    // 0.894.
    e.se = Usable(pooledVariance) && n1 > 0 && n2 > 0 ? Sqrt(pooledVariance * (1.0 / n1 + 1.0 / n2))
                                                      : MissingValue;
    e.t = Divide(delta, e.se);
    e.p = FoldUpperTail(UpperTailT(e.t, e.df));
    e.from = Limit(r.difference, q, e.se, -1);
    e.to = Limit(r.difference, q, e.se, +1);
    e.power = Usable(pooledVariance) && Usable(delta) && n1 > 0
                  ? Power(numeric::PowerUnpairedT(1.0 - confidence, delta, Sqrt(pooledVariance), n1,
                                                  n2 / n1))
                  : MissingValue;

    // Unequal variances: Satterthwaite's degrees of freedom, for the interval as well.
    TTestLine& w = r.welch;
    // u and v are the squared standard errors of the two means.
    const double u = Divide(a.variance, n1), v = Divide(b.variance, n2);
    if (Usable(u) && Usable(v)) {
        w.se = Sqrt(u + v);
        const double du = Divide(u * u, n1 - 1), dv = Divide(v * v, n2 - 1);
        // Variances of 4 in two samples of 10 give u = v = 0.4 and 0.64 / (2 x 0.16 / 9) = 18, the
        // pooled value; unequal spreads lower it and usually leave a fraction. A sample of one
        // value makes its n - 1 zero and so the degrees of freedom missing.
        w.df = Usable(du) && Usable(dv) ? Divide((u + v) * (u + v), du + dv) : MissingValue;
    } else {
        w.se = w.df = MissingValue;
    }
    w.t = Divide(delta, w.se);
    w.p = FoldUpperTail(UpperTailT(w.t, w.df));
    // These degrees of freedom do not exceed n1 + n2 - 2, so reusing the pooled q could make the
    // interval too narrow.
    const double qw = CriticalT(confidence, w.df);
    w.from = Limit(r.difference, qw, w.se, -1);
    w.to = Limit(r.difference, qw, w.se, +1);
    w.power =
        Usable(delta) && Usable(a.sd) && Usable(b.sd)
            ? Power(numeric::PowerUnpairedTUnequalVar(1.0 - confidence, delta, n1, n2, a.sd, b.sd))
            : MissingValue;

    // Two-sided F pre-test at 5 %: equal variances put sample 2 on top.
    const bool bOnTop = std::fabs(b.variance) >= std::fabs(a.variance);
    // The larger variance goes on top, so F is at least 1, and the degrees of freedom must swap
    // along with it. Variances 9 (n = 10) and 4 (n = 6) give F = 2.25 on 9 and 5.
    const double top = bOnTop ? b.variance : a.variance;
    const double bottom = bOnTop ? a.variance : b.variance;
    r.F = Divide(top, bottom);
    r.fTailP = Usable(r.F)
                   ? numeric::FTailP(r.F, bOnTop ? n2 - 1 : n1 - 1, bOnTop ? n1 - 1 : n2 - 1)
                   : MissingValue;
    // A sample without spread beside one with spread: F is unbounded and its tail 0. Two
    // samples without spread (0 / 0) stay not computed.
    if (bottom == 0 && Usable(top) && top > 0 && n1 > 1 && n2 > 1) r.fTailP = 0;
    // Only the upper tail is held, so a two-sided 5 % test compares it with 0.025. The tail of 0
    // set just above therefore counts as significant even though F itself is missing.
    if (!Usable(r.fTailP) || !Usable(b.variance) || !Usable(a.variance))
        r.pretest = VariancePretest::NotComputed;
    else
        r.pretest =
            r.fTailP < 0.025 ? VariancePretest::Significant : VariancePretest::NotSignificant;
    return r;
}

void MarkGroupValuesAllEqual(const std::vector<double>& a, const std::vector<double>& b,
                             UnpairedTResult& r) {
    // Fewer than three values in all leave no degree of freedom: one value in each group gives 1 +
    // 1 - 2 = 0.
    if (a.empty() || b.empty() || a.size() + b.size() < 3) return;
    if (!AllEqual(a) || !AllEqual(b)) return;
    // F and the pre-test verdict stay as the test left them.
    r.allEqual = true;
    SetMissing(r.pooled);
    SetMissing(r.welch);
}

// NotComputed leaves the switch for the text at the end, which also serves as the return for a
// value outside the enum.
QString PretestVerdict(VariancePretest verdict) {
    switch (verdict) {
        case VariancePretest::NotSignificant:
            return QStringLiteral("Two sided F test is not significant");
        case VariancePretest::Significant:
            return QStringLiteral("TWO SIDED F TEST IS SIGNIFICANT");
        case VariancePretest::NotComputed:
            break;
    }
    return QStringLiteral("Two sided F test could not be computed");
}

QString PretestAdvice(VariancePretest verdict) {
    switch (verdict) {
        case VariancePretest::NotSignificant:
            return QStringLiteral("No need to assume unequal variances");
        case VariancePretest::Significant:
            return QStringLiteral(
                "USE APPROXIMATE t (UNEQUAL VARIANCES) RESULT or ALTERNATIVELY MANN-WHITNEY");
        case VariancePretest::NotComputed:
            break;
    }
    return QStringLiteral("No advice on the variances can be given");
}

namespace {

// The single-sample t test of the mean's difference d from the hypothesised mean.
SingleSampleTResult SingleSampleT(int32_t n, double d, double sd, double se, double confidence) {
    // d already has the hypothesised mean taken off, so the limits are those of the difference and
    // must be compared with 0, not with mu0.
    SingleSampleTResult r;
    r.df = n - 1;
    double q = 0;
    numeric::QuantileForConfidence(r.df, q, confidence, r.alpha);
    q = OrMissing(q);
    r.confidencePercent = (1.0 - r.alpha) * 100.0;
    r.se = OrMissing(se);
    r.from = Limit(d, q, r.se, -1);
    r.to = Limit(d, q, r.se, +1);
    r.t = Divide(d, r.se);
    r.p = FoldUpperTail(UpperTailT(r.t, r.df));
    r.power = Usable(d) && Usable(sd) ? Power(numeric::PowerPairedT(1.0 - confidence, d, sd, n))
                                      : MissingValue;
    return r;
}

}  // namespace

SingleSampleTResult SingleSampleTTest(int32_t n, double mean, double sd, double se, double mu0,
                                      double confidence) {
    return SingleSampleT(n, OrMissing(mean - mu0), sd, se, confidence);
}

SingleSampleTResult SingleSampleTTest(const TSample& s, double mu0, double confidence) {
    // A size of 0 makes the quotient infinite or NaN; SingleSampleT stores that as a missing se,
    // which leaves t and the limits missing.
    return SingleSampleT(s.n, MeanLess(s, mu0), s.sd, s.sd / std::sqrt(double(s.n)), confidence);
}

void MarkValuesAllEqual(const std::vector<double>& values, SingleSampleTResult& r) {
    if (values.size() < 2 || !AllEqual(values)) return;
    r.allEqual = true;
    r.from = r.to = r.t = r.power = MissingValue;
    r.p = {MissingValue, MissingValue};
}

QString IntervalSubject(double mu0) {
    return mu0 == 0 ? QStringLiteral("for the mean") : QStringLiteral("for mean difference");
}

PairedTResult PairedTTest(int32_t k, double mean, double variance, double confidence) {
    PairedTResult r;
    r.k = k;
    r.mean = OrMissing(mean);
    r.sd = Sqrt(variance);
    r.se = k > 0 ? Divide(r.sd, std::sqrt(double(k))) : MissingValue;
    r.df = k - 1;
    double q = 0;
    numeric::QuantileForConfidence(r.df, q, confidence, r.alpha);
    // One pair gives no degrees of freedom; its interval is missing through the missing se.
    q = OrMissing(q);
    r.confidencePercent = (1.0 - r.alpha) * 100.0;
    r.from = Limit(r.mean, q, r.se, -1);
    r.to = Limit(r.mean, q, r.se, +1);
    // The two-sided normal quantile: alpha 0.05 gives 0.975 and z about 1.96. It reads r.alpha, so
    // it has to follow QuantileForConfidence.
    const double pz = 1.0 - r.alpha / 2.0;
    int32_t fault = 0;
    double z = numeric::lib::GAUINV(&pz, &fault);
    z = fault == 0 ? z : MissingValue;
    // The limits of agreement take the SD and not the standard error, as they describe single
    // differences and do not narrow as pairs are added.
    r.lowerAgreement = Limit(r.mean, z, r.sd, -1);
    r.upperAgreement = Limit(r.mean, z, r.sd, +1);
    r.t = Divide(r.mean, r.se);
    r.p = FoldUpperTail(UpperTailT(r.t, r.df));
    r.power = Usable(r.mean) && Usable(r.sd)
                  ? Power(numeric::PowerPairedT(1.0 - confidence, r.mean, r.sd, k))
                  : MissingValue;
    return r;
}

void MarkDifferencesAllEqual(const std::vector<double>& differences, PairedTResult& r) {
    if (differences.size() < 2 || !AllEqual(differences)) return;
    r.allEqual = true;
    r.from = r.to = r.t = r.power = MissingValue;
    r.p = {MissingValue, MissingValue};
}

PairedData CompletePairs(const std::vector<double>& x0, const std::vector<double>& x1,
                         int32_t rows) {
    PairedData d;
    // Rows count from 1 and element 0 is never read. A column shorter than rows reads as missing
    // beyond its end, which drops the pair.
    for (int32_t i = 1; i <= rows; ++i) {
        const size_t r = size_t(i);
        const double a = r < x0.size() ? x0[r] : MissingValue;
        const double b = r < x1.size() ? x1[r] : MissingValue;
        if (a == MissingValue || b == MissingValue) continue;
        // Both vectors grow together, so the same index is the same pair: 5 and 3 give a
        // difference of 2 and a mean of 4.
        d.differences.push_back(a - b);
        d.means.push_back((a + b) / 2.0);
    }
    return d;
}

std::vector<double> PresentValues(const std::vector<double>& x, int32_t rows) {
    std::vector<double> out;
    // Rows beyond the end of the column are ignored, so rows may exceed its length.
    for (int32_t i = 1; i <= rows && size_t(i) < x.size(); ++i)
        if (x[size_t(i)] != MissingValue) out.push_back(x[size_t(i)]);
    return out;
}

UnpairedZResult UnpairedZTest(const TSample& a, const TSample& b, double confidence) {
    UnpairedZResult r;
    double zc = 0, alpha = 0;
    // Both z tests pass 0 degrees of freedom to get their critical value zc.
    numeric::QuantileForConfidence(0, zc, confidence, alpha);
    r.confidencePercent = (1.0 - alpha) * 100.0;
    const double u = Divide(a.variance, a.n), v = Divide(b.variance, b.n);
    r.se = Usable(u) && Usable(v) ? Sqrt(u + v) : MissingValue;
    const double d = MeanDifference(a, b);
    r.from = Limit(d, zc, r.se, -1);
    r.to = Limit(d, zc, r.se, +1);
    // z keeps the sign of mean 1 - mean 2, unlike t in UnpairedTTest; NormalUpperTail removes it
    // for P.
    r.z = Divide(d, r.se);
    r.p = FoldUpperTail(NormalUpperTail(r.z));
    r.smallSample = a.n < 30 || b.n < 30;
    return r;
}

void MarkGroupValuesAllEqual(const std::vector<double>& a, const std::vector<double>& b,
                             UnpairedZResult& r) {
    if (a.empty() || b.empty() || a.size() + b.size() < 3) return;
    if (!AllEqual(a) || !AllEqual(b)) return;
    r.allEqual = true;
    r.from = r.to = r.z = MissingValue;
    r.p = {MissingValue, MissingValue};
}

SingleSampleZResult SingleSampleZTest(const TSample& s, double mu0, double sigma,
                                      const std::vector<double>& values, double confidence) {
    SingleSampleZResult r;
    double zc = 0, alpha = 0;
    numeric::QuantileForConfidence(0, zc, confidence, alpha);
    r.confidencePercent = (1.0 - alpha) * 100.0;
    r.sigmaKnown = sigma != MissingValue && sigma != 0;
    // A size of 0 or less makes root MissingValue, so Divide returns a missing se.
    const double root = s.n > 0 ? std::sqrt(double(s.n)) : MissingValue;
    // A known population deviation serves the statistic and the interval alike.
    const double se = Divide(r.sigmaKnown ? sigma : s.sd, root);
    const double d = MeanLess(s, mu0);
    r.z = Divide(d, se);
    r.from = Limit(d, zc, se, -1);
    r.to = Limit(d, zc, se, +1);
    r.p = FoldUpperTail(NormalUpperTail(r.z));

    std::vector<double> logs;
    for (const double x : values)
        if (x != MissingValue && x > 0) logs.push_back(std::log(x));
    // Counts the values that entered the geometric mean, which can be fewer than s.n.
    r.positiveCount = int32_t(logs.size());
    // The SD of the logs divides by their count less 1, so a single positive value cannot give a
    // range.
    if (logs.size() < 2) {
        r.geometricMean = r.lowerRange = r.upperRange = MissingValue;
    } else {
        double sum = 0;
        for (const double l : logs) sum += l;
        double m = sum / double(logs.size());
        // Corrected by the mean deviation, as the arithmetic means are.
        numeric::CompensatedSum deviation;
        for (const double l : logs) deviation.Add(l - m);
        m += deviation.Value() / double(logs.size());
        // Two passes: the one-pass form loses every digit for values close together.
        double dev = 0;
        for (const double l : logs) dev += (l - m) * (l - m);
        const double sl = std::sqrt(dev / double(logs.size() - 1));
        r.geometricMean = OrMissing(std::exp(m));
        // Limits taken on the log scale become factors around the geometric mean: with a mean of
        // 10 and sl x zc = ln 2 the range runs from 5 to 20.
        r.lowerRange = OrMissing(std::exp(m - sl * zc));
        r.upperRange = OrMissing(std::exp(m + sl * zc));
    }
    r.smallSample = s.n < 30;
    return r;
}

void MarkValuesAllEqual(const std::vector<double>& values, SingleSampleZResult& r) {
    // Reads sigmaKnown, so r must already have been filled by SingleSampleZTest.
    if (r.sigmaKnown || values.size() < 2 || !AllEqual(values)) return;
    r.allEqual = true;
    r.from = r.to = r.z = MissingValue;
    r.p = {MissingValue, MissingValue};
}

}  // namespace korvane::analyses::describe
