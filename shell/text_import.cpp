// Import of delimited text and of the older DOS worksheet files.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/text_import.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <optional>
#include <vector>

#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/message_box.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/grid_types.h"
#include "platform/grid/workbook.h"
#include "platform/runtime/locale_provider.h"
#include "platform/runtime/missing_value.h"
#include "reporteditor/rich_text_editor.h"
#include "shell/busy_state.h"
#include "shell/document_shell.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"

namespace korvane::shell {

namespace dlg = platform::dialogs;
namespace grid = platform::grid;

namespace {

// A value that leaves its cell as it was.
constexpr double kUntouchedValue = 3.456789E+33;

ImportResult failure(const QString& text) {
    ImportResult r;
    r.ok = false;
    r.error = text;
    return r;
}

bool readFile(const QString& path, QByteArray& bytes, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFile::NoError) {
        error = file.errorString();
        return false;
    }
    return true;
}

// The items of a DOS worksheet file: separated by a comma or a line break, text in quotes.
class ItemReader {
public:
    explicit ItemReader(QString text) : m_text(std::move(text)) {}

    std::optional<QString> next() {
        skipBlanks();
        if (m_pos >= m_text.size()) return std::nullopt;
        QString item;
        if (m_text[m_pos] == u'"') {
            const qsizetype close = m_text.indexOf(u'"', m_pos + 1);
            if (close < 0) return std::nullopt;  // an unterminated text is damage
            item = m_text.mid(m_pos + 1, close - m_pos - 1);
            m_pos = close + 1;
            skipBlanks();
        } else {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && !isSeparator(m_text[m_pos])) ++m_pos;
            item = m_text.mid(start, m_pos - start).trimmed();
        }
        skipSeparator();
        return item;
    }

    std::optional<double> nextNumber() {
        const std::optional<QString> item = next();
        if (!item || item->isEmpty()) return std::nullopt;
        bool ok = false;
        const double v = QLocale::c().toDouble(*item, &ok);
        if (!ok) return std::nullopt;
        return v;
    }

    // A whole number from 0 to limit.
    std::optional<int64_t> nextCount(int64_t limit) {
        const std::optional<double> v = nextNumber();
        if (!v || !(*v >= 0) || *v > double(limit) || *v != double(int64_t(*v)))
            return std::nullopt;
        return int64_t(*v);
    }

    double fraction() const {
        return m_text.isEmpty() ? 1.0 : double(m_pos) / double(m_text.size());
    }
    qsizetype remaining() const { return m_text.size() - m_pos; }

private:
    static bool isSeparator(QChar c) { return c == u',' || c == u'\r' || c == u'\n'; }
    void skipBlanks() {
        while (m_pos < m_text.size() && (m_text[m_pos] == u' ' || m_text[m_pos] == u'\t')) ++m_pos;
    }
    // One comma, or one run of line breaks, with the blanks around it.
    void skipSeparator() {
        skipBlanks();
        if (m_pos < m_text.size() && m_text[m_pos] == u',') {
            ++m_pos;
            skipBlanks();
            if (m_pos < m_text.size() && (m_text[m_pos] == u'\r' || m_text[m_pos] == u'\n'))
                skipLineBreaks();
        } else {
            skipLineBreaks();
        }
    }
    void skipLineBreaks() {
        while (m_pos < m_text.size() && (m_text[m_pos] == u'\r' || m_text[m_pos] == u'\n' ||
                                         m_text[m_pos] == u' ' || m_text[m_pos] == u'\t'))
            ++m_pos;
    }

    QString m_text;
    qsizetype m_pos = 0;
};

const QString kDamaged = QStringLiteral("The file is not a DOS worksheet file, or it is damaged");

grid::Workbook* currentBook() {
    worksheet::WorksheetForm* form = worksheet::workbookTable().currentWorkbook();
    return form ? &form->book() : nullptr;
}

}  // namespace

