// image_export.h: graph pictures written as image files: the format table, the save dialog's
// filter list, the forced extension, the aspect-ratio arithmetic of the size boxes, the
// rendering of a metafile at a pixel size and the PNG, JPEG, bitmap and metafile writers.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <optional>

namespace korvane::graphics {

// In the order of the dialog's option buttons.
enum class ImageFormat { Png = 0, Jpeg = 1, Bitmap = 2, Metafile = 3 };

struct ImageFormatRow {
    QString caption;          // the option button
    bool compressionEnabled;  // the "JPEG compression" frame
    bool sizeEnabled;         // the "Size" frame
    QString extension;        // default extension, without "."
};

const ImageFormatRow& ImageFormatInfo(ImageFormat format);

// The save dialog's filter list: the chosen format's entry, the other three in table order,
// then "All formats".
QString ImageExportFilter(ImageFormat chosen);

// The format of entry `index` (from 1) of ImageExportFilter(chosen); `chosen` for "All formats"
// or no entry.
ImageFormat ImageFormatOfFilterEntry(ImageFormat chosen, int32_t index);
// The format whose filter entry takes the extension of path's file name (".jpeg" is JPEG), as
// the save dialog matches a typed name to its filters; none when no format takes it.
std::optional<ImageFormat> ImageFormatForName(const QString& path);

// The chosen name with the format's extension: three characters after the name's last "."
// are replaced, anything else gets "." and the extension appended. Only the file name part
// is looked at, so a "." in a folder name never moves the file to another folder.
QString ForceImageExtension(const QString& path, const QString& extension);

// The number at the start of a size box's text; 0 when it does not start with one.
double LeadingNumber(const QString& text);
// The linked box's value, the whole part rounded down: width / aspect, height * aspect.
int32_t HeightForWidth(const QString& widthText, double aspectRatio);
int32_t WidthForHeight(const QString& heightText, double aspectRatio);

// Logical units per inch of the graph kit's metafiles, used when a picture carries no size.
inline constexpr int kGraphMetafileUnitsPerInch = 210;

// The picture's size in hundredths of a millimetre: the given size when not empty, else the
// placeable header's, else its logical bounds at the graph kit's resolution.
QSize MetafileSizeHiMetric(const QByteArray& metafile, QSize hiMetric = {});
// That size in pixels at the given resolution (dots per inch), halves to even.
QSize MetafilePixelSize(QSize hiMetric, double dpiX, double dpiY);

// The metafile drawn scaled onto a white surface of the given size; a null image for a
// damaged metafile or an empty or oversized surface.
QImage RenderMetafileImage(const QByteArray& metafile, QSize pixels);

// Writers. Each writes through a temporary file that replaces the target only once it is
// complete, so a failed save leaves any earlier file untouched. False on failure, with why in
// `reason` when given (the system's reason, or that the picture could not be converted).
bool SaveImageAsPng(const QImage& image, const QString& path, QString* reason = nullptr);
bool SaveImageAsJpeg(const QImage& image, const QString& path, int quality,  // 10 to 100
                     QString* reason = nullptr);
bool SaveImageAsBitmap(const QImage& image, const QString& path, QString* reason = nullptr);
// The metafile as it stands, with a placeable header so that other programs know its size.
bool SaveMetafileFile(const QByteArray& metafile, QSize hiMetric, const QString& path,
                      QString* reason = nullptr);

// Writes the picture by the path's last three characters (letter case ignored): "png",
// "jpg", "bmp" at the pixel size, "wmf" unchanged. False for any other ending or failure.
bool WriteGraphImage(const QByteArray& metafile, QSize hiMetric, const QString& path, QSize pixels,
                     int quality, QString* reason = nullptr);

}  // namespace korvane::graphics
