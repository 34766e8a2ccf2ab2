// roc_cutoff.h: the 2 x 2 classification of one ROC series at a cut-off: the test rules, the
// series under study while the cut-off calculator is open, and the count at a cut-off.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace korvane::graphics {

// When a value v tests positive at cut-off x; any other code is taken as 1.
using CutoffRule = int32_t;
enum : CutoffRule {
    kCutoffAtLeast = 1,  // v >= x
    kCutoffAbove = 2,    // v > x
    kCutoffAtMost = 3,   // v <= x
    kCutoffBelow = 4,    // v < x
};

// Exact comparison, no tolerance: a value on the cut-off is positive under rules 1 and 3.
bool TestsPositive(double value, double cutoff, CutoffRule rule);
// ">=", ">", "<=", "<"; empty for an unknown code.
QString CutoffRuleSign(CutoffRule rule);

// The series under study, values used from index 1.
struct RocCutoffSeries {
    std::vector<double> positives;  // cases with the feature present
    std::vector<double> negatives;  // cases with it absent
    int32_t nPositive = 0;
    int32_t nNegative = 0;
    CutoffRule rule = kCutoffAtLeast;
};
RocCutoffSeries& CurrentRocCutoffSeries();

// a true positives, b false positives, c false negatives, d true negatives of
// CurrentRocCutoffSeries() at the cut-off; sensitivity a / (a + c) and specificity d / (b + d) are
// MissingValue for an empty group, ppv a / (a + b) and npv d / (c + d) MissingValue when their
// denominator is 0.
void RocCompute(double cutoff, int32_t& a, int32_t& b, int32_t& c, int32_t& d, double& sensitivity,
                double& specificity, double& ppv, double& npv);

}  // namespace korvane::graphics
