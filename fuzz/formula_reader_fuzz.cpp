// formula_reader_fuzz.cpp: fuzz target for the grid's formula parser and evaluator, alone and
// in cells of a workbook that read one another.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>
#include <cstdint>

#include "platform/grid/formula.h"
#include "platform/grid/workbook.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 200000) return 0;
    using namespace korvane::platform::grid;
    const QString source =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto node = parseFormula(source);
    // A few cells of every kind for the references to read.
    const CellReader read = [](int32_t row, int32_t column) {
        switch ((row + column) % 4) {
            case 0:
                return FormulaValue::fromNumber(row * 0.5 - column);
            case 1:
                return FormulaValue::fromText(QStringLiteral("7"));
            case 2:
                return FormulaValue::fromLogical(row % 2 == 0);
            default:
                return FormulaValue{};
        }
    };
    if (node) {
        // A range reads every cell it spans; keep the huge ones to the parser.
        bool small = true;
        for (const CellRange& r : formulaReferences(*node))
            small = small && int64_t(r.row2 - r.row1 + 1) * (r.column2 - r.column1 + 1) <= 4096;
        if (small) evaluateFormula(*node, read);
    }
    shiftFormula(source, 3, -2);
    // The same text in a cell, with cells that read it and are read by it.
    if (size <= 4096 && !source.contains(u':')) {
        Workbook book;
        book.setEntry(1, 1, QStringLiteral("=") + source);
        book.setEntry(2, 1, QStringLiteral("=A1*2"));
        book.setEntry(1, 2, QStringLiteral("=") + shiftFormula(source, 1, 0));
        book.formattedText(1, 1);
    }
    return 0;
}
