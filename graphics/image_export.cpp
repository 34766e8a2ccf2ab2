// image_export.cpp: graph pictures as PNG, JPEG, bitmap and metafile files.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/image_export.h"

#include <FreeImage.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/dialogs/file_dialog.h"
#include "platform/metafile/wmf_player.h"
#include "platform/metafile/wmf_recorder.h"
#include "platform/metafile/wmf_types.h"
#include "platform/runtime/safe_file_write.h"
#include "platform/runtime/vb_conversions.h"

namespace korvane::graphics {

namespace {

// Saves a graph's metafile bytes as a PNG, JPEG, bitmap or metafile, and supplies the filter, name
// and size helpers that go with saving. WriteGraphImage picks the route from the end of the file
// name: a metafile is written almost as it stands, while the others are first painted onto a white
// image and then encoded, PNG and JPEG by FreeImage and bitmaps by Qt. Each route builds the
// complete file in memory and hands it to WriteAtomically. Both tables below follow the numeric
// order of ImageFormat, which is used directly as an index. Failures come back as false with an
// optional reason.
const ImageFormatRow kFormats[] = {
    {QStringLiteral("PNG"), true, true, QStringLiteral("png")},
    {QStringLiteral("JPEG"), true, true, QStringLiteral("jpg")},
    {QStringLiteral("Bitmap"), false, true, QStringLiteral("bmp")},
    {QStringLiteral("Metafile"), false, false, QStringLiteral("wmf")},
};

// Must keep the same order as kFormats: ImageFormatForName turns a position in this list straight
// into an ImageFormat.
const char* const kFilterEntries[] = {"PNG|*.png", "JPEG|*.jpg;*.jpeg", "Windows Bitmap|*.bmp",
                                      "Windows Metafile|*.wmf"};

// A surface beyond this many pixels a side is no sensible picture and would exhaust memory.
constexpr int kMaxPixels = 20000;

// Why a picture was not written when it could not be made.
constexpr const char* kNotConverted = "the picture could not be converted to that type";

// Returns false so that a caller can set the reason and leave in one statement. A null reason is
// allowed.
bool Fail(QString* reason, const QString& why) {
    if (reason != nullptr) *reason = why;
    return false;
}

bool WriteAtomically(const QString& path, const QByteArray& bytes, QString* reason) {
    // Empty bytes mean that an encoder produced nothing. Stopping here keeps an existing file from
    // being replaced by an empty one.
    if (path.isEmpty() || bytes.isEmpty()) return Fail(reason, QString::fromLatin1(kNotConverted));
    const platform::runtime::FileWriteOutcome written =
        platform::runtime::WriteFileSafely(path, bytes, platform::runtime::WriteTarget::Named);
    // The right side runs only on failure, so reason is left alone when the write succeeds.
    return written.ok || Fail(reason, written.reason);
}

// FreeImage's own plug-ins for the life of one save.
class FreeImageSession {
public:
    // TRUE limits FreeImage to its built-in plug-ins, with no search for external ones.
    FreeImageSession() { FreeImage_Initialise(TRUE); }
    ~FreeImageSession() { FreeImage_DeInitialise(); }
    // A copy would shut the library down a second time, so copying is ruled out.
    FreeImageSession(const FreeImageSession&) = delete;
    FreeImageSession& operator=(const FreeImageSession&) = delete;
};

// A new FreeImage image with the pixels of image (bottom line first, as FreeImage keeps
// them); null when it cannot be made.
FIBITMAP* ImageToFreeImage(const QImage& image) {
    if (image.isNull()) return nullptr;
    // This format guarantees one 32-bit QRgb per pixel, which the cast in the loop relies on.
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    const int w = source.width(), h = source.height();
    FIBITMAP* dib = FreeImage_Allocate(w, h, 32);
    if (dib == nullptr) return nullptr;
    // An image without header or pixels could not be filled, so it is released here, before null
    // is returned.
    if (FreeImage_GetInfoHeader(dib) == nullptr || FreeImage_GetBits(dib) == nullptr) {
        FreeImage_Unload(dib);
        return nullptr;
    }
    for (int y = 0; y < h; ++y) {
        BYTE* line = FreeImage_GetScanLine(dib, h - 1 - y);
        const uchar* from = source.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const QRgb p = reinterpret_cast<const QRgb*>(from)[x];
            // The channels are set one by one through FreeImage's index constants, because its
            // byte order depends on the platform.
            line[x * 4 + FI_RGBA_RED] = static_cast<BYTE>(qRed(p));
            line[x * 4 + FI_RGBA_GREEN] = static_cast<BYTE>(qGreen(p));
            line[x * 4 + FI_RGBA_BLUE] = static_cast<BYTE>(qBlue(p));
            line[x * 4 + FI_RGBA_ALPHA] = 0xFF;
        }
    }
    // The caller owns the image and must unload it.
    return dib;
}

bool SaveThroughFreeImage(const QImage& image, const QString& path, FREE_IMAGE_FORMAT format,
                          int flags, QString* reason) {
    // Declared first so that it is destroyed last: the images below are unloaded while the library
    // is still running.
    FreeImageSession session;
    FIBITMAP* dib = ImageToFreeImage(image);
    if (dib == nullptr) return Fail(reason, QString::fromLatin1(kNotConverted));
    // Both formats are saved from 24-bit pixels, which drops the alpha byte; FreeImage's JPEG
    // writer does not take 32-bit colour images.
    FIBITMAP* rgb = FreeImage_ConvertTo24Bits(dib);
    bool ok = false;
    // Sets the reason in advance for the several steps that can fail below. A failed write
    // replaces it with its own reason. After a success this text is still there, so it means
    // something only when false is returned.
    Fail(reason, QString::fromLatin1(kNotConverted));
    if (rgb != nullptr) {
        FIMEMORY* memory = FreeImage_OpenMemory();
        if (memory != nullptr) {
            BYTE* data = nullptr;
            DWORD size = 0;
            // The acquired pointer belongs to the memory stream, so the bytes are copied and
            // written before the stream is closed.
            if (FreeImage_SaveToMemory(format, rgb, memory, flags) &&
                FreeImage_AcquireMemory(memory, &data, &size) && data != nullptr && size > 0)
                ok = WriteAtomically(
                    path, QByteArray(reinterpret_cast<const char*>(data), int(size)), reason);
            FreeImage_CloseMemory(memory);
        }
        FreeImage_Unload(rgb);
    }
    FreeImage_Unload(dib);
    return ok;
}

}  // namespace

