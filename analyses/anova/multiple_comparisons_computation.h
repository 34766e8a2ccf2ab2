// multiple_comparisons_computation.h: the follow-up comparisons of group means after an
// analysis of variance table: Bonferroni's t test of one pair, and the Scheffe, Newman-Keuls,
// Tukey (Tukey-Kramer) and Dunnett tables.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace korvane::analyses::anova {

// What a table leaves for its comparisons: group sizes and means, the error mean square and
// its degrees of freedom, the group titles.
struct GroupMeansSummary {
    std::vector<int32_t> sizes;
    std::vector<double> means;
    double errorMeanSquare = 0;
    int32_t errorDf = 0;
    std::vector<QString> titles;
};

// One row of a multiple-comparison table.
struct ContrastRecord {
    double SortKey = 0;  // the rows are ordered by it, largest first
    double Difference = 0;
    double LowerLimit = 0;
    double UpperLimit = 0;
    double PValue = 0;
    double RangeStatistic = 0;  // Newman-Keuls
    int32_t SpanOrCount = 0;    // means spanned (Newman-Keuls), the group's size (Dunnett)
    QString FirstLabel;
    QString SecondLabel;
};

// The significance level of a "Confidence (%)" text: (100 - c) / 100; the Scheffe and
// Newman-Keuls tables take 0.05 for a level outside (0, 1), the Tukey and Dunnett tables for
// one above 1 or not above 0.
double ComparisonAlpha(double confidencePercent);
double RangeAlpha(double confidencePercent);

struct BonferroniResult {
    double difference = 0, standardError = 0, t = 0, P = 0;
    double tCritical = 0, lower = 0, upper = 0;
    double alpha = 0;  // 1 - the confidence fraction
    int32_t df = 0;
    int32_t comparisons = 1;
    double bonferroniLevel = 0;  // 0.05 / comparisons
};
// Groups a and b, the confidence in percent and the number of comparisons to be made (below
// 1 counts as 1).
BonferroniResult ComputeBonferroniTest(const GroupMeansSummary& s, int32_t a, int32_t b,
                                       double confidencePercent, int32_t comparisons);

struct ContrastTable {
    std::vector<ContrastRecord> rows;  // sorted, largest SortKey first
    double alpha = 0.05;
    double critical = 0;  // Scheffe's S, Tukey's q; MissingValue when not computed
    double d = 0;         // the multivariate t point (Tukey, Dunnett)
    double pooledSd = 0;
    bool balanced = true;  // Tukey; false: Tukey-Kramer
    int32_t stopRow = -1;  // the first row whose P is not below alpha; -1 none
    int32_t fault = 0;
};
inline constexpr int32_t kUnequalGroupSizes = 1;   // Newman-Keuls needs equal sizes
inline constexpr int32_t kCriticalValueFault = 2;  // Tukey's q or Dunnett's d not computed

ContrastTable ComputeScheffeComparisons(const GroupMeansSummary& s, double confidencePercent);
ContrastTable ComputeNewmanKeulsComparisons(const GroupMeansSummary& s, double confidencePercent);
ContrastTable ComputeTukeyComparisons(const GroupMeansSummary& s, double confidencePercent);
// Every group against group 0.
ContrastTable ComputeDunnettComparisons(const GroupMeansSummary& s, double confidencePercent);

}  // namespace korvane::analyses::anova
