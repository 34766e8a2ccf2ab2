// graph_picture.h: a graph's metafile as RTF picture text: the placeable copy "~place.wmf"
// that gives the picture its size, and the hexadecimal \pict group built from "~tmp.wmf".
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <cstdint>

namespace korvane::report {

// Logical units per inch of the graph metafiles.
inline constexpr uint16_t kGraphUnitsPerInch = 210;

// The files in the private temporary folder: the graph kit writes "~tmp.wmf" (a standard
// metafile without placeable header) before a picture is built from it.
QString TempMetafilePath();
QString PlaceableMetafilePath();

// The 22-byte little-endian placeable header for a canvas of width x height logical units:
// key 0x9AC6CDD7, box 0,0,width,height, 210 units per inch, checksum. A side beyond the
// 16-bit box is clamped to 32767.
QByteArray PlaceableHeader(int32_t canvasWidth, int32_t canvasHeight);

// Writes "~place.wmf": the header, then every byte of "~tmp.wmf" (none when it is missing).
// False when the file could not be written.
bool WritePlaceableMetafile(int32_t canvasWidth, int32_t canvasHeight);

// The size a picture loader reports for a placeable metafile, in hundredths of a millimetre;
// 0 x 0 when the bytes do not start with a placeable header.
QSize PlaceableSizeHiMetric(const QByteArray& placeable);

// The picture text: "{\pict\wmetafile8\picwW\pichH\picwgoalGW\pichgoalGH " (goals in twips,
// halves to even), then per 39 bytes CR LF and two lowercase hexadecimal digits a byte, then
// CR LF and "}".
QString RtfPictureText(const QByteArray& metafile, QSize hiMetric);

// The picture text of the files: the size of "~place.wmf", the bytes of "~tmp.wmf".
QString MetafileToRtfPicture();

// The help marker "/h/" + context + "/".
QString HelpMarkerText(int32_t helpContext);

}  // namespace korvane::report
