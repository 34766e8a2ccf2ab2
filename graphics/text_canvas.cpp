// text_canvas.cpp: the character canvas of text graphs.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/text_canvas.h"

#include "graphics/graph_state.h"

namespace korvane::graphics {

// Leaves n + 1 lines, so 0 gives one blank line and not an empty canvas.
void ClearTextCanvas(int32_t n) {
    if (n < 0) return;
    QStringList lines;
    lines.reserve(n + 1);
    for (int32_t i = 0; i <= n; ++i) lines.append(QString(85, QLatin1Char(' ')));
    Graph().TextCanvas = lines;
}

// Lines count from 0 but columns from 1, and points outside are ignored. Marks on one cell show as
// *, 2, 3 and so on to 9; the tenth gives X, which further marks do not change.
void MarkTextCanvasPoint(int32_t column, int32_t line) {
    QStringList& canvas = Graph().TextCanvas;
    if (line < 0 || line >= canvas.size()) return;
    QString& text = canvas[line];
    if (column < 1 || column > text.size()) return;
    QChar& c = text[column - 1];
    if (c == QLatin1Char(' '))
        c = QLatin1Char('*');
    else if (c == QLatin1Char('*'))
        c = QLatin1Char('2');
    else if (c >= QLatin1Char('0') && c <= QLatin1Char('8'))
        c = QChar(c.unicode() + 1);
    else if (c == QLatin1Char('9'))
        c = QLatin1Char('X');
}

void WriteTextCanvas(int32_t line, int32_t column, const QString& text) {
    QStringList& canvas = Graph().TextCanvas;
    if (line < 0 || line >= canvas.size()) return;
    QString& target = canvas[line];
    if (column < 1 || column > target.size()) return;
    // Text past the end of the line is dropped: ten characters written from column 80 of an
    // 85-character line keep their first six.
    const qsizetype count = std::min<qsizetype>(text.size(), target.size() - column + 1);
    target.replace(column - 1, count, text.left(count));
}

}  // namespace korvane::graphics
