// wmf_test.cpp: metafile bytes, recorder-to-player round trips and damaged input.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <functional>

#include "platform/metafile/graph_canvas.h"
#include "platform/metafile/windows1252.h"
#include "platform/metafile/wmf_player.h"
#include "platform/metafile/wmf_recorder.h"

namespace korvane::platform::metafile {
namespace {

uint16_t u16(const QByteArray& b, int o) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[o]) |
                                 (static_cast<unsigned char>(b[o + 1]) << 8));
}
uint32_t u32(const QByteArray& b, int o) { return u16(b, o) | (uint32_t(u16(b, o + 2)) << 16); }

TEST(WmfRecorder, HeaderFollowsTheFormat) {
    WmfRecorder rec(1000, 750);
    rec.setPen({wmf::kPsSolid, 2, wmfRgb(255, 0, 0)});
    rec.drawLine(0, 0, 100, 100);
    const QByteArray b = rec.bytes();
    ASSERT_GE(b.size(), 24);
    EXPECT_EQ(u16(b, 0), 1);                       // memory metafile
    EXPECT_EQ(u16(b, 2), 9);                       // header words
    EXPECT_EQ(u16(b, 4), 0x0300);                  // version
    EXPECT_EQ(u32(b, 6) * 2, uint32_t(b.size()));  // file size in words
    EXPECT_EQ(u16(b, 10), 3);                      // pen, brush and font were created
    // The file closes with the three-word end record.
    EXPECT_EQ(u32(b, b.size() - 6), 3u);
    EXPECT_EQ(u16(b, b.size() - 2), 0);
    // Walk the records: their sizes add up to the file and none exceeds the declared maximum.
    int pos = 18;
    uint32_t maxWords = 0;
    while (pos < b.size()) {
        const uint32_t w = u32(b, pos);
        ASSERT_GE(w, 3u);
        maxWords = std::max(maxWords, w);
        pos += static_cast<int>(w * 2);
    }
    EXPECT_EQ(pos, b.size());
    EXPECT_EQ(u32(b, 12), maxWords);
}

TEST(WmfRecorder, PlaceableHeader) {
    // Canvas 1000 x 750 at 210 units per inch: checksum 0x5711 ^ 1000 ^ 750 ^ 210.
    const QByteArray wmfBytes = WmfRecorder(1000, 750).bytes();
    const QByteArray p = placeableMetafile(wmfBytes, 0, 0, 1000, 750, 210);
    ASSERT_EQ(p.size(), wmfBytes.size() + 22);
    EXPECT_EQ(u32(p, 0), 0x9AC6CDD7u);
    EXPECT_EQ(u16(p, 10), 1000);
    EXPECT_EQ(u16(p, 12), 750);
    EXPECT_EQ(u16(p, 14), 210);
    EXPECT_EQ(u16(p, 20), 0x5711 ^ 1000 ^ 750 ^ 210);
    const WmfPicture pic = WmfPicture::fromBytes(p);
    ASSERT_TRUE(pic.isValid()) << pic.error().toStdString();
    EXPECT_TRUE(pic.placeable());
    EXPECT_EQ(pic.bounds(), QRect(0, 0, 1000, 750));
    // 1000 units at 210 per inch: 1000 / 210 * 2540 = 12095.2 hundredths of a millimetre.
    EXPECT_EQ(pic.sizeHiMetric(), QSize(12095, 9071));
}

struct Script {
    const char* name;
    std::function<void(WmfRecorder&)> draw;
};

class WmfRoundTrip : public ::testing::TestWithParam<Script> {};

TEST_P(WmfRoundTrip, PlayerDecodesWhatTheRecorderDrew) {
    WmfRecorder rec(800, 600);
    GetParam().draw(rec);
    ASSERT_FALSE(rec.primitives().empty());
    const WmfPicture pic = WmfPicture::fromBytes(rec.bytes());
    ASSERT_TRUE(pic.isValid()) << pic.error().toStdString();
    EXPECT_EQ(pic.bounds(), QRect(0, 0, 800, 600));
    ASSERT_EQ(pic.primitives().size(), rec.primitives().size());
    for (size_t i = 0; i < rec.primitives().size(); ++i)
        EXPECT_TRUE(pic.primitives()[i] == rec.primitives()[i]) << "primitive " << i;
}

