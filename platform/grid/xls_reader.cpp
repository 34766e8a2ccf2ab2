// Reading legacy spreadsheet workbooks through libfreexl.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/grid/xls_reader.h"

#include <freexl.h>

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/grid/ole2_reader.h"
#include "platform/grid/sheet.h"

namespace korvane::platform::grid {

namespace {

// The cells a reader visits in all sheets together; a full sheet of the format has 2^24.
constexpr uint64_t kMaxVisitedCells = uint64_t(1) << 26;

QString tr(const char* text) { return QCoreApplication::translate("WorkbookFile", text); }

QString freexlMessage(int code) {
    switch (code) {
        case FREEXL_FILE_NOT_FOUND:
            return tr("The file cannot be opened.");
        case FREEXL_INSUFFICIENT_MEMORY:
            return tr("Not enough memory to read the spreadsheet workbook.");
        case FREEXL_INVALID_CFBF_HEADER:
        case FREEXL_CFBF_INVALID_SIGNATURE:
            return tr("The file is not a spreadsheet workbook (.xls).");
        case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
            return tr("The file holds no spreadsheet workbook.");
        case FREEXL_UNSUPPORTED_CHARSET:
        case FREEXL_INVALID_CHARACTER:
            return tr("The spreadsheet workbook uses a character set that cannot be read.");
        default:
            return tr("The spreadsheet workbook is damaged (error %1).").arg(-code);
    }
}

class Handle {
public:
    ~Handle() {
        if (m_handle) freexl_close(m_handle);
    }
    const void** out() { return &m_handle; }
    const void* get() const { return m_handle; }

private:
    const void* m_handle = nullptr;
};

// "2024-03-01", "2024-03-01 12:30:00" or "12:30:00" as a day number.
bool parseDateTime(const QString& text, int type, double& out) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double s = 0;
    const QStringList parts = text.trimmed().split(u' ', Qt::SkipEmptyParts);
    if (parts.isEmpty()) return false;
    qsizetype timeIndex = 0;
    bool ok = true;
    if (type != FREEXL_CELL_TIME) {
        const QStringList ymd = parts[0].split(u'-');
        if (ymd.size() != 3) return false;
        y = ymd[0].toInt(&ok);
        if (ok) mo = ymd[1].toInt(&ok);
        if (ok) d = ymd[2].toInt(&ok);
        if (!ok) return false;
        timeIndex = 1;
    }
    if (timeIndex < parts.size()) {
        const QStringList hms = parts[timeIndex].split(u':');
        if (hms.size() < 2) return false;
        h = hms[0].toInt(&ok);
        if (ok) mi = hms[1].toInt(&ok);
        if (ok && hms.size() > 2) s = hms[2].toDouble(&ok);
        if (!ok) return false;
    }
    if (type == FREEXL_CELL_TIME) {
        out = (h * 3600.0 + mi * 60.0 + s) / 86400.0;
        return true;
    }
    out = serialDate(y, mo, d, h, mi, s);
    return out != 0;
}

FormulaError biffError(uint8_t code) {
    switch (code) {
        case 0x07:
            return FormulaError::DivZero;
        case 0x0F:
            return FormulaError::Value;
        case 0x17:
            return FormulaError::Ref;
        case 0x1D:
            return FormulaError::Name;
        case 0x24:
            return FormulaError::Num;
        default:
            return FormulaError::NA;
    }
}

// libfreexl reads logical and error cells as numbers; the workbook stream says which they are.
void restoreLogicalAndErrorCells(const QString& path, ImportedBook& book) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > (qint64(1) << 30)) return;
    QByteArray stream;
    if (!readCompoundStream(file.readAll(), {QStringLiteral("Workbook"), QStringLiteral("Book")},
                            stream))
        return;
    const std::vector<std::vector<BiffFlagCell>> flags = biffLogicalAndErrorCells(stream);
    if (flags.size() != book.sheets.size()) return;
    for (size_t s = 0; s < flags.size(); ++s) {
        if (flags[s].empty()) continue;
        for (const BiffFlagCell& f : flags[s]) {
            if (f.row + 1 > kMaxRows || f.column + 1 > kMaxColumns) continue;
            ImportedCell cell;
            cell.row = f.row + 1;
            cell.column = f.column + 1;
            cell.kind = f.isError ? ValueKind::Error : ValueKind::Logical;
            cell.number = f.isError ? 0 : (f.value ? 1 : 0);
            cell.error = f.isError ? biffError(f.value) : FormulaError::None;
            book.replaceCell(s, cell);
        }
    }
}

// The format a date, date-time or time cell of the file gets in the grid.
QString dateCode(int type) {
    switch (type) {
        case FREEXL_CELL_TIME:
            return QStringLiteral("hh:mm:ss");
        case FREEXL_CELL_DATETIME:
            return QStringLiteral("yyyy-mm-dd hh:mm:ss");
        default:
            return QStringLiteral("yyyy-mm-dd");
    }
}

