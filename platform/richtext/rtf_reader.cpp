// rtf_reader.cpp: reads RTF into a QTextDocument.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/richtext/rtf_reader.h"

#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <map>
#include <vector>

#include "platform/metafile/windows1252.h"
#include "platform/richtext/rtf_format.h"

namespace korvane::platform::richtext {

namespace {

using metafile::windows1252ToChar;

// A font no taller than a page, in half-points.
constexpr int kMaxHalfPoints = kMaxPageTwips / 10;
// \sl with \slmult gives lines in 240ths (a sign there means nothing: a negative multiple would
// stack the lines upwards); more than this many lines' space per line is no spacing a page can
// show.
constexpr int kMaxLineMultiple = 10;
constexpr int kMaxPictureScale = 1000;  // percent

// An indent or an exact line height: within a page's length either way.
int pageLength(int twips) { return std::clamp(twips, -kMaxPageTwips, kMaxPageTwips); }

struct CharState {
    int font = -1;  // font number; -1: the document's default font
    int fs = 24;    // half-points
    bool bold = false, italic = false, underline = false, strike = false, hidden = false;
    int cf = 0, cb = 0;
    int offset = 0;    // \up (+) or \dn (-), half-points
    int vertical = 0;  // \super (1), \sub (-1)
};

struct ParState {
    int align = 0;  // 0 left, 1 right, 2 centre, 3 justified
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0, sl = 0;
    bool slmult = false;
    std::vector<QTextOption::Tab> tabs;
    QTextOption::TabType nextTabType = QTextOption::LeftTab;
    bool intbl = false;
    bool bullet = false;
};

enum class Dest { Text, FontTable, ColorTable, Picture, Bullet, Skip };

struct Group {
    Dest dest = Dest::Text;
    CharState ch;
    ParState par;
    int uc = 1;
};

struct FontEntry {
    QString name;
    int charset = 0;
};

bool isSkippedDestination(const QByteArray& w) {
    static const char* const kNames[] = {"stylesheet",
                                         "info",
                                         "header",
                                         "headerl",
                                         "headerr",
                                         "headerf",
                                         "footer",
                                         "footerl",
                                         "footerr",
                                         "footerf",
                                         "pntext",
                                         "pntxta",
                                         "pntxtb",
                                         "listtext",
                                         "nonshppict",
                                         "listtable",
                                         "listoverridetable",
                                         "revtbl",
                                         "rsidtbl",
                                         "generator",
                                         "xmlnstbl",
                                         "themedata",
                                         "colorschememapping",
                                         "latentstyles",
                                         "datastore",
                                         "objdata",
                                         "objclass",
                                         "filetbl",
                                         "docvar",
                                         "fldinst",
                                         "footnote",
                                         "annotation",
                                         "atnid",
                                         "atnauthor",
                                         "pgdsctbl",
                                         "mmathPr",
                                         "wgrffmtfilter",
                                         "fchars",
                                         "lchars",
                                         "template",
                                         "author",
                                         "operator",
                                         "title",
                                         "subject",
                                         "keywords",
                                         "comment",
                                         "doccomm",
                                         "company",
                                         "bkmkstart",
                                         "bkmkend",
                                         "field_unused",
                                         "private",
                                         "userprops",
                                         "blipuid",
                                         "picprop",
                                         "shpinst",
                                         "sp",
                                         "sn",
                                         "sv",
                                         "txe"};
    for (const char* n : kNames)
        if (w == n) return true;
    return false;
}

class Parser {
public:
    Parser(QTextCursor& cursor, const QByteArray& input) : cur_(cursor), in_(input) {
        utf8Raw_ = hasHighBytes(input) && isValidUtf8(input);
    }

