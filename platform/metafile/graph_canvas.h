// graph_canvas.h: the drawing surface of the graph kit and its two backends: the Windows
// metafile recorder and a recording surface that keeps every primitive for tests.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "platform/metafile/wmf_recorder.h"
#include "platform/metafile/wmf_types.h"

namespace korvane::platform::metafile {

// A device context in metafile coordinates (y downwards). Every coordinate handed in already
// lies in the 16-bit range of the format.
class GraphCanvas {
public:
    virtual ~GraphCanvas() = default;

    virtual void setPen(const WmfPen& pen) = 0;
    virtual void setBrush(const WmfBrush& brush) = 0;
    virtual void setFont(const WmfFont& font) = 0;
    virtual void setTextColor(WmfColor color) = 0;
    virtual void setTextAlign(uint16_t flags) = 0;
    virtual WmfBrush brush() const = 0;

    virtual void moveTo(int x, int y) = 0;
    virtual void lineTo(int x, int y) = 0;
    virtual void polygon(const std::vector<QPoint>& points) = 0;
    virtual void ellipse(int left, int top, int right, int bottom) = 0;
    virtual void textOut(int x, int y, const QString& text) = 0;
    // One open line through the points; where the current position stands afterwards is not
    // defined. A canvas without its own polyline draws the segments.
    virtual void polyline(const std::vector<QPoint>& points) {
        if (points.size() < 2) return;
        moveTo(points[0].x(), points[0].y());
        for (size_t i = 1; i < points.size(); ++i) lineTo(points[i].x(), points[i].y());
    }

    // Completes the drawing; false when the result could not be kept.
    virtual bool finish() = 0;
};

// Draws into a standard metafile that finish() writes to a file.
class WmfGraphCanvas final : public GraphCanvas {
public:
    WmfGraphCanvas(const QString& path, int width, int height);

    // False when the file could not be created.
    bool created() const { return created_; }
    const platform::metafile::WmfRecorder& recorder() const { return recorder_; }

    void setPen(const WmfPen& pen) override { recorder_.setPen(pen); }
    void setBrush(const WmfBrush& brush) override;
    void setFont(const WmfFont& font) override { recorder_.setFont(font); }
    void setTextColor(WmfColor color) override { recorder_.setTextColor(color); }
    void setTextAlign(uint16_t flags) override { recorder_.setTextAlign(flags); }
    WmfBrush brush() const override { return brush_; }
    void moveTo(int x, int y) override { recorder_.moveTo(x, y); }
    void lineTo(int x, int y) override { recorder_.lineTo(x, y); }
    void polygon(const std::vector<QPoint>& points) override { recorder_.polygon(points); }
    void ellipse(int l, int t, int r, int b) override { recorder_.ellipse(l, t, r, b); }
    void textOut(int x, int y, const QString& text) override { recorder_.textOut(x, y, text); }
    void polyline(const std::vector<QPoint>& points) override;
    bool finish() override;

private:
    QString path_;
    bool created_ = false;
    platform::metafile::WmfRecorder recorder_;
    WmfBrush brush_;
};

// Keeps every primitive with the drawing state it was made under, in metafile coordinates.
class RecordingGraphCanvas final : public GraphCanvas {
public:
    RecordingGraphCanvas(int width, int height) : width_(width), height_(height) {}

    int width() const { return width_; }
    int height() const { return height_; }
    bool finished() const { return finished_; }
    const std::vector<WmfPrimitive>& primitives() const { return primitives_; }
    // Every font and pen selected, in order (a repeated selection counts again).
    const std::vector<WmfFont>& fontSelections() const { return fonts_; }
    const std::vector<WmfPen>& penSelections() const { return pens_; }

    void setPen(const WmfPen& pen) override;
    void setBrush(const WmfBrush& brush) override { state_.brush = brush; }
    void setFont(const WmfFont& font) override;
    void setTextColor(WmfColor color) override { state_.textColor = color; }
    void setTextAlign(uint16_t flags) override { state_.textAlign = flags; }
    WmfBrush brush() const override { return state_.brush; }
    void moveTo(int x, int y) override { current_ = QPoint(x, y); }
    void lineTo(int x, int y) override;
    void polygon(const std::vector<QPoint>& points) override;
    void ellipse(int l, int t, int r, int b) override;
    void textOut(int x, int y, const QString& text) override;
    void polyline(const std::vector<QPoint>& points) override;
    bool finish() override;

private:
    void add(WmfPrimitive::Kind kind, std::vector<QPoint> points, const QString& text = {});

    int width_;
    int height_;
    bool finished_ = false;
    WmfPrimitive state_;
    QPoint current_;
    std::vector<WmfPrimitive> primitives_;
    std::vector<WmfFont> fonts_;
    std::vector<WmfPen> pens_;
};

}  // namespace korvane::platform::metafile
