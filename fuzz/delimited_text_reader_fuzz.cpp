// delimited_text_reader_fuzz.cpp: fuzz target for the streaming delimited-text readers. Each input
// is also read by the in-memory parser, and the two must give the same cells.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "platform/grid/grid_files.h"
#include "platform/grid/workbook.h"

using namespace korvane::platform::grid;

namespace {

QString& inputPath() {
    static QString path;
    return path;
}

bool sameCells(const Workbook& a, const Workbook& b) {
    const CellRange all{1, 1, kMaxRows, kMaxColumns};
    return a.storedCells(1, all) == b.storedCells(1, all);
}

// The import at a cell as the shell entered it before it streamed: every line parsed first,
// then each field typed into its cell; a quoted field beginning with "=" is entered as text and a
// percentage under the General format takes a percent format. False when the file is refused.
bool importInMemory(Workbook& book, const QByteArray& bytes, CellRef from) {
    const QString text = decodeText(bytes);
    qsizetype firstEnd = 0;
    while (firstEnd < text.size() && text[firstEnd] != u'\r' && text[firstEnd] != u'\n') ++firstEnd;
    QChar delimiter = text.left(firstEnd).contains(u'\t') ? QChar(u'\t') : QChar(u',');
    // The fields are judged from the file's first bytes; a UTF-16 file's in the UTF-8 it gives.
    QByteArray head = bytes.left(kTextProbeBytes);
    bool whole = head.size() == bytes.size();
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const QByteArray utf8 = text.toUtf8();
        head = utf8.left(kTextProbeBytes);
        whole = utf8.size() <= kTextProbeBytes;
    }
    const DelimitedForm form = delimiter == u'\t' ? tabbedFormOf(head, whole, "input.csv")
                                                  : delimitedFormOf(head, whole, "input.csv");
    if (!form.refusal.isEmpty()) return false;
    delimiter = QChar(form.delimiter);
    if (!form.decimal.isNull()) book.setDecimalSeparator(form.decimal);
    std::vector<std::vector<bool>> quoted;
    const std::vector<QStringList> lines = parseDelimited(text, delimiter, &quoted);
    for (size_t k = 0; k < lines.size(); ++k) {
        const int64_t row = int64_t(from.row) + int64_t(k);
        if (row > kMaxRows) break;
        QStringList fields = lines[k];
        if (fields.size() > 1 && fields.last().isEmpty()) fields.removeLast();
        for (qsizetype j = 0; j < fields.size() && from.column + j <= kMaxColumns; ++j) {
            const auto r = int32_t(row), c = int32_t(from.column + j);
            const QString& field = fields[j];
            if (quoted[k][size_t(j)] && field.startsWith(u'=')) {
                book.setText(r, c, field);
                continue;
            }
            book.setEntry(r, c, field);
            const QString t = field.trimmed();
            if (book.cellType(r, c) == kTypeNumber && book.content(r, c).formula.isEmpty() &&
                book.cellStyle(r, c).numberFormat.isEmpty() && t.endsWith(u'%') &&
                !t.contains(u'e', Qt::CaseInsensitive)) {
                const qsizetype mark = t.indexOf(book.decimalSeparator());
                const qsizetype decimals =
                    mark < 0 ? 0
                             : std::min<qsizetype>(t.chopped(1).trimmed().size() - mark - 1, 15);
                book.setNumberFormat(
                    CellRange{r, c, r, c},
                    decimals == 0 ? QStringLiteral("0%") : "0." + QString(decimals, u'0') + u'%');
            }
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir dir;
    inputPath() = dir.filePath(QStringLiteral("input.csv"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 200000) return 0;
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    {
        QFile file(inputPath());
        if (!file.open(QIODevice::WriteOnly) || file.write(input) != input.size()) abort();
    }
    if (!textImportRefusal(inputPath(), input, input.size()).isEmpty()) return 0;

    Workbook streamed, parsed;
    const FileResult a = loadDelimitedFile(streamed, inputPath(), ',');
    // The stream names the lines that are not UTF-8 after what the text's reading says.
    QString encoding;
    const FileResult b = loadDelimitedText(parsed, decodeText(input, &encoding), u',');
    const QString said =
        b.error.isEmpty() || encoding.isEmpty() ? b.error + encoding : b.error + u' ' + encoding;
    if (a.ok != b.ok || a.error != (a.ok ? said : b.error) || !sameCells(streamed, parsed)) abort();

    // At a cell near the sheet's edges, over cells that hold values and formats.
    const CellRef from{size > 0 ? kMaxRows - int32_t(data[0] % 4) : 1, kMaxColumns - 2};
    Workbook atCell, typed;
    for (Workbook* book : {&atCell, &typed}) {
        book->setEntry(from.row, from.column, QStringLiteral("old"));
        book->setNumberFormat(CellRange{from.row, from.column + 1, from.row, from.column + 1},
                              QStringLiteral("0.00"));
        book->setActiveCell(from.row, from.column);
    }
    const DelimitedImport imported = importDelimitedFile(atCell, inputPath(), from, nullptr);
    const bool read = importInMemory(typed, input, from);
    if (imported.ok != read || !sameCells(atCell, typed)) abort();
    return 0;
}