// "rows 34 to 300", "row 5", "rows from 276 on" (1-based rows).
QString rowStretch(int32_t first, int32_t last) {
    if (last == std::numeric_limits<int32_t>::max()) return tr("rows from %1 on").arg(first);
    if (first == last) return tr("row %1").arg(first);
    return tr("rows %1 to %2").arg(first).arg(last);
}

// Compares what the grid's own walk found with what libfreexl read. A damaged file is read as
// far as it goes, and the result says which rows of which sheet may be missing.
FileResult damageReport(const std::vector<BiffSheetCensus>& census, const ImportedBook& book,
                        const std::vector<QSet<quint64>>& emptyTexts) {
    if (census.size() != book.sheets.size()) return {};
    constexpr int32_t kOpen = std::numeric_limits<int32_t>::max();
    QStringList sheets;
    QString reason;
    for (size_t s = 0; s < census.size(); ++s) {
        const BiffSheetCensus& walk = census[s];
        const Sheet* read = book.sheets[s].cells.get();
        std::vector<std::pair<int32_t, int32_t>> stretches;
        bool missing = false;
        for (const BiffSheetCensus::Cell& c : walk.cells) {
            const int32_t row = c.row + 1, column = c.column + 1;
            if (row > kMaxRows || column > kMaxColumns) continue;
            if (read && read->kind(row, column) != ValueKind::Empty) continue;
            if (emptyTexts[s].contains(quint64(c.row) << 16 | quint64(c.column))) continue;
            missing = true;
            if (!stretches.empty() && stretches.back().second >= row - 1 &&
                stretches.back().first <= row)
                stretches.back().second = std::max(stretches.back().second, row);
            else
                stretches.push_back({row, row});
        }
        for (const BiffSheetCensus::Damage& d : walk.damage)
            stretches.push_back({std::max(d.lastRowBefore, 0) + 1,
                                 d.firstRowAfter < 0 ? kOpen : d.firstRowAfter + 1});
        if (stretches.empty()) continue;
        std::sort(stretches.begin(), stretches.end());
        std::vector<std::pair<int32_t, int32_t>> merged;
        for (const auto& st : stretches) {
            if (!merged.empty() && st.first <= merged.back().second + 1)
                merged.back().second = std::max(merged.back().second, st.second);
            else
                merged.push_back(st);
        }
        QStringList rows;
        for (size_t k = 0; k < merged.size() && k < 5; ++k)
            rows << rowStretch(merged[k].first, merged[k].second);
        if (merged.size() > 5) rows << tr("others");
        sheets << tr("%1 of the sheet \"%2\"")
                      .arg(rows.join(QStringLiteral(", ")), book.sheets[s].name);
        if (reason.isEmpty()) reason = walk.reason;
        if (reason.isEmpty() && missing) reason = tr("some of its cells cannot be read");
    }
    if (sheets.isEmpty()) return {};
    QString where = sheets.join(QStringLiteral("; "));
    where[0] = where[0].toUpper();
    FileResult r;
    r.error = tr("The spreadsheet workbook is damaged: %1. %2 may be missing.").arg(reason, where);
    r.damaged = true;
    return r;
}

}  // namespace

bool hasCompoundFileSignature(const QByteArray& head) {
    static const char signature[8] = {char(0xD0), char(0xCF), char(0x11), char(0xE0),
                                      char(0xA1), char(0xB1), char(0x1A), char(0xE1)};
    return head.size() >= 8 && std::memcmp(head.constData(), signature, 8) == 0;
}

