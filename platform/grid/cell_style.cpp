// Cell formats and the deduplicated style table.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/grid/cell_style.h"

#include <QHashFunctions>

namespace korvane::platform::grid {

// Stores each distinct cell format once and hands out 16-bit indexes to it. The hash and the
// defaulted equality let intern find a format already stored, while mergeStyle changes just the
// fields a mask names. A new CellStyle field needs a mask bit and a line in mergeStyle, and
// belongs in the hash too.
size_t qHash(const CellStyle& s, size_t seed) {
    QtPrivate::QHashCombine combine;
    seed = combine(seed, s.numberFormat);
    seed = combine(seed, s.fontName);
    seed = combine(seed, s.fontSize);
    // Small fields share one word without overlapping: bold, locked and Right give 1 + 16 + 768 =
    // 785.
    seed = combine(seed,
                   (uint32_t(s.bold) | uint32_t(s.italic) << 1 | uint32_t(s.underline) << 2 |
                    uint32_t(s.wrap) << 3 | uint32_t(s.locked) << 4 | uint32_t(s.horizontal) << 8 |
                    uint32_t(s.vertical) << 12 | uint32_t(s.borders) << 16));
    seed = combine(seed, s.textColour);
    seed = combine(seed, s.fillColour);
    return seed;
}

void mergeStyle(CellStyle& t, const CellStyle& s, uint32_t mask) {
    if (mask & kStyleNumberFormat) t.numberFormat = s.numberFormat;
    if (mask & kStyleFontName) t.fontName = s.fontName;
    if (mask & kStyleFontSize) t.fontSize = s.fontSize;
    if (mask & kStyleBold) t.bold = s.bold;
    if (mask & kStyleItalic) t.italic = s.italic;
    if (mask & kStyleUnderline) t.underline = s.underline;
    if (mask & kStyleHorizontal) t.horizontal = s.horizontal;
    if (mask & kStyleVertical) t.vertical = s.vertical;
    if (mask & kStyleWrap) t.wrap = s.wrap;
    if (mask & kStyleTextColour) t.textColour = s.textColour;
    if (mask & kStyleFillColour) t.fillColour = s.fillColour;
    if (mask & kStyleBorders) t.borders = s.borders;
    if (mask & kStyleLocked) t.locked = s.locked;
}

StyleTable::StyleTable() { clear(); }

void StyleTable::clear() {
    m_styles.clear();
    m_index.clear();
    m_styles.push_back(CellStyle{});
    // Indexed as well as stored, so interning the default style gives 0 and adds no second copy.
    m_index.insert(CellStyle{}, 0);
}

uint16_t StyleTable::intern(const CellStyle& style) {
    auto it = m_index.constFind(style);
    if (it != m_index.constEnd()) return it.value();
    // A workbook with more distinct formats than an index can hold keeps the default for the rest.
    if (m_styles.size() >= 0xFFFF) return 0;
    const auto index = uint16_t(m_styles.size());
    m_styles.push_back(style);
    m_index.insert(style, index);
    return index;
}

const CellStyle& StyleTable::at(uint16_t index) const {
    // An index past the end gives the default style. The reference lasts only until the table
    // grows or is cleared.
    return index < m_styles.size() ? m_styles[index] : m_styles[0];
}

}  // namespace korvane::platform::grid