const Script kScripts[] = {
    {"lines_and_pens",
     [](WmfRecorder& r) {
         r.drawLine(10, 10, 200, 20);
         r.setPen({wmf::kPsDash, 3, wmfRgb(0, 0, 255)});
         r.lineTo(300, 400);
         r.setPen({wmf::kPsNull, 0, 0});
         r.moveTo(-5, 70000);  // clamped to the 16-bit range
         r.lineTo(1, 1);
     }},
    {"shapes_and_brushes",
     [](WmfRecorder& r) {
         r.setBrush({wmf::kBsSolid, wmfRgb(10, 20, 30), 0});
         r.rectangle(10, 10, 100, 80);
         r.setBrush({wmf::kBsHatched, wmfRgb(255, 0, 0), wmf::kHsDiagCross});
         r.ellipse(100, 100, 300, 200);
         r.setBrush({wmf::kBsNull, 0, 0});
         r.roundRect(5, 5, 50, 50, 10, 8);
         r.polygon({{0, 0}, {50, 0}, {25, 40}});
         r.setAlternateFill(false);
         r.polygon({{0, 0}, {50, 0}, {25, 40}, {0, 0}});
         r.polyline({{1, 2}, {3, 4}, {5, 6}, {7, 8}});
     }},
    {"arcs",
     [](WmfRecorder& r) {
         r.arc(0, 0, 100, 100, 100, 50, 50, 0);
         r.pie(0, 0, 100, 100, 50, 0, 0, 50);
         r.chord(10, 10, 90, 60, 90, 35, 10, 35);
     }},
    {"text_fonts_and_clipping",
     [](WmfRecorder& r) {
         WmfFont f;
         f.faceName = QStringLiteral("Times New Roman");
         f.height = -40;
         f.weight = 700;
         f.italic = true;
         f.escapement = 900;  // vertical axis label
         r.setFont(f);
         r.setTextColor(wmfRgb(0, 128, 0));
         r.setTextAlign(wmf::kTaCenter | wmf::kTaBaseline);
         r.setTransparentBackground(true);
         r.textOut(400, 300, QStringLiteral("Odds ratio"));
         r.saveDc();
         r.intersectClipRect(50, 50, 700, 500);
         r.intersectClipRect(0, 100, 600, 600);
         f.underline = true;
         f.escapement = 0;
         r.setFont(f);
         r.textOut(10, 20, QStringLiteral("\u00b5g/l \u2013 95% CI"));  // odd length, cp1252
         r.restoreDc();
         r.textOut(0, 0, QStringLiteral("after restore"));
     }},
};

INSTANTIATE_TEST_SUITE_P(Scripts, WmfRoundTrip, ::testing::ValuesIn(kScripts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WmfRecorder, ObjectTableStaysSmall) {
    WmfRecorder rec(100, 100);
    for (int i = 0; i < 50; ++i) {
        rec.setPen({wmf::kPsSolid, 1, wmfRgb(i, 0, 0)});
        rec.setBrush({wmf::kBsSolid, wmfRgb(0, i, 0), 0});
        rec.rectangle(i, i, i + 10, i + 10);
    }
    const QByteArray b = rec.bytes();
    EXPECT_LE(u16(b, 10), 4);  // replaced objects are deleted, their slots reused
    EXPECT_EQ(WmfPicture::fromBytes(b).primitives().size(), 50u);
}

// A record holds at most 16,000 points: a longer line goes on in a second record from the point
// where the first stopped, so that the two draw every segment once.
TEST(WmfGraphCanvas, LongPolylineGoesOnInTheNextRecord) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WmfGraphCanvas canvas(dir.filePath(QStringLiteral("line.wmf")), 30000, 100);
    ASSERT_TRUE(canvas.created());
    std::vector<QPoint> line;
    for (int i = 0; i < 20000; ++i) line.emplace_back(i, i % 2);
    canvas.polyline(line);
    canvas.polyline({QPoint(5, 5)});  // one point draws nothing
    const WmfPicture picture = WmfPicture::fromBytes(canvas.recorder().bytes());
    ASSERT_TRUE(picture.isValid()) << picture.error().toStdString();
    std::vector<QPoint> joined;
    int records = 0;
    for (const WmfPrimitive& p : picture.primitives()) {
        ASSERT_EQ(p.kind, WmfPrimitive::Kind::Polyline);
        ++records;
        if (!joined.empty()) {
            EXPECT_EQ(p.points.front(), joined.back());
            joined.pop_back();
        }
        joined.insert(joined.end(), p.points.begin(), p.points.end());
    }
    EXPECT_EQ(records, 2);
    EXPECT_EQ(joined, line);
}

