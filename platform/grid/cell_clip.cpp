// The clipboard form of copied cells.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/grid/cell_clip.h"

#include <QDataStream>
#include <QIODevice>
#include <algorithm>

namespace korvane::platform::grid {

namespace {

// Turns a block of copied cells into bytes for the clipboard and back. The bytes hold a header
// (mark, block corners, cell count) and then each cell's fields in a fixed order, which
// encodeCellClip and decodeCellClip must keep identical. Decoding checks the header before using
// it and each cell before keeping it.
constexpr quint32 kMagic = 0x4B564331;  // "KVC1"

}  // namespace

QByteArray encodeCellClip(const CellClip& clip) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Fixed here and in the decoder, so that strings and numbers keep one layout whichever Qt
    // release runs either side.
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << qint32(clip.source.row1) << qint32(clip.source.column1)
        << qint32(clip.source.row2) << qint32(clip.source.column2) << quint32(clip.cells.size());
    for (const CellClip::Cell& cell : clip.cells) {
        const CellContent& c = cell.content;
        const CellStyle& s = cell.style;
        // The style is written field by field, since a style index has meaning only within its own
        // table. Enums go as single bytes.
        out << qint32(cell.row) << qint32(cell.column) << quint8(c.kind) << c.number << c.text
            << c.formula << quint8(c.error) << s.numberFormat << s.fontName << s.fontSize << s.bold
            << s.italic << s.underline << quint8(s.horizontal) << quint8(s.vertical) << s.wrap
            << s.textColour << s.fillColour << s.borders << s.locked;
    }
    return bytes;
}

bool decodeCellClip(const QByteArray& bytes, CellClip& clip) {
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, count = 0;
    qint32 row1 = 0, column1 = 0, row2 = 0, column2 = 0;
    in >> magic >> row1 >> column1 >> row2 >> column2 >> count;
    if (in.status() != QDataStream::Ok || magic != kMagic) return false;
    const CellRange source{row1, column1, row2, column2};
    // Corners must lie on the sheet and be in order before the block's size is used to limit the
    // count. Fewer cells than the block holds are accepted.
    if (!isValidCell(row1, column1) || !isValidCell(row2, column2) || row1 > row2 ||
        column1 > column2 || count > source.cellCount())
        return false;
    CellClip read;
    read.source = source;
    // A damaged count must not ask for more room than the bytes can fill.
    read.cells.reserve(std::min<size_t>(count, size_t(bytes.size()) / 32));
    for (quint32 k = 0; k < count; ++k) {
        CellClip::Cell cell;
        qint32 row = 0, column = 0;
        quint8 kind = 0, error = 0, horizontal = 0, vertical = 0;
        CellContent& c = cell.content;
        CellStyle& s = cell.style;
        in >> row >> column >> kind >> c.number >> c.text >> c.formula >> error >> s.numberFormat >>
            s.fontName >> s.fontSize >> s.bold >> s.italic >> s.underline >> horizontal >>
            vertical >> s.wrap >> s.textColour >> s.fillColour >> s.borders >> s.locked;
        // Positions count from the block's corner, so three rows allow 0 to 2. Enum bytes are
        // checked before the casts below: a horizontal value of 4 is refused, as Right is 3. A
        // member added after one of these limits needs the limit moved.
        if (in.status() != QDataStream::Ok || row < 0 || column < 0 || row >= source.rowCount() ||
            column >= source.columnCount() || kind > quint8(ValueKind::Error) ||
            error > quint8(FormulaError::Circular) ||
            horizontal > quint8(HorizontalAlignment::Right) ||
            vertical > quint8(VerticalAlignment::Top))
            return false;
        cell.row = row;
        cell.column = column;
        c.kind = ValueKind(kind);
        c.error = FormulaError(error);
        s.horizontal = HorizontalAlignment(horizontal);
        s.vertical = VerticalAlignment(vertical);
        read.cells.push_back(std::move(cell));
    }
    // Bytes left over mean this is not a whole clip.
    if (!in.atEnd()) return false;
    // The caller's clip changes only here, after the last check.
    clip = std::move(read);
    return true;
}

}  // namespace korvane::platform::grid
