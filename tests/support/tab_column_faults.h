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

// The document laid out at the page's width (no limit for 0) first.
inline QStringList TabColumnFaults(QTextDocument& document, qreal pageWidth) {
    document.setDocumentMargin(0);
    document.setTextWidth(pageWidth > 0 ? pageWidth : 4000);
    document.documentLayout()->documentSize();
    return LaidOutTabColumnFaults(document, pageWidth);
}

}  // namespace korvane::testing

#endif  // KORVANE_TESTS_SUPPORT_TAB_COLUMN_FAULTS_H
