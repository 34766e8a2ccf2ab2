// goodness_of_fit_computation.h: the chi-square goodness-of-fit test of one column, as
// individual observations or as grouped frequencies, with its warnings.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace korvane::analyses::tables {

struct GoodnessCategories {
    std::vector<double> value, observed, expected;  // expected n / k
    double n = 0;
    bool invalid = false;     // a grouped frequency that is empty, text or negative
    size_t firstInvalid = 0;  // the index in rows of the first such frequency
};

// Individual observations: the distinct values ascending (MissingValue, the empty and text
// cells, last) with their counts. Grouped frequencies: categories 1..k with the cells as
// counts, n rounded half to even as it accumulates.
GoodnessCategories IndividualCategories(const std::vector<double>& rows);
GoodnessCategories GroupedCategories(const std::vector<double>& rows);

struct GoodnessOfFit {
    double X2 = 0, P = 0;
    int32_t df = 1;
    int32_t smallExpected = 0;
    QString totalsWarning;  // "Warning: total expected not equal to total observed" or empty
    QString warning;        // the report's warning text, empty when none
    bool nonPositiveExpected = false;
};

GoodnessOfFit ComputeGoodnessOfFit(const GoodnessCategories& c, int32_t df);

}  // namespace korvane::analyses::tables
