// Addresses, ranges and cell type codes shared by the workbook model, its files and its view.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <utility>

#include "platform/runtime/missing_value.h"

namespace korvane::platform::grid {

// Rows and columns are 1-based; 0 addresses the headings.
inline constexpr int32_t kMaxRows = 1048576;
inline constexpr int32_t kMaxColumns = 256;

// Missing numbers in every layer.
inline constexpr double kMissingValue = runtime::MissingValue;

// Cell type codes as callers read them; a formula's result carries the negative code.
enum CellType : int16_t {
    kTypeEmpty = 0,
    kTypeNumber = 1,
    kTypeText = 2,
    kTypeLogical = 3,
    kTypeError = 4,
    kTypeFormulaNumber = -1,
    kTypeFormulaText = -2,
    kTypeFormulaLogical = -3,
    kTypeFormulaError = -4,
};

// The stored kind of a value (a formula's result or a constant).
enum class ValueKind : uint8_t { Empty = 0, Number = 1, Text = 2, Logical = 3, Error = 4 };

// Error values a formula can produce.
enum class FormulaError : uint8_t { None = 0, DivZero, Value, Ref, Name, Num, NA, Circular };

struct CellRef {
    int32_t row = 1;
    int32_t column = 1;
    friend bool operator==(const CellRef&, const CellRef&) = default;
};

// Inclusive rectangle; a normalised range has row1 <= row2 and column1 <= column2.
struct CellRange {
    int32_t row1 = 1;
    int32_t column1 = 1;
    int32_t row2 = 1;
    int32_t column2 = 1;

    friend bool operator==(const CellRange&, const CellRange&) = default;
    CellRange normalized() const {
        CellRange r = *this;
        if (r.row1 > r.row2) std::swap(r.row1, r.row2);
        if (r.column1 > r.column2) std::swap(r.column1, r.column2);
        return r;
    }
    bool contains(int32_t row, int32_t column) const {
        return row >= row1 && row <= row2 && column >= column1 && column <= column2;
    }
    int64_t cellCount() const { return int64_t(row2 - row1 + 1) * int64_t(column2 - column1 + 1); }
    int32_t rowCount() const { return row2 - row1 + 1; }
    int32_t columnCount() const { return column2 - column1 + 1; }
};

inline bool isValidCell(int32_t row, int32_t column) {
    return row >= 1 && row <= kMaxRows && column >= 1 && column <= kMaxColumns;
}

}  // namespace korvane::platform::grid