const ImageFormatRow& ImageFormatInfo(ImageFormat format) {
    const int i = static_cast<int>(format);
    // A value outside the table falls back to the first row, PNG.
    return kFormats[(i >= 0 && i < 4) ? i : 0];
}

QString ImageExportFilter(ImageFormat chosen) {
    const int first = static_cast<int>(chosen);
    // The chosen format leads, so that it is the dialog's first entry; the rest keep table order.
    // For JPEG the list is JPEG, PNG, Bitmap, Metafile, All formats. chosen must be a valid table
    // index.
    QStringList entries{QString::fromLatin1(kFilterEntries[first])};
    for (int i = 0; i < 4; ++i)
        if (i != first) entries << QString::fromLatin1(kFilterEntries[i]);
    entries << QStringLiteral("All formats|*.png;*.jpeg;*.jpg;*.bmp;*.wmf");
    return entries.join(u'|');
}

ImageFormat ImageFormatOfFilterEntry(ImageFormat chosen, int32_t index) {
    // Entries are numbered from 1 in the order ImageExportFilter builds. With JPEG chosen, 2 is
    // PNG, 3 is Bitmap and 4 is Metafile. Entry 5, all formats, matches nothing in the loop and
    // gives the chosen format.
    if (index == 1) return chosen;
    // The other three follow in table order, skipping the chosen one.
    for (int i = 0, entry = 2; i < 4; ++i) {
        if (i == static_cast<int>(chosen)) continue;
        if (entry++ == index) return ImageFormat(i);
    }
    return chosen;
}

