// wmf_player.cpp: reads Windows metafile bytes and plays them on a QPainter.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/metafile/wmf_player.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

#include "platform/metafile/windows1252.h"

namespace korvane::platform::metafile {

namespace {

class Reader {
public:
    Reader(const char* data, qsizetype size) : data_(data), size_(size) {}
    bool has(qsizetype offset, qsizetype n) const {
        return offset >= 0 && n >= 0 && offset <= size_ && n <= size_ - offset;
    }
    uint16_t u16(qsizetype o) const {
        return static_cast<uint16_t>(static_cast<unsigned char>(data_[o]) |
                                     (static_cast<unsigned char>(data_[o + 1]) << 8));
    }
    int16_t i16(qsizetype o) const { return static_cast<int16_t>(u16(o)); }
    uint32_t u32(qsizetype o) const { return u16(o) | (static_cast<uint32_t>(u16(o + 2)) << 16); }
    const char* at(qsizetype o) const { return data_ + o; }

private:
    const char* data_;
    qsizetype size_;
};

struct OtherObject {};
using GdiObject = std::variant<std::monostate, WmfPen, WmfBrush, WmfFont, OtherObject>;

bool isCreateRecord(uint16_t f) {
    // Every record that puts an object into the table, supported or not, takes a slot.
    return f == wmf::kCreatePenIndirect || f == wmf::kCreateBrushIndirect ||
           f == wmf::kCreateFontIndirect || f == 0x00F7 /* palette */ ||
           f == 0x01F9 /* pattern brush */ || f == 0x0142 /* DIB pattern brush */ ||
           f == 0x06FF /* region */;
}

QColor toQColor(WmfColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

double angleOf(const QRectF& box, QPointF p) {
    const QPointF c = box.center();
    const double rx = std::max(box.width() / 2, 1e-9), ry = std::max(box.height() / 2, 1e-9);
    // Screen y grows downwards, the angles of QPainter count counter-clockwise.
    return std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx) * 180.0 / M_PI;
}

}  // namespace

QSize WmfPicture::sizeHiMetric() const {
    if (!placeable_ || unitsPerInch_ <= 0) return {};
    return QSize(static_cast<int>(std::lround(bounds_.width() * 2540.0 / unitsPerInch_)),
                 static_cast<int>(std::lround(bounds_.height() * 2540.0 / unitsPerInch_)));
}

WmfPicture WmfPicture::fromBytes(const QByteArray& bytes) {
    WmfPicture pic;
    const Reader r(bytes.constData(), bytes.size());
    qsizetype pos = 0;
    if (r.has(0, 4) && r.u32(0) == wmf::kPlaceableKey) {
        if (!r.has(0, 22)) {
            pic.error_ = QStringLiteral("truncated placeable header");
            return pic;
        }
        pic.placeable_ = true;
        const int l = r.i16(6), t = r.i16(8), rt = r.i16(10), b = r.i16(12);
        pic.bounds_ = QRect(l, t, rt - l, b - t);
        pic.unitsPerInch_ = r.u16(14);
        pos = 22;
    }
    if (!r.has(pos, 18)) {
        pic.error_ = QStringLiteral("truncated metafile header");
        return pic;
    }
    const uint16_t type = r.u16(pos), headerWords = r.u16(pos + 2), version = r.u16(pos + 4);
    if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x0100 && version != 0x0300)) {
        pic.error_ = QStringLiteral("not a Windows metafile");
        return pic;
    }
    pos += 18;

    WmfDrawState st;
    std::vector<WmfDrawState> saved;
    std::vector<GdiObject> table;
    std::optional<QPoint> windowOrg, windowExt;

    auto add = [&](WmfPrimitive::Kind kind, std::vector<QPoint> pts, QString text = {}) {
        pic.primitives_.push_back(makePrimitive(kind, std::move(pts), std::move(text), st));
    };

    bool sawEof = false;
    while (r.has(pos, 6)) {
        const uint32_t words = r.u32(pos);
        const uint16_t fn = r.u16(pos + 4);
        if (words < 3 || !r.has(pos, static_cast<qsizetype>(words) * 2)) {
            pic.error_ = QStringLiteral("damaged record at byte %1").arg(pos);
            break;
        }
        const qsizetype ps = pos + 6;                                // parameters
        const qsizetype pn = static_cast<qsizetype>(words) * 2 - 6;  // their byte count
        pos += static_cast<qsizetype>(words) * 2;
        auto param = [&](int i) -> int16_t { return 2 * i + 2 <= pn ? r.i16(ps + 2 * i) : 0; };
        auto color = [&](int i) -> WmfColor {
            return 2 * i + 4 <= pn ? (r.u32(ps + 2 * i) & 0x00FFFFFF) : 0;
        };
        if (fn == wmf::kEof) {
            sawEof = true;
            break;
        }
        if (isCreateRecord(fn)) {
            GdiObject obj = OtherObject{};
            if (fn == wmf::kCreatePenIndirect) {
                WmfPen pen;
                pen.style = static_cast<uint16_t>(param(0));
                pen.width = param(1);
                pen.color = color(3);
                obj = pen;
            } else if (fn == wmf::kCreateBrushIndirect) {
                WmfBrush brush;
                brush.style = static_cast<uint16_t>(param(0));
                brush.color = color(1);
                brush.hatch = static_cast<uint16_t>(param(3));
                obj = brush;
            } else if (fn == wmf::kCreateFontIndirect) {
                WmfFont f;
                f.height = param(0);
                f.width = param(1);
                f.escapement = param(2);
                f.orientation = param(3);
                f.weight = param(4);
                auto byte = [&](int o) {
                    return o < pn ? static_cast<unsigned char>(*r.at(ps + o)) : 0;
                };
                f.italic = byte(10) != 0;
                f.underline = byte(11) != 0;
                f.strikeOut = byte(12) != 0;
                f.charSet = byte(13);
                QByteArray face;
                for (qsizetype o = 18; o < pn && o < 18 + 32; ++o) {
                    const char c = *r.at(ps + o);
                    if (c == '\0') break;
                    face.append(c);
                }
                f.faceName = fromWindows1252(face);
                obj = f;
            }
            size_t slot = 0;
            while (slot < table.size() && !std::holds_alternative<std::monostate>(table[slot]))
                ++slot;
            if (slot == table.size()) {
                if (table.size() >= 65535) continue;
                table.emplace_back();
            }
            table[slot] = obj;
            continue;
        }
        switch (fn) {
            case wmf::kSelectObject: {
                const auto idx = static_cast<uint16_t>(param(0));
                if (idx < table.size()) {
                    if (auto* p = std::get_if<WmfPen>(&table[idx])) st.pen = *p;
                    if (auto* b = std::get_if<WmfBrush>(&table[idx])) st.brush = *b;
                    if (auto* f = std::get_if<WmfFont>(&table[idx])) st.font = *f;
                }
                break;
            }
            case wmf::kDeleteObject: {
                const auto idx = static_cast<uint16_t>(param(0));
                if (idx < table.size()) table[idx] = std::monostate{};
                break;
            }
            case wmf::kSetTextColor:
                st.textColor = color(0);
                break;
            case wmf::kSetBkColor:
                st.backgroundColor = color(0);
                break;
            case wmf::kSetBkMode:
                st.transparentBackground = param(0) == wmf::kTransparent;
                break;
            case wmf::kSetTextAlign:
                st.textAlign = static_cast<uint16_t>(param(0));
                break;
            case wmf::kSetPolyFillMode:
                st.alternateFill = param(0) != 2;
                break;
            case wmf::kSetWindowOrg:
                windowOrg = QPoint(param(1), param(0));
                break;
            case wmf::kSetWindowExt:
                windowExt = QPoint(param(1), param(0));
                break;
            case wmf::kSaveDc:
                if (saved.size() < 1000) saved.push_back(st);
                break;
            case wmf::kRestoreDc: {
                // A negative argument counts back from the latest save.
                const int n = param(0);
                if (n < 0 && static_cast<size_t>(-n) <= saved.size()) {
                    saved.resize(saved.size() + n + 1);
                    st = saved.back();
                    saved.pop_back();
                }
                break;
            }
            case wmf::kIntersectClipRect: {
                const int b = param(0), rt = param(1), t = param(2), l = param(3);
                const QRect rect(l, t, std::max(0, rt - l), std::max(0, b - t));
                st.clip = st.clip ? st.clip->intersected(rect) : rect;
                break;
            }
            case wmf::kMoveTo:
                st.current = QPoint(param(1), param(0));
                break;
            case wmf::kLineTo: {
                const QPoint to(param(1), param(0));
                add(WmfPrimitive::Kind::Line, {st.current, to});
                st.current = to;
                break;
            }
            case wmf::kPolyline:
            case wmf::kPolygon: {
                const int n = static_cast<uint16_t>(param(0));
                if (2 + 4 * static_cast<qsizetype>(n) > pn) break;
                std::vector<QPoint> pts;
                pts.reserve(n);
                for (int i = 0; i < n; ++i) pts.emplace_back(param(1 + 2 * i), param(2 + 2 * i));
                add(fn == wmf::kPolygon ? WmfPrimitive::Kind::Polygon
                                        : WmfPrimitive::Kind::Polyline,
                    std::move(pts));
                break;
            }
            case wmf::kPolyPolygon: {
                const int polys = static_cast<uint16_t>(param(0));
                if (2 + 2 * static_cast<qsizetype>(polys) > pn) break;
                qsizetype total = 0;
                for (int i = 0; i < polys; ++i) total += static_cast<uint16_t>(param(1 + i));
                if (2 + 2 * polys + 4 * total > pn) break;
                int at = 1 + polys;
                for (int i = 0; i < polys; ++i) {
                    const int n = static_cast<uint16_t>(param(1 + i));
                    std::vector<QPoint> pts;
                    for (int k = 0; k < n; ++k, at += 2) pts.emplace_back(param(at), param(at + 1));
                    add(WmfPrimitive::Kind::Polygon, std::move(pts));
                }
                break;
            }
            case wmf::kRectangle:
            case wmf::kEllipse:
                add(fn == wmf::kRectangle ? WmfPrimitive::Kind::Rectangle
                                          : WmfPrimitive::Kind::Ellipse,
                    {QPoint(param(3), param(2)), QPoint(param(1), param(0))});
                break;
            case wmf::kRoundRect:
                add(WmfPrimitive::Kind::RoundRect,
                    {QPoint(param(5), param(4)), QPoint(param(3), param(2)),
                     QPoint(param(1), param(0))});
                break;
            case wmf::kArc:
            case wmf::kPie:
            case wmf::kChord: {
                const auto kind = fn == wmf::kArc   ? WmfPrimitive::Kind::Arc
                                  : fn == wmf::kPie ? WmfPrimitive::Kind::Pie
                                                    : WmfPrimitive::Kind::Chord;
                add(kind, {QPoint(param(7), param(6)), QPoint(param(5), param(4)),
                           QPoint(param(3), param(2)), QPoint(param(1), param(0))});
                break;
            }
            case wmf::kTextOut: {
                const int len = static_cast<uint16_t>(param(0));
                const qsizetype padded = len + (len & 1);
                if (2 + padded + 4 > pn) break;
                const QByteArray text(r.at(ps + 2), len);
                const int y = r.i16(ps + 2 + padded), x = r.i16(ps + 4 + padded);
                add(WmfPrimitive::Kind::Text, {QPoint(x, y)}, fromWindows1252(text));
                break;
            }
            case wmf::kExtTextOut: {
                const int y = param(0), x = param(1), len = static_cast<uint16_t>(param(2));
                const uint16_t opts = static_cast<uint16_t>(param(3));
                qsizetype at = 8 + ((opts & 0x0006) ? 8 : 0);
                if (at + len > pn) break;
                add(WmfPrimitive::Kind::Text, {QPoint(x, y)},
                    fromWindows1252(QByteArray(r.at(ps + at), len)));
                break;
            }
            default:
                break;  // records without a drawing effect here are skipped
        }
    }
    if (pic.error_.isEmpty() && !sawEof && pos < bytes.size())
        pic.error_ = QStringLiteral("truncated metafile");

    if (!pic.placeable_) {
        if (windowExt && windowExt->x() != 0 && windowExt->y() != 0) {
            const QPoint org = windowOrg.value_or(QPoint());
            pic.bounds_ = QRect(org.x(), org.y(), windowExt->x(), windowExt->y());
        } else {
            QRect box;
            for (const auto& p : pic.primitives_)
                for (const QPoint& q : p.points) box = box.united(QRect(q, QSize(1, 1)));
            pic.bounds_ = box;
        }
    }
    return pic;
}

