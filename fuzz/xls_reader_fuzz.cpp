// xls_reader_fuzz.cpp: fuzz target for the .xls reader (which reads from a file, so each input
// is written to one temporary file first) and the workbook built from it.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

#include "platform/grid/imported_book.h"
#include "platform/grid/workbook.h"
#include "platform/grid/xls_reader.h"

namespace {
QTemporaryDir* folder = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir dir;
    folder = &dir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1000000) return 0;
    using namespace korvane::platform::grid;
    const QString path = folder->filePath(QStringLiteral("input.xls"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    ImportedBook imported;
    int version = 0;
    if (readXlsFile(path, imported, version).ok) {
        Workbook book;
        installImportedBook(book, std::move(imported));
    }
    return 0;
}
