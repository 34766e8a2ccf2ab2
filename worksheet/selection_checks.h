// Checks on top of the data fetch: columns of one length, padding of unequal columns with
// missing values, and groups of one size. The column-count message is the selection step's.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace korvane::worksheet {

// Fetches until the columns are requiredRows long (0: of one common length, or padded when
// the user agrees); false only when the fetch itself returned false.
bool CheckEqualColumns(int32_t requiredRows, int32_t mode, int32_t minColumns, int32_t maxColumns,
                       const QString& prompt, bool showGroupingOptions);

// Gives every column the same N, aligned on the worksheet rows of the column that starts
// highest; the common length grows when a moved column would not fit, so no value is lost.
void PadColumnsWithMissing();

// requiredSize 0 checks nothing, -1 takes groupSizes[1]; a group of another size shows the
// message and sets ok to false. groupSizes is used from index 1.
void CheckEqualGroupSizes(int32_t& requiredSize, const std::vector<int32_t>& groupSizes,
                          int32_t groupCount, bool& ok, const QString& caption);

// The first value of the fetched column 0 (rows in place) that is not a whole number of 0 or
// more: its cell is named in the message "Error: the cell ... holds ...: each <what> must be a
// whole number of 0 or more." shown under caption, and the result is false. Missing values
// pass. For event codes and counts, where a negative or fractional value has no reading.
bool CheckWholeCounts(const QString& what, const QString& caption);

// The message for columns that are not requiredRows long; in the numeric modes a column that
// text cut short is named with its first text cell, and the rows are said to need numbers.
void ShowColumnLengthError(int32_t requiredRows, int32_t mode);
// That naming alone, for the columns of the last fetch: shown and true when a column that the
// selection gave requiredRows rows or more came out shorter at a text cell.
bool ShowTextCutColumnError(int32_t requiredRows);

}  // namespace korvane::worksheet
