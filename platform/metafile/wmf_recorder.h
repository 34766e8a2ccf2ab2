// wmf_recorder.h: records drawing calls as a standard Windows metafile.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_PLATFORM_METAFILE_WMF_RECORDER_H
#define KORVANE_PLATFORM_METAFILE_WMF_RECORDER_H

#include <QByteArray>

#include "platform/metafile/wmf_types.h"

namespace korvane::platform::metafile {

// Draws into a memory metafile of logical size width x height (window origin 0,0, anisotropic
// mapping). Coordinates are logical units and are clamped to the 16-bit range of the format.
// Drawing objects are created when first needed after a change, selected, and the one they
// replace is deleted, so the file's object table never holds more than three objects.
class WmfRecorder {
public:
    WmfRecorder(int width, int height);

    void setPen(const WmfPen& pen);
    void setBrush(const WmfBrush& brush);
    void setFont(const WmfFont& font);
    void setTextColor(WmfColor color);
    void setBackgroundColor(WmfColor color);
    void setTransparentBackground(bool transparent);
    void setTextAlign(uint16_t flags);
    void setAlternateFill(bool alternate);  // false: winding fill

    void moveTo(int x, int y);
    void lineTo(int x, int y);
    void drawLine(int x1, int y1, int x2, int y2);
    void polyline(const std::vector<QPoint>& points);
    void polygon(const std::vector<QPoint>& points);
    void rectangle(int left, int top, int right, int bottom);
    void roundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
    void ellipse(int left, int top, int right, int bottom);
    void arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
    void pie(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
    void chord(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
               int yEnd);
    void textOut(int x, int y, const QString& text);  // Windows-1252; others become '?'
    void intersectClipRect(int left, int top, int right, int bottom);
    void saveDc();
    void restoreDc();

    int width() const { return width_; }
    int height() const { return height_; }

    // The metafile: header, records and the end record.
    QByteArray bytes() const;
    // What was drawn, in order, with the state of each primitive.
    const std::vector<WmfPrimitive>& primitives() const { return primitives_; }

private:
    enum Slot { PenSlot, BrushSlot, FontSlot };
    void record(uint16_t function, const std::vector<int16_t>& params);
    void recordRaw(uint16_t function, const QByteArray& params);
    void ensureObjects(bool pen, bool brush, bool font);
    void createObject(Slot slot);
    void add(WmfPrimitive::Kind kind, std::vector<QPoint> points, QString text = {});
    void boxRecord(uint16_t function, WmfPrimitive::Kind kind, int l, int t, int r, int b);
    void arcRecord(uint16_t function, WmfPrimitive::Kind kind, int l, int t, int r, int b, int xs,
                   int ys, int xe, int ye);

    int width_;
    int height_;
    QByteArray records_;
    uint32_t maxRecordWords_ = 0;
    WmfDrawState state_;
    std::vector<WmfDrawState> saved_;
    // Object table slot of the selected pen, brush and font; -1 when the default is selected.
    int selected_[3] = {-1, -1, -1};
    bool dirty_[3] = {true, true, true};
    std::vector<bool> tableUsed_;
    uint16_t maxObjects_ = 0;
    std::vector<WmfPrimitive> primitives_;
};

// The metafile with the 22-byte placeable header in front of it.
QByteArray placeableMetafile(const QByteArray& metafile, int16_t left, int16_t top, int16_t right,
                             int16_t bottom, uint16_t unitsPerInch);

}  // namespace korvane::platform::metafile

#endif  // KORVANE_PLATFORM_METAFILE_WMF_RECORDER_H