ImportResult ReadDelimitedTextFile(grid::Workbook& book, const QString& path) {
    QByteArray bytes;
    QString error;
    if (!readFile(path, bytes, error)) return failure(error);
    const QString text = grid::decodeText(bytes);
    qsizetype firstEnd = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (firstEnd < 0) firstEnd = text.size();
    const QChar delimiter = text.left(firstEnd).contains(u'\t') ? QChar(u'\t') : QChar(u',');
    const std::vector<QStringList> lines = grid::parseDelimited(text, delimiter);

    ImportResult result;
    const grid::CellRef start = book.activeCell();
    const double count = double(lines.size());
    for (size_t k = 0; k < lines.size(); ++k) {
        const int64_t row = int64_t(start.row) + int64_t(k);
        if (row > grid::kMaxRows) {
            result.dataDropped = true;
            break;
        }
        QStringList fields = lines[k];
        // A delimiter at the end of a line closes its last field; it does not open another.
        if (fields.size() > 1 && fields.last().isEmpty()) fields.removeLast();
        for (qsizetype j = 0; j < fields.size(); ++j) {
            const int64_t column = int64_t(start.column) + j;
            if (column > grid::kMaxColumns) {
                for (qsizetype d = j; d < fields.size(); ++d)
                    if (!fields[d].isEmpty()) result.dataDropped = true;
                break;
            }
            book.setEntry(int32_t(row), int32_t(column), fields[j]);
        }
        ++result.linesRead;
        double fraction = double(k + 1) / count;
        if (UpdateProgress(fraction)) {
            result.cancelled = true;
            break;
        }
    }
    return result;
}

ImportResult ReadBriselDosFile(grid::Workbook& book, const QString& path) {
    QByteArray bytes;
    QString error;
    if (!readFile(path, bytes, error)) return failure(error);
    ItemReader items(grid::decodeText(bytes));

    const grid::CellRef start = book.activeCell();
    // Each variable needs at least a title and a count in the file, and a column of the sheet.
    const std::optional<int64_t> variables = items.nextCount(grid::kMaxColumns);
    if (!variables || *variables == 0) return failure(kDamaged);
    if (!items.next() || !items.next()) return failure(kDamaged);  // the date and the text
    struct Descriptor {
        QString title;
        int64_t count;
    };
    std::vector<Descriptor> descriptors;
    const int64_t rowsBelow = grid::kMaxRows - int64_t(start.row);
    for (int64_t v = 0; v < *variables; ++v) {
        const std::optional<QString> title = items.next();
        // A value takes at least two characters of the file, so no count can exceed that bound.
        const std::optional<int64_t> count =
            items.nextCount(std::min<int64_t>(rowsBelow, items.remaining()));
        if (!title || !count) return failure(kDamaged);
        descriptors.push_back({title->trimmed(), *count});
    }

    ImportResult result;
    for (size_t v = 0; v < descriptors.size(); ++v) {
        const int64_t column = int64_t(start.column) + int64_t(v);
        const bool inSheet = column <= grid::kMaxColumns;
        if (!inSheet) result.dataDropped = true;
        if (inSheet) book.setEntry(start.row, int32_t(column), descriptors[v].title);
        for (int64_t i = 1; i <= descriptors[v].count; ++i) {
            const std::optional<double> value = items.nextNumber();
            if (!value) {
                result.ok = false;
                result.error = kDamaged;
                return result;
            }
            if (!inSheet || *value == kUntouchedValue) continue;
            const int32_t row = start.row + int32_t(i);
            if (*value == platform::runtime::MissingValue)
                book.setEntry(row, int32_t(column), QString());
            else
                book.setNumber(row, int32_t(column), *value);
        }
        ++result.linesRead;
        double fraction = items.fraction();
        if (UpdateProgress(fraction)) {
            result.cancelled = true;
            break;
        }
    }
    return result;
}

ImportResult ReadDelimitedTextFile() {
    grid::Workbook* book = currentBook();
    if (!book) return failure(QStringLiteral("No workbook is open"));
    return ReadDelimitedTextFile(*book, dlg::CurrentFilePath());
}

ImportResult ReadBriselDosFile() {
    grid::Workbook* book = currentBook();
    if (!book) return failure(QStringLiteral("No workbook is open"));
    return ReadBriselDosFile(*book, dlg::CurrentFilePath());
}

