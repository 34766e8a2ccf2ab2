// picture_object.cpp: draws the pictures of a rich-text document, metafiles as vectors.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/richtext/picture_object.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPaintEngine>
#include <QPainter>
#include <QPicture>
#include <QSvgGenerator>
#include <QTextDocument>
#include <cmath>

#include "platform/richtext/rtf_format.h"

namespace korvane::platform::richtext {

namespace {
// Pixels of played pictures kept (64 MB), and the most one picture may have.
constexpr qint64 kPlayedKept = qint64(16) << 20;
// Measured in device pixels. At four bytes a pixel this is 16 MB for one picture, so four of the
// largest fill the kept budget.
constexpr double kPlayedPixels = 4.0 * 1024 * 1024;
}  // namespace

QImage pictureImage(const RtfPicture& picture) {
    using K = RtfPicture::Kind;
    switch (picture.kind) {
        case K::Png:
            return QImage::fromData(picture.data, "PNG");
        case K::Jpeg:
            return QImage::fromData(picture.data, "JPG");
        case K::DeviceIndependentBitmap: {
            // A bitmap file header in front of the packed bitmap makes it a BMP file.
            const QByteArray& d = picture.data;
            // The fixed reads below reach up to byte 35, so this test must come before them.
            if (d.size() < 40) return {};
            auto u32 = [&](int o) {
                return static_cast<uint32_t>(static_cast<unsigned char>(d[o]) |
                                             (static_cast<unsigned char>(d[o + 1]) << 8) |
                                             (static_cast<unsigned char>(d[o + 2]) << 16) |
                                             (static_cast<unsigned char>(d[o + 3]) << 24));
            };
            const uint32_t headerSize = u32(0);
            const int bits =
                static_cast<unsigned char>(d[14]) | (static_cast<unsigned char>(d[15]) << 8);
            // A zero colour count at 8 bits or fewer means a full palette: 8 bits give 256 entries
            // of 4 bytes, so with a 40-byte header the pixels start at 14 + 40 + 1024 = 1078.
            uint32_t colors = u32(32);
            if (colors == 0 && bits <= 8) colors = 1u << bits;
            const qint64 offset =
                14 + static_cast<qint64>(headerSize) + 4 * static_cast<qint64>(colors);
            // The offset already counts the 14-byte file header that d lacks, hence the 14 added
            // to its size. The sum is made in 64 bits so that a huge header size or colour count
            // cannot wrap round and pass.
            if (headerSize < 40 || offset > d.size() + 14) return {};
            QByteArray file("BM");
            const uint32_t total = static_cast<uint32_t>(d.size() + 14);
            // Total size, a reserved zero and the pixel offset, each written low byte first; with
            // the two letters they make up the 14 bytes.
            for (uint32_t v : {total, 0u, static_cast<uint32_t>(offset)})
                for (int i = 0; i < 4; ++i) file.append(static_cast<char>((v >> (8 * i)) & 0xFF));
            file.append(d);
            return QImage::fromData(file, "BMP");
        }
        default:
            return {};
    }
}

QImage renderedPicture(const RtfPicture& picture) {
    const QSizeF twips = picture.shownTwips();
    const QSize size(int(std::lround(twipsToUnits(twips.width()))),
                     int(std::lround(twipsToUnits(twips.height()))));
    // A picture no window could show is not drawn either (about 100 megapixels).
    if (size.isEmpty() || qint64(size.width()) * size.height() > (qint64(1) << 27)) return {};
    if (picture.kind != RtfPicture::Kind::WindowsMetafile) {
        const QImage image = pictureImage(picture);
        // Stretched to exactly the shown size, even where that changes the proportions of the
        // stored pixels.
        return image.isNull() ? image
                              : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const metafile::WmfPicture metafile = metafile::WmfPicture::fromBytes(picture.data);
    if (!metafile.isValid()) return {};
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) return image;
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    metafile.play(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

QByteArray renderedSvg(const RtfPicture& picture) {
    const QSizeF twips = picture.shownTwips();
    const QSizeF size(twipsToUnits(twips.width()), twipsToUnits(twips.height()));
    if (size.isEmpty()) return {};
    const bool vector = picture.kind == RtfPicture::Kind::WindowsMetafile;
    const metafile::WmfPicture metafile =
        vector ? metafile::WmfPicture::fromBytes(picture.data) : metafile::WmfPicture();
    // Only the form that matches the kind is decoded; the other stays empty, and the test below
    // looks at the one in use.
    const QImage image = vector ? QImage() : pictureImage(picture);
    if (vector ? !metafile.isValid() : image.isNull()) return {};
    QByteArray svg;
    QBuffer buffer(&svg);
    if (!buffer.open(QIODevice::WriteOnly)) return {};
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size.toSize());
    // The view box keeps the fractional size that setSize must round: a width of 100.4 gives a
    // drawing 100 wide whose coordinates still run to 100.4.
    generator.setViewBox(QRectF(QPointF(0, 0), size));
    QPainter painter;
    if (!painter.begin(&generator)) return {};
    const QRectF area(QPointF(0, 0), size);
    if (vector) {
        painter.fillRect(area, Qt::white);
        metafile.play(painter, area);
    } else {
        painter.drawImage(area, image);
    }
    // The generator writes its document to the buffer when painting ends, so svg must not be
    // returned before this.
    painter.end();
    return svg;
}

// Finds an entry by buffer address and length, without comparing bytes. The entry's own QByteArray
// shares that buffer and keeps it alive, so the address cannot come to stand for other data while
// the entry exists. The list runs from the latest used to the oldest, and the returned reference
// holds until its entry is dropped by a later call.
PictureObjectHandler::Decoded& PictureObjectHandler::decode(const RtfPicture& picture) {
    for (auto it = cache_.begin(); it != cache_.end(); ++it) {
        if (it->data.constData() == picture.data.constData() &&
            it->data.size() == picture.data.size()) {
            cache_.splice(cache_.begin(), cache_, it);
            return cache_.front();
        }
    }
    Decoded d;
    d.data = picture.data;
    if (picture.kind == RtfPicture::Kind::WindowsMetafile)
        d.metafile = metafile::WmfPicture::fromBytes(picture.data);
    else
        d.image = pictureImage(picture);
    cache_.push_front(std::move(d));
    if (cache_.size() > 64) cache_.pop_back();
    // Played pixels are kept for the pictures shown last only, up to a budget.
    qint64 kept = 0;
    // Runs on a miss only, from the latest used entry on. Four played images of 2048 by 2048 fill
    // the budget exactly; a fifth loses its pixels but keeps its decoded metafile. Dropped pixels
    // stay in the count, so once the budget is passed, every older played image goes too.
    for (Decoded& e : cache_) {
        if (e.played.isNull()) continue;
        kept += qint64(e.played.width()) * e.played.height();
        if (kept > kPlayedKept) e.played = QImage();
    }
    return cache_.front();
}

bool PictureObjectHandler::drawPlayed(QPainter* painter, const QRectF& rect, Decoded& d) {
    const QPaintDevice* device = painter->device();
    if (device == nullptr || painter->paintEngine() == nullptr ||
        painter->paintEngine()->type() != QPaintEngine::Raster)
        return false;
    const int kind = device->devType();
    if (kind != QInternal::Widget && kind != QInternal::Pixmap && kind != QInternal::Image)
        return false;
    // The played image maps one to one onto device pixels, which a scaled display would break.
    if (device->devicePixelRatioF() != 1.0) return false;
    const QTransform t = painter->combinedTransform();
    // Up to scaling, the rectangle stays upright and m11 and m22 describe the whole scale;
    // rotation or shear would need more than the key below holds.
    if (t.type() > QTransform::TxScale) return false;
    const QRectF shown = t.mapRect(rect);
    if (shown.isEmpty() || shown.width() * shown.height() > kPlayedPixels) return false;
    // Rasterising is the same under a whole-pixel shift, so the pixels played at one place
    // stand for any place of the same size and the same fraction of a pixel.
    const QPointF origin(std::floor(shown.left()), std::floor(shown.top()));
    // A left edge at 10.25 gives origin 10 and phase 0.25. Scrolled to 30.25 the phase is the
    // same, so the stored pixels are reused at origin 30.
    const QPointF phase = shown.topLeft() - origin;
    const QPointF scale(t.m11(), t.m22());
    // The scale is compared as well as the size because a mirrored picture can cover the same area
    // with different pixels.
    if (d.played.isNull() || d.playedSize != rect.size() || d.playedPhase != phase ||
        d.playedScale != scale) {
        // The painter's own transform applies first, then the shift that brings the origin to the
        // image's corner.
        const QTransform at = t * QTransform::fromTranslate(-origin.x(), -origin.y());
        // Measured from the whole-pixel origin so that the phase is included: from 10.25 to 60.75
        // takes 51 columns, not 50.
        const QSize size(int(std::ceil(shown.right() - origin.x())),
                         int(std::ceil(shown.bottom() - origin.y())));
        QImage played(size, QImage::Format_ARGB32_Premultiplied);
        if (played.isNull()) return false;
        // Transparent, so that whatever lies behind the picture shows where the metafile paints
        // nothing.
        played.fill(Qt::transparent);
        QPainter p(&played);
        p.setTransform(at);
        d.metafile.play(p, rect);
        p.end();
        d.played = std::move(played);
        d.playedPhase = phase;
        d.playedScale = scale;
        d.playedSize = rect.size();
    }
    painter->save();
    // The origin and the stored pixels are already in device coordinates; with the transform left
    // on, they would be scaled and moved twice.
    painter->resetTransform();
    painter->drawImage(origin, d.played);
    painter->restore();
    return true;
}

QSizeF PictureObjectHandler::intrinsicSize(QTextDocument* doc, int, const QTextFormat& format) {
    RtfPicture pic;
    if (!pictureOf(format.toCharFormat(), &pic)) return {};
    const QSizeF twips = pic.shownTwips();
    QSizeF size(twipsToUnits(twips.width()), twipsToUnits(twips.height()));
    // Laid out for a device (a printer), the layout scales every length from the toolkit's
    // reference resolution to the device's; a picture keeps its size on paper only if it does
    // the same.
    if (const QPaintDevice* device = doc ? doc->documentLayout()->paintDevice() : nullptr) {
        // An empty QPicture serves only to report the toolkit's reference resolution. If that is
        // 96 and the printer has 1200, a width of 100 becomes 1250.
        const QPicture reference;
        size = QSizeF(size.width() * device->logicalDpiX() / reference.logicalDpiX(),
                      size.height() * device->logicalDpiY() / reference.logicalDpiY());
    }
    return size;
}

void PictureObjectHandler::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                                      const QTextFormat& format) {
    RtfPicture pic;
    if (!pictureOf(format.toCharFormat(), &pic)) return;
    Decoded& d = decode(pic);
    if (pic.kind == RtfPicture::Kind::WindowsMetafile && d.metafile.isValid()) {
        // Where stored pixels cannot be used, as on a printer or under rotation, the records are
        // played straight to the painter. An invalid metafile never gets here and, having no image
        // either, ends as the grey frame.
        if (!drawPlayed(painter, rect, d)) d.metafile.play(*painter, rect);
        return;
    }
    if (!d.image.isNull()) {
        painter->drawImage(rect, d.image);
        return;
    }
    // A picture we cannot draw keeps its place as a frame.
    painter->save();
    // Width 0 is a cosmetic pen, one pixel wide at any scale.
    painter->setPen(QPen(Qt::gray, 0));
    painter->setBrush(Qt::NoBrush);
    // The outline is drawn past the right and bottom edges of its rectangle, so it is made one
    // unit smaller to stay within the object's place.
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

// The layout does not own the handler, so the document is made its parent. The registration lives
// in the current layout; a document given another layout afterwards needs this call again.
void registerPictureHandler(QTextDocument* document) {
    auto* handler = new PictureObjectHandler(document);
    document->documentLayout()->registerHandler(kPictureObjectType, handler);
}

}  // namespace korvane::platform::richtext
