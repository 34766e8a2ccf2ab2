// categorise_computation.h: cutting one numeric column into ordered categories by cut-offs:
// the cut-offs of the grouping schemes, the category labels and counts, the codes of the rows,
// and the cut-offs read back from edited labels.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace korvane::worksheet::tools {

// A category is closed above by its cut-off: with cut-offs c(1) < ... < c(p), code 1 takes
// x <= c(1), code v takes c(v-1) < x <= c(v), code p + 1 takes x > c(p). Cut-off lists are
// 0-based here: c(v) is cutoffs[v - 1].

// The g-group quantile cut-offs of sorted[0..n-1] (ascending): the inverse of the empirical
// distribution with averaging at its steps. All 0 when n is 0; none when g < 2.
std::vector<double> QuantileCutoffs(const std::vector<double>& sorted, int32_t g);

// The user-defined intervals: start + step, start + 2 step, ... (count - 1 cut-offs), each
// running sum rounded to 14 decimal places.
std::vector<double> IntervalCutoffs(double start, double step, int32_t count);

// The cut-offs of grouping scheme 0..7 (quartiles, quintiles, deciles, four age tables, user
// intervals).
std::vector<double> SchemeCutoffs(int32_t scheme, const std::vector<double>& sorted, double start,
                                  double step, int32_t count);

// "<= 15", "> 15; <= 20", "> 85": the label of code v (1..p + 1).
QString CategoryLabel(const std::vector<double>& cutoffs, int32_t v);

// The number of sorted values in each of the p + 1 categories.
std::vector<int32_t> CategoryCounts(const std::vector<double>& sorted,
                                    const std::vector<double>& cutoffs);

// The code of x, or MissingValue for a missing x.
double CategoryCode(const std::vector<double>& cutoffs, double x);

// The cut-offs the rows of the category grid give back: "=", "<" and ">" dropped, of a label
// with ";" the number after it; empty rows skipped; the list sorted ascending with repeats
// dropped, so that every category between two cut-offs can hold a value. A row whose cut-off
// is no number gives no list: textRow is that row (from 1) and text what it holds.
struct LabelCutoffs {
    std::vector<double> cutoffs;
    int32_t textRow = 0;
    QString text;
};
LabelCutoffs CutoffsFromLabels(const std::vector<QString>& rows);

}  // namespace korvane::worksheet::tools
