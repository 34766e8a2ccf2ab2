// kvw_reader_fuzz.cpp: fuzz target for the native workbook reader. A file it accepts must save
// and read back with the same sheets and extents.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>
#include <QtEndian>
#include <cstdint>
#include <cstdlib>

#include "platform/grid/grid_files.h"
#include "platform/grid/workbook.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1000000) return 0;
    using namespace korvane::platform::grid;
    QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // An input that starts with '!' is the records themselves: packed into one compressed block
    // behind a valid header, so the mutations reach the record parser past the compression.
    if (input.startsWith('!')) {
        const QByteArray block = qCompress(input.mid(1), 1);
        const uint32_t n = qToLittleEndian(uint32_t(block.size()));
        QByteArray file("KVWB\x01\0", 6);
        file += QByteArray(10, '\0');
        file += QByteArray(reinterpret_cast<const char*>(&n), 4) + block + QByteArray(4, '\0');
        input = file;
    }
    Workbook book;
    if (!loadWorkbookBytes(book, input).ok) return 0;
    QByteArray saved;
    if (!saveWorkbookBytes(book, saved).ok) abort();
    Workbook again;
    if (!loadWorkbookBytes(again, saved).ok || again.sheetCount() != book.sheetCount()) abort();
    for (int s = 1; s <= book.sheetCount(); ++s) {
        const Sheet& x = book.sheet(s);
        const Sheet& y = again.sheet(s);
        if (x.lastRow() != y.lastRow() || x.lastColumn() != y.lastColumn()) abort();
    }
    return 0;
}