FileResult readXlsFile(const QString& path, ImportedBook& out, int& biffVersion) {
    // libfreexl trusts the file more than it should: its structure is checked here first.
    QByteArray stream;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return FileResult::failure(freexlMessage(FREEXL_FILE_NOT_FOUND));
        if (file.size() > (qint64(1) << 30))
            return FileResult::failure(
                tr("The spreadsheet workbook is larger than any the grid reads."));
        try {
            if (!readCompoundStream(file.readAll(),
                                    {QStringLiteral("Workbook"), QStringLiteral("Book")}, stream))
                return FileResult::failure(
                    tr("The spreadsheet workbook is damaged: its compound file cannot be read."));
            if (!biffStreamWellFormed(stream))
                return FileResult::failure(
                    tr("The spreadsheet workbook is damaged: its records are malformed."));
        } catch (const std::bad_alloc&) {
            return FileResult::failure(tr("Not enough memory to read the spreadsheet workbook."));
        }
    }
    Handle xls;
    const QByteArray name = QFile::encodeName(path);
    int rc = freexl_open(name.constData(), xls.out());
    if (rc != FREEXL_OK) return FileResult::failure(freexlMessage(rc));
    unsigned int version = 0, sheets = 0, password = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_VERSION, &version) != FREEXL_OK ||
        freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK)
        return FileResult::failure(
            tr("The spreadsheet workbook is damaged: its version or sheet list cannot be read."));
    if (freexl_get_info(xls.get(), FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
        password == FREEXL_BIFF_OBFUSCATED)
        return FileResult::failure(tr("The spreadsheet workbook is protected by a password."));
    if (sheets == 0) return FileResult::failure(tr("The spreadsheet workbook holds no worksheet."));
    if (sheets > unsigned(kMaxImportedSheets))
        return FileResult::failure(
            tr("The spreadsheet workbook holds more than %1 worksheets.").arg(kMaxImportedSheets));

    ImportedBook book;
    uint64_t visited = 0;
    // Cells holding an empty text, which the book leaves out, per sheet: not missing cells.
    std::vector<QSet<quint64>> emptyTexts(sheets);
    try {
        for (unsigned int s = 0; s < sheets; ++s) {
            const char* sheetName = nullptr;
            if (freexl_get_worksheet_name(xls.get(), (unsigned short)s, &sheetName) != FREEXL_OK ||
                freexl_select_active_worksheet(xls.get(), (unsigned short)s) != FREEXL_OK)
                return FileResult::failure(
                    tr("The spreadsheet workbook is damaged: worksheet %1 cannot be read.")
                        .arg(s + 1));
            book.sheets.push_back(ImportedSheet{});
            book.sheets.back().name = sheetName ? QString::fromUtf8(sheetName) : QString();
            unsigned int rows = 0;
            unsigned short columns = 0;
            if (freexl_worksheet_dimensions(xls.get(), &rows, &columns) != FREEXL_OK)
                return FileResult::failure(
                    tr("The spreadsheet workbook is damaged: worksheet %1 cannot be read.")
                        .arg(s + 1));
            if (rows > unsigned(kMaxRows)) rows = unsigned(kMaxRows);
            if (columns > kMaxColumns) {
                book.droppedColumns = true;
                columns = kMaxColumns;
            }
            visited += uint64_t(rows) * columns;
            if (visited > kMaxVisitedCells)
                return FileResult::failure(
                    tr("The spreadsheet workbook holds more cells than the grid reads."));
            for (unsigned int r = 0; r < rows; ++r) {
                for (unsigned short c = 0; c < columns; ++c) {
                    FreeXL_CellValue value;
                    rc = freexl_get_cell_value(xls.get(), r, c, &value);
                    if (rc != FREEXL_OK) return FileResult::failure(freexlMessage(rc));
                    ImportedCell cell;
                    cell.row = int32_t(r) + 1;
                    cell.column = int32_t(c) + 1;
                    switch (value.type) {
                        case FREEXL_CELL_INT:
                            cell.kind = ValueKind::Number;
                            cell.number = value.value.int_value;
                            break;
                        case FREEXL_CELL_DOUBLE:
                            cell.kind = ValueKind::Number;
                            cell.number = value.value.double_value;
                            break;
                        case FREEXL_CELL_TEXT:
                        case FREEXL_CELL_SST_TEXT:
                            cell.kind = ValueKind::Text;
                            cell.text = QString::fromUtf8(
                                value.value.text_value ? value.value.text_value : "");
                            break;
                        case FREEXL_CELL_DATE:
                        case FREEXL_CELL_DATETIME:
                        case FREEXL_CELL_TIME: {
                            const QString text = QString::fromUtf8(
                                value.value.text_value ? value.value.text_value : "");
                            if (parseDateTime(text, value.type, cell.number)) {
                                // A date cell of the grid: the day number under a date format.
                                cell.kind = ValueKind::Number;
                                cell.format = book.formatIndex(dateCode(value.type));
                            } else {
                                cell.kind = ValueKind::Text;
                                cell.text = text;
                            }
                            break;
                        }
                        default:
                            continue;
                    }
                    if (cell.kind == ValueKind::Text && cell.text.isEmpty()) {
                        emptyTexts[s].insert(quint64(r) << 16 | c);
                        continue;
                    }
                    if (!book.addCell(std::move(cell)))
                        return FileResult::failure(
                            tr("The spreadsheet workbook holds more cells than the grid reads."));
                }
            }
        }
    } catch (const std::bad_alloc&) {
        return FileResult::failure(tr("Not enough memory to read the spreadsheet workbook."));
    }
    try {
        restoreLogicalAndErrorCells(path, book);
    } catch (const std::bad_alloc&) {
        return FileResult::failure(tr("Not enough memory to read the spreadsheet workbook."));
    }
    FileResult result;
    try {
        result = damageReport(biffCellCensus(stream), book, emptyTexts);
    } catch (const std::bad_alloc&) {
        return FileResult::failure(tr("Not enough memory to read the spreadsheet workbook."));
    }
    biffVersion = version == FREEXL_BIFF_VER_8 ? 8 : 5;
    out = std::move(book);
    return result;
}

}  // namespace korvane::platform::grid
