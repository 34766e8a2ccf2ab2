// wmf_recorder.cpp: records drawing calls as a standard Windows metafile.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/metafile/wmf_recorder.h"

#include <algorithm>

#include "platform/metafile/windows1252.h"

namespace korvane::platform::metafile {

namespace {

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536 and
// throw the point to the opposite side. Primitives are built from the same clamped values as the
// records, so both describe one picture.
int16_t clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// Writes the low byte first whatever the host's byte order, so 0x0300 goes out as 00 03.
void putU16(QByteArray& out, uint16_t v) {
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8));
}

void putU32(QByteArray& out, uint32_t v) {
    putU16(out, static_cast<uint16_t>(v & 0xFFFF));
    putU16(out, static_cast<uint16_t>(v >> 16));
}

// Clamps up front so that polyline and polygon write and remember identical points.
std::vector<QPoint> clampPoints(const std::vector<QPoint>& pts) {
    std::vector<QPoint> out;
    out.reserve(pts.size());
    for (const QPoint& p : pts) out.emplace_back(clamp16(p.x()), clamp16(p.y()));
    return out;
}

}  // namespace

// The opening records put the player into the state that a default state_ describes: opaque
// background, text alignment 0 and alternate fill (mode 1). If a default in WmfDrawAttributes
// changes, the matching record here must change too, or the first primitives will disagree with
// the file.
WmfRecorder::WmfRecorder(int width, int height) : width_(width), height_(height) {
    record(wmf::kSetMapMode, {wmf::kMapModeAnisotropic});
    record(wmf::kSetWindowOrg, {0, 0});
    // The format stores a call's arguments last to first, so height precedes width. The coordinate
    // records below follow the same rule.
    record(wmf::kSetWindowExt, {clamp16(height), clamp16(width)});
    record(wmf::kSetBkMode, {static_cast<int16_t>(wmf::kOpaque)});
    record(wmf::kSetTextAlign, {0});
    record(wmf::kSetPolyFillMode, {1});
}

// Parameters are written in the order given, so callers must already have put them in file order.
// Negative values keep their two's complement bits: -1 becomes FF FF.
void WmfRecorder::record(uint16_t function, const std::vector<int16_t>& params) {
    QByteArray raw;
    for (int16_t p : params) putU16(raw, static_cast<uint16_t>(p));
    recordRaw(function, raw);
}

void WmfRecorder::recordRaw(uint16_t function, const QByteArray& params) {
    QByteArray p = params;
    // Record sizes are counted in 16-bit words, so an odd byte count has to be padded or every
    // later record would start off its boundary.
    if (p.size() % 2) p.append('\0');
    // The size includes its own two words and the function word. A moveTo with two parameters is
    // therefore 3 + 2 = 5 words.
    const uint32_t words = 3 + static_cast<uint32_t>(p.size() / 2);
    putU32(records_, words);
    putU16(records_, function);
    records_.append(p);
    maxRecordWords_ = std::max(maxRecordWords_, words);
}

// Writes nothing yet: the pen is only marked, and the next drawing call creates it. Several
// changes between two drawings thus cost one object, and setting an equal pen costs none. Brush
// and font work the same way.
void WmfRecorder::setPen(const WmfPen& pen) {
    if (pen == state_.pen) return;
    state_.pen = pen;
    dirty_[PenSlot] = true;
}

void WmfRecorder::setBrush(const WmfBrush& brush) {
    if (brush == state_.brush) return;
    state_.brush = brush;
    dirty_[BrushSlot] = true;
}

void WmfRecorder::setFont(const WmfFont& font) {
    if (font == state_.font) return;
    state_.font = font;
    dirty_[FontSlot] = true;
}

// Unlike pen, brush and font, colours and modes are not objects, so they are recorded at once,
// even when the value is unchanged.
void WmfRecorder::setTextColor(WmfColor color) {
    state_.textColor = color;
    // The low word goes first, which gives the same bytes as putU32: 0x00FF8040 is stored as 40 80
    // FF 00.
    record(wmf::kSetTextColor,
           {static_cast<int16_t>(color & 0xFFFF), static_cast<int16_t>(color >> 16)});
}

void WmfRecorder::setBackgroundColor(WmfColor color) {
    state_.backgroundColor = color;
    record(wmf::kSetBkColor,
           {static_cast<int16_t>(color & 0xFFFF), static_cast<int16_t>(color >> 16)});
}

void WmfRecorder::setTransparentBackground(bool transparent) {
    state_.transparentBackground = transparent;
    record(wmf::kSetBkMode, {static_cast<int16_t>(transparent ? wmf::kTransparent : wmf::kOpaque)});
}