    void run() {
        startPosition_ = cur_.position();
        stack_.push_back(Group{});
        const qsizetype n = in_.size();
        while (pos_ < n) {
            const char c = in_[pos_];
            if (c == '{') {
                ++pos_;
                flushText();
                if (stack_.size() >= kMaxDepth) {
                    ++overflowDepth_;
                    continue;
                }
                Group g = stack_.back();
                stack_.push_back(g);
                groupStart_ = true;
                continue;
            }
            if (c == '}') {
                ++pos_;
                if (overflowDepth_ > 0) {
                    --overflowDepth_;
                    continue;
                }
                flushText();
                popGroup();
                continue;
            }
            if (c == '\\') {
                controlWord();
                groupStart_ = false;
                continue;
            }
            ++pos_;
            groupStart_ = false;
            if (overflowDepth_ > 0) continue;
            if (c == '\r' || c == '\n') continue;
            if (c == '\t') {
                flushBytes();
                addChar(QChar('\t'));
                continue;
            }
            addByte(static_cast<unsigned char>(c), false);
        }
        flushText();
        while (stack_.size() > 1) popGroup();
        flushText();
        if (paragraphHasContent_ && !lastParagraphApplied_) applyParagraph();
    }

private:
    static constexpr size_t kMaxDepth = 4000;

    static bool hasHighBytes(const QByteArray& b) {
        for (char c : b)
            if (static_cast<unsigned char>(c) >= 0x80) return true;
        return false;
    }
    static bool isValidUtf8(const QByteArray& b) {
        QStringDecoder dec(QStringDecoder::Utf8);
        const QString s = dec.decode(b);
        return !dec.hasError();
    }

    Group& top() { return stack_.back(); }

    // --- text -------------------------------------------------------------------------------

    void addByte(unsigned char byte, bool escaped) {
        if (ucSkip_ > 0) {
            --ucSkip_;
            return;
        }
        const Dest d = top().dest;
        if (d == Dest::Picture) {
            pictureHex(static_cast<char>(byte));
            return;
        }
        if (d == Dest::ColorTable) {
            if (byte == ';') endColor();
            return;
        }
        if (d == Dest::FontTable) {
            if (byte == ';')
                endFont();
            else
                fontName_.append(windows1252ToChar(byte));
            return;
        }
        if (d != Dest::Text) return;
        if (byte >= 0x80 && ((escaped && codepage_ == 65001) || (!escaped && utf8Raw_))) {
            multibyte_.append(static_cast<char>(byte));
            return;
        }
        flushBytes();
        addChar(windows1252ToChar(byte));
    }

    void addChar(QChar ch) {
        if (top().dest != Dest::Text) return;
        // Control characters and the document's own structure characters are no text.
        const char16_t u = ch.unicode();
        if ((u < 0x20 && u != '\t') || u == QChar::ObjectReplacementCharacter ||
            u == QChar::ParagraphSeparator || u == 0xFDD0 || u == 0xFDD1 || u == 0xFDD2)
            return;
        pending_.append(ch);
    }

    void flushBytes() {
        if (multibyte_.isEmpty()) return;
        QStringDecoder dec(QStringDecoder::Utf8);
        const QString decoded = dec.decode(multibyte_);
        multibyte_.clear();
        for (QChar c : decoded) addChar(c);
    }

    void flushText() {
        flushBytes();
        if (pending_.isEmpty()) return;
        enterContent();
        cur_.insertText(pending_, charFormat(top().ch));
        pending_.clear();
        paragraphHasContent_ = true;
        lastParagraphApplied_ = false;
    }

    // --- formats ----------------------------------------------------------------------------

