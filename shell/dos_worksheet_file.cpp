// The DOS worksheet files of the older programs: items, descriptors and value blocks.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/dos_worksheet_file.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <optional>
#include <vector>

#include "platform/grid/grid_types.h"
#include "platform/grid/workbook.h"
#include "platform/runtime/locale_provider.h"
#include "platform/runtime/missing_value.h"

namespace korvane::shell {

namespace grid = platform::grid;

namespace {

// A value that leaves its cell as it was.
constexpr double kUntouchedValue = 3.456789E+33;

// Used for faults found before the first cell is written. A fault inside the value blocks is
// reported through the result already being built, because cells have been filled by then.
ImportResult failure(const QString& text) {
    ImportResult r;
    r.ok = false;
    r.error = text;
    return r;
}

// The items of a DOS worksheet file: separated by a comma or a line break, text in quotes.
class ItemReader {
public:
    // Takes the whole decoded text; the methods then move m_pos forward through it and do not go
    // back.
    explicit ItemReader(QString text) : m_text(std::move(text)) {}

    // An empty field comes back as an empty string, while nullopt means that the text has ended or
    // a quote was not closed. For "a b", 5 the first call gives a b without its quotes and leaves
    // m_pos on the 5.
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

    // Numbers are read with the C locale, so the decimal sign is a point whatever the user's
    // settings are. An empty field is a failure here, not a zero.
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
        // The negated comparison also turns away NaN, and the range is tested before the cast
        // because converting a double too large for int64_t is undefined. With a limit of 10, 3
        // passes while 3.5, -1 and 11 fail.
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
        // A comma at the end of a line and the break after it count as one separator, so no empty
        // item arises between them. Two commas in a row, as in 5,,6, give 5, an empty item and 6.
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

}  // namespace

// One reader passes over the text once: all titles and counts first, then the value blocks in the
// same order. Titles go on the active cell's row with the values below them, so from B3 the second
// variable has its title in C3 and its first value in C4.
ImportResult ReadBriselDosText(grid::Workbook& book, const QString& text,
                               const std::function<bool(double)>& progress) {
    ItemReader items(text);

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
    // Value i goes to start.row + i, so a count equal to this difference ends exactly on the last
    // row of the sheet.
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
        // Blocks beyond the last column are still read, without being entered, so that damage in
        // them is found and progress runs on to the end of the text.
        const int64_t column = int64_t(start.column) + int64_t(v);
        const bool inSheet = column <= grid::kMaxColumns;
        if (!inSheet) result.dataDropped = true;
        if (inSheet) book.setEntry(start.row, int32_t(column), descriptors[v].title);
        for (int64_t i = 1; i <= descriptors[v].count; ++i) {
            const std::optional<double> value = items.nextNumber();
            // The variables entered so far stay in the sheet, and linesRead tells how many blocks
            // were complete.
            if (!value) {
                result.ok = false;
                result.error = kDamaged;
                return result;
            }
            if (!inSheet || *value == kUntouchedValue) continue;
            const int32_t row = start.row + int32_t(i);
            // A missing value empties its cell, unlike the untouched value above, which keeps what
            // the cell held.
            if (*value == platform::runtime::MissingValue)
                book.setEntry(row, int32_t(column), QString());
            else
                book.setNumber(row, int32_t(column), *value);
        }
        ++result.linesRead;
        // Asked after a whole block, so a stop leaves complete columns behind; ok stays true and
        // cancelled tells the two endings apart.
        if (progress && progress(items.fraction())) {
            result.cancelled = true;
            break;
        }
    }
    return result;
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
    // Four leading digits mean year-month-day whatever the locale is.
    if (m.captured(1).size() == 4) return QDate(a, b, c).isValid();
    const QString format = platform::runtime::CurrentLocaleSymbols().shortDateFormat;
    const qsizetype d = format.indexOf(u'd'), mo = format.indexOf(u'M');
    // The order of M and d in the format decides: 13/2/24 is 13 February 2024 where the day comes
    // first, and is refused where the month does, as there is no month 13.
    if (mo >= 0 && d >= 0 && mo < d) return QDate(year(m.captured(3), c), a, b).isValid();
    return QDate(year(m.captured(3), c), b, a).isValid();
}

bool LooksLikeBriselDosText(const QString& text) {
    ItemReader items(text);
    const std::optional<double> first = items.nextNumber();
    const std::optional<QString> second = items.next();
    const std::optional<QString> third = items.next();
    // The third item need only exist and may be empty; whether the first is a usable count is left
    // to ReadBriselDosText.
    return first && second && third && IsLocaleDate(*second);
}

}  // namespace korvane::shell
