// chart_control.cpp: the chart control's data, drawing and metafile export.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/chart/chart_control.h"

#include <QFile>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "platform/chart/chart_scale.h"
#include "platform/metafile/graph_canvas.h"
#include "platform/metafile/wmf_recorder.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/regional_symbols.h"
#include "platform/runtime/safe_file_write.h"

namespace korvane::platform::chart {

namespace mf = platform::metafile;

namespace {

bool HasValue(double v) { return v != kNoValue && std::isfinite(v); }

// A blank cell of the worksheet (or a result not computed) reaches the control as the missing
// value; it is a point without a value, not a point at 3E+300.
double Stored(double v) { return v == runtime::MissingValue ? kNoValue : v; }

QString AxisNumber(double v) {
    QString t = QLocale::c().toString(v, 'g', 6);
    const QString decimal = runtime::DecimalSymbol();
    if (decimal != QStringLiteral(".")) t.replace(u'.', decimal);
    return t;
}

// A logical coordinate held to the metafile's 16-bit range.
int Coord(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::clamp(std::nearbyint(v), -32767.0, 32767.0));
}

constexpr mf::WmfColor kSeriesColours[] = {
    mf::wmfRgb(0, 0, 192),   mf::wmfRgb(192, 0, 0),   mf::wmfRgb(0, 128, 0),
    mf::wmfRgb(192, 0, 192), mf::wmfRgb(0, 128, 128), mf::wmfRgb(128, 128, 0),
    mf::wmfRgb(64, 64, 64),  mf::wmfRgb(255, 128, 0),
};

mf::WmfColor SeriesColour(int s) {
    return kSeriesColours[s % (sizeof kSeriesColours / sizeof kSeriesColours[0])];
}

mf::WmfFont ChartFont(int height, int escapement = 0) {
    mf::WmfFont f;
    f.faceName = QStringLiteral("Arial");
    f.height = static_cast<int16_t>(-height);
    f.escapement = static_cast<int16_t>(escapement);
    f.orientation = static_cast<int16_t>(escapement);
    return f;
}

// The graph kit's canvas over a metafile kept in memory.
class MemoryMetafileCanvas final : public mf::GraphCanvas {
public:
    MemoryMetafileCanvas(int width, int height) : recorder_(width, height) {}
    QByteArray bytes() const { return recorder_.bytes(); }
    void setPen(const mf::WmfPen& pen) override { recorder_.setPen(pen); }
    void setBrush(const mf::WmfBrush& brush) override {
        brush_ = brush;
        recorder_.setBrush(brush);
    }
    void setFont(const mf::WmfFont& font) override { recorder_.setFont(font); }
    void setTextColor(mf::WmfColor color) override { recorder_.setTextColor(color); }
    void setTextAlign(uint16_t flags) override { recorder_.setTextAlign(flags); }
    mf::WmfBrush brush() const override { return brush_; }
    void moveTo(int x, int y) override { recorder_.moveTo(x, y); }
    void lineTo(int x, int y) override { recorder_.lineTo(x, y); }
    void polygon(const std::vector<QPoint>& points) override { recorder_.polygon(points); }
    void ellipse(int l, int t, int r, int b) override { recorder_.ellipse(l, t, r, b); }
    void textOut(int x, int y, const QString& text) override { recorder_.textOut(x, y, text); }
    bool finish() override { return true; }

private:
    mf::WmfRecorder recorder_;
    mf::WmfBrush brush_;
};

void Box(mf::GraphCanvas& c, int l, int t, int r, int b) {
    c.polygon({QPoint(l, t), QPoint(r, t), QPoint(r, b), QPoint(l, b)});
}

}  // namespace

void ChartControl::OpenData(int32_t kind, int32_t series, int32_t points) {
    series = std::max(series, 0);
    points = std::max(points, 0);
    if (kind == kXValueBlock) {
        xSeries_ = series;
        xPoints_ = points;
        xValues_.assign(size_t(series) * size_t(points), kNoValue);
    } else {
        series_ = series;
        points_ = points;
        values_.assign(size_t(series) * size_t(points), kNoValue);
    }
    holding_ = true;
}

void ChartControl::CloseData(int32_t kind) {
    (void)kind;
    holding_ = false;
    changed();
}

double ChartControl::cell(const std::vector<double>& table, int32_t series, int32_t count,
                          int32_t s, int32_t p) const {
    if (s < 0 || p < 0 || s >= series || p >= count) return kNoValue;
    return table[size_t(s) * size_t(count) + size_t(p)];
}

void ChartControl::SetValue(int32_t series, int32_t point, double value) {
    if (series < 0 || point < 0 || series >= series_ || point >= points_) return;
    values_[size_t(series) * size_t(points_) + size_t(point)] = Stored(value);
    changed();
}

double ChartControl::Value(int32_t series, int32_t point) const {
    return cell(values_, series_, points_, series, point);
}

void ChartControl::SetXValue(int32_t series, int32_t point, double value) {
    if (series < 0 || point < 0 || series >= xSeries_ || point >= xPoints_) return;
    xValues_[size_t(series) * size_t(xPoints_) + size_t(point)] = Stored(value);
    changed();
}