    QTextCharFormat charFormat(const CharState& ch) const {
        QTextCharFormat f;
        const int fontNumber = ch.font < 0 ? deff_ : ch.font;
        const auto it = fonts_.find(fontNumber);
        if (it != fonts_.end() && !it->second.name.isEmpty())
            f.setFontFamilies(QStringList{it->second.name});
        f.setFontPointSize(ch.fs > 0 ? ch.fs / 2.0 : 12.0);
        f.setFontWeight(ch.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(ch.italic);
        f.setFontUnderline(ch.underline);
        f.setFontStrikeOut(ch.strike);
        QColor fg;
        if (ch.cf > 0 && ch.cf < static_cast<int>(colors_.size()) && colors_[ch.cf].isValid()) {
            fg = colors_[ch.cf];
            f.setForeground(fg);
        }
        if (ch.cb > 0 && ch.cb < static_cast<int>(colors_.size()) && colors_[ch.cb].isValid())
            f.setBackground(colors_[ch.cb]);
        if (ch.offset != 0) {
            // Drawn as a baseline shift in percent of the run's own size, which is explicit.
            f.setProperty(prop::kOffset, ch.offset);
            f.setBaselineOffset(ch.offset * 100.0 / (ch.fs > 0 ? ch.fs : 24));
        } else if (ch.vertical != 0) {
            f.setVerticalAlignment(ch.vertical > 0 ? QTextCharFormat::AlignSuperScript
                                                   : QTextCharFormat::AlignSubScript);
        }
        if (ch.hidden) {
            // Hidden text keeps its place in the document but is drawn invisibly.
            f.setProperty(prop::kHidden, true);
            if (fg.isValid()) f.setProperty(prop::kHiddenColor, fg);
            f.setForeground(QColor(0, 0, 0, 0));
        }
        return f;
    }

    QTextBlockFormat blockFormat(const ParState& p) const {
        QTextBlockFormat b;
        static constexpr Qt::Alignment kAlign[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter,
                                                   Qt::AlignJustify};
        b.setAlignment(kAlign[p.align]);
        b.setLeftMargin(twipsToUnits(p.li));
        b.setRightMargin(twipsToUnits(p.ri));
        b.setTextIndent(twipsToUnits(p.fi));
        b.setTopMargin(twipsToUnits(p.sb));
        b.setBottomMargin(twipsToUnits(p.sa));
        if (p.sl != 0) {
            if (p.slmult)
                b.setLineHeight(std::min(std::abs(p.sl), kMaxLineMultiple * 240) * 100.0 / 240.0,
                                QTextBlockFormat::ProportionalHeight);
            else if (p.sl > 0)
                b.setLineHeight(twipsToUnits(p.sl), QTextBlockFormat::MinimumHeight);
            else
                b.setLineHeight(twipsToUnits(-p.sl), QTextBlockFormat::FixedHeight);
        }
        if (!p.tabs.empty())
            b.setTabPositions(QList<QTextOption::Tab>(p.tabs.begin(), p.tabs.end()));
        return b;
    }

    void applyParagraph() {
        const ParState& p = top().par;
        cur_.setBlockFormat(blockFormat(p));
        if (p.bullet) {
            if (lastList_ && lastListBlock_ == cur_.block().previous().blockNumber() &&
                cur_.block().previous().textList() == lastList_) {
                lastList_->add(cur_.block());
            } else {
                QTextListFormat lf;
                lf.setStyle(QTextListFormat::ListDisc);
                lf.setIndent(0);
                lastList_ = cur_.createList(lf);
            }
            lastListBlock_ = cur_.block().blockNumber();
        } else if (QTextList* list = cur_.block().textList()) {
            list->remove(cur_.block());
        }
    }

    void paragraphBreak() {
        flushText();
        enterContent();
        applyParagraph();
        cur_.insertBlock();
        paragraphHasContent_ = false;
    }

    // --- tables -----------------------------------------------------------------------------

    void enterContent() {
        if (!top().par.intbl) {
            if (table_) leaveTable();
            return;
        }
        if (!table_) {
            QTextTableFormat tf;
            tf.setCellPadding(2);
            tf.setCellSpacing(0);
            tf.setBorder(tableBorders_ ? 1 : 0);
            tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            tf.setBorderCollapse(true);
            setColumnWidths(tf, std::max<int>(1, static_cast<int>(cellx_.size())));
            // The paragraph mark before a table ends the paragraph that the table follows;
            // a table always has a paragraph in front of it, so no empty one is left between.
            if (cur_.block().length() == 1 && cur_.block().previous().isValid() &&
                !cur_.currentTable() && cur_.block().previous().position() >= startPosition_) {
                cur_.deletePreviousChar();
            }
            table_ = cur_.insertTable(1, std::max<int>(1, static_cast<int>(cellx_.size())), tf);
            row_ = col_ = 0;
            rowEnded_ = cellEnded_ = false;
            cur_ = table_->cellAt(0, 0).firstCursorPosition();
            return;
        }
        if (rowEnded_) {
            table_->appendRows(1);
            ++row_;
            col_ = 0;
            rowEnded_ = cellEnded_ = false;
            if (static_cast<int>(cellx_.size()) > table_->columns())
                table_->appendColumns(static_cast<int>(cellx_.size()) - table_->columns());
            cur_ = table_->cellAt(row_, 0).firstCursorPosition();
        } else if (cellEnded_) {
            cellEnded_ = false;
            ++col_;
            if (col_ >= table_->columns()) table_->appendColumns(1);
            cur_ = table_->cellAt(row_, col_).firstCursorPosition();
        }
    }

    void setColumnWidths(QTextTableFormat& tf, int columns) const {
        QList<QTextLength> widths;
        int left = 0;
        for (int i = 0; i < columns; ++i) {
            const int right = i < static_cast<int>(cellx_.size()) ? cellx_[i] : left + 1440;
            widths.append(
                QTextLength(QTextLength::FixedLength, twipsToUnits(std::max(1, right - left))));
            left = right;
        }
        tf.setColumnWidthConstraints(widths);
    }

    void endCell() {
        flushText();
        top().par.intbl = true;  // a cell mark is table content even without \intbl
        enterContent();
        applyParagraph();
        paragraphHasContent_ = false;
        cellEnded_ = true;
    }

    void endRow() {
        flushText();
        if (!table_) return;
        if (cellEnded_ || paragraphHasContent_) {
            // widen the table's recorded column widths to the latest row definition
            QTextTableFormat tf = table_->format();
            if (static_cast<int>(cellx_.size()) >= table_->columns()) {
                setColumnWidths(tf, table_->columns());
                table_->setFormat(tf);
            }
        }
        rowEnded_ = true;
        cellEnded_ = false;
    }

    void leaveTable() {
        cur_.setPosition(table_->lastPosition() + 1);
        table_ = nullptr;
    }

    // --- destinations -----------------------------------------------------------------------

    void endFont() {
        const QString name = fontName_.trimmed();
        if (fontNumber_ >= 0) {
            FontEntry& e = fonts_[fontNumber_];
            if (!name.isEmpty()) e.name = name;
            e.charset = fontCharset_;
        }
        fontName_.clear();
    }

    void endColor() {
        colors_.push_back(colorSet_ ? QColor(red_, green_, blue_) : QColor());
        red_ = green_ = blue_ = 0;
        colorSet_ = false;
    }

    void pictureHex(char c) {
        int v = -1;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        if (v < 0) return;
        if (nibble_ < 0) {
            nibble_ = v;
        } else {
            picture_.data.append(static_cast<char>(nibble_ * 16 + v));
            nibble_ = -1;
        }
    }

    void popGroup() {
        if (stack_.size() <= 1) return;  // a stray closing brace
        if (stack_.size() == 2 && top().dest == Dest::Text) {
            // A last paragraph without \par takes the format in force where the document closes.
            flushText();
            if (paragraphHasContent_) {
                applyParagraph();
                lastParagraphApplied_ = true;
            }
        }
        const Group closing = stack_.back();
        stack_.pop_back();
        if (closing.dest == Dest::FontTable && top().dest == Dest::FontTable &&
            !fontName_.isEmpty())
            endFont();
        if (closing.dest == Dest::Picture && top().dest != Dest::Picture) {
            if (top().dest == Dest::Text && pictureKnown_) {
                enterContent();
                QTextCharFormat f = charFormat(closing.ch);
                cur_.setCharFormat(f);
                insertPicture(cur_, picture_);
                paragraphHasContent_ = true;
                lastParagraphApplied_ = false;
            }
            picture_ = RtfPicture{};
            pictureKnown_ = false;
            nibble_ = -1;
        }
        ucSkip_ = 0;
    }

    // --- control words ----------------------------------------------------------------------

    void controlWord() {
        const qsizetype n = in_.size();
        ++pos_;  // the backslash
        if (pos_ >= n) return;
        const char c = in_[pos_];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++pos_;
            controlSymbol(c);
            return;
        }
        QByteArray word;
        while (pos_ < n && std::isalpha(static_cast<unsigned char>(in_[pos_])) && word.size() < 32)
            word.append(in_[pos_++]);
        while (pos_ < n && std::isalpha(static_cast<unsigned char>(in_[pos_]))) ++pos_;
        bool hasParam = false, negative = false;
        long long value = 0;
        if (pos_ < n && in_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        int digits = 0;
        while (pos_ < n && std::isdigit(static_cast<unsigned char>(in_[pos_]))) {
            if (digits < 10) value = value * 10 + (in_[pos_] - '0');
            ++digits;
            ++pos_;
            hasParam = true;
        }
        if (pos_ < n && in_[pos_] == ' ') ++pos_;
        if (overflowDepth_ > 0) return;
        value = std::clamp<long long>(negative ? -value : value, INT32_MIN, INT32_MAX);
        const int param = static_cast<int>(value);
        if (word == "bin" && hasParam) {
            // Raw bytes follow; they are never parsed.
            const qsizetype len = std::clamp<qsizetype>(param, 0, n - pos_);
            if (top().dest == Dest::Picture) picture_.data.append(in_.mid(pos_, len));
            pos_ += len;
            return;
        }
        const bool atGroupStart = groupStart_;
        groupStart_ = false;
        if (word != "u") ucSkip_ = 0;
        flushText();
        handleWord(word, hasParam, param, atGroupStart);
    }

    void controlSymbol(char c) {
        if (overflowDepth_ > 0) return;
        switch (c) {
            case '\\':
            case '{':
            case '}':
                flushBytes();
                if (ucSkip_ > 0)
                    --ucSkip_;
                else if (top().dest == Dest::FontTable)
                    fontName_.append(QChar(c));
                else
                    addChar(QChar(c));
                break;
            case '\'': {
                const qsizetype n = in_.size();
                auto hex = [](char h) {
                    if (h >= '0' && h <= '9') return h - '0';
                    if (h >= 'a' && h <= 'f') return h - 'a' + 10;
                    if (h >= 'A' && h <= 'F') return h - 'A' + 10;
                    return -1;
                };
                int v = 0, got = 0;
                while (got < 2 && pos_ < n && hex(in_[pos_]) >= 0) {
                    v = v * 16 + hex(in_[pos_++]);
                    ++got;
                }
                if (got > 0) addByte(static_cast<unsigned char>(v), true);
                break;
            }
            case '*':
                // An optional destination: skipped unless we know the word after it.
                starPending_ = true;
                break;
            case '~':
                flushBytes();
                addChar(QChar(0x00A0));
                break;
            case '-':
                flushBytes();
                addChar(QChar(0x00AD));
                break;
            case '_':
                flushBytes();
                addChar(QChar(0x2011));
                break;
            case '\r':
            case '\n':
                if (top().dest == Dest::Text) paragraphBreak();
                break;
            case '|':
            case ':':
            default:
                break;
        }
    }

    void handleWord(const QByteArray& w, bool hasParam, int param, bool atGroupStart) {
        Group& g = top();
        const bool star = starPending_;
        starPending_ = false;

        // Destinations first.
        if (star) {
            if (w == "shppict") return;  // the picture inside is read
            if (w == "pn") {
                g.dest = Dest::Bullet;
                return;
            }
            g.dest = Dest::Skip;
            return;
        }
        if (g.dest == Dest::Skip) return;
        if (w == "fonttbl") {
            g.dest = Dest::FontTable;
            return;
        }
        if (w == "colortbl") {
            g.dest = Dest::ColorTable;
            colors_.clear();
            return;
        }
        if (w == "pict") {
            g.dest = Dest::Picture;
            picture_ = RtfPicture{};
            pictureKnown_ = false;
            nibble_ = -1;
            return;
        }
        if (w == "pn") {
            g.dest = Dest::Bullet;
            return;
        }
        if (isSkippedDestination(w)) {
            g.dest = Dest::Skip;
            return;
        }
        (void)atGroupStart;

        switch (g.dest) {
            case Dest::FontTable:
                if (w == "f") {
                    if (!fontName_.trimmed().isEmpty()) endFont();
                    fontNumber_ = hasParam ? param : 0;
                    fontCharset_ = 0;
                    fontName_.clear();
                } else if (w == "fcharset") {
                    fontCharset_ = param;
                }
                return;
            case Dest::ColorTable:
                if (w == "red") {
                    red_ = std::clamp(param, 0, 255);
                    colorSet_ = true;
                } else if (w == "green") {
                    green_ = std::clamp(param, 0, 255);
                    colorSet_ = true;
                } else if (w == "blue") {
                    blue_ = std::clamp(param, 0, 255);
                    colorSet_ = true;
                }
                return;
            case Dest::Picture:
                pictureWord(w, hasParam, param);
                return;
            case Dest::Bullet:
                if (w == "pnlvlblt") {
                    // the bullet belongs to the paragraph around this group
                    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
                        if (it->dest == Dest::Text) {
                            it->par.bullet = true;
                            break;
                        }
                } else if (w == "pntxtb" || w == "pntxta") {
                    g.dest = Dest::Skip;
                }
                return;
            case Dest::Skip:
                return;
            case Dest::Text:
                break;
        }
        textWord(w, hasParam, param);
    }

    void pictureWord(const QByteArray& w, bool hasParam, int param) {
        using K = RtfPicture::Kind;
        if (w == "wmetafile") {
            picture_.kind = K::WindowsMetafile;
            picture_.mapMode = hasParam ? param : 8;
            pictureKnown_ = true;
        } else if (w == "emfblip") {
            picture_.kind = K::EnhancedMetafile;
            pictureKnown_ = true;
        } else if (w == "pngblip") {
            picture_.kind = K::Png;
            pictureKnown_ = true;
        } else if (w == "jpegblip") {
            picture_.kind = K::Jpeg;
            pictureKnown_ = true;
        } else if (w == "dibitmap") {
            picture_.kind = K::DeviceIndependentBitmap;
            pictureKnown_ = true;
        } else if (w == "picw")
            picture_.picw = std::max(param, 0);
        else if (w == "pich")
            picture_.pich = std::max(param, 0);
        else if (w == "picwgoal")
            picture_.goalw = std::clamp(param, 0, kMaxPageTwips);
        else if (w == "pichgoal")
            picture_.goalh = std::clamp(param, 0, kMaxPageTwips);
        else if (w == "picscalex")
            picture_.scalex = hasParam ? std::clamp(param, 1, kMaxPictureScale) : 100;
        else if (w == "picscaley")
            picture_.scaley = hasParam ? std::clamp(param, 1, kMaxPictureScale) : 100;
    }

    void textWord(const QByteArray& w, bool hasParam, int param) {
        Group& g = top();
        CharState& ch = g.ch;
        ParState& p = g.par;
        const bool on = !hasParam || param != 0;
        // paragraphs and special characters
        if (w == "par" || w == "page" || w == "sect") {
            paragraphBreak();
            return;
        }
        if (w == "line") {
            addChar(QChar::LineSeparator);
            return;
        }
        if (w == "tab") {
            addChar(QChar('\t'));
            return;
        }
        if (w == "cell") {
            endCell();
            return;
        }
        if (w == "row") {
            endRow();
            return;
        }
        if (w == "u") {
            if (!hasParam) return;
            int v = param;
            if (v < 0) v += 65536;
            if ((v & 0xFFFF) >= 0x20) addChar(QChar(static_cast<char16_t>(v & 0xFFFF)));
            ucSkip_ = g.uc;
            return;
        }
        if (w == "uc") {
            g.uc = std::clamp(param, 0, 10);
            return;
        }
        if (w == "emdash") {
            addChar(QChar(0x2014));
            return;
        }
        if (w == "endash") {
            addChar(QChar(0x2013));
            return;
        }
        if (w == "lquote") {
            addChar(QChar(0x2018));
            return;
        }
        if (w == "rquote") {
            addChar(QChar(0x2019));
            return;
        }
        if (w == "ldblquote") {
            addChar(QChar(0x201C));
            return;
        }
        if (w == "rdblquote") {
            addChar(QChar(0x201D));
            return;
        }
        if (w == "bullet") {
            addChar(QChar(0x2022));
            return;
        }
        if (w == "emspace") {
            addChar(QChar(0x2003));
            return;
        }
        if (w == "enspace") {
            addChar(QChar(0x2002));
            return;
        }
        // document
        if (w == "deff") {
            deff_ = param;
            return;
        }
        if (w == "ansicpg") {
            codepage_ = param;
            return;
        }
        // characters
        if (w == "plain") {
            ch = CharState{};
            return;
        }
        if (w == "b") {
            ch.bold = on;
            return;
        }
        if (w == "i") {
            ch.italic = on;
            return;
        }
        if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" || w == "ulth" ||
            w == "ulwave" || w == "uldashd" || w == "uldashdd") {
            ch.underline = on;
            return;
        }
        if (w == "ulnone") {
            ch.underline = false;
            return;
        }
        if (w == "strike" || w == "striked") {
            ch.strike = on;
            return;
        }
        if (w == "f") {
            ch.font = param;
            return;
        }
        if (w == "fs") {
            ch.fs = hasParam ? std::clamp(param, 1, kMaxHalfPoints) : 24;
            return;
        }
        if (w == "cf") {
            ch.cf = param;
            return;
        }
        if (w == "cb" || w == "highlight" || w == "chcbpat") {
            ch.cb = param;
            return;
        }
        if (w == "up") {
            ch.offset = hasParam ? std::clamp(param, -kMaxHalfPoints, kMaxHalfPoints) : 6;
            return;
        }
        if (w == "dn") {
            ch.offset = -(hasParam ? std::clamp(param, -kMaxHalfPoints, kMaxHalfPoints) : 6);
            return;
        }
        if (w == "super") {
            ch.vertical = 1;
            ch.offset = 0;
            return;
        }
        if (w == "sub") {
            ch.vertical = -1;
            ch.offset = 0;
            return;
        }
        if (w == "nosupersub") {
            ch.vertical = 0;
            ch.offset = 0;
            return;
        }
        if (w == "v") {
            ch.hidden = on;
            return;
        }
        // paragraphs
        if (w == "pard") {
            p = ParState{};
            return;
        }
        if (w == "ql") {
            p.align = 0;
            return;
        }
        if (w == "qr") {
            p.align = 1;
            return;
        }
        if (w == "qc") {
            p.align = 2;
            return;
        }
        if (w == "qj") {
            p.align = 3;
            return;
        }
        if (w == "li") {
            p.li = pageLength(param);
            return;
        }
        if (w == "ri") {
            p.ri = pageLength(param);
            return;
        }
        if (w == "fi") {
            p.fi = pageLength(param);
            return;
        }
        if (w == "sb") {
            p.sb = std::clamp(param, 0, kMaxPageTwips);
            return;
        }
        if (w == "sa") {
            p.sa = std::clamp(param, 0, kMaxPageTwips);
            return;
        }
        if (w == "sl") {
            p.sl = pageLength(param);
            return;
        }
        if (w == "slmult") {
            p.slmult = on;
            return;
        }
        if (w == "tqr") {
            p.nextTabType = QTextOption::RightTab;
            return;
        }
        if (w == "tqc") {
            p.nextTabType = QTextOption::CenterTab;
            return;
        }
        if (w == "tqdec") {
            p.nextTabType = QTextOption::DelimiterTab;
            return;
        }
        if (w == "tx" || w == "tb") {
            if (p.tabs.size() < 64) {
                QTextOption::Tab tab(twipsToUnits(std::clamp(param, 0, kMaxPageTwips)),
                                     p.nextTabType);
                if (p.nextTabType == QTextOption::DelimiterTab) tab.delimiter = QLatin1Char('.');
                p.tabs.push_back(tab);
            }
            p.nextTabType = QTextOption::LeftTab;
            return;
        }
        if (w == "intbl") {
            p.intbl = true;
            return;
        }
        if (w == "ls" || w == "pnlvlblt") {
            p.bullet = true;
            return;
        }
        // tables
        if (w == "trowd") {
            cellx_.clear();
            return;
        }
        if (w == "cellx") {
            if (cellx_.size() < 63)
                cellx_.push_back(std::max(std::clamp(param, 1, kMaxPageTwips),
                                          cellx_.empty() ? 1 : cellx_.back() + 1));
            return;
        }
        if (w.startsWith("clbrdr") || w.startsWith("trbrdr")) {
            tableBorders_ = true;
            return;
        }
        // everything else is ignored
    }

