// Reading one stream of a compound file, and walking the worksheets of a BIFF workbook stream.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace korvane::platform::grid {

// The stream of the first name found (compared without letter case), from the file's bytes.
// False on any damage; the file is untrusted, every chain and size is bounded.
bool readCompoundStream(const QByteArray& file, const QStringList& names, QByteArray& out);

// True when the workbook globals are a sound sequence of records: a BIFF 5 or 8 BOF first,
// every record inside the stream, and the texts of sheet, font and format records inside their
// records. Where the sheet list leads, and the worksheets' records, are the census's to judge,
// sheet by sheet.
bool biffStreamWellFormed(const QByteArray& stream);

// A worksheet's cells as the grid's own record walk finds them, which gets past damage that
// makes a library stop or lose its place.
struct BiffSheetCensus {
    struct Cell {
        int32_t row = 0;  // 0-based, as stored
        int32_t column = 0;
    };
    // Every cell record holding a value (a number, text, logical, error or formula result).
    // A record of a type that has no place among the cells, between two of them, is damage.
    std::vector<Cell> cells;
    // Where the walk met damage: the rows (0-based) of the last cell before it and the first
    // cell after it (-1: none before it, or nothing readable after it).
    struct Damage {
        int32_t lastRowBefore = -1;
        int32_t firstRowAfter = -1;
    };
    std::vector<Damage> damage;
    QString reason;  // what the first damage was, for the user; empty when none
    // The sheet list's offset does not lead to a worksheet of its own: nothing of it was read.
    bool unreachable = false;
    // The sheet list's offset does not lead to it, but the order of the sheets does: it was
    // read from there.
    bool relocated = false;
    // Cells that two records hold, each once (their rows are among the damage too).
    std::vector<Cell> doubled;
};

// A record of a worksheet that the walk found sound: the sheet's place in the census, the
// record's type, where its data starts in the stream and its size.
using BiffRecordVisitor =
    std::function<void(size_t sheet, uint16_t type, qsizetype data, uint16_t size)>;

// Per worksheet, in the order of the workbook's sheet list. Empty when the sheet list itself
// cannot be walked. Every sound record of a worksheet goes to visit, in stream order.
std::vector<BiffSheetCensus> biffCellCensus(const QByteArray& stream,
                                            const BiffRecordVisitor& visit = {});

}  // namespace korvane::platform::grid