void WmfRecorder::setTextAlign(uint16_t flags) {
    state_.textAlign = flags;
    record(wmf::kSetTextAlign, {static_cast<int16_t>(flags)});
}

void WmfRecorder::setAlternateFill(bool alternate) {
    state_.alternateFill = alternate;
    record(wmf::kSetPolyFillMode, {static_cast<int16_t>(alternate ? 1 : 2)});
}

// Writes the create record, works out which table index a player will give the new object, selects
// that index and then deletes the predecessor. The format never states the index, so tableUsed_
// has to mirror the player's allocation exactly; a create or delete record written elsewhere would
// make later selections hit the wrong object.
void WmfRecorder::createObject(Slot slot) {
    QByteArray p;
    uint16_t function = 0;
    switch (slot) {
        case PenSlot:
            function = wmf::kCreatePenIndirect;
            putU16(p, state_.pen.style);
            putU16(p, static_cast<uint16_t>(state_.pen.width));
            // The width is stored as a point, and this is its unused y half.
            putU16(p, 0);
            putU32(p, state_.pen.color);
            break;
        case BrushSlot:
            function = wmf::kCreateBrushIndirect;
            putU16(p, state_.brush.style);
            putU32(p, state_.brush.color);
            putU16(p, state_.brush.hatch);
            break;
        case FontSlot: {
            function = wmf::kCreateFontIndirect;
            const WmfFont& f = state_.font;
            for (int16_t v : {f.height, f.width, f.escapement, f.orientation, f.weight})
                putU16(p, static_cast<uint16_t>(v));
            p.append(static_cast<char>(f.italic ? 1 : 0));
            p.append(static_cast<char>(f.underline ? 1 : 0));
            p.append(static_cast<char>(f.strikeOut ? 1 : 0));
            p.append(static_cast<char>(f.charSet));
            p.append(QByteArray(4, '\0'));  // precisions, quality, pitch and family: defaults
            // Cutting at 31 bytes leaves room for at least one terminating zero in the fixed
            // 32-byte field. "Arial" takes 5 bytes and 27 zeros.
            QByteArray face = toWindows1252(f.faceName).left(31);
            face.append(QByteArray(32 - face.size(), '\0'));
            p.append(face);
            break;
        }
    }
    recordRaw(function, p);
    // A new object takes the lowest free slot of the object table.
    size_t index = 0;
    while (index < tableUsed_.size() && tableUsed_[index]) ++index;
    if (index == tableUsed_.size()) tableUsed_.push_back(false);
    tableUsed_[index] = true;
    // Keeps the table's peak size for the file header. Pen, brush and font first take 0, 1 and 2;
    // a changed pen takes 3 because 0 is still occupied, then frees 0, so the peak is 4 and the
    // next new object reuses 0.
    maxObjects_ = std::max<uint16_t>(maxObjects_, static_cast<uint16_t>(tableUsed_.size()));
    record(wmf::kSelectObject, {static_cast<int16_t>(index)});
    // The old object goes only after its replacement is selected, since an object must not be
    // deleted while the device context is using it. On first use the old index is -1 and there is
    // nothing to delete.
    const int old = selected_[slot];
    if (old >= 0) {
        record(wmf::kDeleteObject, {static_cast<int16_t>(old)});
        tableUsed_[old] = false;
    }
    selected_[slot] = static_cast<int>(index);
    dirty_[slot] = false;
}

// The order of these checks decides the table indices when several objects are due. It must run
// before the drawing record is written, because a selection affects only the records after it.
void WmfRecorder::ensureObjects(bool pen, bool brush, bool font) {
    if (pen && dirty_[PenSlot]) createObject(PenSlot);
    if (brush && dirty_[BrushSlot]) createObject(BrushSlot);
    if (font && dirty_[FontSlot]) createObject(FontSlot);
}

// Copies the attributes as they are now, so later setter calls leave earlier primitives alone. The
// current position is not part of the copy.
void WmfRecorder::add(WmfPrimitive::Kind kind, std::vector<QPoint> points, QString text) {
    primitives_.push_back(makePrimitive(kind, std::move(points), std::move(text), state_));
}

// Adds no primitive; the point only becomes the start of the next lineTo.
void WmfRecorder::moveTo(int x, int y) {
    state_.current = QPoint(clamp16(x), clamp16(y));
    record(wmf::kMoveTo, {clamp16(y), clamp16(x)});
}

void WmfRecorder::lineTo(int x, int y) {
    // Every primitive is drawn with all three objects selected, so what a player sees selected
    // is exactly the state kept with the primitive.
    ensureObjects(true, true, true);
    const QPoint to(clamp16(x), clamp16(y));
    record(wmf::kLineTo, {clamp16(y), clamp16(x)});
    add(WmfPrimitive::Kind::Line, {state_.current, to});
    // Moved only after add has used the old position as the start, so consecutive calls form a
    // connected path.
    state_.current = to;
}