std::optional<ImageFormat> ImageFormatForName(const QString& path) {
    QStringList entries;
    for (const char* entry : kFilterEntries) entries << QString::fromLatin1(entry);
    // Only the part after the last slash is matched, so a dot in a folder name has no effect. The
    // answer counts from 1, and 0 means no match.
    const int32_t index = platform::dialogs::FilterIndexForName(
        entries.join(u'|'), path.mid(path.lastIndexOf(u'/') + 1), 0);
    if (index == 0) return std::nullopt;
    return ImageFormat(index - 1);
}

QString ForceImageExtension(const QString& path, const QString& extension) {
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    // Only a three-character ending is replaced: with "png", "plot.bmp" becomes "plot.png" but
    // "plot.jpeg" becomes "plot.jpeg.png". A dot before nameStart belongs to a folder and is
    // ignored. extension is given without its dot.
    if (dot >= nameStart && path.size() - dot - 1 == 3) return path.left(dot + 1) + extension;
    return path + u'.' + extension;
}

double LeadingNumber(const QString& text) {
    const double v = platform::runtime::Val(text);
    // Keeps infinity and NaN out of the size calculations that use this.
    return std::isfinite(v) ? v : 0;
}

int32_t HeightForWidth(const QString& widthText, double aspectRatio) {
    // Written as a negated test so that NaN is turned away along with zero and negative ratios.
    if (!(aspectRatio > 0)) return 0;
    // The ratio is width over height, and the result is rounded down: 500 at 1.6 is 312.5, so 312.
    // The limits are applied before the cast because converting a double outside the int range is
    // undefined.
    const double v = std::floor(LeadingNumber(widthText) / aspectRatio);
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

int32_t WidthForHeight(const QString& heightText, double aspectRatio) {
    if (!(aspectRatio > 0)) return 0;
    // Rounds down as well, so the two functions do not undo each other exactly: 312 at 1.6 is
    // 499.2, giving 499 and not the 500 it came from.
    const double v = std::floor(LeadingNumber(heightText) * aspectRatio);
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

QSize MetafileSizeHiMetric(const QByteArray& metafile, QSize hiMetric) {
    // The sources are tried in order: the size given, then the size in a placeable header, then
    // the drawing's bounds at the graph's own units per inch.
    if (hiMetric.width() > 0 && hiMetric.height() > 0) return hiMetric;
    const auto picture = platform::metafile::WmfPicture::fromBytes(metafile);
    if (!picture.isValid()) return {};
    if (picture.placeable() && !picture.sizeHiMetric().isEmpty()) return picture.sizeHiMetric();
    const QRect b = picture.bounds();
    // There are 2540 hundredths of a millimetre in an inch. The absolute values below allow for
    // bounds that run backwards.
    const double perUnit = 2540.0 / kGraphMetafileUnitsPerInch;
    return QSize(int(std::nearbyint(std::abs(b.width()) * perUnit)),
                 int(std::nearbyint(std::abs(b.height()) * perUnit)));
}

QSize MetafilePixelSize(QSize hiMetric, double dpiX, double dpiY) {
    // Goes through inches: a width of 5080 is 2 inches, which is 192 pixels at 96 dpi.
    return QSize(int(std::nearbyint(hiMetric.width() / 2540.0 * dpiX)),
                 int(std::nearbyint(hiMetric.height() / 2540.0 * dpiY)));
}

QImage RenderMetafileImage(const QByteArray& metafile, QSize pixels) {
    // Checked before the image is allocated, so an oversized request costs no memory.
    if (pixels.width() < 1 || pixels.height() < 1 || pixels.width() > kMaxPixels ||
        pixels.height() > kMaxPixels)
        return {};
    // Text needs the fonts of a running GUI application; without one Qt would abort.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return {};
    const auto picture = platform::metafile::WmfPicture::fromBytes(metafile);
    if (!picture.isValid()) return {};
    QImage image(pixels, QImage::Format_RGB32);
    if (image.isNull()) return {};
    // A new QImage has undefined pixels, and the metafile need not paint its own background.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    picture.play(painter, QRectF(0, 0, pixels.width(), pixels.height()));
    painter.end();
    return image;
}

bool SaveImageAsPng(const QImage& image, const QString& path, QString* reason) {
    return SaveThroughFreeImage(image, path, FIF_PNG, 0, reason);
}

bool SaveImageAsJpeg(const QImage& image, const QString& path, int quality, QString* reason) {
    // FreeImage takes the JPEG quality through its flags argument. The clamp keeps it within 10 to
    // 100, so a quality of 5 is saved as 10.
    return SaveThroughFreeImage(image, path, FIF_JPEG, std::clamp(quality, 10, 100), reason);
}

bool SaveImageAsBitmap(const QImage& image, const QString& path, QString* reason) {
    if (image.isNull()) return Fail(reason, QString::fromLatin1(kNotConverted));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // RGB888 makes this a 24-bit bitmap without alpha. It goes to a buffer first, so that a failed
    // encoding leaves the target file alone.
    if (!image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP"))
        return Fail(reason, QString::fromLatin1(kNotConverted));
    return WriteAtomically(path, bytes, reason);
}

bool SaveMetafileFile(const QByteArray& metafile, QSize hiMetric, const QString& path,
                      QString* reason) {
    namespace mf = platform::metafile;
    const auto picture = mf::WmfPicture::fromBytes(metafile);
    if (!picture.isValid()) return Fail(reason, QStringLiteral("the graph's picture is damaged"));
    // A placeable metafile already carries its box and scale, so its bytes are written unchanged
    // and hiMetric is not used.
    if (picture.placeable()) return WriteAtomically(path, metafile, reason);
    const QRect b = picture.bounds();
    const QSize size = MetafileSizeHiMetric(metafile, hiMetric);
    // Units per inch that give the box its size in hundredths of a millimetre.
    int perInch = kGraphMetafileUnitsPerInch;
    // A box 1000 units wide that should measure 5080 gives 1000 x 2540 / 5080 = 500 units per
    // inch. The result is held to 1..65535 because the header stores it in 16 bits. Without a
    // usable width the graph's default stays.
    if (size.width() > 0 && b.width() != 0)
        perInch =
            std::clamp(int(std::nearbyint(std::abs(b.width()) * 2540.0 / size.width())), 1, 65535);
    // The header's box has signed 16-bit corners, so larger values are held at the limits instead
    // of wrapping round.
    auto s16 = [](int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
    return WriteAtomically(
        path,
        mf::placeableMetafile(metafile, s16(b.left()), s16(b.top()), s16(b.x() + b.width()),
                              s16(b.y() + b.height()), static_cast<uint16_t>(perInch)),
        reason);
}

bool WriteGraphImage(const QByteArray& metafile, QSize hiMetric, const QString& path, QSize pixels,
                     int quality, QString* reason) {
    // A typed ".jpeg" is JPEG; every other name ends in the three letters of its format.
    const QString ending = path.endsWith(QStringLiteral(".jpeg"), Qt::CaseInsensitive)
                               ? QStringLiteral("jpg")
                               : path.right(3).toLower();
    // Handled before any rendering, so pixels and quality play no part in a metafile save.
    if (ending == QStringLiteral("wmf")) return SaveMetafileFile(metafile, hiMetric, path, reason);
    if (ending != QStringLiteral("png") && ending != QStringLiteral("jpg") &&
        ending != QStringLiteral("bmp"))
        return Fail(reason, QStringLiteral("a graph is saved as .png, .jpg, .bmp or .wmf only"));
    // One rendered image serves all three pixel formats; quality matters only to JPEG.
    const QImage image = RenderMetafileImage(metafile, pixels);
    if (image.isNull())
        return Fail(reason, QStringLiteral("the graph could not be drawn at %1 x %2 pixels")
                                .arg(pixels.width())
                                .arg(pixels.height()));
    if (ending == QStringLiteral("png")) return SaveImageAsPng(image, path, reason);
    if (ending == QStringLiteral("jpg")) return SaveImageAsJpeg(image, path, quality, reason);
    return SaveImageAsBitmap(image, path, reason);
}

}  // namespace korvane::graphics
