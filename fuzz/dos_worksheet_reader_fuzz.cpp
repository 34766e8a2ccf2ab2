// dos_worksheet_reader_fuzz.cpp: fuzz target for the DOS worksheet file reader and its detection.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>
#include <cstdint>

#include "platform/grid/grid_files.h"
#include "platform/grid/workbook.h"
#include "shell/dos_worksheet_file.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 200000) return 0;
    using namespace korvane;
    const QString text = platform::grid::decodeText(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    shell::LooksLikeBriselDosText(text);
    platform::grid::Workbook book;
    // Near the sheet's last row and column, where the counts meet the sheet's bounds.
    if (size > 0 && data[0] & 1) book.setActiveCell(platform::grid::kMaxRows - 3, 250);
    shell::ReadBriselDosText(book, text, nullptr);
    return 0;
}
