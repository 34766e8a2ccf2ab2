// rich_text_box.h: the rich-text box: a text edit with RTF in and out and the selection services
// the report editor relies on.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_PLATFORM_RICHTEXT_RICH_TEXT_BOX_H
#define KORVANE_PLATFORM_RICHTEXT_RICH_TEXT_BOX_H

#include <QTextEdit>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/richtext/rtf_format.h"
#include "platform/richtext/rtf_reader.h"

namespace korvane::platform::richtext {

// Positions are zero-based indexes of the document's characters; a paragraph break counts one
// character and reads as CR in text(). Hidden text occupies positions like any other text.
// Format getters give nullopt when the selection is mixed. Lengths are twips.
class RichTextBox : public QTextEdit {
    Q_OBJECT
public:
    explicit RichTextBox(QWidget* parent = nullptr);

    enum FindOption { FindWholeWord = 2, FindMatchCase = 4 };

    // Selection and content.
    int32_t selStart() const;
    void setSelStart(int32_t start);  // moves the caret, length 0, limited to the end
    int32_t selLength() const;
    void setSelLength(int32_t length);
    QString selText() const;
    void setSelText(const QString& text);  // plain text; the caret ends after it
    QByteArray selRtf() const;
    // Parsed; the caret ends after it. A document refused (too long to lay out) changes
    // nothing, and the result says why.
    RtfReadResult setSelRtf(const QByteArray& rtf);
    QString text() const;
    void setText(const QString& text);
    QByteArray textRtf() const;
    RtfReadResult setTextRtf(const QByteArray& rtf);  // refused as setSelRtf is
    int32_t textLength() const;
    // Selects and returns the first match at or after start (whole document when start < 0), or -1.
    int32_t find(const QString& what, int32_t start = -1, int options = 0);

    // Character formats of the selection (of the caret when nothing is selected). Here and
    // for paragraph formats, a change that would make the document too long to lay out is
    // refused: the user is told and the text keeps its formats.
    std::optional<QString> selFontName() const;
    void setSelFontName(const QString& name);
    std::optional<float> selFontSize() const;
    // Sizes <= 0 and above 1638 are refused, and so is a change that would make the document
    // too long to lay out (saying so); false when refused.
    bool setSelFontSize(float points);
    std::optional<bool> selBold() const;
    void setSelBold(bool on);
    std::optional<bool> selItalic() const;
    void setSelItalic(bool on);
    std::optional<bool> selUnderline() const;
    void setSelUnderline(bool on);
    std::optional<bool> selStrikeThru() const;
    void setSelStrikeThru(bool on);
    std::optional<uint32_t> selColor() const;  // 0x00BBGGRR
    void setSelColor(uint32_t rgb);
    std::optional<int32_t> selCharOffset() const;  // twips, positive raises
    bool setSelCharOffset(int32_t twips);          // refused as setSelFontSize is
    void setSelHidden(bool hidden);

    // Paragraph formats of the selection.
    std::optional<int32_t> selIndent() const;
    void setSelIndent(int32_t twips);
    std::optional<int32_t> selHangingIndent() const;
    void setSelHangingIndent(int32_t twips);
    std::optional<int32_t> selRightIndent() const;
    void setSelRightIndent(int32_t twips);
    std::optional<int> selAlignment() const;  // 0 left, 1 right, 2 centre
    void setSelAlignment(int alignment);
    std::optional<bool> selBullet() const;
    void setSelBullet(bool on);
    std::optional<int> selTabCount() const;
    void setSelTabCount(int count);
    std::optional<int32_t> selTab(int index) const;
    void setSelTab(int index, int32_t twips);

    // The whole box.
    int32_t rightMargin() const { return rightMarginTwips_; }  // wrap width; 0 wraps at the window
    void setRightMargin(int32_t twips);
    int32_t bulletIndent() const { return bulletIndentTwips_; }
    void setBulletIndent(int32_t twips) { bulletIndentTwips_ = twips; }
    int32_t fontCharSet() const { return charSet_; }
    void setFontCharSet(int32_t charSet) { charSet_ = charSet; }
    uint32_t backColor() const;
    void setBackColor(uint32_t rgb);

    // Applied to rich text and plain text that leave the box through the clipboard or drag.
    void setOutgoingTextFilter(std::function<void(QString&)> filter) {
        outgoingFilter_ = std::move(filter);
    }

    static uint32_t toRgb(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }
    static QColor fromRgb(uint32_t v) {
        return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
    }

signals:
    void changed();
    void clicked();
    void doubleClicked();
    void keyDown(int& keyCode, int shift);
    void keyUp(int& keyCode, int shift);
    void mouseDown(int button, int shift, int x, int y);
    void mouseUp(int button, int shift, int x, int y);
    void gotFocus();

protected:
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    // The position of the picture under a point of the viewport, or -1.
    int32_t pictureAt(QPointF viewportPoint) const;
    // Selects the picture under the point; false when there is none.
    bool selectPictureAt(QPointF viewportPoint);
    // Hidden text takes no room on screen, so the caret passes it as one place: a caret that
    // came from `from` (-1: from elsewhere) into a run moves past it. Positions set through
    // the interface are left as they are.
    void stepOverHiddenText(int32_t from);
    // Backspace, Delete and typed text beside hidden text, done here; false when QTextEdit is
    // to handle the key.
    bool editAroundHiddenText(QKeyEvent* e);
    // After Enter: the paragraph split off a page-starting one does not start a page too.
    void keepPageBreakOnce();
    // The format of the visible text beside the hidden run at pos.
    QTextCharFormat visibleFormatNear(int32_t pos) const;
    template <typename T, typename F>
    std::optional<T> uniformChar(F get) const;
    template <typename T, typename F>
    std::optional<T> uniformBlock(F get) const;
    // Whether the change leaves the document within the height Qt can lay out; when it does
    // not, the user is told and nothing is changed. Every format change of a selection that can
    // make its text taller passes here.
    bool formatFits(const FormatChange& change);
    bool mergeChar(const QTextCharFormat& f);
    template <typename F>
    bool changeBlocks(F change);
    static int shiftState(Qt::KeyboardModifiers m);

    RtfReadResult readRtfAt(QTextCursor& cursor, const QByteArray& rtf);

    bool reading_ = false, changedWhileReading_ = false;
    bool refusalShown_ = false;  // a refused format change has been told in this pass of events
    int32_t rightMarginTwips_ = 0;
    int32_t bulletIndentTwips_ = 0;
    int32_t charSet_ = 0;
    std::function<void(QString&)> outgoingFilter_;
    QPointF pressAt_;  // where the left button went down, in the viewport
};

// The key code of a Qt key as the control's key events carry it (letters upper case, Insert 45).
int virtualKeyCode(int qtKey);

}  // namespace korvane::platform::richtext

#endif  // KORVANE_PLATFORM_RICHTEXT_RICH_TEXT_BOX_H
