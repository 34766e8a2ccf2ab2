// tab_column_faults.h: the faults of tables set with tab stops as a document lays them out: a
// row that wraps, a cell that does not stand at the stop of its place (under its heading), a
// line past the page.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_TESTS_SUPPORT_TAB_COLUMN_FAULTS_H
#define KORVANE_TESTS_SUPPORT_TAB_COLUMN_FAULTS_H

#include <QAbstractTextDocumentLayout>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace korvane::testing {

// Laid out as the report shows it: every line of a paragraph with tabs is one line on the page
// (nothing wraps), each tab lands on the stop of its place in the line (so each cell stands
// where its heading does), and with a page width, no line reaches past it.
// The document as it stands laid out (in a text box, at the box's width).
inline QStringList LaidOutTabColumnFaults(const QTextDocument& document, qreal pageWidth) {
    QStringList faults;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        const QString text = b.text();
        if (!text.contains(u'\t')) continue;
        const QList<QTextOption::Tab> stops = b.blockFormat().tabPositions();
        const QTextLayout* layout = b.layout();
        const QStringList rows = text.split(QChar::LineSeparator);
        if (layout->lineCount() != rows.size())
            faults << QStringLiteral("\"%1\" takes %2 lines for %3 rows")
                          .arg(text)
                          .arg(layout->lineCount())
                          .arg(rows.size());
        int at = 0;
        for (const QString& row : rows) {
            int tab = 0;
            for (int i = 0; i < row.size(); ++i) {
                if (row[i] != u'\t') continue;
                const int after = at + i + 1;
                const QTextLine line = layout->lineForTextPosition(after);
                const qreal x = line.cursorToX(after);
                if (tab >= stops.size() || std::abs(x - stops[tab].position) > 0.5)
                    faults << QStringLiteral("in \"%1\" tab %2 lands at %3, its stop is %4")
                                  .arg(row)
                                  .arg(tab + 1)
                                  .arg(x)
                                  .arg(tab < stops.size() ? stops[tab].position : -1);
                ++tab;
            }
            at += int(row.size()) + 1;
        }
        if (pageWidth > 0)
            for (int i = 0; i < layout->lineCount(); ++i)
                if (layout->lineAt(i).naturalTextWidth() > pageWidth + 0.5)
                    faults << QStringLiteral("\"%1\" reaches %2, past the page's %3")
                                  .arg(text)
                                  .arg(layout->lineAt(i).naturalTextWidth())
                                  .arg(pageWidth);
    }
    return faults;
}

// The table whose heading paragraph begins with headingStart, as a reader sees it laid out in a
// text width of width (0: no limit): every cell of the heading and of each row after it stands
// whole on one line, the row's first line (a long label broken over further lines is the only
// text those hold), and begins where its heading does; no line reaches past the width. The
// rows are the paragraphs with tabs that follow the heading.
inline QStringList TableCellFaults(const QTextDocument& document, const QString& headingStart,
                                   qreal width) {
    QStringList faults;
    QTextBlock heading;
    for (QTextBlock b = document.begin(); b.isValid() && !heading.isValid(); b = b.next())
        if (b.text().startsWith(headingStart)) heading = b;
    if (!heading.isValid()) return {QStringLiteral("no table headed \"%1\"").arg(headingStart)};
    document.documentLayout()->documentSize();
    // Each cell of the paragraph's first line: the x where it begins, and whether it stands
    // whole on the paragraph's first line.
    struct Cell {
        QString text;
        qreal x = 0;
        bool onFirstLine = false;
    };
    const auto cells = [](const QTextBlock& b) {
        std::vector<Cell> out;
        const QTextLayout* layout = b.layout();
        const QString first = b.text().section(QChar::LineSeparator, 0, 0);
        int at = 0;
        for (const QString& text : first.split(u'\t')) {
            const QTextLine start = layout->lineForTextPosition(at);
            const QTextLine end = layout->lineForTextPosition(at + int(text.size()));
            out.push_back(
                {text, start.cursorToX(at), start.lineNumber() == 0 && end.lineNumber() == 0});
            at += int(text.size()) + 1;
        }
        return out;
    };
    const auto lineFaults = [&](const QTextBlock& b) {
        const QTextLayout* layout = b.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            if (width > 0 && line.x() + line.naturalTextWidth() > width + 0.5)
                faults << QStringLiteral("\"%1\" reaches %2, past the width %3")
                              .arg(b.text())
                              .arg(line.x() + line.naturalTextWidth())
                              .arg(width);
        }
    };
    const std::vector<Cell> columns = cells(heading);
    for (const Cell& c : columns)
        if (!c.onFirstLine) faults << QStringLiteral("heading \"%1\" leaves its line").arg(c.text);
    lineFaults(heading);
    int rows = 0;
    for (QTextBlock b = heading.next(); b.isValid() && b.text().contains(u'\t'); b = b.next()) {
        ++rows;
        const std::vector<Cell> row = cells(b);
        if (row.size() != columns.size())
            faults << QStringLiteral("\"%1\" has %2 cells on its first line for %3 headings")
                          .arg(b.text())
                          .arg(row.size())
                          .arg(columns.size());
        for (size_t c = 0; c < std::min(row.size(), columns.size()); ++c) {
            if (!row[c].onFirstLine)
                faults << QStringLiteral("in \"%1\" \"%2\" leaves the row's first line")
                              .arg(b.text(), row[c].text);
            if (std::abs(row[c].x - columns[c].x) > 0.5)
                faults << QStringLiteral("in \"%1\" \"%2\" begins at %3, under \"%4\" at %5")
                              .arg(b.text(), row[c].text)
                              .arg(row[c].x)
                              .arg(columns[c].text)
                              .arg(columns[c].x);
        }
        const QStringList lines = b.text().split(QChar::LineSeparator);
        for (qsizetype i = 1; i < lines.size(); ++i)
            if (lines[i].section(u'\t', 1).trimmed().size() > 0)
                faults << QStringLiteral("\"%1\" holds more than the label").arg(lines[i]);
        lineFaults(b);
    }
    if (rows == 0) faults << QStringLiteral("the table has no rows");
    return faults;
}

// The document laid out at the page's width (no limit for 0) first.
inline QStringList TabColumnFaults(QTextDocument& document, qreal pageWidth) {
    document.setDocumentMargin(0);
    document.setTextWidth(pageWidth > 0 ? pageWidth : 4000);
    document.documentLayout()->documentSize();
    return LaidOutTabColumnFaults(document, pageWidth);
}

}  // namespace korvane::testing

#endif  // KORVANE_TESTS_SUPPORT_TAB_COLUMN_FAULTS_H
