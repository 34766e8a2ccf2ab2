// t_test_computation.h: the unpaired, single-sample and paired t tests, the limits of
// agreement and the single-sample and unpaired z tests, from sample summaries (no widgets).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/runtime/missing_value.h"

namespace korvane::analyses::describe {

// One sample as the tests read it. Uncomputable entries hold MissingValue.
struct TSample {
    QString title;
    int32_t n = 0;
    double mean = 0;
    double sd = 0;
    double ss = 0;        // the sum of squares the pooled variance adds up
    double variance = 0;  // the variance of the approximate test and of the pre-test
    // The mean as shift + centred when it was taken about shift, a value of the data
    // (ColumnSample); centred MissingValue otherwise. Differences of means and from a
    // hypothesised mean are taken in that form: beside a common offset of 1e12 the mean
    // itself keeps only its last digits' rounding, which a difference of means would print.
    double shift = 0;
    double centred = platform::runtime::MissingValue;
};

// The mean of s less value, through the centred mean when s has one.
double MeanLess(const TSample& s, double value);
// Mean 1 - mean 2, through the centred means when both have them.
double MeanDifference(const TSample& a, const TSample& b);

// A sample given by its size, mean and SD: the variance and sum of squares follow from the SD.
TSample SampleFromSummary(const QString& title, int32_t n, double mean, double sd);

// One-sided and two-sided P of a t or z statistic: the smaller tail of |statistic|, doubled.
struct TwoTailP {
    double oneSided = 0;
    double twoSided = 0;
};
// Folds an upper tail P of |t|: P or 1 - P, whichever is smaller; MissingValue stays missing.
TwoTailP FoldUpperTail(double upper);

// One t test line: standard error, degrees of freedom, t, P, interval and power.
struct TTestLine {
    double se = 0;
    double df = 0;
    double t = 0;
    TwoTailP p;
    double from = 0;
    double to = 0;
    double power = 0;
};

enum class VariancePretest { NotSignificant, Significant, NotComputed };

struct UnpairedTResult {
    double confidencePercent = 0;  // (1 - alpha) x 100
    double alpha = 0;              // 1 - confidence
    int32_t df = 0;
    double difference = 0;  // mean 1 - mean 2
    TTestLine pooled;       // equal variances
    TTestLine welch;        // unequal variances, Satterthwaite degrees of freedom
    double F = 0;
    double fTailP = 0;  // upper tail of F
    VariancePretest pretest = VariancePretest::NotComputed;
    bool allEqual = false;  // no spread in either sample: no interval, t, P or power
};
// t is of the larger mean minus the smaller; the intervals are of mean 1 - mean 2. The Welch
// interval uses the critical value of its own degrees of freedom.
UnpairedTResult UnpairedTTest(const TSample& a, const TSample& b, double confidence);
// The two pre-test texts ("say1", "say2").
QString PretestVerdict(VariancePretest verdict);
QString PretestAdvice(VariancePretest verdict);
// When the values of each sample are all equal (and there is a degree of freedom), the pooled
// and the approximate tests have no spread to measure against: their intervals, t, P and power
// become missing and r is marked. One sample with spread keeps both tests.
void MarkGroupValuesAllEqual(const std::vector<double>& a, const std::vector<double>& b,
                             UnpairedTResult& r);
// Beside the "*" of each t when the values of each sample are all equal.
inline const QString kGroupValuesAllEqualNote =
    QStringLiteral("the values of each group are all equal, so the test does not apply");

struct SingleSampleTResult {
    double confidencePercent = 0;
    double alpha = 0;
    int32_t df = 0;
    double se = 0;
    double t = 0;
    TwoTailP p;
    double from = 0;  // of mean - mu0
    double to = 0;
    double power = 0;
    bool allEqual = false;  // no spread: no interval, t, P or power
};
// se: the sample's standard error.
SingleSampleTResult SingleSampleTTest(int32_t n, double mean, double sd, double se, double mu0,
                                      double confidence);
// The same of a sample, its mean less mu0 by MeanLess.
SingleSampleTResult SingleSampleTTest(const TSample& s, double mu0, double confidence);
// Two or more values that are all equal have no spread for a t statistic to measure against:
// the interval, t, P and power of r become missing and r is marked.
void MarkValuesAllEqual(const std::vector<double>& values, SingleSampleTResult& r);
// Beside the "*" of t when the values are all equal.
inline const QString kValuesAllEqualNote =
    QStringLiteral("the values are all equal, so the test does not apply");
// "for the mean" when mu0 is 0, else "for mean difference".
QString IntervalSubject(double mu0);

struct PairedTResult {
    int32_t k = 0;  // complete pairs (or values of a difference column)
    double mean = 0;
    double sd = 0;
    double se = 0;
    double confidencePercent = 0;
    double alpha = 0;
    double from = 0;
    double to = 0;
    int32_t df = 0;
    double t = 0;
    TwoTailP p;
    double power = 0;
    double lowerAgreement = 0;  // mean - z sd, z the normal quantile
    double upperAgreement = 0;
    bool allEqual = false;  // no spread in the differences: no interval, t, P or power
};
// The differences' sum, mean and variance as the vector summary gives them.
PairedTResult PairedTTest(int32_t k, double mean, double variance, double confidence);
// Two or more differences that are all equal: the interval, t, P and power of r become missing
// and r is marked. The limits of agreement stay: every difference lies on them.
void MarkDifferencesAllEqual(const std::vector<double>& differences, PairedTResult& r);
// Beside the "*" of t when the differences are all equal.
inline const QString kDifferencesAllEqualNote =
    QStringLiteral("the differences are all equal, so the test does not apply");

// The complete pairs of two columns (rows 1..rows of each, MissingValue skipped), in row order.
struct PairedData {
    std::vector<double> differences;  // x0 - x1
    std::vector<double> means;        // (x0 + x1) / 2
};
PairedData CompletePairs(const std::vector<double>& x0, const std::vector<double>& x1,
                         int32_t rows);
// The values of rows 1..rows that are not missing.
std::vector<double> PresentValues(const std::vector<double>& x, int32_t rows);

struct UnpairedZResult {
    double confidencePercent = 0;
    double se = 0;
    double from = 0;  // of mean 0 - mean 1
    double to = 0;
    double z = 0;
    TwoTailP p;
    bool smallSample = false;  // a sample of fewer than 30 values
    bool allEqual = false;     // no spread in either sample: no interval, z or P
};
UnpairedZResult UnpairedZTest(const TSample& a, const TSample& b, double confidence);
// As for the unpaired t test: the values of each sample all equal leave z without a standard
// error; the interval, z and P become missing and r is marked.
void MarkGroupValuesAllEqual(const std::vector<double>& a, const std::vector<double>& b,
                             UnpairedZResult& r);

struct SingleSampleZResult {
    double confidencePercent = 0;
    bool sigmaKnown = false;
    double z = 0;
    double from = 0;  // of mean - mu0, through sigma / sqrt(n) when sigma is known
    double to = 0;
    TwoTailP p;
    double geometricMean = 0;
    double lowerRange = 0;  // e^(mean log -/+ zc x sd of the logs)
    double upperRange = 0;
    int32_t positiveCount = 0;
    bool smallSample = false;
    bool allEqual = false;  // no spread and no known sigma: no interval, z or P
};
// sigma: MissingValue or 0 when not known; values: the column's rows 1..N (MissingValue
// skipped; values that are not positive stay out of the geometric mean).
SingleSampleZResult SingleSampleZTest(const TSample& s, double mu0, double sigma,
                                      const std::vector<double>& values, double confidence);
// Two or more values that are all equal, with no known population deviation to stand in for
// their spread: the interval, z and P of r become missing and r is marked. The range around the
// geometric mean stays, as every value lies on it.
void MarkValuesAllEqual(const std::vector<double>& values, SingleSampleZResult& r);

}  // namespace korvane::analyses::describe