void WmfPicture::play(QPainter& painter, const QRectF& target) const {
    if (bounds_.width() == 0 || bounds_.height() == 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.translate(target.topLeft());
    painter.scale(target.width() / bounds_.width(), target.height() / bounds_.height());
    painter.translate(-bounds_.left(), -bounds_.top());
    // Nothing of the picture reaches past its own bounds, whatever its records hold, and a clip
    // the caller set stays in force.
    painter.setClipRect(bounds_, Qt::IntersectClip);
    const QRegion base = painter.clipRegion();

    std::optional<QRect> clip;
    for (const WmfPrimitive& p : primitives_) {
        if (p.clip != clip) {
            painter.setClipRegion(p.clip ? base.intersected(*p.clip) : base);
            clip = p.clip;
        }

        QPen pen;
        switch (p.pen.style & 0x0F) {
            case wmf::kPsNull:
                pen = Qt::NoPen;
                break;
            case wmf::kPsDash:
                pen.setStyle(Qt::DashLine);
                break;
            case wmf::kPsDot:
                pen.setStyle(Qt::DotLine);
                break;
            case wmf::kPsDashDot:
                pen.setStyle(Qt::DashDotLine);
                break;
            case wmf::kPsDashDotDot:
                pen.setStyle(Qt::DashDotDotLine);
                break;
            default:
                pen.setStyle(Qt::SolidLine);
                break;
        }
        if (pen.style() != Qt::NoPen) {
            pen.setColor(toQColor(p.pen.color));
            pen.setWidthF(p.pen.width <= 1 ? 0.0 : p.pen.width);  // 0: one device pixel
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
        }
        painter.setPen(pen);

        QBrush brush(Qt::NoBrush);
        if (p.brush.style == wmf::kBsSolid) {
            brush = QBrush(toQColor(p.brush.color));
        } else if (p.brush.style == wmf::kBsHatched) {
            static constexpr Qt::BrushStyle kHatch[] = {Qt::HorPattern,   Qt::VerPattern,
                                                        Qt::FDiagPattern, Qt::BDiagPattern,
                                                        Qt::CrossPattern, Qt::DiagCrossPattern};
            brush = QBrush(toQColor(p.brush.color), kHatch[std::min<int>(p.brush.hatch, 5)]);
            // Hatch brushes keep their pattern size on the device.
            brush.setTransform(painter.worldTransform().inverted());
        }
        painter.setBrush(brush);
        painter.setBackgroundMode(p.transparentBackground ? Qt::TransparentMode : Qt::OpaqueMode);
        painter.setBackground(toQColor(p.backgroundColor));

        const auto& pts = p.points;
        auto box = [&]() { return QRectF(QPointF(pts[0]), QPointF(pts[1])).normalized(); };
        switch (p.kind) {
            case WmfPrimitive::Kind::Line:
                if (pts.size() == 2) painter.drawLine(pts[0], pts[1]);
                break;
            case WmfPrimitive::Kind::Polyline:
                painter.drawPolyline(pts.data(), static_cast<int>(pts.size()));
                break;
            case WmfPrimitive::Kind::Polygon:
                painter.drawPolygon(pts.data(), static_cast<int>(pts.size()),
                                    p.alternateFill ? Qt::OddEvenFill : Qt::WindingFill);
                break;
            case WmfPrimitive::Kind::Rectangle:
                if (pts.size() == 2) painter.drawRect(box());
                break;
            case WmfPrimitive::Kind::Ellipse:
                if (pts.size() == 2) painter.drawEllipse(box());
                break;
            case WmfPrimitive::Kind::RoundRect:
                if (pts.size() == 3)
                    painter.drawRoundedRect(box(), pts[2].x() / 2.0, pts[2].y() / 2.0);
                break;
            case WmfPrimitive::Kind::Arc:
            case WmfPrimitive::Kind::Pie:
            case WmfPrimitive::Kind::Chord: {
                if (pts.size() != 4) break;
                const QRectF b = box();
                const double a0 = angleOf(b, pts[2]), a1 = angleOf(b, pts[3]);
                double span = a1 - a0;
                while (span <= 0)
                    span += 360;  // arcs run counter-clockwise; equal points: a full turn
                const int s16 = static_cast<int>(std::lround(a0 * 16)),
                          n16 = static_cast<int>(std::lround(span * 16));
                if (p.kind == WmfPrimitive::Kind::Arc)
                    painter.drawArc(b, s16, n16);
                else if (p.kind == WmfPrimitive::Kind::Pie)
                    painter.drawPie(b, s16, n16);
                else
                    painter.drawChord(b, s16, n16);
                break;
            }
            case WmfPrimitive::Kind::Text: {
                if (pts.empty() || p.text.isEmpty()) break;
                QFont font(p.font.faceName);
                // A negative height is the character height, a positive one the cell height.
                const int h = p.font.height < 0
                                  ? -p.font.height
                                  : static_cast<int>(std::lround(p.font.height * 0.82));
                font.setPixelSize(std::max(1, h == 0 ? 12 : h));
                const int weight =
                    p.font.weight <= 0 ? 400 : std::clamp<int>(p.font.weight, 100, 900);
                font.setWeight(static_cast<QFont::Weight>(weight));
                font.setItalic(p.font.italic);
                font.setUnderline(p.font.underline);
                font.setStrikeOut(p.font.strikeOut);
                painter.setFont(font);
                const QFontMetricsF fm(font);
                const double w = fm.horizontalAdvance(p.text);
                double dx = 0, dy = 0;
                const uint16_t hAlign = p.textAlign & 0x0006, vAlign = p.textAlign & 0x0018;
                if (hAlign == wmf::kTaCenter)
                    dx = -w / 2;
                else if (hAlign == wmf::kTaRight)
                    dx = -w;
                if (vAlign == wmf::kTaBaseline)
                    dy = 0;
                else if (vAlign == wmf::kTaBottom)
                    dy = -fm.descent();
                else
                    dy = fm.ascent();
                painter.save();
                painter.translate(pts[0]);
                if (p.font.escapement != 0) painter.rotate(-p.font.escapement / 10.0);
                if (!p.transparentBackground)
                    painter.fillRect(QRectF(dx, dy - fm.ascent(), w, fm.height()),
                                     toQColor(p.backgroundColor));
                painter.setPen(toQColor(p.textColor));
                painter.drawText(QPointF(dx, dy), p.text);
                painter.restore();
                break;
            }
        }
    }
    painter.restore();
}

}  // namespace korvane::platform::metafile