double ChartControl::XValue(int32_t series, int32_t point) const {
    return cell(xValues_, xSeries_, xPoints_, series, point);
}

void ChartControl::SetLegend(int32_t series, const QString& text) {
    if (series < 0 || series > 10000) return;
    while (legends_.size() <= series) legends_.append(QString());
    legends_[series] = text;
    changed();
}

QString ChartControl::Legend(int32_t series) const { return legends_.value(series); }

void ChartControl::SetAxisTitle(ChartAxis axis, const QString& title) {
    titles_[int(axis)] = title;
    changed();
}

QString ChartControl::AxisTitle(ChartAxis axis) const { return titles_[int(axis)]; }

void ChartControl::SetAxisLabel(ChartAxis axis, int32_t item, const QString& label) {
    // Labels are per point; a huge item number is no point of any chart.
    if (item < 0 || item > 1000000) return;
    QStringList& l = labels_[int(axis)];
    while (l.size() <= item) l.append(QString());
    l[item] = label;
    changed();
}

QString ChartControl::AxisLabel(ChartAxis axis, int32_t item) const {
    return labels_[int(axis)].value(item);
}

void ChartControl::SetAxisSetting(ChartAxis axis, int32_t value) {
    axisSettings_[int(axis)] = value;
}

void ChartControl::SetSetting(int32_t member, int32_t value) {
    for (auto& s : settings_)
        if (s.first == member) {
            s.second = value;
            changed();
            return;
        }
    settings_.emplace_back(member, value);
    changed();
}

int32_t ChartControl::Setting(int32_t member) const {
    for (const auto& s : settings_)
        if (s.first == member) return s.second;
    return 0;
}

QString ChartControl::ColumnLabel(int32_t column, int32_t row) const {
    if (row != 1) return {};
    if (column == 1) {
        const QString t = titles_[int(ChartAxis::Horizontal)];
        return t.isEmpty() ? QStringLiteral("X") : t;
    }
    const int32_t s = column - 2;
    if (s < 0 || s >= series_) return {};
    if (!Legend(s).isEmpty()) return Legend(s);
    if (series_ == 1 && !titles_[int(ChartAxis::Vertical)].isEmpty())
        return titles_[int(ChartAxis::Vertical)];
    return QStringLiteral("Series %1").arg(s + 1);
}