    QTextCursor& cur_;
    const QByteArray& in_;
    qsizetype pos_ = 0;
    int startPosition_ = 0;
    std::vector<Group> stack_;
    int overflowDepth_ = 0;
    bool groupStart_ = false;
    bool starPending_ = false;

    QString pending_;
    QByteArray multibyte_;
    int ucSkip_ = 0;
    bool utf8Raw_ = false;
    int codepage_ = 1252;
    bool paragraphHasContent_ = false;
    bool lastParagraphApplied_ = false;

    std::map<int, FontEntry> fonts_;
    int deff_ = 0;
    int fontNumber_ = -1;
    int fontCharset_ = 0;
    QString fontName_;
    std::vector<QColor> colors_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colorSet_ = false;

    RtfPicture picture_;
    bool pictureKnown_ = false;
    int nibble_ = -1;

    QTextTable* table_ = nullptr;
    int row_ = 0, col_ = 0;
    bool rowEnded_ = false, cellEnded_ = false;
    bool tableBorders_ = false;
    std::vector<int> cellx_;

    QTextList* lastList_ = nullptr;
    int lastListBlock_ = -1;
};

}  // namespace

QString decodeEightBitText(const QByteArray& bytes) {
    QStringDecoder dec(QStringDecoder::Utf8);
    QString s = dec.decode(bytes);
    if (!dec.hasError()) return s;
    return metafile::fromWindows1252(bytes);
}

void insertRtf(QTextCursor& cursor, const QByteArray& rtf) {
    qsizetype i = 0;
    while (i < rtf.size() && (rtf[i] == ' ' || rtf[i] == '\r' || rtf[i] == '\n' || rtf[i] == '\t'))
        ++i;
    cursor.beginEditBlock();
    if (cursor.hasSelection()) cursor.removeSelectedText();
    if (i >= rtf.size() || rtf[i] != '{') {
        QString text = decodeEightBitText(rtf);
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        text.removeIf([](QChar c) {
            const char16_t u = c.unicode();
            return (u < 0x20 && u != '\t' && u != '\n') || u == QChar::ObjectReplacementCharacter ||
                   u == 0xFDD0 || u == 0xFDD1 || u == 0xFDD2;
        });
        cursor.insertText(text);
    } else {
        Parser(cursor, rtf).run();
    }
    cursor.endEditBlock();
}

void readRtf(QTextDocument& document, const QByteArray& rtf) {
    document.clear();
    QTextCursor cursor(&document);
    insertRtf(cursor, rtf);
}

}  // namespace korvane::platform::richtext
