// rich_text_box.cpp: the rich-text box: a text edit with RTF in and out and the selection
// services the report editor relies on.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/richtext/rich_text_box.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTextList>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "platform/dialogs/message_box.h"
#include "platform/richtext/picture_object.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"

namespace korvane::platform::richtext {

namespace {

// Copying writes the RTF under both names, and pasting tries text/rtf first and application/rtf
// second. The two picture names go only outwards, beside the RTF.
const QString kRtfMime = QStringLiteral("text/rtf");
const QString kRtfMimeAlt = QStringLiteral("application/rtf");
const QString kPngMime = QStringLiteral("image/png");
const QString kSvgMime = QStringLiteral("image/svg+xml");

// True when the selection holds exactly one picture, given in picture.
bool selectedPicture(const QTextEdit& box, RtfPicture* picture) {
    // Characters that are not pictures are skipped, so a selection of some words and one picture
    // still answers true. A second picture ends the scan with false, after picture has already
    // been filled from the first, so the caller may use picture only when the answer is true.
    const QTextCursor selection = box.textCursor();
    QTextDocument* document = box.document();
    int found = 0;
    for (int pos = selection.selectionStart(); pos < selection.selectionEnd(); ++pos) {
        if (document->characterAt(pos) != QChar::ObjectReplacementCharacter) continue;
        // A cursor's charFormat() is that of the character before its position. Selecting from pos
        // to pos + 1 leaves the position just after the object character, so the format read is
        // the object's own.
        QTextCursor probe(document);
        probe.setPosition(pos);
        probe.setPosition(pos + 1, QTextCursor::KeepAnchor);
        if (pictureOf(probe.charFormat(), found == 0 ? picture : nullptr) && ++found > 1)
            return false;
    }
    return found == 1;
}

// Text coming out: each replacement is one character for one, so an index into the result is also
// a position in the document. selText() and find() depend on this; a change that altered the
// length here would shift their selections.
QString toBoxText(QString s) {
    for (QChar& c : s) {
        const char16_t u = c.unicode();
        if (u == QChar::ParagraphSeparator || u == 0xFDD0 || u == 0xFDD1)
            c = QChar('\r');
        else if (u == QChar::LineSeparator)
            c = QChar('\v');
    }
    return s;
}

// Plain text going in: CR LF, CR and LF all break the paragraph.
QString fromBoxText(QString s) {
    // The pair has to be folded first. "a\r\nb" becomes "a\nb", one break; with the single '\r'
    // replaced first it would become "a\n\nb", two breaks. The result can thus be shorter than the
    // input, so positions after an insert come from the cursor and not from the input's length.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    s.replace(QLatin1Char('\v'), QChar::LineSeparator);
    return s;
}

// Calls f for each piece of evenly formatted text in the half-open range from..to, cut to that
// range. With 3..8 and fragments 0..5 and 5..10, f gets (3, 5) and then (5, 8). Paragraph breaks
// belong to no fragment, so a range holding just a break gives no call. f must not change the
// document, since that would alter the fragments being walked.
template <typename F>
void forEachFragment(const QTextDocument* doc, int from, int to, F f) {
    for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() < to; b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int s = std::max(from, frag.position());
            const int e = std::min(to, frag.position() + frag.length());
            if (s < e) f(frag, s, e);
        }
}

// Whether the character at pos is hidden text; paragraph breaks never are.
bool hiddenChar(const QTextDocument* doc, int pos) {
    const QTextBlock b = doc->findBlock(pos);
    // A block's length counts its closing paragraph break, so its last position is the break and
    // not a character of text.
    if (!b.isValid() || pos >= b.position() + b.length() - 1) return false;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (pos >= frag.position() && pos < frag.position() + frag.length())
            return isHidden(frag.charFormat());
    }
    return false;
}

// The caret positions from a to b (a < b) that a run of hidden text leaves at one place on
// screen, when pos is one of them.
bool hiddenSpan(const QTextDocument* doc, int pos, int& a, int& b) {
    // The character at i lies between the caret places i and i + 1, so the walk left tests a - 1
    // and the walk right tests b. With characters 2, 3 and 4 hidden, any pos from 2 to 5 gives a =
    // 2 and b = 5. With no hidden neighbour both end equal to pos and the answer is false. The
    // walk stays inside the paragraph.
    const QTextBlock block = doc->findBlock(pos);
    if (!block.isValid()) return false;
    const int first = block.position(), last = block.position() + block.length() - 1;
    a = pos;
    while (a > first && hiddenChar(doc, a - 1)) --a;
    b = pos;
    while (b < last && hiddenChar(doc, b)) ++b;
    return a < b;
}

}  // namespace

// Turns a Qt key into the Windows virtual-key number that the keyDown and keyUp signals carry.
// Letters give their capital's code whether or not Shift is held, and F5 gives 112 + 4 = 116. Keys
// not listed keep the low 16 bits of their Qt value.
int virtualKeyCode(int qtKey) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
    switch (qtKey) {
        case Qt::Key_Insert:
            return 45;
        case Qt::Key_Delete:
            return 46;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Tab:
            return 9;
        case Qt::Key_Space:
            return 32;
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        case Qt::Key_Home:
            return 36;
        case Qt::Key_End:
            return 35;
        case Qt::Key_PageUp:
            return 33;
        case Qt::Key_PageDown:
            return 34;
        case Qt::Key_Shift:
            return 16;
        case Qt::Key_Control:
            return 17;
        case Qt::Key_Alt:
            return 18;
        default:
            return qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12 ? 112 + (qtKey - Qt::Key_F1)
                                                               : qtKey & 0xFFFF;
    }
}

