// The grid's HTML output.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/grid/html_export.h"

#include <QStringList>

#include "platform/grid/number_format.h"
#include "platform/grid/workbook.h"

namespace korvane::platform::grid {

namespace {

// Builds one HTML page from the workbook's current sheet as a string and leaves the workbook as it
// was. htmlWorkbook walks the cells row by row up to the last used row and column, takes a text
// for each and passes it through htmlEscape before it reaches the page. With formats, cellCss
// turns the cell's style into an inline style attribute, which is escaped as well because it can
// hold a quoted font name. The helpers keep no state between calls.
QString cssColour(uint32_t argb) {
    return QStringLiteral("#%1").arg(argb & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

// Quotes and backslashes would end a CSS string early.
QString cssString(const QString& text) {
    // Characters are dropped, not escaped, so a name such as A"B becomes AB. Markup characters and
    // control characters below 0x20 go the same way.
    QString out;
    for (QChar c : text)
        if (c != u'"' && c != u'\\' && c != u'<' && c != u'>' && c != u'&' && c.unicode() >= 0x20)
            out += c;
    return out;
}

// Writes a declaration only where the style differs from a plain table cell, so left alignment
// adds nothing. The result can hold double quotes around the font name, so the caller must escape
// it before putting it in an attribute.
QString cellCss(const CellStyle& s, ValueKind kind) {
    QStringList css;
    if (!s.fontName.isEmpty())
        css << QStringLiteral("font-family:\"%1\"").arg(cssString(s.fontName));
    if (s.fontSize > 0) css << QStringLiteral("font-size:%1pt").arg(s.fontSize);
    if (s.bold) css << QStringLiteral("font-weight:bold");
    if (s.italic) css << QStringLiteral("font-style:italic");
    if (s.underline) css << QStringLiteral("text-decoration:underline");
    HorizontalAlignment h = s.horizontal;
    // General alignment follows the value: numbers go right, logicals and errors to the centre,
    // and the rest, text and empty cells, left. An alignment set in the style wins over this.
    if (h == HorizontalAlignment::General)
        h = (kind == ValueKind::Number)                                ? HorizontalAlignment::Right
            : (kind == ValueKind::Logical || kind == ValueKind::Error) ? HorizontalAlignment::Centre
                                                                       : HorizontalAlignment::Left;
    if (h == HorizontalAlignment::Right) css << QStringLiteral("text-align:right");
    if (h == HorizontalAlignment::Centre) css << QStringLiteral("text-align:center");
    if (s.vertical == VerticalAlignment::Top) css << QStringLiteral("vertical-align:top");
    if (s.vertical == VerticalAlignment::Centre) css << QStringLiteral("vertical-align:middle");
    if (!s.wrap) css << QStringLiteral("white-space:nowrap");
    // The top byte is the alpha, and a colour whose alpha is 0 counts as not set: 0xFF112233 gives
    // #112233, while 0x00112233 writes nothing.
    if (s.textColour >> 24) css << QStringLiteral("color:%1").arg(cssColour(s.textColour));
    if (s.fillColour >> 24)
        css << QStringLiteral("background-color:%1").arg(cssColour(s.fillColour));
    if (s.borders & kBorderLeft) css << QStringLiteral("border-left:1px solid black");
    if (s.borders & kBorderTop) css << QStringLiteral("border-top:1px solid black");
    if (s.borders & kBorderRight) css << QStringLiteral("border-right:1px solid black");
    if (s.borders & kBorderBottom) css << QStringLiteral("border-bottom:1px solid black");
    return css.join(u';');
}

}  // namespace

// Serves element text and attribute values alike, which is why both kinds of quote are replaced.
// It works on UTF-16 units; the two halves of a surrogate pair both reach the default case and are
// kept, so characters beyond 0xFFFF come through whole.
QString htmlEscape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
            case '&':
                out += QLatin1String("&amp;");
                break;
            case '<':
                out += QLatin1String("&lt;");
                break;
            case '>':
                out += QLatin1String("&gt;");
                break;
            case '"':
                out += QLatin1String("&quot;");
                break;
            case '\'':
                out += QLatin1String("&#39;");
                break;
            case '\r':
                // A CR LF pair is one line break: the LF is skipped here, or it would add a second
                // break on the next turn.
                if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
                out += QLatin1String("<br/>");
                break;
            case '\n':
                out += QLatin1String("<br/>");
                break;
            case '\t':
                out += c;
                break;
            default:
                // Control characters are not allowed in the document at all.
                if (c.unicode() >= 0x20 && c.unicode() != 0xFFFE && c.unicode() != 0xFFFF) out += c;
        }
    }
    return out;
}

QString htmlWorkbook(const Workbook& book, bool withFormats) {
    const Sheet& sheet = book.current();
    const int32_t rows = sheet.lastRow(), columns = sheet.lastColumn();
    const QString title =
        htmlEscape(book.options().title.isEmpty() ? sheet.name() : book.options().title);
    QString out;
    out += QStringLiteral(
               "<!DOCTYPE html>\n<html>\n<head>\n<meta "
               "charset=\"utf-8\"/>\n<title>%1</title>\n</head>\n<body>\n")
               .arg(title);
    out += withFormats ? QStringLiteral("<table style=\"border-collapse:collapse\">\n")
                       : QStringLiteral("<table>\n");
    if (withFormats) {
        // Hidden columns get an entry too, with width 0, because their cells are still written
        // below; leaving the entry out would shift the later widths onto the wrong columns.
        for (int32_t c = 1; c <= columns; ++c)
            out += QStringLiteral("<col style=\"width:%1px\"/>\n")
                       .arg(book.isColumnHidden(c) ? 0 : book.columnWidth(c));
    }
    for (int32_t r = 1; r <= rows; ++r) {
        // Hidden rows are left out only when formats are asked for; the plain table holds them as
        // well.
        if (withFormats && book.isRowHidden(r)) continue;
        out += QLatin1String("<tr>");
        for (int32_t c = 1; c <= columns; ++c) {
            const CellContent cell = sheet.content(r, c);
            QString text;
            // Without formats a number bypasses its own number format, so a cell displayed as
            // 12.50 is written as 12.5. The other kinds of value take the displayed text in both
            // modes.
            if (withFormats)
                text = book.formattedText(r, c);
            else
                text = cell.kind == ValueKind::Number
                           ? generalNumberText(cell.number, book.decimalSeparator())
                           : book.formattedText(r, c);
            if (withFormats) {
                const QString css = cellCss(book.styles().at(cell.style), cell.kind);
                out += css.isEmpty() ? QStringLiteral("<td>")
                                     : QStringLiteral("<td style=\"%1\">").arg(htmlEscape(css));
            } else {
                out += QLatin1String("<td>");
            }
            out += htmlEscape(text);
            out += QLatin1String("</td>");
        }
        out += QLatin1String("</tr>\n");
    }
    out += QStringLiteral("</table>\n</body>\n</html>\n");
    return out;
}

}  // namespace korvane::platform::grid