void WmfRecorder::drawLine(int x1, int y1, int x2, int y2) {
    moveTo(x1, y1);
    lineTo(x2, y2);
}

void WmfRecorder::polyline(const std::vector<QPoint>& points) {
    if (points.empty()) return;
    ensureObjects(true, true, true);
    const auto pts = clampPoints(points);
    const size_t n = std::min<size_t>(pts.size(), 16000);  // a record's size limit
    // The count leads the record, followed by x, y pairs in natural order rather than reversed.
    // With n at most 16000 it fits a signed word.
    std::vector<int16_t> params{static_cast<int16_t>(n)};
    for (size_t i = 0; i < n; ++i) {
        params.push_back(static_cast<int16_t>(pts[i].x()));
        params.push_back(static_cast<int16_t>(pts[i].y()));
    }
    record(wmf::kPolyline, params);
    add(WmfPrimitive::Kind::Polyline, std::vector<QPoint>(pts.begin(), pts.begin() + n));
}

void WmfRecorder::polygon(const std::vector<QPoint>& points) {
    if (points.empty()) return;
    ensureObjects(true, true, true);
    const auto pts = clampPoints(points);
    const size_t n = std::min<size_t>(pts.size(), 16000);
    std::vector<int16_t> params{static_cast<int16_t>(n)};
    for (size_t i = 0; i < n; ++i) {
        params.push_back(static_cast<int16_t>(pts[i].x()));
        params.push_back(static_cast<int16_t>(pts[i].y()));
    }
    record(wmf::kPolygon, params);
    add(WmfPrimitive::Kind::Polygon, std::vector<QPoint>(pts.begin(), pts.begin() + n));
}

// Shared by rectangle and ellipse. A box of 10, 20, 110, 70 is written as 70, 110, 20, 10, while
// the primitive keeps (10, 20) and (110, 70).
void WmfRecorder::boxRecord(uint16_t function, WmfPrimitive::Kind kind, int l, int t, int r,
                            int b) {
    ensureObjects(true, true, true);
    record(function, {clamp16(b), clamp16(r), clamp16(t), clamp16(l)});
    add(kind, {QPoint(clamp16(l), clamp16(t)), QPoint(clamp16(r), clamp16(b))});
}

void WmfRecorder::rectangle(int left, int top, int right, int bottom) {
    boxRecord(wmf::kRectangle, WmfPrimitive::Kind::Rectangle, left, top, right, bottom);
}

void WmfRecorder::ellipse(int left, int top, int right, int bottom) {
    boxRecord(wmf::kEllipse, WmfPrimitive::Kind::Ellipse, left, top, right, bottom);
}

void WmfRecorder::roundRect(int left, int top, int right, int bottom, int cw, int ch) {
    ensureObjects(true, true, true);
    record(wmf::kRoundRect, {clamp16(ch), clamp16(cw), clamp16(bottom), clamp16(right),
                             clamp16(top), clamp16(left)});
    add(WmfPrimitive::Kind::RoundRect,
        {QPoint(clamp16(left), clamp16(top)), QPoint(clamp16(right), clamp16(bottom)),
         QPoint(clamp16(cw), clamp16(ch))});
}

// Shared by arc, pie and chord, whose records differ only in the function number. The end point
// comes first in the file and the box's left edge last.
void WmfRecorder::arcRecord(uint16_t function, WmfPrimitive::Kind kind, int l, int t, int r, int b,
                            int xs, int ys, int xe, int ye) {
    ensureObjects(true, true, true);
    record(function, {clamp16(ye), clamp16(xe), clamp16(ys), clamp16(xs), clamp16(b), clamp16(r),
                      clamp16(t), clamp16(l)});
    add(kind, {QPoint(clamp16(l), clamp16(t)), QPoint(clamp16(r), clamp16(b)),
               QPoint(clamp16(xs), clamp16(ys)), QPoint(clamp16(xe), clamp16(ye))});
}

void WmfRecorder::arc(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    arcRecord(wmf::kArc, WmfPrimitive::Kind::Arc, l, t, r, b, xs, ys, xe, ye);
}

void WmfRecorder::pie(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    arcRecord(wmf::kPie, WmfPrimitive::Kind::Pie, l, t, r, b, xs, ys, xe, ye);
}

void WmfRecorder::chord(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    arcRecord(wmf::kChord, WmfPrimitive::Kind::Chord, l, t, r, b, xs, ys, xe, ye);
}

