// picture_object.h: draws the pictures of a rich-text document, metafiles as vectors.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_PLATFORM_RICHTEXT_PICTURE_OBJECT_H
#define KORVANE_PLATFORM_RICHTEXT_PICTURE_OBJECT_H

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QTextObjectInterface>
#include <list>

#include "platform/metafile/wmf_player.h"

class QTextDocument;

namespace korvane::platform::richtext {

struct RtfPicture;

class PictureObjectHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit PictureObjectHandler(QObject* parent = nullptr) : QObject(parent) {}
    QSizeF intrinsicSize(QTextDocument* doc, int pos, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int pos,
                    const QTextFormat& format) override;

private:
    // Decoded pictures by their bytes, so that repainting does not decode again.
    struct Decoded {
        QByteArray data;
        metafile::WmfPicture metafile;
        QImage image;
        // The metafile as last played on screen: a repaint at the same size, scale and
        // fraction of a pixel shows these pixels without playing every record again.
        QImage played;
        QPointF playedPhase;
        QPointF playedScale;
        QSizeF playedSize;
    };
    Decoded& decode(const RtfPicture& picture);
    // Draws the metafile from (or into) its played pixels; false where the painter is not a
    // screen's that those pixels can stand for.
    bool drawPlayed(QPainter* painter, const QRectF& rect, Decoded& d);
    std::list<Decoded> cache_;
};

// Makes the document draw its pictures; the handler belongs to the document.
void registerPictureHandler(QTextDocument* document);

// A bitmap picture (PNG, JPEG or device-independent bitmap) as an image; null for metafiles.
QImage pictureImage(const RtfPicture& picture);
// The picture as it is shown, drawn on white at the screen's reference resolution (metafiles
// played as vectors); null when it cannot be drawn.
QImage renderedPicture(const RtfPicture& picture);
// The picture as an SVG drawing of its shown size (metafiles as vectors, bitmaps embedded);
// empty when it cannot be drawn.
QByteArray renderedSvg(const RtfPicture& picture);

}  // namespace korvane::platform::richtext

#endif  // KORVANE_PLATFORM_RICHTEXT_PICTURE_OBJECT_H
