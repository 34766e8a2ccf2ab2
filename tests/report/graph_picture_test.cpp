// graph_picture_test.cpp: the placeable header, the placeable copy of the graph file and
// the hexadecimal picture text.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/graph_picture.h"

#include <gtest/gtest.h>

#include <QFile>

#include "platform/runtime/app_folders.h"

namespace korvane::report {
namespace {

// Checks the 22-byte placeable metafile header, the RTF picture text made from metafile bytes, and
// the help marker. Header fields are read back as little-endian words, and made-up byte patterns
// stand for the graph. The file test depends on its order: the graph file is written first,
// WritePlaceableMetafile puts the header before a copy of it, and MetafileToRtfPicture then gives
// the text with the size derived from that header.
uint16_t word(const QByteArray& b, int at) {
    // Where char is signed, 0xD7 would widen to a negative int and its set upper bits would swamp
    // the high byte.
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                                 (static_cast<unsigned char>(b[at + 1]) << 8));
}

// Starts 5, 42, 79; as 37 is odd, the pattern runs through 256 different bytes before repeating,
// so a byte lost or moved shows up.
QByteArray bytesOf(int n) {
    QByteArray b;
    for (int i = 0; i < n; ++i) b.append(static_cast<char>((i * 37 + 5) & 0xFF));
    return b;
}

// A failed ASSERT leaves only this helper, not the calling test. The file is closed on return, so
// the bytes are there for the next reader.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, the same as one without bytes.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(GraphPicture, PlaceableHeaderFields) {
    const QByteArray h = PlaceableHeader(1000, 750);
    ASSERT_EQ(h.size(), 22);
    EXPECT_EQ(word(h, 0), 0xCDD7);
    EXPECT_EQ(word(h, 2), 0x9AC6);
    for (int at : {4, 6, 8, 16, 18}) EXPECT_EQ(word(h, at), 0) << at;
    EXPECT_EQ(word(h, 10), 1000);
    EXPECT_EQ(word(h, 12), 750);
    EXPECT_EQ(word(h, 14), 210);
    // The checksum is the exclusive or of the ten words before it; 0x5711 is 0xCDD7 ^ 0x9AC6, and
    // the zero words change nothing.
    EXPECT_EQ(word(h, 20), 0x5711 ^ 1000 ^ 750 ^ 210);
    // Byte for byte: D7 CD C6 9A, handle, box, 210, reserved, checksum.
    EXPECT_EQ(h.toHex(), QByteArray("d7cdc69a000000000000e803ee02d20000000000c556"));
    EXPECT_EQ(word(PlaceableHeader(40000, 100), 10), 32767);  // clamped to the 16-bit box
    EXPECT_EQ(PlaceableSizeHiMetric(h),
              QSize(12095, 9071));  // 1000 * 2540 / 210 = 12095.2, 750 -> 9071.4
}

TEST(GraphPicture, HexTextLinesOf39Bytes) {
    const QSize size(2540, 1270);
    const QString opening = "{\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal1440\\pichgoal720 ";
    EXPECT_EQ(RtfPictureText(QByteArray(), size), opening + "\r\n\r\n}");

    const QString t39 = RtfPictureText(bytesOf(39), size);
    ASSERT_TRUE(t39.startsWith(opening));
    const QStringList lines39 = t39.mid(opening.size()).split("\r\n");
    ASSERT_EQ(lines39.size(), 3);  // "", 78 digits, "}"
    EXPECT_EQ(lines39[0], "");
    EXPECT_EQ(lines39[1].size(), 78);
    EXPECT_EQ(lines39[1], QString::fromLatin1(bytesOf(39).toHex()));
    EXPECT_EQ(lines39[2], "}");

    // The 40th byte opens a second line of just two digits.
    const QStringList lines40 = RtfPictureText(bytesOf(40), size).mid(opening.size()).split("\r\n");
    ASSERT_EQ(lines40.size(), 4);
    EXPECT_EQ(lines40[1].size(), 78);
    EXPECT_EQ(lines40[2], QString::fromLatin1(bytesOf(40).mid(39).toHex()));
    EXPECT_EQ(lines40[2].size(), 2);

    // Small bytes keep their leading zero and the digits are lower case.
    const QString small = RtfPictureText(QByteArray("\x0a\x00\xab", 3), size);
    EXPECT_TRUE(small.endsWith("\r\n0a00ab\r\n}")) << small.toStdString();
}

TEST(GraphPicture, GoalsRoundHalvesToEven) {
    // 127 / (2540 / 1440) = 72.0 exactly; 889 -> 504.0; 2541 -> 1440.567 -> 1441.
    EXPECT_TRUE(
        RtfPictureText({}, QSize(2541, 127))
            .startsWith("{\\pict\\wmetafile8\\picw2541\\pich127\\picwgoal1441\\pichgoal72 "));
}

TEST(GraphPicture, PlaceableCopyIsHeaderThenEveryByte) {
    const QByteArray wmf = bytesOf(40000);  // more than two copy blocks
    writeFile(TempMetafilePath(), wmf);
    ASSERT_TRUE(WritePlaceableMetafile(1000, 750));
    const QByteArray placed = readFile(PlaceableMetafilePath());
    ASSERT_EQ(placed.size(), wmf.size() + 22);
    EXPECT_EQ(placed.left(22), PlaceableHeader(1000, 750));
    EXPECT_EQ(placed.mid(22), wmf);

    // The goals are twips, 1440 to 2540 hundredths of a millimetre: 12095 gives 6857.0 and 9071
    // gives 5142.6, rounded to 5143.
    const QString text = MetafileToRtfPicture();
    EXPECT_TRUE(
        text.startsWith("{\\pict\\wmetafile8\\picw12095\\pich9071\\picwgoal6857\\pichgoal5143 "))
        << text.left(80).toStdString();
    // 40000 bytes fill 1026 lines, the last one partly, plus the break after the opening. Had the
    // 22 header bytes been written out too, there would be 1027 lines.
    EXPECT_EQ(text.count("\r\n"), (40000 + 38) / 39 + 1);

    // A missing graph file gives a picture with no bytes; the header is still written.
    QFile::remove(TempMetafilePath());
    ASSERT_TRUE(WritePlaceableMetafile(1000, 750));
    // Just the header is left, so the longer copy made above was replaced, not overwritten in
    // part.
    EXPECT_EQ(readFile(PlaceableMetafilePath()).size(), 22);
    EXPECT_TRUE(MetafileToRtfPicture().endsWith("pichgoal5143 \r\n\r\n}"));
    EXPECT_TRUE(TempMetafilePath().startsWith(platform::runtime::PrivateTempDir()));
}

// The number stands without a group symbol.
TEST(GraphPicture, HelpMarkerText) { EXPECT_EQ(HelpMarkerText(2310), "/h/2310/"); }

}  // namespace
}  // namespace korvane::report
