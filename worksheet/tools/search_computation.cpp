// search_computation.cpp: the search criterion and the cell test.
//
// Method: numbers compare as doubles; texts by the locale's collation without regard to case;
//   a formula has each free-standing x replaced by the cell's value, parenthesised and with
//   every digit that reads back the same double, and passes when it evaluates to other than 0.
// Special cases: a missing search value searches for missing cells ("equal to" and the
//   inclusive comparisons) or for number cells (the rest); a formula that cannot be evaluated
//   is no hit.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/tools/search_computation.h"

#include "numeric/expression_evaluator.h"
#include "platform/runtime/input_parsing.h"
#include "platform/runtime/missing_value.h"
#include "worksheet/tools/expression_column_computation.h"

namespace korvane::worksheet::tools {

using platform::runtime::MissingValue;

QString SearchComparisonCaption(int32_t comparison) {
    static const char* const kCaptions[] = {"equal to",
                                            "greater than",
                                            "less than",
                                            "greater than or equal to",
                                            "less than or equal to",
                                            "not equal to",
                                            "match expression"};
    return comparison >= 0 && comparison <= 6 ? QString::fromLatin1(kCaptions[comparison])
                                              : QString();
}

int32_t BuildSearchCriterion(SearchMode mode, int32_t comparison, const QString& searchText,
                             SearchCriterion& criterion) {
    criterion = SearchCriterion{};
    criterion.mode = mode;
    criterion.comparison = std::clamp(comparison, 0, 6);
    criterion.text = searchText;
    if (mode == SearchMode::Text) return 0;
    const QString w = searchText.trimmed().toLower();
    if (!w.isEmpty() && !numeric::IsFreeOfDigitGrouping(w)) return kSearchDigitGrouping;
    criterion.missing = w == QStringLiteral("missing") || w == QStringLiteral("*") || w.isEmpty() ||
                        w == QStringLiteral("empty") || w == QStringLiteral("empty cell");
    if (criterion.missing) {
        int32_t& i = criterion.comparison;
        if (i == 3 || i == 4) i = 0;
        if (i != 0) i = 5;
        return 0;
    }
    if (criterion.comparison == kMatchExpression) return 0;
    criterion.value = platform::runtime::ParseDoubleOrMissing(searchText);
    return criterion.value == MissingValue ? kSearchNotANumber : 0;
}

namespace {

bool Compare(int32_t comparison, int order) {
    switch (comparison) {
        case 0:
            return order == 0;
        case 1:
            return order > 0;
        case 2:
            return order < 0;
        case 3:
            return order >= 0;
        case 4:
            return order <= 0;
        case 5:
            return order != 0;
        default:
            return false;
    }
}

}  // namespace

bool CellPasses(const SearchCriterion& criterion, const SearchCell& cell) {
    if (criterion.mode == SearchMode::Text) {
        if (cell.text.isEmpty() || criterion.comparison == kMatchExpression) return false;
        const int order = cell.text.toLower().localeAwareCompare(criterion.text.toLower());
        return Compare(criterion.comparison, order);
    }
    if (cell.kind == SearchCell::Kind::Unreadable) return false;
    if (criterion.missing)
        return criterion.comparison == 0 ? cell.kind == SearchCell::Kind::Missing
                                         : cell.kind == SearchCell::Kind::Number;
    if (cell.kind == SearchCell::Kind::Missing) return false;
    const double v = cell.number;
    if (criterion.comparison == kMatchExpression) {
        const double result = numeric::EvaluateExpression(
            SubstituteToken(criterion.text.toUpper(), QStringLiteral("X"), v));
        return result != MissingValue && result != 0;
    }
    const double s = criterion.value;
    return Compare(criterion.comparison, v < s ? -1 : (v > s ? 1 : 0));
}

}  // namespace korvane::worksheet::tools
