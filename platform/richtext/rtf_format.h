// rtf_format.h: how rich-text properties without a Qt counterpart are kept in QTextFormat.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_PLATFORM_RICHTEXT_RTF_FORMAT_H
#define KORVANE_PLATFORM_RICHTEXT_RTF_FORMAT_H

#include <QByteArray>
#include <QSizeF>
#include <QTextFormat>
#include <QTextOption>

class QTextCharFormat;
class QTextDocument;
class QTextCursor;

namespace korvane::platform::richtext {

// Lengths in a document are device-independent pixels at 96 per inch: 15 twips each.
inline constexpr double kTwipsPerDocumentUnit = 15.0;
// The largest length a page can hold, 22 inches in twips: indents, spacing, line heights, table
// widths and pictures are kept within it, as text layout slows to a halt on lengths far beyond.
inline constexpr int kMaxPageTwips = 22 * 1440;
inline double twipsToUnits(double twips) { return twips / kTwipsPerDocumentUnit; }
int unitsToTwips(double units);

// Custom QTextFormat properties.
namespace prop {
inline constexpr int kHidden = QTextFormat::UserProperty + 1;       // bool: \v
inline constexpr int kHiddenColor = QTextFormat::UserProperty + 2;  // QColor shown when not hidden
inline constexpr int kOffset = QTextFormat::UserProperty + 3;  // int: \up (+) \dn (-), half-points
// bool, of a block or table: it starts a page when printed (\page, \pagebb). Not Qt's own page
// break policy, which the layout would act on in a view or in the one long page printing lays
// a document out in.
inline constexpr int kPageBreakBefore = QTextFormat::UserProperty + 4;
inline constexpr int kPicture = QTextFormat::UserProperty + 10;  // QVariant(RtfPicture)
}  // namespace prop

// Object type of a picture in the text (one object replacement character).
inline constexpr int kPictureObjectType = QTextFormat::UserObject + 1;

// A picture of the document as read from \pict: its bytes are kept unchanged.
struct RtfPicture {
    enum class Kind { WindowsMetafile, EnhancedMetafile, Png, Jpeg, DeviceIndependentBitmap };
    Kind kind = Kind::WindowsMetafile;
    int mapMode = 8;  // N of \wmetafileN
    QByteArray data;
    int picw = 0, pich = 0;    // source size: hundredths of a millimetre for metafiles, else pixels
    int goalw = 0, goalh = 0;  // shown size in twips (0: derived from picw/pich)
    int scalex = 100, scaley = 100;  // percent
    bool operator==(const RtfPicture&) const = default;

    // The size the picture is shown at, in twips, reduced to a page's size at most.
    QSizeF shownTwips() const;
};

// A left tab stop in the form Qt lays out in time linear in the paragraph: Qt measures the rest
// of a paragraph for each of its left tabs (its cost grows with the square of the tabs of a row,
// seconds for a table of a hundred columns), and not for a delimiter tab whose delimiter does
// not occur, which it lays out as a left tab. The delimiter is a noncharacter, never in text;
// RTF writes it as a plain (left) stop. For a left-to-right paragraph only: a right-to-left
// one turns its left stops into right ones.
inline constexpr char16_t kLeftTabDelimiter = 0xFFFF;
inline QTextOption::Tab linearLeftTab(qreal position) {
    return QTextOption::Tab(position, QTextOption::DelimiterTab, QChar(kLeftTabDelimiter));
}
// A left stop in either form.
inline bool isLeftTab(const QTextOption::Tab& tab) {
    return tab.type == QTextOption::LeftTab ||
           (tab.type == QTextOption::DelimiterTab && tab.delimiter == QChar(kLeftTabDelimiter));
}

// The left stops of the left-to-right paragraphs that hold the positions from..to, in the form
// laid out in linear time.
void useLinearLeftTabs(QTextDocument& document, int from, int to);

bool isHidden(const QTextCharFormat& format);
// Marks the format hidden, or visible again. Hidden text is laid out with no width, as other
// word processors show it, while it keeps its place among the positions.
void setHidden(QTextCharFormat& format, bool hidden);

// Inserts the picture at the cursor as one object character with the cursor's character format.
void insertPicture(QTextCursor& cursor, const RtfPicture& picture);
// The picture of an object format, or nullopt-like empty data when it is none.
bool pictureOf(const QTextCharFormat& format, RtfPicture* picture);

}  // namespace korvane::platform::richtext

Q_DECLARE_METATYPE(korvane::platform::richtext::RtfPicture)

#endif  // KORVANE_PLATFORM_RICHTEXT_RTF_FORMAT_H
