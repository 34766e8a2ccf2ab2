// Cell formats (number format, font, alignment, colours, borders) and the workbook's table of them.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <cstdint>
#include <vector>

namespace korvane::platform::grid {

enum class HorizontalAlignment : uint8_t { General = 0, Left = 1, Centre = 2, Right = 3 };
enum class VerticalAlignment : uint8_t { Bottom = 0, Centre = 1, Top = 2 };

// Border edges, one bit each.
enum BorderEdge : uint8_t { kBorderLeft = 1, kBorderTop = 2, kBorderRight = 4, kBorderBottom = 8 };

// Colours are 0xAARRGGBB; alpha 0 means "not set" (the view's default).
struct CellStyle {
    QString numberFormat;  // empty = General
    QString fontName;      // empty = the view's default font
    double fontSize = 0;   // points; 0 = default
    bool bold = false;
    bool italic = false;
    bool underline = false;
    HorizontalAlignment horizontal = HorizontalAlignment::General;
    VerticalAlignment vertical = VerticalAlignment::Bottom;
    bool wrap = false;
    uint32_t textColour = 0;
    uint32_t fillColour = 0;
    uint8_t borders = 0;
    bool locked = true;

    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

size_t qHash(const CellStyle& style, size_t seed = 0);

// Which fields of a CellStyle a format command changes.
enum StyleField : uint32_t {
    kStyleNumberFormat = 1u << 0,
    kStyleFontName = 1u << 1,
    kStyleFontSize = 1u << 2,
    kStyleBold = 1u << 3,
    kStyleItalic = 1u << 4,
    kStyleUnderline = 1u << 5,
    kStyleHorizontal = 1u << 6,
    kStyleVertical = 1u << 7,
    kStyleWrap = 1u << 8,
    kStyleTextColour = 1u << 9,
    kStyleFillColour = 1u << 10,
    kStyleBorders = 1u << 11,
    kStyleLocked = 1u << 12,
    kStyleAll = 0x1FFFu,
};

// Copies the fields named in mask from source into target.
void mergeStyle(CellStyle& target, const CellStyle& source, uint32_t mask);

// Deduplicated styles; index 0 is the default style and cells refer to styles by index.
class StyleTable {
public:
    StyleTable();
    uint16_t intern(const CellStyle& style);
    const CellStyle& at(uint16_t index) const;
    size_t size() const { return m_styles.size(); }
    void clear();

private:
    std::vector<CellStyle> m_styles;
    QHash<CellStyle, uint16_t> m_index;
};

}  // namespace korvane::platform::grid
