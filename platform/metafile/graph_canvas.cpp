// graph_canvas.cpp: the metafile and recording backends of the graph canvas.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/metafile/graph_canvas.h"

#include <QFile>
#include <algorithm>

namespace korvane::platform::metafile {

WmfGraphCanvas::WmfGraphCanvas(const QString& path, int width, int height)
    : path_(path), recorder_(width, height) {
    // Creating the file now tells the caller at once whether the graph can be kept.
    QFile file(path_);
    created_ = !path_.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

void WmfGraphCanvas::setBrush(const WmfBrush& brush) {
    brush_ = brush;
    recorder_.setBrush(brush);
}

void WmfGraphCanvas::polyline(const std::vector<QPoint>& points) {
    // A record holds at most 16,000 points; a longer line goes on in the next one from the
    // point where it stopped.
    constexpr size_t kPerRecord = 16000;
    for (size_t from = 0; from + 1 < points.size(); from += kPerRecord - 1) {
        const size_t to = std::min(points.size(), from + kPerRecord);
        recorder_.polyline(std::vector<QPoint>(points.begin() + from, points.begin() + to));
    }
}

bool WmfGraphCanvas::finish() {
    if (!created_) return false;
    QFile file(path_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray bytes = recorder_.bytes();
    return file.write(bytes) == bytes.size() && file.flush();
}

void RecordingGraphCanvas::setPen(const WmfPen& pen) {
    state_.pen = pen;
    pens_.push_back(pen);
}

void RecordingGraphCanvas::setFont(const WmfFont& font) {
    state_.font = font;
    fonts_.push_back(font);
}

void RecordingGraphCanvas::add(WmfPrimitive::Kind kind, std::vector<QPoint> points,
                               const QString& text) {
    WmfPrimitive p = state_;
    p.kind = kind;
    p.points = std::move(points);
    p.text = text;
    primitives_.push_back(std::move(p));
}

void RecordingGraphCanvas::lineTo(int x, int y) {
    const QPoint to(x, y);
    add(WmfPrimitive::Kind::Line, {current_, to});
    current_ = to;
}

void RecordingGraphCanvas::polygon(const std::vector<QPoint>& points) {
    add(WmfPrimitive::Kind::Polygon, points);
}

void RecordingGraphCanvas::polyline(const std::vector<QPoint>& points) {
    if (points.size() > 1) add(WmfPrimitive::Kind::Polyline, points);
}

void RecordingGraphCanvas::ellipse(int l, int t, int r, int b) {
    add(WmfPrimitive::Kind::Ellipse, {QPoint(l, t), QPoint(r, b)});
}

void RecordingGraphCanvas::textOut(int x, int y, const QString& text) {
    add(WmfPrimitive::Kind::Text, {QPoint(x, y)}, text);
}

bool RecordingGraphCanvas::finish() {
    finished_ = true;
    return true;
}

}  // namespace korvane::platform::metafile
