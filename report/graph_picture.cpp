// graph_picture.cpp: graph metafiles as RTF picture text.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/graph_picture.h"

#include <QFile>
#include <algorithm>
#include <cmath>

#include "platform/metafile/wmf_recorder.h"
#include "platform/runtime/app_folders.h"

namespace korvane::report {

namespace {

namespace rt = platform::runtime;

// Turns a graph metafile into RTF picture text by way of two files in the private temporary
// folder. WritePlaceableMetafile copies the plain metafile behind a 22-byte header that holds the
// canvas size; MetafileToRtfPicture then takes the size from that copy and the picture bytes from
// the plain file. The plain file must therefore exist first, and the copy must be written for the
// same graph before the text is asked for, or the size is 0 x 0 or an earlier graph's. Sides are
// held to 0..32767 because the header's box fields are signed 16-bit numbers.
int16_t boxSide(int32_t units) {
    return static_cast<int16_t>(std::clamp<int32_t>(units, 0, 32767));
}

// Low byte first. The caller must have checked that at + 1 lies inside the array. The casts to
// unsigned char keep a byte of 0x80 or more from sign-extending over the high byte.
uint16_t u16(const QByteArray& b, int at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                                 (static_cast<unsigned char>(b[at + 1]) << 8));
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

}  // namespace

QString TempMetafilePath() { return rt::PrivateTempDir() + QStringLiteral("~tmp.wmf"); }
QString PlaceableMetafilePath() { return rt::PrivateTempDir() + QStringLiteral("~place.wmf"); }

QByteArray PlaceableHeader(int32_t canvasWidth, int32_t canvasHeight) {
    return platform::metafile::placeableMetafile(QByteArray(), 0, 0, boxSide(canvasWidth),
                                                 boxSide(canvasHeight), kGraphUnitsPerInch);
}

bool WritePlaceableMetafile(int32_t canvasWidth, int32_t canvasHeight) {
    const QString target = PlaceableMetafilePath();
    QFile::remove(target);
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly)) return false;
    bool ok = out.write(PlaceableHeader(canvasWidth, canvasHeight)) == 22;
    QFile in(TempMetafilePath());
    if (in.open(QIODevice::ReadOnly)) {
        char block[16384];
        for (;;) {
            const qint64 n = in.read(block, sizeof block);
            if (n <= 0) break;
            // The write stands before "&& ok" so that it still runs after an earlier failure,
            // while one short write keeps the result false to the end.
            ok = out.write(block, n) == n && ok;
        }
    }
    return ok;
}

QSize PlaceableSizeHiMetric(const QByteArray& placeable) {
    // The key is stored low word first, so the file begins D7 CD C6 9A. The length test comes
    // first because the reads below reach byte 15.
    if (placeable.size() < 22 || u16(placeable, 0) != 0xCDD7 || u16(placeable, 2) != 0x9AC6)
        return {0, 0};
    const int inch = u16(placeable, 14);
    if (inch == 0) return {0, 0};
    // Corners are signed and may be reversed, hence the abs below. A box 420 units wide at 210
    // units per inch gives 420 * 2540 / 210 = 5080.
    const int w =
        static_cast<int16_t>(u16(placeable, 10)) - static_cast<int16_t>(u16(placeable, 6));
    const int h =
        static_cast<int16_t>(u16(placeable, 12)) - static_cast<int16_t>(u16(placeable, 8));
    return {static_cast<int>(std::lround(std::abs(w) * 2540.0 / inch)),
            static_cast<int>(std::lround(std::abs(h) * 2540.0 / inch))};
}

QString RtfPictureText(const QByteArray& metafile, QSize hiMetric) {
    const auto goal = [](int hm) {
        // An inch is 2540 hundredths of a millimetre or 1440 twips, so 5080 becomes 2880.
        return static_cast<long long>(std::nearbyint(hm / (2540.0 / 1440.0)));
    };
    const QString opening =
        QStringLiteral("{\\pict\\wmetafile8\\picw%1\\pich%2\\picwgoal%3\\pichgoal%4 ")
            .arg(hiMetric.width())
            .arg(hiMetric.height())
            .arg(goal(hiMetric.width()))
            .arg(goal(hiMetric.height()));
    static const char digits[] = "0123456789abcdef";
    const qsizetype n = metafile.size();
    // Rounds up to whole lines: 40 bytes give (40 + 38) / 39 = 2 lines and 2 * 2 + 40 * 2 = 84
    // characters. The buffer starts uninitialized, so the code below must fill exactly that many;
    // an empty metafile still gets one line break.
    const qsizetype lines = n == 0 ? 1 : (n + 38) / 39;
    QString hex(lines * 2 + n * 2, Qt::Uninitialized);
    QChar* w = hex.data();
    if (n == 0) {
        *w++ = u'\r';
        *w++ = u'\n';
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (i % 39 == 0) {
            *w++ = u'\r';
            *w++ = u'\n';
        }
        const auto byte = static_cast<unsigned char>(metafile[i]);
        *w++ = QLatin1Char(digits[byte >> 4]);
        *w++ = QLatin1Char(digits[byte & 15]);
    }
    return opening + hex + QStringLiteral("\r\n}");
}

QString MetafileToRtfPicture() {
    return RtfPictureText(readAll(TempMetafilePath()),
                          PlaceableSizeHiMetric(readAll(PlaceableMetafilePath())));
}

QString HelpMarkerText(int32_t helpContext) {
    return QStringLiteral("/h/") + QString::number(helpContext) + u'/';
}

}  // namespace korvane::report
