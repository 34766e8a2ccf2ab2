// xlsx_reader_fuzz.cpp: fuzz target for the .xlsx reader and the workbook built from it.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>
#include <cstdint>

#include "platform/grid/imported_book.h"
#include "platform/grid/workbook.h"
#include "platform/grid/xlsx_reader.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1000000) return 0;
    using namespace korvane::platform::grid;
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ImportedBook imported;
    if (readXlsxBytes(input, imported).ok) {
        Workbook book;
        installImportedBook(book, std::move(imported));
    }
    return 0;
}
