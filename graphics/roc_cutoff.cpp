// roc_cutoff.cpp: the classification table of a ROC series at a cut-off.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/roc_cutoff.h"

#include "platform/runtime/missing_value.h"

namespace korvane::graphics {

using platform::runtime::MissingValue;

// Classifies the cases of one ROC series at a cut-off and derives the usual test measures from the
// counts. RocCompute takes its data from the single shared series, which must be filled before the
// call, and counts each group with the rule stored there.
bool TestsPositive(double value, double cutoff, CutoffRule rule) {
    switch (rule) {
        case kCutoffAbove:
            return value > cutoff;
        case kCutoffAtMost:
            return value <= cutoff;
        case kCutoffBelow:
            return value < cutoff;
        default:
            return value >= cutoff;
    }
}

QString CutoffRuleSign(CutoffRule rule) {
    switch (rule) {
        case kCutoffAtLeast:
            return QStringLiteral(">=");
        case kCutoffAbove:
            return QStringLiteral(">");
        case kCutoffAtMost:
            return QStringLiteral("<=");
        case kCutoffBelow:
            return QStringLiteral("<");
        default:
            return {};
    }
}

// One object for the whole program, made on first use; a change through the returned reference is
// seen by every later caller.
RocCutoffSeries& CurrentRocCutoffSeries() {
    static RocCutoffSeries series;
    return series;
}

namespace {
int32_t CountPositive(const std::vector<double>& values, int32_t n, double cutoff,
                      CutoffRule rule) {
    int32_t count = 0;
    // Starts at 1 because index 0 is unused, and stops at the end of the list even when n claims
    // more.
    for (int32_t i = 1; i <= n && size_t(i) < values.size(); ++i)
        if (TestsPositive(values[size_t(i)], cutoff, rule)) ++count;
    return count;
}

double Ratio(int32_t numerator, int32_t denominator) {
    return denominator == 0 ? MissingValue : double(numerator) / denominator;
}
}  // namespace

void RocCompute(double cutoff, int32_t& a, int32_t& b, int32_t& c, int32_t& d, double& sensitivity,
                double& specificity, double& ppv, double& npv) {
    const RocCutoffSeries& s = CurrentRocCutoffSeries();
    a = CountPositive(s.positives, s.nPositive, cutoff, s.rule);
    // Taken as the remainder, so a + c is always the group size. With 8 of 10 positives and 5 of
    // 20 negatives testing positive, a, b, c, d are 8, 5, 2, 15, which gives sensitivity 0.8,
    // specificity 0.75, ppv 8 / 13 and npv 15 / 17.
    c = s.nPositive - a;
    b = CountPositive(s.negatives, s.nNegative, cutoff, s.rule);
    d = s.nNegative - b;
    sensitivity = Ratio(a, a + c);
    specificity = Ratio(d, b + d);
    ppv = Ratio(a, a + b);
    npv = Ratio(d, c + d);
}

}  // namespace korvane::graphics
