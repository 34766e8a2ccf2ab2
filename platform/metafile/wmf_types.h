// wmf_types.h: Windows metafile record numbers, drawing objects and the primitive record.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_PLATFORM_METAFILE_WMF_TYPES_H
#define KORVANE_PLATFORM_METAFILE_WMF_TYPES_H

#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace korvane::platform::metafile {

// Record functions of the Windows metafile format.
namespace wmf {
inline constexpr uint16_t kEof = 0x0000;
inline constexpr uint16_t kSaveDc = 0x001E;
inline constexpr uint16_t kSetBkMode = 0x0102;
inline constexpr uint16_t kSetMapMode = 0x0103;
inline constexpr uint16_t kSetRop2 = 0x0104;
inline constexpr uint16_t kSetPolyFillMode = 0x0106;
inline constexpr uint16_t kRestoreDc = 0x0127;
inline constexpr uint16_t kSelectObject = 0x012D;
inline constexpr uint16_t kSetTextAlign = 0x012E;
inline constexpr uint16_t kDeleteObject = 0x01F0;
inline constexpr uint16_t kSetBkColor = 0x0201;
inline constexpr uint16_t kSetTextColor = 0x0209;
inline constexpr uint16_t kSetWindowOrg = 0x020B;
inline constexpr uint16_t kSetWindowExt = 0x020C;
inline constexpr uint16_t kLineTo = 0x0213;
inline constexpr uint16_t kMoveTo = 0x0214;
inline constexpr uint16_t kCreatePenIndirect = 0x02FA;
inline constexpr uint16_t kCreateFontIndirect = 0x02FB;
inline constexpr uint16_t kCreateBrushIndirect = 0x02FC;
inline constexpr uint16_t kPolygon = 0x0324;
inline constexpr uint16_t kPolyline = 0x0325;
inline constexpr uint16_t kIntersectClipRect = 0x0416;
inline constexpr uint16_t kEllipse = 0x0418;
inline constexpr uint16_t kRectangle = 0x041B;
inline constexpr uint16_t kTextOut = 0x0521;
inline constexpr uint16_t kPolyPolygon = 0x0538;
inline constexpr uint16_t kRoundRect = 0x061C;
inline constexpr uint16_t kArc = 0x0817;
inline constexpr uint16_t kPie = 0x081A;
inline constexpr uint16_t kChord = 0x0830;
inline constexpr uint16_t kExtTextOut = 0x0A32;

inline constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
inline constexpr int kMapModeAnisotropic = 8;

// Pen styles, brush styles and hatches.
inline constexpr uint16_t kPsSolid = 0, kPsDash = 1, kPsDot = 2, kPsDashDot = 3, kPsDashDotDot = 4,
                          kPsNull = 5, kPsInsideFrame = 6;
inline constexpr uint16_t kBsSolid = 0, kBsNull = 1, kBsHatched = 2;
inline constexpr uint16_t kHsHorizontal = 0, kHsVertical = 1, kHsFDiagonal = 2, kHsBDiagonal = 3,
                          kHsCross = 4, kHsDiagCross = 5;

// Text alignment flags.
inline constexpr uint16_t kTaLeft = 0, kTaRight = 2, kTaCenter = 6;
inline constexpr uint16_t kTaTop = 0, kTaBottom = 8, kTaBaseline = 24;
inline constexpr uint16_t kTaUpdateCp = 1;

inline constexpr uint16_t kTransparent = 1, kOpaque = 2;
}  // namespace wmf

// 0x00BBGGRR, as the format stores colours.
using WmfColor = uint32_t;
constexpr WmfColor wmfRgb(int r, int g, int b) {
    return static_cast<WmfColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

struct WmfPen {
    uint16_t style = wmf::kPsSolid;
    int16_t width = 0;  // logical units; 0 draws one device pixel
    WmfColor color = 0;
    bool operator==(const WmfPen&) const = default;
};

struct WmfBrush {
    uint16_t style = wmf::kBsSolid;
    WmfColor color = wmfRgb(255, 255, 255);
    uint16_t hatch = 0;
    bool operator==(const WmfBrush&) const = default;
};

struct WmfFont {
    QString faceName = QStringLiteral("Arial");
    int16_t height = -12;  // negative: character height, positive: cell height
    int16_t width = 0;
    int16_t escapement = 0;  // tenths of a degree, counter-clockwise
    int16_t orientation = 0;
    int16_t weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    uint8_t charSet = 0;
    bool operator==(const WmfFont&) const = default;
};

// What a drawing is made with: the selected objects and the device context's settings.
struct WmfDrawAttributes {
    WmfPen pen;
    WmfBrush brush;
    WmfFont font;
    WmfColor textColor = 0;
    WmfColor backgroundColor = wmfRgb(255, 255, 255);
    bool transparentBackground = false;
    uint16_t textAlign = 0;
    bool alternateFill = true;
    std::optional<QRect>
        clip;  // the intersected clip rectangle, logical units, inclusive-exclusive
    bool operator==(const WmfDrawAttributes&) const = default;
};

// One drawing operation with the drawing state it was made under. The recorder keeps the
// list of what it wrote; the player decodes the same list from the bytes.
struct WmfPrimitive : WmfDrawAttributes {
    enum class Kind {
        Line,
        Polyline,
        Polygon,
        Rectangle,
        RoundRect,
        Ellipse,
        Arc,
        Pie,
        Chord,
        Text
    };
    Kind kind = Kind::Line;
    // Line: from, to. Rectangle, Ellipse: top-left, bottom-right. Arc, Pie, Chord: the two box
    // corners, then start and end. RoundRect: corners, then (corner width, corner height).
    // Text: the reference point.
    std::vector<QPoint> points;
    QString text;
    bool operator==(const WmfPrimitive&) const = default;
};

// The state of a device context between records, as the recorder and the player track it.
struct WmfDrawState : WmfDrawAttributes {
    QPoint current;
};

// A primitive of the given kind, made with the given attributes.
inline WmfPrimitive makePrimitive(WmfPrimitive::Kind kind, std::vector<QPoint> points, QString text,
                                  const WmfDrawAttributes& attributes) {
    WmfPrimitive p;
    static_cast<WmfDrawAttributes&>(p) = attributes;
    p.kind = kind;
    p.points = std::move(points);
    p.text = std::move(text);
    return p;
}

}  // namespace korvane::platform::metafile

#endif  // KORVANE_PLATFORM_METAFILE_WMF_TYPES_H