RichTextBox::RichTextBox(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(true);
    registerPictureHandler(document());
    document()->setDocumentMargin(4);
    // While readRtfAt() has reading_ set, changes are only noted. It then emits changed() once for
    // the whole read, or not at all when the document is refused.
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (reading_)
            changedWhileReading_ = true;
        else
            emit changed();
    });
}

// The count includes the final paragraph break that a document always has, so an empty box has
// length 0. The result is also the last valid caret position.
int32_t RichTextBox::textLength() const { return document()->characterCount() - 1; }

int32_t RichTextBox::selStart() const { return textCursor().selectionStart(); }

// Moving the start drops any selection, so a caller that wants a range sets the start first and
// the length after it.
void RichTextBox::setSelStart(int32_t start) {
    QTextCursor c = textCursor();
    const int to = std::clamp<int32_t>(start, 0, textLength());
    // A caret put back where it stands keeps its pending format.
    const bool keep = !c.hasSelection() && c.position() == to;
    // Read before the cursor is set, because setting it replaces the format waiting at the caret
    // with that of the surrounding text.
    const QTextCharFormat pending = currentCharFormat();
    c.setPosition(to);
    setTextCursor(c);
    if (keep) setCurrentCharFormat(pending);
}

int32_t RichTextBox::selLength() const {
    const QTextCursor c = textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void RichTextBox::setSelLength(int32_t length) {
    QTextCursor c = textCursor();
    // With nothing selected and nothing to select, the cursor is not touched, which also spares a
    // format waiting at the caret.
    if (!c.hasSelection() && length <= 0) return;
    const int start = c.selectionStart();
    c.setPosition(start);
    // The anchor stays at the start and the caret goes to the end, cut to the text: in a text of
    // 10, start 7 with length 5 selects 7..10. A negative length counts as 0.
    c.setPosition(std::clamp<int32_t>(start + std::max(0, length), 0, textLength()),
                  QTextCursor::KeepAnchor);
    setTextCursor(c);
}

QString RichTextBox::text() const { return toBoxText(document()->toRawText()); }

QString RichTextBox::selText() const { return text().mid(selStart(), selLength()); }

void RichTextBox::setSelText(const QString& t) {
    QTextCursor c = textCursor();
    if (t.isEmpty() && c.hasSelection()) {
        // The caret keeps the format of the deleted text.
        QTextCursor first(document());
        // One past the start, because charFormat() looks at the character before the position:
        // this reads the first character of the selection. It has to be read before the removal
        // and set after setTextCursor(), which would otherwise replace it.
        first.setPosition(c.selectionStart() + 1);
        const QTextCharFormat kept = first.charFormat();
        c.removeSelectedText();
        setTextCursor(c);
        setCurrentCharFormat(kept);
        return;
    }
    // Text inserted right after a picture must not become part of it.
    QTextCharFormat f = currentCharFormat();
    f.clearProperty(QTextFormat::ObjectType);
    f.clearProperty(prop::kPicture);
    // insertText() replaces a selection if there is one, and leaves the cursor behind the new
    // text.
    c.insertText(fromBoxText(t), f);
    setTextCursor(c);
}

QByteArray RichTextBox::selRtf() const {
    return writeRtf(*document(), selStart(), selStart() + selLength());
}

namespace {

// The paragraph, row and line marks of RTF (\par, \row, \line), each a line of text at least:
// how tall the text will be, at the least, before it is read.
int64_t LineMarks(const QByteArray& rtf) {
    int64_t marks = 0;
    const char* p = rtf.constData();
    const char* const end = p + rtf.size();
    // The whole run of letters after a backslash is compared, so "\pard" is not taken for "\par".
    // In "\pard a\par b\line c" the count is 2. The scan only estimates height and does not parse
    // the groups.
    while ((p = static_cast<const char*>(std::memchr(p, '\\', size_t(end - p)))) != nullptr) {
        const char* word = ++p;
        while (p < end && std::isalpha(static_cast<unsigned char>(*p))) ++p;
        const QByteArrayView w(word, p - word);
        if (w == "par" || w == "row" || w == "line") ++marks;
    }
    return marks;
}

}  // namespace

RtfReadResult RichTextBox::readRtfAt(QTextCursor& cursor, const QByteArray& rtf) {
    // Text that will need the vertical scroll bar shows it before it is laid out: the bar
    // appearing afterwards would narrow the text and have all of it laid out a second time.
    // The bar stays while the text needs it.
    const bool barFirst = verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded &&
                          !verticalScrollBar()->isVisible() &&
                          LineMarks(rtf) * fontMetrics().lineSpacing() > viewport()->height();
    // With 50 marks and a line spacing of 16 pixels the text needs at least 800, so in a viewport
    // 600 high the bar goes up before the insert. The marks are counted last in the condition, so
    // a box whose bar is already visible skips the scan.
    if (barFirst) setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A refused document is taken out again: the text is as it was, and not changed.
    reading_ = true;
    changedWhileReading_ = false;
    RtfReadResult result = insertRtf(cursor, rtf);
    // Cleared before changed() goes out: a listener that edits the box in answer to the signal
    // must have its own edit reported as usual.
    reading_ = false;
    // The policy goes back to as-needed whether the read succeeded or was refused.
    if (barFirst) setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (result.ok() && changedWhileReading_) emit changed();
    return result;
}

RtfReadResult RichTextBox::setSelRtf(const QByteArray& rtf) {
    QTextCursor c = textCursor();
    RtfReadResult result = readRtfAt(c, rtf);
    // On a refusal the box's own cursor is not replaced; the caller learns of it from the result.
    if (result.ok()) setTextCursor(c);
    return result;
}

// Replaces everything through a cursor, so the change can be undone, which QTextEdit's own
// setPlainText() would not allow. The new text takes the caret's current format throughout, and
// the caret ends behind it, whereas setTextRtf() puts it at the start.
void RichTextBox::setText(const QString& t) {
    QTextCursor c(document());
    c.select(QTextCursor::Document);
    // Text inserted right after a picture must not become part of it.
    QTextCharFormat f = currentCharFormat();
    f.clearProperty(QTextFormat::ObjectType);
    f.clearProperty(prop::kPicture);
    c.insertText(fromBoxText(t), f);
    setTextCursor(c);
}

QByteArray RichTextBox::textRtf() const { return writeRtf(*document()); }

RtfReadResult RichTextBox::setTextRtf(const QByteArray& rtf) {
    QTextCursor c(document());
    c.select(QTextCursor::Document);
    RtfReadResult result = readRtfAt(c, rtf);
    if (!result.ok()) return result;
    c.setPosition(0);
    setTextCursor(c);
    return result;
}

// Returns the position of the first match at or after start and selects it, or returns -1 and
// leaves the selection alone. The search runs over text(), so a paragraph break in what must be
// given as '\r'. A negative start searches from 0.
int32_t RichTextBox::find(const QString& what, int32_t start, int options) {
    if (what.isEmpty()) return -1;
    const QString t = text();
    const Qt::CaseSensitivity cs =
        (options & FindMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    auto wordChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    for (qsizetype at = t.indexOf(what, std::max(0, start), cs); at >= 0;
         at = t.indexOf(what, at + 1, cs)) {
        // A match with a letter, digit or underscore on either side is passed over and the search
        // goes on one character later. Looking for "cat" in "concat cat", the match at 3 fails
        // because of the 'n' before it, and the one at 7 is taken.
        if (options & FindWholeWord) {
            const qsizetype end = at + what.size();
            if ((at > 0 && wordChar(t[at - 1])) || (end < t.size() && wordChar(t[end]))) continue;
        }
        QTextCursor c = textCursor();
        c.setPosition(static_cast<int>(at));
        c.setPosition(static_cast<int>(at + what.size()), QTextCursor::KeepAnchor);
        setTextCursor(c);
        return static_cast<int32_t>(at);
    }
    return -1;
}

// --- character formats ---------------------------------------------------------------------

template <typename T, typename F>
std::optional<T> RichTextBox::uniformChar(F get) const {
    // Reads one property over the selection. Nullopt means that the runs differ; without a
    // selection the answer comes from the format waiting at the caret. T needs an operator== for
    // the comparison.
    const QTextCursor c = textCursor();
    if (!c.hasSelection()) return get(currentCharFormat());
    std::optional<T> value;
    bool mixed = false;
    forEachFragment(document(), c.selectionStart(), c.selectionEnd(),
                    [&](const QTextFragment& f, int, int) {
                        const T v = get(f.charFormat());
                        if (!value)
                            value = v;
                        else if (!(*value == v))
                            mixed = true;
                    });
    if (mixed) return std::nullopt;
    // No value means that no fragment was met, as when only a paragraph break is selected; the
    // caret's format then answers.
    return value ? value : std::optional<T>(get(currentCharFormat()));
}

// Tells whether a change may go ahead, and informs the user when it may not. Callers have to ask
// before they touch the document, since nothing is undone here.
bool RichTextBox::formatFits(const FormatChange& change) {
    if (!FormattingWouldPassLayout(textCursor(), change)) return true;
    // One action (a dialog's OK, a marker dropped on the ruler) may make several changes, each
    // refused: the user is told once.
    if (!refusalShown_) {
        // Set before the message appears, so that a further refusal while it is open stays silent.
        // The zero timer clears it once control is back in the event loop, after the remaining
        // changes of the same action have run.
        refusalShown_ = true;
        dialogs::ShowCenteredMessage(QString::fromLatin1(kFormatTooLongMessage),
                                     dialogs::kStyleOkExclamation);
        QTimer::singleShot(0, this, [this] { refusalShown_ = false; });
    }
    return false;
}

bool RichTextBox::mergeChar(const QTextCharFormat& f) {
    // Without a selection the format waits at the caret, and only an empty paragraph takes it.
    if (!formatFits({[&](QTextCharFormat& g) { g.merge(f); }, {}})) return false;
    // Merging touches only the properties present in f. The setters below therefore start from an
    // empty format and set one thing: making a selection bold leaves its various fonts and sizes
    // alone. A merge cannot take a property away, though; setSelCharOffset() works differently for
    // that reason.
    mergeCurrentCharFormat(f);
    return true;
}

std::optional<QString> RichTextBox::selFontName() const {
    const QString fallback = document()->defaultFont().family();
    return uniformChar<QString>([&](const QTextCharFormat& f) {
        // The first family stands for the run; a run that names none reports the document's
        // default font.
        return f.fontFamilies().toStringList().value(0, fallback);
    });
}

void RichTextBox::setSelFontName(const QString& name) {
    if (name.isEmpty()) return;
    QTextCharFormat f;
    f.setFontFamilies(QStringList{name});
    mergeChar(f);
}

std::optional<float> RichTextBox::selFontSize() const {
    const double fallback = document()->defaultFont().pointSizeF();
    return uniformChar<float>([&](const QTextCharFormat& f) {
        return static_cast<float>(f.fontPointSize() > 0 ? f.fontPointSize() : fallback);
    });
}

bool RichTextBox::setSelFontSize(float points) {
    // Written as !(points > 0) so that a NaN is turned away too, which points <= 0 would let
    // through. 1638 itself is still accepted. False means either a size out of range or a change
    // refused by formatFits().
    if (!(points > 0) || points > 1638) return false;
    QTextCharFormat f;
    f.setFontPointSize(points);
    return mergeChar(f);
}

std::optional<bool> RichTextBox::selBold() const {
    // Anything from DemiBold upwards counts as bold, so a Black font reads as bold as well.
    return uniformChar<bool>(
        [](const QTextCharFormat& f) { return f.fontWeight() >= QFont::DemiBold; });
}
void RichTextBox::setSelBold(bool on) {
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeChar(f);
}
std::optional<bool> RichTextBox::selItalic() const {
    return uniformChar<bool>([](const QTextCharFormat& f) { return f.fontItalic(); });
}
void RichTextBox::setSelItalic(bool on) {
    QTextCharFormat f;
    f.setFontItalic(on);
    mergeChar(f);
}
std::optional<bool> RichTextBox::selUnderline() const {
    return uniformChar<bool>([](const QTextCharFormat& f) { return f.fontUnderline(); });
}
void RichTextBox::setSelUnderline(bool on) {
    QTextCharFormat f;
    f.setFontUnderline(on);
    mergeChar(f);
}
std::optional<bool> RichTextBox::selStrikeThru() const {
    return uniformChar<bool>([](const QTextCharFormat& f) { return f.fontStrikeOut(); });
}
void RichTextBox::setSelStrikeThru(bool on) {
    QTextCharFormat f;
    f.setFontStrikeOut(on);
    mergeChar(f);
}

std::optional<uint32_t> RichTextBox::selColor() const {
    return uniformChar<uint32_t>([](const QTextCharFormat& f) -> uint32_t {
        // Text without a colour of its own reads as 0 and not as nullopt, which is kept for a
        // selection of several colours.
        if (!f.hasProperty(QTextFormat::ForegroundBrush) || f.foreground().style() == Qt::NoBrush)
            return 0;
        return toRgb(f.foreground().color());
    });
}

void RichTextBox::setSelColor(uint32_t rgb) {
    QTextCharFormat f;
    f.setForeground(fromRgb(rgb));
    mergeChar(f);
}

std::optional<int32_t> RichTextBox::selCharOffset() const {
    // A half-point is 10 twips, so a stored 6 reads back as 60.
    return uniformChar<int32_t>(
        [](const QTextCharFormat& f) { return f.intProperty(prop::kOffset) * 10; });
}

bool RichTextBox::setSelCharOffset(int32_t twips) {
    // The offset is kept in half-points, as the file stores it; the baseline shift is drawn as
    // a share of each run's own size.
    const int half = static_cast<int>(std::lround(twips / 10.0));
    // 60 twips are 6 half-points, or 3 points; at 12 points the shift is 6 * 50 / 12 = 25 percent
    // of the size. Rounding to half-points means that 64 twips read back as 60. A run without a
    // size is reckoned at 12 points.
    auto apply = [&](QTextCharFormat& f) {
        f.setVerticalAlignment(QTextCharFormat::AlignNormal);
        if (half == 0) {
            f.clearProperty(prop::kOffset);
            f.setBaselineOffset(0);
        } else {
            f.setProperty(prop::kOffset, half);
            const double size = f.fontPointSize() > 0 ? f.fontPointSize() : 12.0;
            f.setBaselineOffset(half * 50.0 / size);
        }
    };
    QTextCursor c = textCursor();
    if (!c.hasSelection()) {
        // The whole format is set instead of merged, because an offset of 0 clears kOffset and a
        // merge would leave the old value standing.
        QTextCharFormat f = currentCharFormat();
        apply(f);
        setCurrentCharFormat(f);
        return true;
    }
    if (!formatFits({apply, {}})) return false;
    // The runs are gathered first, since setting a format changes the fragments being walked. Each
    // run keeps its own format and gets its own share: 3 points are 25 percent of a 12 point run
    // but 12.5 percent of a 24 point one. The positions stay valid because formatting does not
    // move text.
    std::vector<std::tuple<int, int, QTextCharFormat>> runs;
    forEachFragment(
        document(), c.selectionStart(), c.selectionEnd(),
        [&](const QTextFragment& f, int s, int e) { runs.emplace_back(s, e, f.charFormat()); });
    QTextCursor w(document());
    // One edit block, so a single undo takes back the offset of all the runs.
    w.beginEditBlock();
    for (auto& [s, e, f] : runs) {
        apply(f);
        w.setPosition(s);
        w.setPosition(e, QTextCursor::KeepAnchor);
        w.setCharFormat(f);
    }
    w.endEditBlock();
    return true;
}

void RichTextBox::setSelHidden(bool hidden) {
    QTextCharFormat f;
    // The namespace is spelled out because QWidget has a setHidden() of its own, which would be
    // found first inside the class. The same goes for isHidden() further down.
    richtext::setHidden(f, hidden);
    mergeChar(f);
}

// --- paragraph formats ---------------------------------------------------------------------

template <typename T, typename F>
std::optional<T> RichTextBox::uniformBlock(F get) const {
    // Works on whole paragraphs from the one holding the selection's start to the one holding its
    // end; a plain caret means its own paragraph. Returns nullopt as soon as two of them differ.
    const QTextCursor c = textCursor();
    std::optional<T> value;
    for (QTextBlock b = document()->findBlock(c.selectionStart()); b.isValid(); b = b.next()) {
        const T v = get(b);
        if (!value)
            value = v;
        else if (!(*value == v))
            return std::nullopt;
        // The paragraph that holds the selection's end still counts. With "ab" and "cd" at 0 and
        // 3, a selection of 0..3 takes in both paragraphs although no character of the second is
        // selected.
        if (b.contains(c.selectionEnd()) || b.position() > c.selectionEnd()) break;
    }
    return value;
}

template <typename F>
bool RichTextBox::changeBlocks(F change) {
    // Asked before the edit block opens, so a refused change leaves the paragraphs as they were.
    if (!formatFits({{}, change})) return false;
    const QTextCursor c = textCursor();
    // A separate cursor does the work, so the user's selection and caret stay put. Each
    // paragraph's full format is read, altered by change and written back, so change can also
    // clear properties and must leave those it does not mean alone.
    QTextCursor w(document());
    w.beginEditBlock();
    for (QTextBlock b = document()->findBlock(c.selectionStart()); b.isValid(); b = b.next()) {
        QTextBlockFormat f = b.blockFormat();
        change(f);
        w.setPosition(b.position());
        w.setBlockFormat(f);
        if (b.contains(c.selectionEnd()) || b.position() > c.selectionEnd()) break;
    }
    w.endEditBlock();
    return true;
}

std::optional<int32_t> RichTextBox::selIndent() const {
    return uniformBlock<int32_t>([](const QTextBlock& b) {
        // The indent is where the first line starts: the left margin plus the text indent, which
        // is negative for a hanging paragraph.
        return unitsToTwips(b.blockFormat().leftMargin() + b.blockFormat().textIndent());
    });
}
void RichTextBox::setSelIndent(int32_t twips) {
    changeBlocks([&](QTextBlockFormat& f) {
        // The hanging part is kept and the paragraph moves as a whole. In twips, an indent of 720
        // with a hanging indent of 360 gives a left margin of 1080 and a text indent of -360: the
        // first line starts at 720, the others at 1080.
        const double hanging = -f.textIndent();
        f.setLeftMargin(twipsToUnits(twips) + hanging);
    });
}
std::optional<int32_t> RichTextBox::selHangingIndent() const {
    return uniformBlock<int32_t>(
        [](const QTextBlock& b) { return unitsToTwips(-b.blockFormat().textIndent()); });
}
void RichTextBox::setSelHangingIndent(int32_t twips) {
    changeBlocks([&](QTextBlockFormat& f) {
        // Where the first line starts has to be read before the text indent is overwritten,
        // because it is to stay there while the other lines move. With a first line at 720, a
        // hanging indent of 200 gives a text indent of -200 and a left margin of 920.
        const double first = f.leftMargin() + f.textIndent();
        f.setTextIndent(-twipsToUnits(twips));
        f.setLeftMargin(first + twipsToUnits(twips));
    });
}
std::optional<int32_t> RichTextBox::selRightIndent() const {
    return uniformBlock<int32_t>(
        [](const QTextBlock& b) { return unitsToTwips(b.blockFormat().rightMargin()); });
}
void RichTextBox::setSelRightIndent(int32_t twips) {
    changeBlocks([&](QTextBlockFormat& f) { f.setRightMargin(twipsToUnits(twips)); });
}
std::optional<int> RichTextBox::selAlignment() const {
    return uniformBlock<int>([](const QTextBlock& b) {
        const Qt::Alignment a = b.blockFormat().alignment();
        // The codes are 0 for left, 1 for right and 2 for centred; anything else, justified text
        // included, reads as 0. setSelAlignment() takes the same codes and treats others as left.
        return (a & Qt::AlignRight) ? 1 : (a & Qt::AlignHCenter) ? 2 : 0;
    });
}
void RichTextBox::setSelAlignment(int alignment) {
    const Qt::Alignment a = alignment == 1   ? Qt::AlignRight
                            : alignment == 2 ? Qt::AlignHCenter
                                             : Qt::AlignLeft;
    changeBlocks([&](QTextBlockFormat& f) { f.setAlignment(a); });
}
std::optional<bool> RichTextBox::selBullet() const {
    return uniformBlock<bool>([](const QTextBlock& b) { return b.textList() != nullptr; });
}
void RichTextBox::setSelBullet(bool on) {
    QTextCursor c = textCursor();
    if (on) {
        if (c.currentList()) return;
        QTextListFormat lf;
        lf.setStyle(QTextListFormat::ListDisc);
        // The default list level is 1, which would push the text to the right on top of the
        // paragraph's own margins.
        lf.setIndent(0);
        c.createList(lf);
        return;
    }
    for (QTextBlock b = document()->findBlock(c.selectionStart()); b.isValid(); b = b.next()) {
        if (QTextList* l = b.textList()) l->remove(b);
        if (b.contains(c.selectionEnd()) || b.position() > c.selectionEnd()) break;
    }
}
std::optional<int> RichTextBox::selTabCount() const {
    return uniformBlock<int>([](const QTextBlock& b) {
        return static_cast<int>(b.blockFormat().tabPositions().size());
    });
}
void RichTextBox::setSelTabCount(int count) {
    changeBlocks([&](QTextBlockFormat& f) {
        QList<QTextOption::Tab> tabs = f.tabPositions();
        // count is captured by reference and clamped again for each paragraph; clamping twice
        // changes nothing, so all of them get the same number.
        count = std::clamp(count, 0, 32);
        while (tabs.size() > count) tabs.removeLast();
        // Existing tabs keep their places and new ones fall on multiples of 720 twips, half an
        // inch. One tab raised to three gains 1440 and 2160, whatever the first one's position.
        while (tabs.size() < count)
            tabs.append(
                QTextOption::Tab(twipsToUnits(720.0 * (tabs.size() + 1)), QTextOption::LeftTab));
        f.setTabPositions(tabs);
    });
}
std::optional<int32_t> RichTextBox::selTab(int index) const {
    return uniformBlock<int32_t>([&](const QTextBlock& b) {
        const auto tabs = b.blockFormat().tabPositions();
        // A paragraph without that tab answers 0, so a selection where only some paragraphs have
        // it reads as mixed unless theirs is at 0.
        return index >= 0 && index < tabs.size() ? unitsToTwips(tabs[index].position) : 0;
    });
}
void RichTextBox::setSelTab(int index, int32_t twips) {
    changeBlocks([&](QTextBlockFormat& f) {
        QList<QTextOption::Tab> tabs = f.tabPositions();
        // A paragraph that lacks this tab stays as it is. Tabs are not created here, so
        // setSelTabCount() has to come first.
        if (index < 0 || index >= tabs.size()) return;
        tabs[index].position = twipsToUnits(twips);
        f.setTabPositions(tabs);
    });
}

// --- the whole box -------------------------------------------------------------------------

void RichTextBox::setRightMargin(int32_t twips) {
    // Despite the name this is the width at which lines wrap, reckoned from the left. Zero or less
    // wraps at the edge of the box.
    rightMarginTwips_ = std::max(0, twips);
    if (rightMarginTwips_ == 0) {
        setLineWrapMode(QTextEdit::WidgetWidth);
    } else {
        setLineWrapMode(QTextEdit::FixedPixelWidth);
        setLineWrapColumnOrWidth(static_cast<int>(std::lround(twipsToUnits(rightMarginTwips_))));
    }
}

uint32_t RichTextBox::backColor() const { return toRgb(palette().color(QPalette::Base)); }

void RichTextBox::setBackColor(uint32_t rgb) {
    QPalette p = palette();
    p.setColor(QPalette::Base, fromRgb(rgb));
    setPalette(p);
}

// --- clipboard -----------------------------------------------------------------------------

QMimeData* RichTextBox::createMimeDataFromSelection() const {
    auto* mime = new QMimeData;
    // Latin-1 maps each byte to one character and back, so the RTF passes through the filter as a
    // string without loss. What the filter puts into the RTF must itself stay within Latin-1.
    QString rtf = QString::fromLatin1(selRtf());
    QString plain = selText();
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The object character only marks where a picture stands; as text it is invisible noise.
    plain.remove(QChar::ObjectReplacementCharacter);
    if (outgoingFilter_) {
        outgoingFilter_(rtf);
        outgoingFilter_(plain);
    }
    mime->setData(kRtfMime, rtf.toLatin1());
    mime->setData(kRtfMimeAlt, rtf.toLatin1());
    mime->setText(plain);
    // A graph taken alone also goes as a picture, for programs that read no RTF.
    RtfPicture picture;
    // The RTF and the text are already set by now, so a picture that cannot be rendered just
    // leaves out its PNG or SVG form.
    if (selectedPicture(*this, &picture)) {
        const QImage image = renderedPicture(picture);
        QByteArray png;
        QBuffer buffer(&png);
        if (!image.isNull() && buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"))
            mime->setData(kPngMime, png);
        const QByteArray svg = renderedSvg(picture);
        if (!svg.isEmpty()) mime->setData(kSvgMime, svg);
    }
    return mime;
}

bool RichTextBox::canInsertFromMimeData(const QMimeData* source) const {
    // QTextEdit does not know RTF, so without these tests data offered as RTF alone would be
    // refused before insertFromMimeData() is asked.
    return source->hasFormat(kRtfMime) || source->hasFormat(kRtfMimeAlt) ||
           QTextEdit::canInsertFromMimeData(source);
}

void RichTextBox::insertFromMimeData(const QMimeData* source) {
    const QString type = source->hasFormat(kRtfMime)      ? kRtfMime
                         : source->hasFormat(kRtfMimeAlt) ? kRtfMimeAlt
                                                          : QString();
    if (!type.isEmpty()) {
        const RtfReadResult read = setSelRtf(source->data(type));
        // RTF that cannot be read ends the paste with its error message; the plain text lying
        // beside it is not tried instead.
        if (!read.ok()) dialogs::ShowCenteredMessage(read.error, dialogs::kStyleOkExclamation);
        return;
    }
    // Plain text goes through setSelText() to take the caret's format. The base class gets only
    // data with neither RTF nor text.
    if (source->hasText()) {
        setSelText(source->text());
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

// --- events --------------------------------------------------------------------------------

int RichTextBox::shiftState(Qt::KeyboardModifiers m) {
    // The bits add up: Shift is 1, Control 2 and Alt 4, so Control with Shift gives 3.
    return ((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) |
           ((m & Qt::AltModifier) ? 4 : 0);
}

QTextCharFormat RichTextBox::visibleFormatNear(int32_t pos) const {
    const QTextDocument* doc = document();
    const QTextBlock block = doc->findBlock(pos);
    int a = pos, b = pos;
    // The answer is not needed: without a hidden run a and b both stay at pos, and the tests below
    // look at the characters right beside it.
    hiddenSpan(doc, pos, a, b);
    QTextCursor probe(document());
    // The text after the hidden run, else the text before it.
    if (b < block.position() + block.length() - 1) {
        probe.setPosition(b);
        probe.setPosition(b + 1, QTextCursor::KeepAnchor);
        return probe.charFormat();
    }
    if (a > block.position()) {
        probe.setPosition(a - 1);
        probe.setPosition(a, QTextCursor::KeepAnchor);
        return probe.charFormat();
    }
    // Nothing visible is left in this paragraph to copy from. The caret's own format is used with
    // the hiding taken off and the colour kept in kHiddenColor put back, or no colour when none
    // was kept.
    QTextCharFormat f = textCursor().charFormat();
    richtext::setHidden(f, false);
    const QColor shown = f.property(prop::kHiddenColor).value<QColor>();
    if (shown.isValid())
        f.setForeground(shown);
    else
        f.clearForeground();
    f.clearProperty(prop::kHiddenColor);
    return f;
}

// from is the caret's place before the move, or -1 when the direction does not matter, as after a
// click. With characters 2 to 4 hidden, a step right from 1 lands on 2 and goes on to 5; a step
// left from 5 lands on 4 and goes on to 1.
void RichTextBox::stepOverHiddenText(int32_t from) {
    QTextCursor c = textCursor();
    const int pos = c.position();
    int a = 0, b = 0;
    if (!hiddenSpan(document(), pos, a, b)) return;
    // Every place in the run is one place on screen: the caret rests after the run, and a step
    // from a place in the run leaves it, to the character before or after.
    const bool fromRun = from >= a && from <= b;
    int target = b;
    if (fromRun && pos < from && a > 0)
        target = a - 1;
    else if (fromRun && pos > from && b < document()->characterCount() - 1)
        target = b + 1;
    // The place one step beyond may touch another hidden run, in which case the caret rests behind
    // that one.
    int a2 = 0, b2 = 0;
    if (target != b && hiddenSpan(document(), target, a2, b2)) target = b2;
    if (target != pos) {
        if (c.hasSelection()) {
            // Only the moving end of a selection is shifted; the anchor stays where the user put
            // it.
            const int anchor = c.anchor();
            c.setPosition(anchor);
            c.setPosition(target, QTextCursor::KeepAnchor);
        } else {
            c.setPosition(target);
        }
        setTextCursor(c);
    }
    // What is typed here takes the format of the text beside the run, not the hidden one.
    if (!c.hasSelection() && richtext::isHidden(c.charFormat()))
        setCurrentCharFormat(visibleFormatNear(target));
}

// True means that the key has been dealt with and must not reach QTextEdit, which would act on the
// hidden characters.
bool RichTextBox::editAroundHiddenText(QKeyEvent* e) {
    if (isReadOnly()) return false;
    QTextCursor c = textCursor();
    const int pos = c.position();
    int a = 0, b = 0;
    // Shift and the keypad flag do not count as modifiers here. Deleting with Control or Alt held
    // is left to QTextEdit.
    const bool plain = (e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0;
    const bool deleting = e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete;
    if (deleting && !c.hasSelection() && plain && hiddenSpan(document(), pos, a, b)) {
        // Deleting acts on the text beside the run, never on characters nobody can see.
        if (e->key() == Qt::Key_Backspace && pos > a) {
            // The run opens the document, so there is nothing before it to delete. The key is
            // swallowed, or QTextEdit would eat into the run.
            if (a == 0) return true;
            c.setPosition(a);
            c.deletePreviousChar();
            setTextCursor(c);
            stepOverHiddenText(-1);
            return true;
        }
        // At b itself the next character is already visible, so the normal handling does; the same
        // holds for Backspace at a. In between, the deletion starts from b.
        if (e->key() == Qt::Key_Delete && pos < b) {
            c.setPosition(b);
            c.deleteChar();
            setTextCursor(c);
            stepOverHiddenText(-1);
            return true;
        }
    }
    // Typed text beside hidden text takes the format of the text beside it, not the hidden one.
    const QString typed = e->text();
    // Return and Tab carry text that is not printable, so they pass on to QTextEdit along with
    // Control shortcuts.
    if (typed.isEmpty() || !typed.at(0).isPrint() || (e->modifiers() & Qt::ControlModifier) ||
        !richtext::isHidden(c.charFormat()))
        return false;
    // Taken before the selection is removed, as the removal changes what stands beside the caret.
    // The edit block then joins removal and insertion into one undo step.
    const QTextCharFormat f = visibleFormatNear(c.selectionStart());
    c.beginEditBlock();
    c.removeSelectedText();
    c.insertText(typed, f);
    c.endEditBlock();
    setTextCursor(c);
    return true;
}

void RichTextBox::keyPressEvent(QKeyEvent* e) {
    int code = virtualKeyCode(e->key());
    emit keyDown(code, shiftState(e->modifiers()));
    // The code is looked at after the signal has gone out; when it is 0 the key ends here and the
    // text does not change.
    if (code == 0) {
        e->accept();
        return;
    }
    if (editAroundHiddenText(e)) {
        e->accept();
        return;
    }
    // Both have to be noted before QTextEdit moves the caret: from tells stepOverHiddenText() the
    // direction, and block shows whether Enter really opened a new paragraph. A Shift+Enter line
    // break stays in the same block.
    const int from = textCursor().position();
    const int block = textCursor().blockNumber();
    QTextEdit::keyPressEvent(e);
    if (code == 13 && textCursor().blockNumber() == block + 1) keepPageBreakOnce();
    stepOverHiddenText(from);
}

void RichTextBox::keepPageBreakOnce() {
    // A paragraph split takes its format into both halves: a page break stays before the first.
    QTextCursor c = textCursor();
    if (!c.block().previous().blockFormat().boolProperty(prop::kPageBreakBefore)) return;
    QTextBlockFormat format = c.blockFormat();
    if (!format.boolProperty(prop::kPageBreakBefore)) return;
    format.clearProperty(prop::kPageBreakBefore);
    // Joined to the edit that split the paragraph, so one undo takes back both.
    c.joinPreviousEditBlock();
    c.setBlockFormat(format);
    c.endEditBlock();
}

void RichTextBox::keyReleaseEvent(QKeyEvent* e) {
    int code = virtualKeyCode(e->key());
    emit keyUp(code, shiftState(e->modifiers()));
    if (code == 0) {
        e->accept();
        return;
    }
    QTextEdit::keyReleaseEvent(e);
}

static int buttonState(Qt::MouseButtons b) {
    return ((b & Qt::LeftButton) ? 1 : 0) | ((b & Qt::RightButton) ? 2 : 0) |
           ((b & Qt::MiddleButton) ? 4 : 0);
}

int32_t RichTextBox::pictureAt(QPointF viewportPoint) const {
    // The layout works in document coordinates, so the scrolled distance is added to the point.
    const QPointF at =
        viewportPoint + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    // A fuzzy hit gives the nearest position even for a point beside the text, hence the test
    // against the picture's box at the end. For a picture at 7 the hit is 7 or 8, and trying near
    // and then near - 1 covers both.
    const int near = layout->hitTest(at, Qt::FuzzyHit);
    if (near < 0) return -1;
    // A point on a picture's left half gives the position before it, on its right half the
    // position after it.
    for (const int pos : {near, near - 1}) {
        if (pos < 0 || document()->characterAt(pos) != QChar::ObjectReplacementCharacter) continue;
        QTextCursor probe(document());
        probe.setPosition(pos);
        probe.setPosition(pos + 1, QTextCursor::KeepAnchor);
        if (!pictureOf(probe.charFormat(), nullptr)) continue;
        const QTextBlock block = document()->findBlock(pos);
        // The paragraph's layout counts positions from its own start, and its lines are placed
        // relative to the paragraph, so the box is moved by the paragraph's corner before it is
        // compared. The box is as high as the line, not the picture.
        const QTextLine line = block.layout()->lineForTextPosition(pos - block.position());
        if (!line.isValid()) continue;
        const qreal left = line.cursorToX(pos - block.position());
        const qreal right = line.cursorToX(pos + 1 - block.position());
        const QRectF box =
            QRectF(std::min(left, right), line.y(), std::abs(right - left), line.height())
                .translated(layout->blockBoundingRect(block).topLeft());
        if (box.contains(at)) return pos;
    }
    return -1;
}

bool RichTextBox::selectPictureAt(QPointF viewportPoint) {
    const int32_t pos = pictureAt(viewportPoint);
    if (pos < 0) return false;
    QTextCursor c = textCursor();
    c.setPosition(pos);
    c.setPosition(pos + 1, QTextCursor::KeepAnchor);
    setTextCursor(c);
    return true;
}

void RichTextBox::mousePressEvent(QMouseEvent* e) {
    emit mouseDown(buttonState(e->buttons()), shiftState(e->modifiers()),
                   unitsToTwips(e->position().x()), unitsToTwips(e->position().y()));
    // Kept for mouseReleaseEvent(), which tells a click from a drag by the distance between the
    // two points.
    if (e->button() == Qt::LeftButton) pressAt_ = e->position();
    QTextEdit::mousePressEvent(e);
    // A right press opens a menu on what is selected: the selection stays as it is.
    if (e->button() != Qt::RightButton) stepOverHiddenText(-1);
}

void RichTextBox::mouseReleaseEvent(QMouseEvent* e) {
    // QTextEdit goes first, so that its own handling of the release does not undo the picture's
    // selection.
    QTextEdit::mouseReleaseEvent(e);
    // A click on a picture selects the picture, as a graph is taken whole.
    if (e->button() == Qt::LeftButton && e->modifiers() == Qt::NoModifier &&
        (e->position() - pressAt_).manhattanLength() < QApplication::startDragDistance())
        selectPictureAt(e->position());
    // Sent after the picture is selected, so a listener finds the selection as the click left it.
    if (e->button() == Qt::LeftButton) emit clicked();
    // The released button is no longer among buttons(), so button() is reported here, while
    // mouseDown gives all the buttons held.
    emit mouseUp(buttonState(e->button()), shiftState(e->modifiers()),
                 unitsToTwips(e->position().x()), unitsToTwips(e->position().y()));
}

void RichTextBox::mouseDoubleClickEvent(QMouseEvent* e) {
    QTextEdit::mouseDoubleClickEvent(e);
    // The word next to a picture is its hidden help marker; the picture is what is meant.
    if (e->button() == Qt::LeftButton) selectPictureAt(e->position());
    emit doubleClicked();
}

void RichTextBox::paintEvent(QPaintEvent* e) {
    QTextEdit::paintEvent(e);
    const QTextCursor c = textCursor();
    if (!c.hasSelection()) return;
    // The selection's colours would show hidden text: where it is selected, the document is
    // drawn again as it looks unselected.
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    const int from = c.selectionStart(), to = c.selectionEnd();
    QRegion hidden;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        const QPointF origin = layout->blockBoundingRect(block).topLeft() - scroll;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid() || !richtext::isHidden(frag.charFormat())) continue;
            // Cut to the selection and turned into places within the paragraph, which is what its
            // layout's lines use.
            const int s = std::max(from, frag.position()) - block.position();
            const int end = std::min(to, frag.position() + frag.length()) - block.position();
            if (s >= end) continue;
            const QTextLayout* text = block.layout();
            // A hidden run may wrap, so its part on each line gives its own rectangle. The smaller
            // x is taken as the left edge because in right-to-left text the later position lies
            // further left.
            for (int i = 0; i < text->lineCount(); ++i) {
                const QTextLine line = text->lineAt(i);
                const int a = std::max(s, line.textStart());
                const int b = std::min(end, line.textStart() + line.textLength());
                if (a >= b) continue;
                const qreal x0 = line.cursorToX(a), x1 = line.cursorToX(b);
                hidden |= QRectF(std::min(x0, x1), line.y(), std::abs(x1 - x0), line.height())
                              .translated(origin)
                              .toAlignedRect();
            }
        }
    }
    // Only what this paint event covers may be drawn; the rest keeps what is already on screen.
    hidden &= e->region();
    if (hidden.isEmpty()) return;
    QPainter p(viewport());
    p.setClipRegion(hidden);
    // Painting the background first wipes out the selection's highlight, which the text drawn over
    // it would not cover.
    p.fillRect(hidden.boundingRect(), viewport()->palette().brush(viewport()->backgroundRole()));
    p.translate(-scroll);
    // The context is given no selections, which is what makes the layout draw the text as
    // unselected. Its clip is in document coordinates, so the scroll is added back.
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette = palette();
    ctx.clip = QRectF(hidden.boundingRect()).translated(scroll);
    layout->draw(&p, ctx);
}

void RichTextBox::focusInEvent(QFocusEvent* e) {
    QTextEdit::focusInEvent(e);
    emit gotFocus();
}

}  // namespace korvane::platform::richtext