TEST(WmfPlayer, PlaysFilledShapesOntoAnImage) {
    WmfRecorder rec(100, 100);
    rec.setPen({wmf::kPsNull, 0, 0});
    rec.setBrush({wmf::kBsSolid, wmfRgb(255, 0, 0), 0});
    rec.rectangle(0, 0, 50, 100);
    rec.setBrush({wmf::kBsSolid, wmfRgb(0, 0, 255), 0});
    rec.ellipse(50, 0, 100, 100);
    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        WmfPicture::fromBytes(rec.bytes()).play(p, QRectF(0, 0, 200, 200));
    }
    EXPECT_EQ(img.pixelColor(40, 100), QColor(255, 0, 0));   // scaled by two
    EXPECT_EQ(img.pixelColor(150, 100), QColor(0, 0, 255));  // ellipse centre
    EXPECT_EQ(img.pixelColor(105, 5), QColor(Qt::white));    // outside the ellipse
}

// A picture whose records reach past its bounds paints only inside the place it is given, and
// a clip its painter has stays in force: a report's text around the picture is never drawn
// over.
TEST(WmfPlayer, PaintsOnlyInsideItsPlace) {
    WmfRecorder rec(100, 100);
    rec.setPen({wmf::kPsNull, 0, 0});
    rec.setBrush({wmf::kBsSolid, wmfRgb(255, 0, 0), 0});
    rec.rectangle(-400, -400, 500, 500);  // far past the 100 x 100 picture
    const WmfPicture picture = WmfPicture::fromBytes(rec.bytes());
    QImage img(300, 300, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        picture.play(p, QRectF(100, 100, 100, 100));
    }
    EXPECT_EQ(img.pixelColor(150, 150), QColor(255, 0, 0));
    for (const QPoint outside : {QPoint(50, 150), QPoint(250, 150), QPoint(150, 50),
                                 QPoint(150, 250), QPoint(5, 5), QPoint(295, 295)})
        EXPECT_EQ(img.pixelColor(outside), QColor(Qt::white)) << outside.x() << ", " << outside.y();

    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setClipRect(QRect(100, 100, 50, 100));
        picture.play(p, QRectF(100, 100, 100, 100));
    }
    EXPECT_EQ(img.pixelColor(120, 150), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(180, 150), QColor(Qt::white));
}

TEST(WmfPlayer, DamagedInputGivesAnErrorNotACrash) {
    WmfRecorder rec(100, 100);
    rec.polygon({{0, 0}, {10, 0}, {5, 5}});
    rec.textOut(1, 1, QStringLiteral("abc"));
    const QByteArray good = rec.bytes();

    EXPECT_FALSE(WmfPicture::fromBytes(QByteArray()).isValid());
    EXPECT_FALSE(WmfPicture::fromBytes(QByteArray("GIF89a not a metafile at all")).isValid());
    EXPECT_FALSE(WmfPicture::fromBytes(placeableMetafile({}, 0, 0, 1, 1, 96).left(10)).isValid());
    for (int cut : {19, 30, static_cast<int>(good.size()) - 3}) {
        const WmfPicture pic = WmfPicture::fromBytes(good.left(cut));
        EXPECT_FALSE(pic.isValid()) << "cut at " << cut;
    }
    // A polygon claiming 30000 points in a short record is dropped, the rest still read.
    QByteArray huge = good;
    const int polygonAt = [&] {
        int pos = 18;
        while (u16(huge, pos + 4) != wmf::kPolygon) pos += static_cast<int>(u32(huge, pos) * 2);
        return pos;
    }();
    huge[polygonAt + 6] = char(0x30);
    huge[polygonAt + 7] = char(0x75);
    const WmfPicture pic = WmfPicture::fromBytes(huge);
    ASSERT_EQ(pic.primitives().size(), 1u);
    EXPECT_EQ(pic.primitives()[0].kind, WmfPrimitive::Kind::Text);
    // A record whose size runs past the end stops the reading there.
    QByteArray longRecord = good;
    longRecord[polygonAt] = char(0xFF);
    longRecord[polygonAt + 1] = char(0xFF);
    EXPECT_FALSE(WmfPicture::fromBytes(longRecord).isValid());
}

TEST(Windows1252, MapsTheHighRangeBothWays) {
    struct Row {
        char16_t ch;
        int byte;
    };
    // Windows-1252 code chart: 0x80 euro, 0x96 en dash, 0x9F Y diaeresis, 0xB5 micro.
    const Row rows[] = {{u'A', 0x41},   {0x20AC, 0x80}, {0x2013, 0x96},
                        {0x0178, 0x9F}, {0x00B5, 0xB5}, {0x0394, -1}};
    for (const Row& r : rows) {
        EXPECT_EQ(charToWindows1252(QChar(r.ch)), r.byte);
        if (r.byte >= 0) {
            EXPECT_EQ(windows1252ToChar(static_cast<unsigned char>(r.byte)), QChar(r.ch));
        }
    }
    EXPECT_EQ(toWindows1252(QStringLiteral("a\u0394")), QByteArray("a?"));
}

}  // namespace
}  // namespace korvane::platform::metafile
