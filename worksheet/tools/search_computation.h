// search_computation.h: the criterion of Search & Replace and the test of one cell, which
// Count, Replace and Delete share: a comparison with a number or a text, or a formula in x.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

namespace korvane::worksheet::tools {

enum class SearchMode : int32_t { Text = 0, Numerical = 1 };

// The comparisons by index: 0 equal to, 1 greater than, 2 less than, 3 greater than or equal
// to, 4 less than or equal to, 5 not equal to, 6 match expression.
inline constexpr int32_t kMatchExpression = 6;
QString SearchComparisonCaption(int32_t comparison);

struct SearchCriterion {
    SearchMode mode = SearchMode::Text;
    int32_t comparison = 0;  // after the remapping for a missing search value
    bool missing = false;    // Numerical: the search is for missing (or not missing) cells
    double value = 0;        // Numerical: the search value
    QString text;            // the search text as typed (Text mode: compared; formula: in x)
};

// Faults of BuildSearchCriterion.
inline constexpr int32_t kSearchDigitGrouping = 1;  // the locale's digit grouping symbol
inline constexpr int32_t kSearchNotANumber = 2;     // neither a missing word nor a number

// 0, or a fault code with criterion unusable.
int32_t BuildSearchCriterion(SearchMode mode, int32_t comparison, const QString& searchText,
                             SearchCriterion& criterion);

// One cell as the test sees it: in Numerical mode its class and number, in Text mode its text.
struct SearchCell {
    enum class Kind { Missing, Number, Unreadable } kind = Kind::Unreadable;
    double number = 0;
    QString text;
};

bool CellPasses(const SearchCriterion& criterion, const SearchCell& cell);

}  // namespace korvane::worksheet::tools