void ChartControl::Render(mf::GraphCanvas& canvas, int width, int height) const {
    using mf::WmfBrush;
    using mf::WmfPen;
    namespace w = mf::wmf;
    canvas.setPen(WmfPen{w::kPsNull, 0, 0});
    canvas.setBrush(WmfBrush{w::kBsSolid, mf::wmfRgb(255, 255, 255), 0});
    Box(canvas, 0, 0, width, height);

    const bool legend = Setting(78) != 0 || series_ > 1;
    const int fontHeight = std::max(8, height / 40);
    const int left = width * 12 / 100,
              right = width - (legend ? width * 22 / 100 : width * 4 / 100);
    const int top = height * 6 / 100, bottom = height - height * 15 / 100;

    // The horizontal axis is numeric when some series has X values of its own.
    const bool numericX = xSeries_ > 0 && xPoints_ > 0;
    auto xOf = [&](int32_t s, int32_t p) -> double {
        if (!numericX) return p;
        // A series without X values of its own is drawn against its point numbers.
        if (s >= xSeries_) return p + 1.0;
        return XValue(s, p);
    };

    double yLow = kNoValue, yHigh = -kNoValue, xLow = kNoValue, xHigh = -kNoValue;
    for (int32_t s = 0; s < series_; ++s)
        for (int32_t p = 0; p < points_; ++p) {
            const double y = Value(s, p), x = xOf(s, p);
            if (!HasValue(y) || !HasValue(x)) continue;
            yLow = std::min(yLow, y);
            yHigh = std::max(yHigh, y);
            xLow = std::min(xLow, x);
            xHigh = std::max(xHigh, x);
        }
    const bool anyPoint = yLow <= yHigh;
    if (!anyPoint) yLow = 0, yHigh = 1;
    if (type_ == kChartBars) yLow = std::min(yLow, 0.0), yHigh = std::max(yHigh, 0.0);
    const ChartScale ys = NiceScale(yLow, yHigh);
    ChartScale xs;
    if (numericX) {
        xs = anyPoint ? NiceScale(xLow, xHigh) : ChartScale{};
    } else {
        xs.minimum = -0.5;
        xs.maximum = std::max(points_, 1) - 0.5;
        xs.step = 1;
    }
    auto px = [&](double x) {
        return left + (x - xs.minimum) / (xs.maximum - xs.minimum) * (right - left);
    };
    auto py = [&](double y) {
        return bottom - (y - ys.minimum) / (ys.maximum - ys.minimum) * (bottom - top);
    };

    // Axes, ticks and their labels.
    const WmfPen axisPen{w::kPsSolid, 1, 0};
    canvas.setPen(axisPen);
    canvas.setFont(ChartFont(fontHeight));
    canvas.setTextColor(0);
    canvas.moveTo(left, top);
    canvas.lineTo(left, bottom);
    canvas.lineTo(right, bottom);
    const int tick = std::max(4, width / 120);
    canvas.setTextAlign(w::kTaRight | w::kTaTop);
    for (int i = 0; i <= ys.intervals(); ++i) {
        const double v = ys.minimum + i * ys.step;
        const int y = Coord(py(v));
        canvas.moveTo(left - tick, y);
        canvas.lineTo(left, y);
        canvas.textOut(left - tick - 4, y - fontHeight / 2,
                       AxisNumber(std::fabs(v) < ys.step * 1e-9 ? 0 : v));
    }
    canvas.setTextAlign(w::kTaCenter | w::kTaTop);
    if (numericX) {
        for (int i = 0; i <= xs.intervals(); ++i) {
            const double v = xs.minimum + i * xs.step;
            const int x = Coord(px(v));
            canvas.moveTo(x, bottom);
            canvas.lineTo(x, bottom + tick);
            canvas.textOut(x, bottom + tick + 2, AxisNumber(std::fabs(v) < xs.step * 1e-9 ? 0 : v));
        }
    } else if (points_ > 0) {
        // At most about twenty labels fit under the axis.
        const int32_t every = std::max(1, (points_ + 19) / 20);
        for (int32_t p = 0; p < points_; p += every) {
            const int x = Coord(px(p));
            canvas.moveTo(x, bottom);
            canvas.lineTo(x, bottom + tick);
            const QString label = AxisLabel(ChartAxis::Horizontal, p);
            canvas.textOut(x, bottom + tick + 2, label.isEmpty() ? QString::number(p + 1) : label);
        }
    }
    const QString xTitle = AxisTitle(ChartAxis::Horizontal),
                  yTitle = AxisTitle(ChartAxis::Vertical);
    if (!xTitle.isEmpty())
        canvas.textOut((left + right) / 2, bottom + tick + 4 + fontHeight * 3 / 2, xTitle);
    if (!yTitle.isEmpty()) {
        canvas.setFont(ChartFont(fontHeight, 900));
        canvas.textOut(std::max(2, left - width / 10), (top + bottom) / 2, yTitle);
        canvas.setFont(ChartFont(fontHeight));
    }

    // The series.
    const bool markers = Setting(56) != 0;
    const int mark = std::max(3, width / 150);
    for (int32_t s = 0; s < series_; ++s) {
        const mf::WmfColor colour = SeriesColour(s);
        canvas.setPen(WmfPen{w::kPsSolid, 2, colour});
        canvas.setBrush(WmfBrush{w::kBsSolid, colour, 0});
        if (type_ == kChartBars && !numericX) {
            const double slot = 0.8 / std::max(series_, 1);
            for (int32_t p = 0; p < points_; ++p) {
                const double y = Value(s, p);
                if (!HasValue(y)) continue;
                const double x0 = p - 0.4 + s * slot;
                Box(canvas, Coord(px(x0)), Coord(py(y)), Coord(px(x0 + slot)), Coord(py(0)));
            }
            continue;
        }
        bool drawing = false;
        for (int32_t p = 0; p < points_; ++p) {
            const double y = Value(s, p), x = xOf(s, p);
            if (!HasValue(y) || !HasValue(x)) {
                drawing = false;  // a point without a value breaks the line
                continue;
            }
            const int cx = Coord(px(x)), cy = Coord(py(y));
            if (drawing)
                canvas.lineTo(cx, cy);
            else
                canvas.moveTo(cx, cy);
            drawing = true;
            if (markers) {
                canvas.ellipse(cx - mark, cy - mark, cx + mark, cy + mark);
                canvas.moveTo(cx, cy);
            }
        }
    }

    if (legend) {
        canvas.setTextAlign(w::kTaLeft | w::kTaTop);
        canvas.setFont(ChartFont(fontHeight));
        const int lx = right + width / 40;
        for (int32_t s = 0; s < series_; ++s) {
            const int ly = top + s * fontHeight * 3 / 2;
            canvas.setPen(WmfPen{w::kPsSolid, 2, SeriesColour(s)});
            canvas.moveTo(lx, ly + fontHeight / 2);
            canvas.lineTo(lx + width / 30, ly + fontHeight / 2);
            canvas.textOut(lx + width / 30 + 6, ly, ColumnLabel(s + 2, 1));
        }
    }
}

QByteArray ChartControl::MetafileBytes() const {
    MemoryMetafileCanvas canvas(kCanvasWidth, kCanvasHeight);
    Render(canvas);
    return canvas.bytes();
}

QByteArray ChartControl::PlaceableMetafileBytes() const {
    return mf::placeableMetafile(MetafileBytes(), 0, 0, kCanvasWidth, kCanvasHeight, kUnitsPerInch);
}

bool ChartControl::ExportChart(int32_t format, const QString& path) const {
    if (format != kExportMetafile || path.isEmpty()) return false;
    return runtime::WriteFileSafely(path, PlaceableMetafileBytes(), runtime::WriteTarget::Named).ok;
}

}  // namespace korvane::platform::chart
