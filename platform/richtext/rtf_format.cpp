// rtf_format.cpp: how rich-text properties without a Qt counterpart are kept in QTextFormat.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/richtext/rtf_format.h"

#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace korvane::platform::richtext {

int unitsToTwips(double units) {
    return static_cast<int>(std::lround(units * kTwipsPerDocumentUnit));
}

QSizeF RtfPicture::shownTwips() const {
    double w = goalw, h = goalh;
    if (w <= 0 || h <= 0) {
        const bool metafile = kind == Kind::WindowsMetafile || kind == Kind::EnhancedMetafile;
        // Metafiles give hundredths of a millimetre, bitmaps pixels at 96 per inch.
        w = metafile ? picw * 1440.0 / 2540.0 : picw * 15.0;
        h = metafile ? pich * 1440.0 / 2540.0 : pich * 15.0;
    }
    w = std::max(0.0, w * scalex / 100.0);
    h = std::max(0.0, h * scaley / 100.0);
    const double largest = std::max(w, h);
    if (largest > kMaxPageTwips) {
        w *= kMaxPageTwips / largest;
        h *= kMaxPageTwips / largest;
    }
    return QSizeF(w, h);
}

void useLinearLeftTabs(QTextDocument& document, int from, int to) {
    const QTextBlock last = document.findBlock(std::max(to, from));
    for (QTextBlock b = document.findBlock(std::max(from, 0)); b.isValid(); b = b.next()) {
        QTextBlockFormat f = b.blockFormat();
        QList<QTextOption::Tab> tabs = f.tabPositions();
        if (b.textDirection() == Qt::LeftToRight &&
            std::any_of(tabs.begin(), tabs.end(),
                        [](const QTextOption::Tab& t) { return t.type == QTextOption::LeftTab; })) {
            for (QTextOption::Tab& t : tabs)
                if (t.type == QTextOption::LeftTab) t = linearLeftTab(t.position);
            f.setTabPositions(tabs);
            QTextCursor(b).setBlockFormat(f);
        }
        if (b == last) break;
    }
}

bool isHidden(const QTextCharFormat& format) { return format.boolProperty(prop::kHidden); }

void setHidden(QTextCharFormat& format, bool hidden) {
    format.setProperty(prop::kHidden, hidden);
    format.setFontLetterSpacingType(QFont::PercentageSpacing);
    // The smallest percentage the layout keeps (1/64): each glyph then advances by 1/6400 of
    // its width, so a marker of a dozen characters moves the next text by well under a pixel.
    // A spacing of 0 would be taken as no spacing given at all.
    format.setFontLetterSpacing(hidden ? 1.0 / 64 : 100);
}

void insertPicture(QTextCursor& cursor, const RtfPicture& picture) {
    QTextCharFormat fmt = cursor.charFormat();
    fmt.setObjectType(kPictureObjectType);
    fmt.setProperty(prop::kPicture, QVariant::fromValue(picture));
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), fmt);
}

bool pictureOf(const QTextCharFormat& format, RtfPicture* picture) {
    if (format.objectType() != kPictureObjectType) return false;
    const QVariant v = format.property(prop::kPicture);
    if (!v.canConvert<RtfPicture>()) return false;
    if (picture) *picture = v.value<RtfPicture>();
    return true;
}

}  // namespace korvane::platform::richtext
