// graph_playback_test.cpp: a graph drawn end to end into the metafile file and played back
// to an image, and the real text metrics.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QWidget>  // qt_test_app.h needs the complete type

#include "graph_test_support.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_drawing.h"
#include "graphics/series_line.h"
#include "tests/qt_test_app.h"

namespace korvane::graphics {
namespace {

using testing::GraphTest;

class GraphPlaybackTest : public GraphTest {
protected:
    void SetUp() override {
        korvane::testing::EnsureApp();  // one application for every test of the folder
        GraphTest::SetUp();
        SetGraphCanvasFactory({});  // the real metafile file
    }
};

bool isDark(QRgb c) { return qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100; }

TEST_F(GraphPlaybackTest, DrawnGraphPlaysBackWithItsAxes) {
    GraphState& g = Graph();
    AxisScale& a = Scale();
    a.XDataMin = 0;
    a.XDataMax = 10;
    a.YDataMin = 0;
    a.YDataMax = 100;
    ASSERT_TRUE(OpenCloseGraphMetafile(true));
    int32_t mode = 3;
    DrawAxes(true, QStringLiteral("Response by dose"), mode, 0);
    DrawXAxisTitle(QStringLiteral("Dose"));
    DrawYAxisTitle(QStringLiteral("Response"), 1);
    std::vector<SeriesPoint> pts(1);
    for (int i = 0; i <= 10; ++i) {
        const double v = i * i;
        pts.push_back(
            {RoundPosition(g.PlotLeft +
                           (i - a.XScaleStart) / (a.XScaleEnd - a.XScaleStart) * g.PlotWidth),
             RoundPosition(g.PlotBottom +
                           (v - a.YScaleStart) / (a.YScaleEnd - a.YScaleStart) * g.PlotHeight)});
    }
    DrawSeriesLine(pts, 11, 6, 1, true);
    DrawHorizontalRefLine(400);
    OpenCloseGraphMetafile(false);

    QFile file(GraphMetafilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto picture = platform::metafile::WmfPicture::fromBytes(file.readAll());
    ASSERT_TRUE(picture.isValid()) << picture.error().toStdString();
    QImage image(1132, 800, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        picture.play(painter, QRectF(0, 0, 1132, 800));
    }
    const QString out = QDir::tempPath() + QStringLiteral("/graphkit_playback.png");
    image.save(out);
    // Pixel scale is 1:1 with logical units: the Y axis is the column x = 150 from row
    // 100 to 700, the X axis the row y = 700 from 150 to 1050.
    int darkY = 0, darkX = 0;
    for (int y = 120; y < 680; ++y) darkY += isDark(image.pixel(150, y)) ? 1 : 0;
    for (int x = 170; x < 1030; ++x) darkX += isDark(image.pixel(x, 700)) ? 1 : 0;
    EXPECT_GT(darkY, 500);
    EXPECT_GT(darkX, 800);
    // The title has ink above the plot area; the green reference line crosses the plot.
    int titleInk = 0;
    for (int y = 15; y < 60; ++y)
        for (int x = 450; x < 750; ++x) titleInk += isDark(image.pixel(x, y)) ? 1 : 0;
    EXPECT_GT(titleInk, 100);
    const QRgb ref = image.pixel(600, 400);
    EXPECT_GT(qGreen(ref), 200);
    EXPECT_LT(qRed(ref), 100);
}

TEST_F(GraphPlaybackTest, QtMetricsMeasureLiberationFonts) {
    EXPECT_EQ(MapFontFace(QStringLiteral("arial")), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(MapFontFace(QStringLiteral("Times New Roman")), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(MapFontFace(QStringLiteral("Courier New")), QStringLiteral("Liberation Mono"));
    QtTextMetrics metrics;
    metrics.setFont(MeasuringFont{QStringLiteral("Arial"), 20 / 1.4, false, true});
    const double one = metrics.textWidth(QStringLiteral("Response"));
    const double two = metrics.textWidth(QStringLiteral("ResponseResponse"));
    EXPECT_GT(one, 40);
    EXPECT_LT(one, 120);
    EXPECT_NEAR(two, 2 * one, 2);
    EXPECT_GT(metrics.textHeight(QStringLiteral("R")), 14);
}

}  // namespace
}  // namespace korvane::graphics
