// picture_loader.h: turns a picture file's bytes into a document picture.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_REPORTEDITOR_PICTURE_LOADER_H
#define KORVANE_REPORTEDITOR_PICTURE_LOADER_H

#include "platform/richtext/rtf_format.h"
#include "reporteditor/korvane_ed_export.h"

namespace korvane::reporteditor {

// Windows metafiles (with or without the placeable header), enhanced metafiles, bitmaps,
// PNG and JPEG; other image formats are kept as PNG. Returns 0, or 481 (invalid picture).
KORVANE_ED_EXPORT int32_t LoadPicture(const QByteArray& bytes,
                                      platform::richtext::RtfPicture& picture);

}  // namespace korvane::reporteditor

#endif  // KORVANE_REPORTEDITOR_PICTURE_LOADER_H