void WmfRecorder::textOut(int x, int y, const QString& text) {
    ensureObjects(true, true, true);
    // The cut is made on the encoded bytes, so the count written below always matches the text
    // that follows it.
    const QByteArray bytes = toWindows1252(text).left(8000);
    QByteArray p;
    putU16(p, static_cast<uint16_t>(bytes.size()));
    p.append(bytes);
    // The padding must come here, before the coordinates, because y and x start on a word
    // boundary. The count excludes the pad byte: "abc" is stored with count 3 and 4 bytes.
    if (p.size() % 2) p.append('\0');
    putU16(p, static_cast<uint16_t>(clamp16(y)));
    putU16(p, static_cast<uint16_t>(clamp16(x)));
    recordRaw(wmf::kTextOut, p);
    // Decoding the written bytes again makes the primitive hold the text as the file has it,
    // including any replaced or cut characters.
    add(WmfPrimitive::Kind::Text, {QPoint(clamp16(x), clamp16(y))}, fromWindows1252(bytes));
}

void WmfRecorder::intersectClipRect(int left, int top, int right, int bottom) {
    const int l = clamp16(left), t = clamp16(top), r = clamp16(right), b = clamp16(bottom);
    record(wmf::kIntersectClipRect, {static_cast<int16_t>(b), static_cast<int16_t>(r),
                                     static_cast<int16_t>(t), static_cast<int16_t>(l)});
    // Reversed edges give a zero extent instead of a negative one. Clips only shrink: 0, 0, 100,
    // 50 followed by 50, 20, 200, 80 leaves 50, 20 to 100, 50. Only restoreDc can widen the clip
    // again.
    const QRect rect(l, t, std::max(0, r - l), std::max(0, b - t));
    state_.clip = state_.clip ? state_.clip->intersected(rect) : rect;
}

void WmfRecorder::saveDc() {
    record(wmf::kSaveDc, {});
    saved_.push_back(state_);
}

// A call without a matching saveDc is ignored and writes no record. The parameter -1 means the
// most recent save, which matches popping one entry of saved_; the current position and clip come
// back with it.
void WmfRecorder::restoreDc() {
    if (saved_.empty()) return;
    record(wmf::kRestoreDc, {-1});
    state_ = saved_.back();
    saved_.pop_back();
    // The device context now holds the objects selected at the save; select ours anew.
    dirty_[PenSlot] = dirty_[BrushSlot] = dirty_[FontSlot] = true;
}

// Builds the file afresh and leaves records_ without an end record, so drawing may continue and
// bytes may be called again.
QByteArray WmfRecorder::bytes() const {
    QByteArray eof;
    putU32(eof, 3);
    putU16(eof, wmf::kEof);
    // Sizes are in words: 9 for the header, then the records and the 3-word end record. With
    // nothing drawn, the constructor's records take 26 words, so the total is 38 words, or 76
    // bytes.
    const uint32_t totalWords = 9 + static_cast<uint32_t>((records_.size() + eof.size()) / 2);
    QByteArray out;
    out.reserve(18 + records_.size() + eof.size());
    putU16(out, 1);       // memory metafile
    putU16(out, 9);       // header size in words
    putU16(out, 0x0300);  // version
    putU32(out, totalWords);
    putU16(out, maxObjects_);
    // The end record is not counted in maxRecordWords_, so its 3 words set the minimum.
    putU32(out, std::max<uint32_t>(maxRecordWords_, 3));
    putU16(out, 0);
    out.append(records_);
    out.append(eof);
    return out;
}

QByteArray placeableMetafile(const QByteArray& metafile, int16_t left, int16_t top, int16_t right,
                             int16_t bottom, uint16_t unitsPerInch) {
    QByteArray out;
    putU32(out, wmf::kPlaceableKey);
    putU16(out, 0);
    putU16(out, static_cast<uint16_t>(left));
    putU16(out, static_cast<uint16_t>(top));
    putU16(out, static_cast<uint16_t>(right));
    putU16(out, static_cast<uint16_t>(bottom));
    putU16(out, unitsPerInch);
    putU32(out, 0);
    // The checksum is the XOR of the ten words before it, so all 20 bytes must be in place first.
    // The casts to unsigned char stop bytes from 0x80 up from being sign-extended into the high
    // half.
    uint16_t checksum = 0;
    for (int i = 0; i < 20; i += 2)
        checksum ^= static_cast<uint16_t>(static_cast<unsigned char>(out[i]) |
                                          (static_cast<unsigned char>(out[i + 1]) << 8));
    putU16(out, checksum);
    out.append(metafile);
    return out;
}

}  // namespace korvane::platform::metafile
