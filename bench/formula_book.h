// formula_book.h: the workbook of formulas that the grid benchmarks time.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/grid/workbook.h"

namespace korvane::bench {

// Column A holds the numbers 1..formulas, column B =A{r}*2+$C$1 (the sheet's formulas) and C1
// the shared constant 1.
inline std::unique_ptr<platform::grid::Sheet> FormulaSheet(int32_t formulas) {
    using namespace platform::grid;
    auto sheet = std::make_unique<Sheet>(QStringLiteral("Sheet1"));
    for (int32_t r = 1; r <= formulas; ++r) {
        CellContent value;
        value.kind = ValueKind::Number;
        value.number = r;
        sheet->setContent(r, 1, value);
        CellContent formula;
        formula.formula = QStringLiteral("A%1*2+$C$1").arg(r);
        sheet->setContent(r, 2, formula);
    }
    CellContent constant;
    constant.kind = ValueKind::Number;
    constant.number = 1;
    sheet->setContent(1, 3, constant);
    return sheet;
}

// A workbook of that one sheet.
inline std::unique_ptr<platform::grid::Workbook> BookOfSheet(
    std::unique_ptr<platform::grid::Sheet> sheet) {
    auto book = std::make_unique<platform::grid::Workbook>();
    std::vector<std::unique_ptr<platform::grid::Sheet>> sheets;
    sheets.push_back(std::move(sheet));
    book->resetContents(std::move(sheets), platform::grid::StyleTable{}, 1);
    return book;
}

}  // namespace korvane::bench
