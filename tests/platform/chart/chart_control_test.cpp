// chart_control_test.cpp: the chart control's round scales, data blocks held to their bounds,
// the data grid labels, the drawing of lines and bars and the exported metafile.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/chart/chart_control.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <limits>

#include "platform/chart/chart_scale.h"
#include "platform/metafile/graph_canvas.h"
#include "platform/metafile/wmf_player.h"
#include "platform/runtime/missing_value.h"

namespace korvane::platform::chart {
namespace {

using metafile::WmfPrimitive;

// Drives ChartControl as a caller would: OpenData sizes a block, SetValue and SetXValue fill it by
// zero-based series and point, CloseData ends the filling, and Render or ExportChart draws the
// result. Drawing is judged by the primitives that a RecordingGraphCanvas keeps or that are read
// back from the written metafile, not by pixels. CountKind counts those of one kind. NiceScale,
// which picks round axis limits and a step, is tested on its own first.
size_t CountKind(const std::vector<WmfPrimitive>& p, WmfPrimitive::Kind kind) {
    size_t n = 0;
    for (const auto& x : p) n += x.kind == kind;
    return n;
}

TEST(ChartScale, CoversTheDataWithRoundSteps) {
    // For -3 to 17 a step of 5 gives -5 to 20, five intervals. The single value 12 is widened by
    // half its size each way to 6 and 18; for 0 that would add nothing, so the range is -1 to 1.
    const struct {
        double low, high;
        double min, max, step;
    } rows[] = {
        {0.001, 0.991, 0, 1, 0.2}, {0.0316, 0.9955, 0, 1, 0.2},
        {-3, 17, -5, 20, 5},       {12, 12, 6, 18, 2},  // one value: widened around it
        {0, 0, -1, 1, 0.5},        {1, 1000, 0, 1000, 200},
    };
    for (const auto& r : rows) {
        const ChartScale s = NiceScale(r.low, r.high);
        EXPECT_NEAR(s.minimum, r.min, 1e-12) << r.low << " " << r.high;
        EXPECT_NEAR(s.maximum, r.max, 1e-12) << r.low << " " << r.high;
        EXPECT_NEAR(s.step, r.step, 1e-12) << r.low << " " << r.high;
        // The row for 12 reaches this limit: (18 - 6)/2 = 6.
        EXPECT_LE(s.intervals(), 6);
        // Compared without a tolerance, since a limit even slightly inside the data would cut off
        // the outermost point.
        EXPECT_LE(s.minimum, r.low);
        EXPECT_GE(s.maximum, r.high);
    }
    // A NaN end cannot be scaled, so the range falls back to 0 to 1.
    const ChartScale bad = NiceScale(std::numeric_limits<double>::quiet_NaN(), 1);
    EXPECT_EQ(bad.minimum, 0);
    EXPECT_EQ(bad.maximum, 1);
}

TEST(ChartControl, BlocksStartEmptyAndIgnoreCellsOutsideThem) {
    ChartControl c;
    // The sizes are series, then points: valid cells are series 0 to 1 and points 0 to 2.
    c.OpenData(kValueBlock, 2, 3);
    c.OpenData(kXValueBlock, 1, 3);
    c.SetValue(1, 2, 7.5);
    c.SetXValue(0, 2, 4.0);
    // Outside the blocks: no write, no crash, no value.
    c.SetValue(2, 0, 1.0);
    c.SetValue(0, 3, 1.0);
    c.SetValue(-1, 0, 1.0);
    // The X block has one series while the value block has two, so each block must be checked
    // against its own size.
    c.SetXValue(1, 0, 1.0);
    c.CloseData(kValueBlock);
    c.CloseData(kXValueBlock);
    EXPECT_EQ(c.PointCount(), 3);
    EXPECT_EQ(c.SeriesCount(), 2);
    EXPECT_EQ(c.Value(1, 2), 7.5);
    // A cell inside the block that was never set reads as kNoValue, not 0, just like one outside
    // it.
    EXPECT_EQ(c.Value(0, 0), kNoValue);
    EXPECT_EQ(c.Value(2, 0), kNoValue);
    EXPECT_EQ(c.XValue(0, 2), 4.0);
    EXPECT_EQ(c.XValue(1, 0), kNoValue);
    // Opening a block again replaces its size, and a negative count is taken as 0.
    c.OpenData(kValueBlock, -4, 2);
    EXPECT_EQ(c.SeriesCount(), 0);
}

TEST(ChartControl, DataGridLabelsFollowTitlesAndLegends) {
    ChartControl c;
    c.OpenData(kValueBlock, 1, 5);
    c.CloseData(kValueBlock);
    // Grid columns count from 1: column 1 holds the X values and column 2 is series 0.
    EXPECT_EQ(c.ColumnLabel(1, 1), "X");
    EXPECT_EQ(c.ColumnLabel(2, 1), "Series 1");
    c.SetAxisTitle(ChartAxis::Horizontal, QStringLiteral("VX"));
    c.SetAxisTitle(ChartAxis::Vertical, QStringLiteral("SQR(VX)"));
    EXPECT_EQ(c.ColumnLabel(1, 1), "VX");
    EXPECT_EQ(c.ColumnLabel(2, 1), "SQR(VX)");
    // The legend wins over the vertical axis title, which in turn wins over the default "Series
    // 1".
    c.SetLegend(0, QStringLiteral("Weight"));
    EXPECT_EQ(c.ColumnLabel(2, 1), "Weight");
    // With one series the grid ends at column 2, so column 3 has an empty label.
    EXPECT_EQ(c.ColumnLabel(3, 1), "");
    EXPECT_EQ(c.RowCount(), 5);
}

TEST(ChartControl, LinesBreakAtPointsWithoutValueAndBarsDrawOneBoxEach) {
    ChartControl c;
    c.OpenData(kValueBlock, 1, 6);
    for (int p = 0; p < 6; ++p) c.SetValue(0, p, p == 3 ? kNoValue : p * 2.0);
    c.CloseData(kValueBlock);
    platform::metafile::RecordingGraphCanvas lines(ChartControl::kCanvasWidth,
                                                   ChartControl::kCanvasHeight);
    c.Render(lines);
    platform::metafile::RecordingGraphCanvas plain(ChartControl::kCanvasWidth,
                                                   ChartControl::kCanvasHeight);
    // A chart without data gives the number of axis and tick lines to subtract, leaving just the
    // lines the data bring.
    ChartControl empty;
    empty.Render(plain);
    // Both have two axis lines and six value ticks; the data add six category ticks and the
    // segments 0-1, 1-2 and 4-5.
    EXPECT_EQ(CountKind(lines.primitives(), WmfPrimitive::Kind::Line) -
                  CountKind(plain.primitives(), WmfPrimitive::Kind::Line),
              6u + 3u);
    // The type is changed on the filled control, which keeps its data for the second drawing.
    c.SetChartType(kChartBars);
    platform::metafile::RecordingGraphCanvas bars(ChartControl::kCanvasWidth,
                                                  ChartControl::kCanvasHeight);
    c.Render(bars);
    // The background and one bar for each of the five values.
    EXPECT_EQ(CountKind(bars.primitives(), WmfPrimitive::Kind::Polygon), 6u);
}

// A blank cell (the missing value) is drawn as a point without a value in every chart type:
// no point at 3E+300 and an axis scaled on the values present.
TEST(ChartControl, BlankCellsAreLeftOutOfEveryChartType) {
    constexpr double kBlank = runtime::MissingValue;
    const std::vector<double> y[] = {{kBlank, 3, 5, kBlank, 4}, {2, 6, kBlank, 1, kBlank}};
    const std::vector<double> x = {kBlank, 1, 2, 3, 4.5};
    // Builds a fresh chart with each kBlank replaced by none. Passing kBlank leaves the blanks as
    // they are, and passing kNoValue gives the reference drawing to compare with.
    auto draw = [&](int32_t type, bool withX, double none) {
        ChartControl c;
        // Exact comparison works because the blanks are unchanged copies of the same constant.
        auto at = [none](double v) { return v == kBlank ? none : v; };
        if (withX) {
            c.OpenData(kXValueBlock, 2, 5);
            for (int s = 0; s < 2; ++s)
                for (int p = 0; p < 5; ++p) c.SetXValue(s, p, at(x[size_t(p)]));
            c.CloseData(kXValueBlock);
        }
        c.OpenData(kValueBlock, 2, 5);
        for (int s = 0; s < 2; ++s)
            for (int p = 0; p < 5; ++p) c.SetValue(s, p, at(y[s][size_t(p)]));
        c.CloseData(kValueBlock);
        c.SetChartType(type);
        platform::metafile::RecordingGraphCanvas canvas(ChartControl::kCanvasWidth,
                                                        ChartControl::kCanvasHeight);
        c.Render(canvas);
        return canvas.primitives();
    };
    for (const auto& [type, withX] : {std::pair{kChartLines, false}, std::pair{kChartBars, false},
                                      std::pair{kChartXY, true}, std::pair{kChartLines, true}}) {
        const auto blank = draw(type, withX, kBlank);
        // Whole primitive lists are compared, so a stray point, an extra segment or a shifted
        // scale would all show.
        EXPECT_EQ(blank, draw(type, withX, kNoValue)) << type << " " << withX;
        // The value axis runs 0 to 6 (steps of 1): no label of 3E+300.
        for (const WmfPrimitive& p : blank)
            if (p.kind == WmfPrimitive::Kind::Text)
                EXPECT_FALSE(p.text.contains(QStringLiteral("e+"), Qt::CaseInsensitive))
                    << p.text.toStdString();
    }
    ChartControl c;
    c.OpenData(kValueBlock, 1, 2);
    c.SetValue(0, 0, kBlank);
    c.CloseData(kValueBlock);
    // The blank is already kNoValue when read back, before anything is drawn.
    EXPECT_EQ(c.Value(0, 0), kNoValue);
}

TEST(ChartControl, ExportWritesAPlaceableMetafileThatPlaysBack) {
    ChartControl c;
    c.OpenData(kValueBlock, 1, 100);
    c.OpenData(kXValueBlock, 1, 100);
    for (int k = 0; k < 100; ++k) {
        // X runs from 0.001 to 0.991 and Y from about 0.0316 to 0.9955, the ranges in the first
        // two rows of the NiceScale table.
        c.SetValue(0, k, std::sqrt(0.001 + k * 0.01));
        c.SetXValue(0, k, 0.001 + k * 0.01);
    }
    c.CloseData(kValueBlock);
    c.CloseData(kXValueBlock);
    c.SetAxisTitle(ChartAxis::Horizontal, QStringLiteral("VX"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("~place.wmf"));
    ASSERT_TRUE(c.ExportChart(kExportMetafile, path));
    EXPECT_FALSE(c.ExportChart(3, dir.filePath(QStringLiteral("other.wmf"))));
    // A refused format must return false without leaving a file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("other.wmf"))));
    // The folder does not exist, and the failure to write there is reported as false.
    EXPECT_FALSE(
        c.ExportChart(kExportMetafile, dir.filePath(QStringLiteral("no/such/folder.wmf"))));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto picture = metafile::WmfPicture::fromBytes(f.readAll());
    ASSERT_TRUE(picture.isValid()) << picture.error().toStdString();
    EXPECT_TRUE(picture.placeable());
    // The bounds read back must match the canvas size the chart was drawn on.
    EXPECT_EQ(picture.bounds(),
              QRect(0, 0, ChartControl::kCanvasWidth, ChartControl::kCanvasHeight));
    bool titled = false;
    for (const auto& p : picture.primitives())
        titled |= p.kind == WmfPrimitive::Kind::Text && p.text == "VX";
    EXPECT_TRUE(titled);
    // 99 segments of the curve.
    EXPECT_GE(CountKind(picture.primitives(), WmfPrimitive::Kind::Line), 99u);
}

}  // namespace
}  // namespace korvane::platform::chart
