// wmf_player.h: reads Windows metafile bytes and plays them on a QPainter.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_PLATFORM_METAFILE_WMF_PLAYER_H
#define KORVANE_PLATFORM_METAFILE_WMF_PLAYER_H

#include <QByteArray>
#include <QRectF>

#include "platform/metafile/wmf_types.h"

class QPainter;

namespace korvane::platform::metafile {

// A decoded metafile. Reading never trusts a size or count in the bytes: a damaged file gives
// an error text, and records past the first damaged one are dropped.
class WmfPicture {
public:
    // Reads a standard metafile, with or without the placeable header in front.
    static WmfPicture fromBytes(const QByteArray& bytes);

    bool isValid() const { return error_.isEmpty(); }
    QString error() const { return error_; }

    bool placeable() const { return placeable_; }
    int unitsPerInch() const { return unitsPerInch_; }
    // The logical area the picture occupies: the placeable box, else the window set by the
    // records, else the bounding box of what is drawn.
    QRect bounds() const { return bounds_; }
    // Size in hundredths of a millimetre for a placeable file, else 0 x 0.
    QSize sizeHiMetric() const;

    const std::vector<WmfPrimitive>& primitives() const { return primitives_; }

    // Draws the picture scaled into target (device coordinates of painter).
    void play(QPainter& painter, const QRectF& target) const;

private:
    QString error_;
    bool placeable_ = false;
    int unitsPerInch_ = 0;
    QRect bounds_;
    std::vector<WmfPrimitive> primitives_;
};

}  // namespace korvane::platform::metafile

#endif  // KORVANE_PLATFORM_METAFILE_WMF_PLAYER_H
