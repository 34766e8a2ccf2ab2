// categorical_check.cpp: CheckCategoricalPredictors.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/categorical_check.h"

#include <algorithm>
#include <cmath>

#include "launch/numeric_services.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/runtime/missing_value.h"

namespace korvane::launch {

namespace dlg = korvane::platform::dialogs;
namespace rt = korvane::platform::runtime;

namespace {

// Looks for regression predictors that hold a few whole-number codes and asks, column by column,
// whether to stop. CheckCategoricalPredictors walks the requested columns and hands each to
// LooksCategorical, which judges the count that DistinctWholeValueCount returns. Cells are read
// through At, so a column shorter than the row count behaves as if padded with missing values. The
// constant 12 serves twice: it ends the counting early and caps the range that is suspect.
constexpr int32_t kMostCategories = 12;

double At(const std::vector<double>& column, int32_t row) {
    // Rows past the column's end read as missing, the value an unfilled cell holds.
    return row >= 0 && static_cast<size_t>(row) < column.size() ? column[static_cast<size_t>(row)]
                                                                : rt::MissingValue;
}

}  // namespace

QString CategoricalPredictorMessage(const QString& title) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("The variable named '") + title +
           QStringLiteral("' seems to contain categorical data.") + crlf + crlf +
           QStringLiteral(
               "If you want to use categorical data containing more than two categories,") +
           crlf +
           QStringLiteral(
               "then please use the 'Data_Dummy Variables' menu item to convert this variable") +
           crlf + QStringLiteral("to dummy variables before running the regression again.") + crlf +
           crlf + QStringLiteral("Do you want to quit this regression and sort out your data?");
}

int32_t DistinctWholeValueCount(const std::vector<double>& column, int32_t rowCount) {
    // The test for fractions covers all the rows before any counting, because the counting loop
    // may stop early and would then miss a fraction further down.
    for (int32_t r = 1; r <= rowCount; ++r) {
        const double v = At(column, r);
        // A value such as 1.5 ends the scan with -1, and so does NaN, which is unequal to itself.
        if (v != rt::MissingValue && std::trunc(v) != v) return -1;
    }
    // Values are compared as they stand: whole numbers beyond the 32-bit range stay distinct
    // instead of being squeezed onto one integer.
    std::vector<double> seen;
    for (int32_t r = 1; r <= rowCount; ++r) {
        const double v = At(column, r);
        if (v == rt::MissingValue) continue;
        if (std::find(seen.begin(), seen.end(), v) == seen.end()) {
            seen.push_back(v);
            // More than the most categories is never suspect; the exact count no longer matters.
            if (static_cast<int32_t>(seen.size()) > kMostCategories) break;
        }
    }
    return seen.empty() ? 1 : static_cast<int32_t>(seen.size());
}

bool LooksCategorical(const std::vector<double>& column, int32_t rowCount) {
    const int32_t c = DistinctWholeValueCount(column, rowCount);
    if (c < 0) return false;
    // With 10 rows the limit is min(8, 12) = 8, so 3 to 7 distinct values are suspect; from 14
    // rows on it is 12, so 3 to 11 are. With 5 rows or fewer the limit is at most 3 and no count
    // passes. A count cut short at 13 fails too.
    const int32_t limit = GetSmallerLong(rowCount - 2, kMostCategories);
    return c > 2 && c < limit;
}

void CheckCategoricalPredictors(const std::vector<std::vector<double>>& matrix,
                                const std::vector<worksheet::ColumnRecord>& records,
                                int32_t firstColumn, int32_t lastColumn, int32_t rowCount,
                                bool& proceed) {
    // Set before the loop, so an empty or out-of-range span of columns lets the regression go on.
    proceed = true;
    for (int32_t i = firstColumn; i <= lastColumn; ++i) {
        if (i < 0 || static_cast<size_t>(i) >= matrix.size()) continue;
        if (!LooksCategorical(matrix[static_cast<size_t>(i)], rowCount)) continue;
        const QString title = static_cast<size_t>(i) < records.size()
                                  ? records[static_cast<size_t>(i)].Title
                                  : QString();
        // The busy cursor is off while the question is up. It comes back only when the scan goes
        // on; after Yes it stays off.
        dlg::ClearBusyCursor();
        const int32_t answer = dlg::ShowCenteredMessage(
            CategoricalPredictorMessage(title), dlg::kYesNo | dlg::kExclamation | dlg::kHelpButton,
            kPredictorScanTitle, std::nullopt, kPredictorScanHelpContext);
        if (answer == dlg::kResultYes) {
            proceed = false;
            return;
        }
        dlg::SetBusyCursor();
    }
}

}  // namespace korvane::launch
