// detabulate_computation.h: a table of counts expanded into one (row category, column
// category) pair per counted observation.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace korvane::analyses::tables {

// One cell of the selected table as the worksheet holds it.
struct CountCell {
    enum Kind : uint8_t { Empty, Number, Other } kind = Empty;
    double value = 0;
};

inline constexpr int32_t kDetabulateInvalidCell = 1;  // a negative or not finite count
inline constexpr int32_t kDetabulateTooMany = 2;      // more than 64000 observations
inline constexpr int32_t kDetabulateTextCell = 3;     // text or another non-number, as labels

inline constexpr int64_t kDetabulateLimit = 64000;

struct DetabulateResult {
    // Worksheet rows of the table, from 1, and selected columns, from 1; one pair per
    // observation, by row and then by column.
    std::vector<int32_t> rowCategory, columnCategory;
    int32_t fault = 0;
    // The cell a fault names, by selected column and row of the table, from 1: the first
    // cell that is no count, or for too many observations the greatest count.
    int32_t faultColumn = 0, faultRow = 0;
    // The counts that are not whole numbers, and the first of them (column, row from 1).
    int32_t fractionalCount = 0;
    int32_t fractionalColumn = 0, fractionalRow = 0;
};

// columns[i][j] is row j + 1 of selected column i + 1. Each cell keeps its worksheet row: an
// empty cell counts 0. A count is taken to the nearest whole number (halves to even); the
// limit applies to the rows written.
DetabulateResult ExpandCountTable(const std::vector<std::vector<CountCell>>& columns);

}  // namespace korvane::analyses::tables
