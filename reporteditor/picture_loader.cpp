// picture_loader.cpp: turns a picture file's bytes into a document picture.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "reporteditor/picture_loader.h"

#include <QBuffer>
#include <QImage>
#include <cmath>

#include "platform/metafile/wmf_player.h"

namespace korvane::reporteditor {

namespace {

// Recognises a picture by its leading bytes, keeps or converts those bytes for the document, and
// works out its sizes. Metafiles are tested first by header fields; bytes that match none of those
// tests go to QImage. The result is built in a local picture and copied out only at the end, so a
// failure leaves the caller's picture as it was. picw and pich hold hundredths of a millimetre for
// metafiles but pixels for images, while goalw and goalh are twips for both.
constexpr int32_t kErrInvalidPicture = 481;

// Little-endian read; the caller must have checked that o + 3 lies inside the array. Going through
// unsigned char keeps bytes above 0x7F from being sign-extended over their neighbours.
uint32_t u32(const QByteArray& b, int o) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[o]) |
                                 (static_cast<unsigned char>(b[o + 1]) << 8) |
                                 (static_cast<unsigned char>(b[o + 2]) << 16) |
                                 (static_cast<unsigned char>(b[o + 3]) << 24));
}

// Hundredths of a millimetre to twips, halves to even.
int goal(int hiMetric) { return static_cast<int>(std::nearbyint(hiMetric * 1440.0 / 2540.0)); }

}  // namespace

int32_t LoadPicture(const QByteArray& bytes, platform::richtext::RtfPicture& picture) {
    using platform::richtext::RtfPicture;
    RtfPicture p;
    if (bytes.size() >= 22 && u32(bytes, 0) == 0x9AC6CDD7u) {
        const auto wmf = platform::metafile::WmfPicture::fromBytes(bytes);
        if (!wmf.isValid()) return kErrInvalidPicture;
        p.kind = RtfPicture::Kind::WindowsMetafile;
        p.data = bytes.mid(22);  // the document keeps the metafile without the placeable header
        const QSize size = wmf.sizeHiMetric();
        p.picw = size.width();
        p.pich = size.height();
    } else if (bytes.size() >= 18 && (bytes[0] == 1 || bytes[0] == 2) && bytes[1] == 0 &&
               bytes[2] == 9 && bytes[3] == 0) {
        const auto wmf = platform::metafile::WmfPicture::fromBytes(bytes);
        if (!wmf.isValid()) return kErrInvalidPicture;
        p.kind = RtfPicture::Kind::WindowsMetafile;
        p.data = bytes;
        // Without a placeable header the logical units are taken as screen pixels.
        p.picw = static_cast<int>(std::lround(std::abs(wmf.bounds().width()) * 2540.0 / 96.0));
        // Extents can be negative, hence the absolute value; 96 units give 2540, one inch.
        p.pich = static_cast<int>(std::lround(std::abs(wmf.bounds().height()) * 2540.0 / 96.0));
    } else if (bytes.size() >= 88 && u32(bytes, 0) == 1 && bytes.mid(40, 4) == " EMF") {
        p.kind = RtfPicture::Kind::EnhancedMetafile;
        p.data = bytes;
        // The frame rectangle is in hundredths of a millimetre.
        p.picw = static_cast<int>(static_cast<int32_t>(u32(bytes, 32)) -
                                  static_cast<int32_t>(u32(bytes, 24)));
        // Frame edges are signed: a top of -100 and a bottom of 900 give a height of 1000.
        p.pich = static_cast<int>(static_cast<int32_t>(u32(bytes, 36)) -
                                  static_cast<int32_t>(u32(bytes, 28)));
    } else {
        // Decoding doubles as the validity test for formats whose original bytes are stored below.
        const QImage img = QImage::fromData(bytes);
        if (img.isNull()) return kErrInvalidPicture;
        if (bytes.startsWith("\x89PNG")) {
            p.kind = RtfPicture::Kind::Png;
            p.data = bytes;
        } else if (bytes.startsWith("\xFF\xD8")) {
            p.kind = RtfPicture::Kind::Jpeg;
            p.data = bytes;
        } else if (bytes.startsWith("BM") && bytes.size() > 14) {
            p.kind = RtfPicture::Kind::DeviceIndependentBitmap;
            // A DIB starts at the info header, so the 14-byte file header is dropped.
            p.data = bytes.mid(14);
        } else {
            p.kind = RtfPicture::Kind::Png;
            QBuffer buf(&p.data);
            buf.open(QIODevice::WriteOnly);
            img.save(&buf, "PNG");
        }
        p.picw = img.width();
        p.pich = img.height();
        // An image without a resolution counts as 3780 dots per metre, about 96 per inch: 96
        // pixels then come to 1440 twips.
        const double dpmX = img.dotsPerMeterX() > 0 ? img.dotsPerMeterX() : 3780;
        const double dpmY = img.dotsPerMeterY() > 0 ? img.dotsPerMeterY() : 3780;
        p.goalw = static_cast<int>(std::lround(img.width() / dpmX * 1000 / 25.4 * 1440));
        p.goalh = static_cast<int>(std::lround(img.height() / dpmY * 1000 / 25.4 * 1440));
    }
    if (p.kind == RtfPicture::Kind::WindowsMetafile ||
        p.kind == RtfPicture::Kind::EnhancedMetafile) {
        p.goalw = goal(p.picw);
        p.goalh = goal(p.pich);
    }
    // Also catches a PNG conversion that wrote nothing.
    if (p.data.isEmpty()) return kErrInvalidPicture;
    picture = p;
    return 0;
}

}  // namespace korvane::reporteditor