bool IsLocaleDate(const QString& text) {
    static const QRegularExpression parts(
        QStringLiteral("^\\s*(\\d{1,4})[/.-](\\d{1,2})[/.-](\\d{1,4})\\s*$"));
    const QRegularExpressionMatch m = parts.match(text);
    if (!m.hasMatch()) return false;
    const int a = m.captured(1).toInt(), b = m.captured(2).toInt(), c = m.captured(3).toInt();
    // Two-digit years fall in 1930 to 2029.
    auto year = [](const QString& digits, int y) {
        return digits.size() <= 2 ? (y < 30 ? 2000 + y : 1900 + y) : y;
    };
    if (m.captured(1).size() == 4) return QDate(a, b, c).isValid();
    const QString format = platform::runtime::CurrentLocaleSymbols().shortDateFormat;
    const qsizetype d = format.indexOf(u'd'), mo = format.indexOf(u'M');
    if (mo >= 0 && d >= 0 && mo < d) return QDate(year(m.captured(3), c), a, b).isValid();
    return QDate(year(m.captured(3), c), b, a).isValid();
}

bool LooksLikeBriselDosFile(const QString& path) {
    QByteArray bytes;
    QString error;
    if (!readFile(path, bytes, error)) return false;
    // Three items are enough to tell; the rest of the file is not decoded here.
    ItemReader items(grid::decodeText(bytes.left(4096)));
    const std::optional<double> first = items.nextNumber();
    const std::optional<QString> second = items.next();
    const std::optional<QString> third = items.next();
    return first && second && third && IsLocaleDate(*second);
}

void ReportImportResult(const ImportResult& result, const QString& path) {
    if (!result.ok) {
        dlg::ShowCenteredMessage(
            QStringLiteral("Error - ") + result.error + QStringLiteral(" reading\r\n") + path,
            dlg::kStyleOkExclamation, QStringLiteral("File Import"));
    } else if (result.dataDropped) {
        dlg::ShowCenteredMessage(
            QStringLiteral("Some of the data in\r\n") + path +
                QStringLiteral(
                    "\r\nlay beyond the last column or row of the sheet and were not read."),
            dlg::kStyleOkExclamation, QStringLiteral("File Import"));
    }
}

void ImportTextData() {
    worksheet::WorkbookTable& table = worksheet::workbookTable();
    dlg::FileDialogRequestRecord& r = dlg::FileDialogRequest();
    if (table.CurrentWindowKind == 0) {
        worksheet::WorksheetForm* form = table.currentWorkbook();
        if (!form) return;
        r.HelpContext = 11200;
        r.Title = QStringLiteral("Import worksheet data");
        r.Filter = QStringLiteral(
            "Comma delimited (*.csv)|*.csv|Tab delimited (*.tab)|*.tab|Text file "
            "(*.txt)|*.txt|Brisel DOS (*.*)|*.*|"
            "All files (*.*)|*.*");
        r.FilePattern = QStringLiteral("*.csv;*.tab;*.txt");
        r.Action = dlg::kFileDialogOpen;
        if (!dlg::ChooseFile(form)) {
            ClearBusyCursor();
            return;
        }
        const QString path = dlg::CurrentFilePath();
        ShowProgress(QStringLiteral("Importing data"));
        form->book().setRepaint(false);
        const ImportResult result = LooksLikeBriselDosFile(path)
                                        ? ReadBriselDosFile(form->book(), path)
                                        : ReadDelimitedTextFile(form->book(), path);
        ShowProgress(QString());
        form->book().setRepaint(true);
        if (worksheet::WindowRecord* rec = form->record()) rec->Changed = true;
        ClearBusyCursor();
        ReportImportResult(result, path);
        return;
    }
    if (table.CurrentWindowKind == 1) {
        RichTextEditor* control = documentShell().ReportControl(table.CurrentWindowIndex);
        if (!control) return;
        r.HelpContext = 21100;
        r.Title = QStringLiteral("Import Text");
        r.Filter = QStringLiteral("ASCII Text (*.txt)|*.txt|All files (*.*)|*.*");
        r.FilePattern = QStringLiteral("*.txt");
        r.Action = dlg::kFileDialogOpen;
        if (dlg::ChooseFile(control->window())) {
            QString path = dlg::CurrentFilePath();
            QString find;
            control->InsertFileRTF(path, find);
            control->setFocus();
        }
        ClearBusyCursor();
    }
}

}  // namespace korvane::shell
