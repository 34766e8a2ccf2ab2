// clipboard_paste_reader_fuzz.cpp: fuzz target for a paste of the clipboard into a workbook:
// the tab-separated block parsed and entered at a cell, copied again, and undone; and the same
// bytes read as the program's own copied cells, pasted and moved there, and undone.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>

#include "platform/grid/cell_clip.h"
#include "platform/grid/workbook.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 100000) return 0;
    using namespace korvane::platform::grid;
    // The first two bytes choose the cell the block goes to, the edges of the sheet included.
    const int32_t row = data[0] >= 0xF0 ? kMaxRows - (data[0] - 0xF0) : 1 + data[0];
    const int32_t column = data[1] >= 0xF0 ? kMaxColumns - (data[1] - 0xF0) : 1 + data[1] % 16;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 2,
                                           static_cast<qsizetype>(size - 2));
    Workbook book;
    book.setEntry(1, 1, QStringLiteral("7"));
    book.setEntry(2, 1, QStringLiteral("=A1*2"));
    // A paste is one undo step, begun as the worksheet commands begin theirs.
    book.beginUndoStep();
    if (!book.pasteText(row, column, text)) return 0;
    const CellRange block{row, column, std::min<int32_t>(kMaxRows, row + 64),
                          std::min<int32_t>(kMaxColumns, column + 16)};
    book.copyText(block);
    // The paste is one step: undoing it gives back the sheet as it was.
    if (!book.undo()) std::abort();
    if (book.number(1, 1) != 7 || book.number(2, 1) != 14) std::abort();

    CellClip clip;
    if (!decodeCellClip(
            QByteArray(reinterpret_cast<const char*>(data) + 2, static_cast<qsizetype>(size - 2)),
            clip))
        return 0;
    for (const bool move : {false, true}) {
        book.beginUndoStep();
        if (move)
            book.moveCells(row, column, clip);
        else
            book.pasteCells(row, column, clip);
        book.copyText(block);
        if (!book.undo()) std::abort();
        if (book.entry(2, 1) != QStringLiteral("=A1*2") || book.number(2, 1) != 14) std::abort();
    }
    return 0;
}
