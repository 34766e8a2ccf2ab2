// rtf_reader.cpp: reads RTF into a QTextDocument.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/richtext/rtf_reader.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "platform/metafile/windows1252.h"
#include "platform/richtext/rtf_format.h"
#include "platform/runtime/text_decoding.h"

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
    friend bool operator==(const CharState&, const CharState&) = default;
};

struct ParState {
    int align = 0;  // 0 left, 1 right, 2 centre, 3 justified
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0, sl = 0;
    bool slmult = false;
    std::vector<QTextOption::Tab> tabs;
    QTextOption::TabType nextTabType = QTextOption::LeftTab;
    bool intbl = false;
    bool bullet = false;
    bool pagebb = false;
    friend bool operator==(const ParState&, const ParState&) = default;
};

// --- the height the document can take ------------------------------------------------------
//
// Every length the reader takes is kept within a page, but a document of many such pages can
// still pass the height Qt can lay out (kMaxLayoutHeight), so while reading we keep an upper
// bound of the height the text takes and refuse the document before it gets there.
// The bound is an estimate of fonts the reader never measures, so half of the height is kept
// in reserve: for fallback fonts taller than the line height assumed below, for a view down to
// half the narrowest width assumed, and for the space page breaks leave.
constexpr double kSafeLayoutHeight = kMaxLayoutHeight / 2;
// A line's height and its widest character in ems of its font: ordinary text fonts (Latin,
// Greek, Cyrillic, CJK) have lines of 1.1 to 1.45 em and no character wider than an em.
constexpr double kLineHeightEm = 1.5;
constexpr double kWidestCharacterEm = 1.0;
// A report window wraps its text at the width of the printed page's text (a small page less
// its margins), a narrow result window at its own width: neither is usefully narrower than
// three inches, so wrapped lines are counted at that width when the view's width can change.
constexpr double kNarrowestTextWidth = 3 * 96.0;
// What a table adds beyond its cells' text: cell padding and border per row, frame per table.
constexpr double kTableRowExtra = 8.0;
constexpr double kTableExtra = 8.0;
// Qt's default distance between tab stops when a paragraph sets none beyond the text.
constexpr double kDefaultTabDistance = 80.0;

double fontPixels(int halfPoints) { return (halfPoints > 0 ? halfPoints : 24) * 2.0 / 3.0; }

class HeightBound {
public:
    // `width`: the body text's width in document pixels; `limit`: the height allowed.
    HeightBound(double width, double limit) : width_(std::max(1.0, width)), limit_(limit) {}

    double bodyWidth() const { return width_; }
    // Whether the text so far, with the paragraph being read in the formats in force, could
    // pass the height allowed.
    bool passed(const ParState& p, int halfPoints) const { return total(p, halfPoints) > limit_; }

    // A run of text of one format in a paragraph laid out at `width`.
    void text(QStringView s, int halfPoints, int offset, const ParState& p, double width) {
        const double px = fontPixels(halfPoints);
        // An empty paragraph after this run takes its font, as a new block takes the format
        // of the text before it.
        lastRun_ = lineHeightOf(halfPoints, offset);
        lineHeight_ = std::max(lineHeight_, lastRun_);
        const double w = lineWidth(p, width);
        lastWidth_ = w;
        const double ch = std::min(px * kWidestCharacterEm, w);
        for (QChar c : s) {
            if (c == QChar::LineSeparator) {
                endWord(w);
                ++lines_;
                fill_ = 0;
            } else if (c == QLatin1Char('\t')) {
                endWord(w);
                tab(p, w);
            } else if (c == QLatin1Char(' ')) {
                // A space ends a word; it may hang past the line's end, but counting it in the
                // line only adds lines.
                endWord(w);
                fill_ += ch;
            } else {
                word_ += ch;
            }
        }
    }

    // A picture shown at `size` document pixels: its height added to its line.
    void picture(QSizeF size, const ParState& p, double width) {
        const double w = lineWidth(p, width);
        lastWidth_ = w;
        endWord(w);
        word_ = std::min(size.width(), w);
        endWord(w);
        pictures_ += size.height();
    }

    // The end of a paragraph; `halfPoints` is the font in force, which an empty one takes.
    void endParagraph(const ParState& p, int halfPoints, bool inTable) {
        const double h = paragraph(p, halfPoints);
        if (inTable)
            cell_ += h;
        else
            body_ += h;
        lines_ = 0;
        fill_ = word_ = lineHeight_ = pictures_ = 0;
    }
    void endCell() {
        row_ = std::max(row_, cell_);
        cell_ = 0;
    }
    void endRow() {
        endCell();
        body_ += row_ + kTableRowExtra;
        row_ = 0;
    }
    void endTable() {
        endRow();
        body_ += kTableExtra;
    }

    double total(const ParState& p, int halfPoints) const {
        return body_ + std::max(row_, cell_ + paragraph(p, halfPoints));
    }

private:
    static double lineHeightOf(int halfPoints, int offset) {
        return fontPixels(halfPoints) * kLineHeightEm + std::abs(offset) * 2.0 / 3.0;
    }

    // The room a line of the paragraph has: an indent past the width leaves every character a
    // line of its own, as Qt lays out at least one per line.
    static double lineWidth(const ParState& p, double width) {
        const double indents = (std::max(0, p.li) + std::max(0, p.ri) + std::max(0, p.fi)) / 15.0;
        return std::max(1.0, width - indents);
    }

    // Words wrap whole: a word that no longer fits starts a new line, one wider than a line is
    // broken anywhere.
    static void placeWord(double word, double w, double& lines, double& fill) {
        if (word <= 0) return;
        if (fill > 0 && fill + word > w) {
            ++lines;
            fill = 0;
        }
        if (word > w) {
            const double whole = std::floor(word / w);
            lines += whole;
            word -= whole * w;
        }
        fill += word;
    }
    void endWord(double w) {
        placeWord(word_, w, lines_, fill_);
        word_ = 0;
    }

    void tab(const ParState& p, double w) {
        auto nextStop = [&](double x) {
            double stop = -1;
            for (const QTextOption::Tab& t : p.tabs)
                if (t.position > x && (stop < 0 || t.position < stop)) stop = t.position;
            return stop >= 0 ? stop
                             : (std::floor(x / kDefaultTabDistance) + 1) * kDefaultTabDistance;
        };
        double stop = nextStop(fill_);
        if (stop > w) {
            ++lines_;
            stop = std::min(nextStop(0), w);
        }
        fill_ = stop;
    }

    double paragraph(const ParState& p, int halfPoints) const {
        double line = std::max({lineHeight_, lastRun_, lineHeightOf(halfPoints, 0)});
        if (p.sl != 0) {
            if (p.slmult)
                line *= std::max(1.0, std::min(std::abs(p.sl), kMaxLineMultiple * 240) / 240.0);
            else
                line = std::max(line, std::abs(p.sl) / 15.0);
        }
        // The lines so far, with the word being read, and the last line.
        double lines = lines_, fill = fill_;
        placeWord(word_, lastWidth_, lines, fill);
        return (p.sb + p.sa) / 15.0 + (lines + 1) * line + pictures_;
    }

    double width_, limit_;
    double lastRun_ = 0, lastWidth_ = 1;
    double body_ = 0, row_ = 0, cell_ = 0;
    // The paragraph being read: whole lines, the width of the last line and of the word being
    // read, its tallest line and its pictures.
    double lines_ = 0, fill_ = 0, word_ = 0, lineHeight_ = 0, pictures_ = 0;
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
    // Looked up for every control word: a hash of the names, not a walk through them.
    static const QSet<QByteArray> kNames = [] {
        static const char* const names[] = {"stylesheet",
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
        QSet<QByteArray> set;
        for (const char* n : names) set.insert(QByteArray(n));
        return set;
    }();
    return kNames.contains(w);
}

std::function<bool()>& ReadInterruption() {
    static std::function<bool()> check;
    return check;
}

class Parser {
public:
    Parser(QTextCursor& cursor, const QByteArray& input, const HeightBound& bound)
        : cur_(cursor), in_(input), bound_(bound) {
        utf8Raw_ = hasHighBytes(input) && isValidUtf8(input);
    }

    // Whether reading stopped because the document could pass the height Qt can lay out.
    bool refused() const { return refused_; }
    // Whether reading was given up on the program's interruption check.
    bool interrupted() const { return interrupted_; }
    // Whether reading stopped because the tables would pass kMaxTableCells.
    bool tooManyCells() const { return tooManyCells_; }
    // The table cells the document holds beside what is read.
    void setCellsHeld(qsizetype cells) { cellsHeld_ = cells; }
    // Whether the input ended inside groups it never closed: the rest of the file is missing.
    bool endedEarly() const { return endedEarly_; }
    // Whether groups were nested deeper than the reader keeps states for.
    bool nestedTooDeep() const { return nestedTooDeep_; }

    void run() {
        startPosition_ = cur_.position();
        stack_.push_back(Group{});
        loop();
        if (refused_) return;
        // The input has been read: what follows reads nothing more.
        stepDone_ = true;
        flushText();
        // Groups still open here were cut off with the rest of the file.
        endedEarly_ = stack_.size() > 1 || overflowDepth_ > 0;
        if (overflowDepth_ > 0) {
            overflowDepth_ = 0;
            leaveOverflow();
        }
        while (stack_.size() > 1) popGroup();
        flushText();
        if (paragraphHasContent_ && !lastParagraphApplied_) applyParagraph();
        // A document ending in a table: the cursor stays where its text ends, in the last cell.
        if (table_) trimTable();
    }

private:
    // Reads on from pos_ to the input's end; a probe stops where its table ends.
    void loop() {
        const qsizetype n = in_.size();
        const std::function<bool()>& interruption = ReadInterruption();
        // The check is made every so many bytes: often enough to answer at once, too seldom to
        // cost anything.
        constexpr qsizetype kCheckBytes = 1 << 16;
        qsizetype nextCheck = pos_;
        while (pos_ < n && !refused_ && !probeDone_) {
            stepStart_ = pos_;
            if (pos_ >= nextCheck) {
                nextCheck = pos_ + kCheckBytes;
                if (interruption && interruption()) {
                    interrupted_ = refused_ = true;
                    return;
                }
            }
            const char c = in_[pos_];
            if (c != '\\' && c != '\r' && c != '\n') starPending_ = false;
            if (c == '{') {
                ++pos_;
                flushText();
                if (stack_.size() >= kMaxDepth) {
                    // Groups past the limit share the deepest group's state, which is put back
                    // when they have all closed: their text is read, their formats may leak
                    // from one to the next.
                    if (overflowDepth_++ == 0) overflowSaved_ = stack_.back();
                    nestedTooDeep_ = true;
                    groupStart_ = true;
                    continue;
                }
                Group g = stack_.back();
                stack_.push_back(g);
                groupStart_ = true;
                continue;
            }
            if (c == '}') {
                ++pos_;
                flushText();
                if (overflowDepth_ > 0) {
                    if (--overflowDepth_ == 0) leaveOverflow();
                    continue;
                }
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
            if (c == '\r' || c == '\n') continue;
            if (c == '\t') {
                flushBytes();
                addChar(QChar('\t'));
                continue;
            }
            addByte(static_cast<unsigned char>(c), false);
        }
    }

    static constexpr size_t kMaxDepth = kMaxRtfGroupDepth;

    // Back at the deepest kept group: its state as it was when the groups past it opened.
    void leaveOverflow() {
        stack_.back() = overflowSaved_;
        ucSkip_ = 0;
    }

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
        if (pending_.isEmpty() || refused_) return;
        enterContent();
        const CharState& ch = top().ch;
        bound_.text(pending_, ch.fs, ch.offset, top().par, textWidth());
        if (checkHeight()) return;
        if (!probing_) cur_.insertText(pending_, runFormat(ch));
        pending_.clear();
        paragraphHasContent_ = true;
        sectionPending_ = false;
        lastParagraphApplied_ = false;
    }

    // --- formats ----------------------------------------------------------------------------

    // The formats of the last run and paragraph, kept for the next in the same state: in a
    // table most cells repeat them. A run's format also follows the font and colour tables.
    const QTextCharFormat& runFormat(const CharState& ch) {
        if (!runFormatKept_ || !(ch == keptRun_) || keptTables_ != tablesRead_) {
            keptRunFormat_ = charFormat(ch);
            keptRun_ = ch;
            keptTables_ = tablesRead_;
            runFormatKept_ = true;
        }
        return keptRunFormat_;
    }
    const QTextBlockFormat& paragraphFormat(const ParState& p) {
        if (!paragraphFormatKept_ || !(p == keptParagraph_)) {
            keptParagraphFormat_ = blockFormat(p);
            keptParagraph_ = p;
            paragraphFormatKept_ = true;
        }
        return keptParagraphFormat_;
    }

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
            // Hidden text keeps its place in the document but is drawn invisibly, taking no
            // width.
            setHidden(f, true);
            if (fg.isValid()) f.setProperty(prop::kHiddenColor, fg);
            f.setForeground(QColor(0, 0, 0, 0));
        }
        return f;
    }

    QTextBlockFormat blockFormat(const ParState& p) const {
        // Only what differs from a plain paragraph is set, which reads the same (left aligned,
        // no indents or spacing): a paragraph whose block holds that format already, as a new
        // table's cells do, is left as it is.
        QTextBlockFormat b;
        static constexpr Qt::Alignment kAlign[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter,
                                                   Qt::AlignJustify};
        if (p.align != 0) b.setAlignment(kAlign[p.align]);
        if (p.li != 0) b.setLeftMargin(twipsToUnits(p.li));
        if (p.ri != 0) b.setRightMargin(twipsToUnits(p.ri));
        if (p.fi != 0) b.setTextIndent(twipsToUnits(p.fi));
        if (p.sb != 0) b.setTopMargin(twipsToUnits(p.sb));
        if (p.sa != 0) b.setBottomMargin(twipsToUnits(p.sa));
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
        // A page break in a table belongs to the table, which only its first row can start.
        if (p.pagebb && !p.intbl) b.setProperty(prop::kPageBreakBefore, true);
        return b;
    }

    void applyParagraph() {
        if (probing_) return;
        const ParState& p = top().par;
        QTextBlockFormat format = paragraphFormat(p);
        if (pageBreakBefore_ && !tableOpen_) format.setProperty(prop::kPageBreakBefore, true);
        if (!(cur_.blockFormat() == format)) cur_.setBlockFormat(format);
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
        if (refused_) return;
        enterContent();
        bound_.endParagraph(top().par, top().ch.fs, tableOpen_);
        if (checkHeight()) return;
        applyParagraph();
        if (!probing_) {
            cur_.insertBlock();
            // The new paragraph takes the format of the one ended, but not its page break.
            if (cur_.blockFormat().hasProperty(prop::kPageBreakBefore)) {
                QTextBlockFormat format = cur_.blockFormat();
                format.clearProperty(prop::kPageBreakBefore);
                cur_.setBlockFormat(format);
            }
        }
        paragraphHasContent_ = false;
        pageBreakBefore_ = sectionPending_ = false;
    }

    // \page ends the paragraph read, and the next starts a page; an empty paragraph (after a
    // \par) is not ended but starts the page itself, as word processors read it. In a table
    // it only ends the paragraph.
    void pageBreak() {
        flushText();
        if (refused_) return;
        if (top().par.intbl) {
            paragraphBreak();
            return;
        }
        if (paragraphHasContent_ || pageBreakBefore_) paragraphBreak();
        if (!refused_) pageBreakBefore_ = true;
    }

    // \sect ends the section's last paragraph, as \page does, and the next starts a page as
    // the next section's properties say.
    void sectionBreak() {
        flushText();
        if (refused_) return;
        if (top().par.intbl) {
            paragraphBreak();
            return;
        }
        if (paragraphHasContent_ || pageBreakBefore_ || sectionPending_) paragraphBreak();
        if (refused_) return;
        sectionPending_ = true;
        pageBreakBefore_ = sectionBreaksPage_;
    }

    // Stops reading once the text could pass the height Qt can lay out.
    bool checkHeight() {
        if (!refused_ && bound_.passed(top().par, top().ch.fs)) {
            refused_ = true;
            pending_.clear();
        }
        return refused_;
    }

    // The width the text being read wraps at: its cell's in a table, no wider than the table's
    // share of the body's, which Qt may narrow its columns to.
    double textWidth() const {
        if (!tableOpen_) return bound_.bodyWidth();
        const int columns = std::max(1, columns_);
        double cell = twipsToUnits(1440);
        if (col_ < static_cast<int>(cellx_.size()))
            cell = twipsToUnits(cellx_[col_] - (col_ > 0 ? cellx_[col_ - 1] : 0));
        return std::max(1.0, std::min(cell, bound_.bodyWidth() / columns) - 4);
    }

    // --- tables -----------------------------------------------------------------------------

    void enterContent() {
        if (!top().par.intbl) {
            if (tableOpen_) leaveTable();
            return;
        }
        if (!tableOpen_) {
            openTable();
            return;
        }
        if (rowEnded_) {
            ++row_;
            col_ = 0;
            rowEnded_ = cellEnded_ = false;
            growColumns(static_cast<int>(cellx_.size()));
            if (probing_) return;
            makeRoom();
            cur_ = table_->cellAt(row_, 0).firstCursorPosition();
        } else if (cellEnded_) {
            cellEnded_ = false;
            ++col_;
            growColumns(col_ + 1);
            if (probing_) return;
            makeRoom();
            cur_ = table_->cellAt(row_, col_).firstCursorPosition();
        }
    }

    // A table starts with the content being read. Every change of a table's rows or columns
    // makes the toolkit rebuild its grid of cells, and adding or taking off rows costs it time
    // growing with the table's cells for each cell: a table made a row or a cell at a time
    // took time growing with the square of its cells. So it is made whole: a probe, a copy of
    // the reader that inserts nothing, reads the table ahead to its end for its rows and
    // columns, from the start of the step being read (the rest of which it takes too).
    void openTable() {
        tableOpen_ = true;
        row_ = col_ = 0;
        rowEnded_ = cellEnded_ = false;
        columns_ = std::max<int>(1, static_cast<int>(cellx_.size()));
        widthsSet_ = cellx_;
        setColumnWidths(widths_, columns_);
        widthsChanged_ = false;
        if (probing_) return;
        int rows = 1, columns = columns_;
        {
            Parser probe(*this);
            probe.probing_ = true;
            if (!stepDone_) probe.pos_ = stepStart_;
            probe.loop();
            // The probe measures the table as the read would: a table too long to show is
            // refused before any of it is made, which would cost its laying out and taking
            // out again.
            if (probe.refused_) {
                refused_ = true;
                interrupted_ = probe.interrupted_;
                tooManyCells_ = probe.tooManyCells_;
                pending_.clear();
                return;
            }
            rows = probe.row_ + 1;
            columns = probe.columns_;
        }
        QTextTableFormat tf;
        tf.setCellPadding(2);
        tf.setCellSpacing(0);
        tf.setBorder(tableBorders_ ? 1 : 0);
        tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        // Collapsed borders draw one line between cells; the layout looks at each cell's
        // neighbours for it, which more than doubles its time: a table without borders lays
        // out the same without.
        tf.setBorderCollapse(tableBorders_);
        tf.setColumnWidthConstraints(widths_);
        if (pageBreakBefore_ || top().par.pagebb) tf.setProperty(prop::kPageBreakBefore, true);
        pageBreakBefore_ = false;
        // The paragraph mark before a table ends the paragraph that the table follows; a table
        // always has a paragraph in front of it, so no empty one is left between.
        if (cur_.block().length() == 1 && cur_.block().previous().isValid() &&
            !cur_.currentTable() && cur_.block().previous().position() >= startPosition_) {
            cur_.deletePreviousChar();
        }
        table_ = cur_.insertTable(rows, columns, tf);
        cur_ = table_->cellAt(0, 0).firstCursorPosition();
    }

    // Rows and columns added at the table's end, at most once each for a table. The toolkit
    // widens the recorded column widths a column at a time, in time growing with the square of
    // the columns added: they are taken off first and set again as read.
    void resizeTable(int rows, int columns) {
        if (columns > table_->columns()) {
            QTextTableFormat tf = table_->format();
            tf.clearColumnWidthConstraints();
            table_->setFormat(tf);
            widthsChanged_ = true;
            table_->appendColumns(columns - table_->columns());
        }
        if (rows > table_->rows()) table_->appendRows(rows - table_->rows());
        // Cells added where the cursor stood move it on: it goes back to where the text read
        // so far ends.
        cur_ = table_->cellAt(row_, col_).lastCursorPosition();
    }

    // The table's columns as read grow to `columns`: the recorded widths of those added copy
    // the last column's, as the toolkit's own widening of a table does.
    void growColumns(int columns) {
        if (columns <= columns_) return;
        if (!widths_.isEmpty()) {
            const QTextLength last = widths_.back();
            while (widths_.size() < columns) widths_.append(last);
            widthsChanged_ = true;
        }
        columns_ = columns;
    }

    // Should the table hold fewer rows or columns than read (a probe that stopped short), they
    // are added by doubling; those left unused go when the table ends.
    void makeRoom() {
        if (row_ < table_->rows() && columns_ <= table_->columns()) return;
        resizeTable(row_ < table_->rows() ? table_->rows() : std::max(2 * table_->rows(), row_ + 1),
                    columns_ <= table_->columns() ? table_->columns()
                                                  : std::max(2 * table_->columns(), columns_));
    }

    void trimTable() {
        applyWidths();
        if (table_->rows() > row_ + 1) table_->removeRows(row_ + 1, table_->rows() - row_ - 1);
        if (table_->columns() > columns_)
            table_->removeColumns(columns_, table_->columns() - columns_);
    }

    // The recorded widths into the table's format, when they changed.
    void applyWidths() {
        if (!widthsChanged_ || !table_) return;
        QTextTableFormat tf = table_->format();
        tf.setColumnWidthConstraints(widths_);
        table_->setFormat(tf);
        widthsChanged_ = false;
    }

    void setColumnWidths(QList<QTextLength>& widths, int columns) const {
        widths.clear();
        int left = 0;
        for (int i = 0; i < columns; ++i) {
            const int right = i < static_cast<int>(cellx_.size()) ? cellx_[i] : left + 1440;
            widths.append(
                QTextLength(QTextLength::FixedLength, twipsToUnits(std::max(1, right - left))));
            left = right;
        }
    }

    void endCell() {
        flushText();
        if (refused_) return;
        top().par.intbl = true;  // a cell mark is table content even without \intbl
        enterContent();
        // The table holds every row as wide as its widest: its cells so far.
        if (cellsHeld_ + qsizetype{row_ + 1} * std::max(columns_, col_ + 1) > kMaxTableCells) {
            tooManyCells_ = refused_ = true;
            pending_.clear();
            return;
        }
        bound_.endParagraph(top().par, top().ch.fs, true);
        bound_.endCell();
        if (checkHeight()) return;
        applyParagraph();
        paragraphHasContent_ = false;
        cellEnded_ = true;
    }

    void endRow() {
        flushText();
        if (!tableOpen_ || refused_) return;
        bound_.endRow();
        if (checkHeight()) return;
        if (cellEnded_ || paragraphHasContent_) {
            // widen the table's recorded column widths to the latest row definition, when it
            // sets other widths than those recorded
            if (static_cast<int>(cellx_.size()) >= columns_ &&
                (cellx_ != widthsSet_ || widthsChanged_)) {
                setColumnWidths(widths_, columns_);
                widthsSet_ = cellx_;
                widthsChanged_ = true;
            }
            if (!probing_) applyWidths();
        }
        rowEnded_ = true;
        cellEnded_ = false;
    }

    void leaveTable() {
        tableOpen_ = false;
        // A probe has read its table.
        if (probing_) {
            probeDone_ = true;
            return;
        }
        trimTable();
        cellsHeld_ += qsizetype{table_->rows()} * table_->columns();
        cur_.setPosition(table_->lastPosition() + 1);
        table_ = nullptr;
        bound_.endTable();
    }

    // --- destinations -----------------------------------------------------------------------

    void endFont() {
        ++tablesRead_;
        const QString name = fontName_.trimmed();
        if (fontNumber_ >= 0) {
            FontEntry& e = fonts_[fontNumber_];
            if (!name.isEmpty()) e.name = name;
            e.charset = fontCharset_;
        }
        fontName_.clear();
    }

    void endColor() {
        ++tablesRead_;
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
            // An empty one too after a \page: it is a page of its own.
            if (paragraphHasContent_ || (pageBreakBefore_ && !tableOpen_)) {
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
            if (top().dest == Dest::Text && pictureKnown_ && !refused_) {
                // The group is closed: a probe reads on after it.
                const bool done = stepDone_;
                stepDone_ = true;
                enterContent();
                stepDone_ = done;
                const QSizeF shown = picture_.shownTwips();
                bound_.picture(QSizeF(twipsToUnits(shown.width()), twipsToUnits(shown.height())),
                               top().par, textWidth());
            }
            if (top().dest == Dest::Text && pictureKnown_ && !checkHeight() && !probing_) {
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
        // \* marks only a control word right after it: before anything else it marks nothing
        // and the group is read as text, as word processors read it. Left standing, it would
        // make the next word met a skipped destination, a \par the rest of the document.
        if (c != '*') starPending_ = false;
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
            ++tablesRead_;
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
        // The words of table rows first: a table's cells are most of the words of a report
        // that holds one.
        if (w == "pard") {
            p = ParState{};
            return;
        }
        if (w == "intbl") {
            p.intbl = true;
            return;
        }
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
        // paragraphs and special characters
        if (w == "par") {
            paragraphBreak();
            return;
        }
        if (w == "page") {
            pageBreak();
            return;
        }
        // Sections: a section starts a page unless its properties say \sbknone; they follow
        // the \sect, and what a section does not set it takes from the one before, but \sectd.
        if (w == "sect") {
            sectionBreak();
            return;
        }
        if (w == "sectd" || w == "sbkpage" || w == "sbkcol" || w == "sbkeven" || w == "sbkodd" ||
            w == "sbknone") {
            sectionBreaksPage_ = w != "sbknone";
            if (sectionPending_) pageBreakBefore_ = sectionBreaksPage_;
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
            ++tablesRead_;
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
        if (w == "pagebb") {
            p.pagebb = on;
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
        if (w == "ls" || w == "pnlvlblt") {
            p.bullet = true;
            return;
        }
        // tables
        if (w.startsWith("clbrdr") || w.startsWith("trbrdr")) {
            tableBorders_ = true;
            return;
        }
        // everything else is ignored
    }

    QTextCursor& cur_;
    const QByteArray& in_;
    HeightBound bound_;
    bool refused_ = false;
    bool interrupted_ = false;
    bool tooManyCells_ = false;
    qsizetype cellsHeld_ = 0;  // in the document and in the tables read before this one
    qsizetype pos_ = 0;
    int startPosition_ = 0;
    std::vector<Group> stack_;
    int overflowDepth_ = 0;
    Group overflowSaved_;
    bool nestedTooDeep_ = false;
    bool endedEarly_ = false;
    bool groupStart_ = false;
    bool starPending_ = false;

    QString pending_;
    QByteArray multibyte_;
    int ucSkip_ = 0;
    bool utf8Raw_ = false;
    int codepage_ = 1252;
    bool paragraphHasContent_ = false;
    bool lastParagraphApplied_ = false;
    bool pageBreakBefore_ = false;  // the paragraph being read starts a page
    // Whether a section starts a page, and whether the section just begun has had no content
    // yet, so that its properties still say how it starts.
    bool sectionBreaksPage_ = true;
    bool sectionPending_ = false;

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

    QTextTable* table_ = nullptr;  // null in a probe, which inserts nothing
    bool tableOpen_ = false;       // a table is being read
    int row_ = 0, col_ = 0;
    int columns_ = 0;  // the table's columns as read; it may hold more until it ends
    // The table's recorded column widths as read, the row definition they were last set from,
    // and whether the table's format is yet to take them.
    QList<QTextLength> widths_;
    std::vector<int> widthsSet_;
    bool widthsChanged_ = false;
    // Where the step being read began, and whether it is done with what a probe would read
    // again from there (a group closed).
    qsizetype stepStart_ = 0;
    bool stepDone_ = false;
    // A copy of the reader that reads a table ahead for its size, and has read it.
    bool probing_ = false;
    bool probeDone_ = false;
    bool rowEnded_ = false, cellEnded_ = false;
    bool tableBorders_ = false;
    std::vector<int> cellx_;

    QTextList* lastList_ = nullptr;
    // The formats kept by runFormat and paragraphFormat, and the changes of the font and
    // colour tables (and default font) they were made under.
    CharState keptRun_;
    QTextCharFormat keptRunFormat_;
    bool runFormatKept_ = false;
    ParState keptParagraph_;
    QTextBlockFormat keptParagraphFormat_;
    bool paragraphFormatKept_ = false;
    int tablesRead_ = 0, keptTables_ = 0;
    int lastListBlock_ = -1;
};

}  // namespace

QString decodeEightBitText(const QByteArray& bytes, QString* note) {
    return runtime::decodeText(bytes, note);
}

namespace {

// The bound of a read into the document: the height allowed in document pixels, which the
// document's paint device (a printer) may lay out at a finer resolution than the screen's.
// What the document holds already takes its share, so that reads appended one after another
// cannot pass the limit together.
// `held`: the laid-out height, in device pixels, that stays beside what is measured.
HeightBound heightBound(QTextDocument& document, double textWidth, double held) {
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    const QPaintDevice* device = layout->paintDevice();
    const double scale = device && device->logicalDpiY() > 0 ? device->logicalDpiY() / 96.0 : 1.0;
    return HeightBound(textWidth > 0 ? textWidth / scale : kNarrowestTextWidth,
                       (kSafeLayoutHeight - held) / scale);
}

// The size of text in a format, in half-points, as the reader keeps it.
int halfPointsOf(const QTextCharFormat& format, const QTextDocument& document) {
    double points = format.fontPointSize();
    if (points <= 0) points = document.defaultFont().pointSizeF();
    return std::clamp(static_cast<int>(std::ceil(points * 2)), 1, kMaxHalfPoints);
}

// Whether plain text in the cursor's format could pass the height allowed.
bool plainTextPasses(const QString& text, const QTextCursor& cursor, HeightBound bound) {
    const int halfPoints = halfPointsOf(cursor.charFormat(), *cursor.document());
    const ParState paragraph;
    for (qsizetype from = 0; from <= text.size();) {
        qsizetype to = text.indexOf(QLatin1Char('\n'), from);
        if (to < 0) to = text.size();
        bound.text(QStringView(text).mid(from, to - from), halfPoints, 0, paragraph,
                   bound.bodyWidth());
        bound.endParagraph(paragraph, halfPoints, false);
        if (bound.passed(paragraph, halfPoints)) return true;
        from = to + 1;
    }
    return false;
}

// A paragraph's format as the reader would hold it, in twips; a list's indent and the block's
// own indent level add to its left margin.
ParState paragraphOf(const QTextBlockFormat& b, const QTextBlock& block) {
    auto twips = [](double units) {
        return static_cast<int>(std::clamp(units * kTwipsPerDocumentUnit, -1e9, 1e9));
    };
    ParState p;
    const QTextDocument* document = block.document();
    int levels = b.indent();
    if (const QTextList* list = block.textList()) levels += list->format().indent();
    p.li = twips(b.leftMargin() + std::max(0, levels) * document->indentWidth());
    p.ri = twips(b.rightMargin());
    p.fi = twips(b.textIndent());
    p.sb = std::max(0, twips(b.topMargin()));
    p.sa = std::max(0, twips(b.bottomMargin()));
    switch (b.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            p.slmult = true;
            p.sl = static_cast<int>(std::clamp(b.lineHeight() * 240 / 100, 0.0, 1e9));
            break;
        case QTextBlockFormat::FixedHeight:
        case QTextBlockFormat::MinimumHeight:
            p.sl = twips(std::abs(b.lineHeight()));
            break;
        case QTextBlockFormat::LineDistanceHeight:
            // The distance adds to every line: counted as the line of the paragraph's font
            // with the distance, at least.
            p.sl = twips(std::abs(b.lineHeight()) +
                         fontPixels(halfPointsOf(block.charFormat(), *document)) * kLineHeightEm);
            break;
        default:
            break;
    }
    const QList<QTextOption::Tab> tabs = b.tabPositions();
    p.tabs.assign(tabs.begin(), tabs.end());
    return p;
}

// The cells of the tables in a frame, nested ones included.
qsizetype tableCells(const QTextFrame& frame) {
    qsizetype cells = 0;
    for (const QTextFrame* child : frame.childFrames()) {
        if (const auto* table = qobject_cast<const QTextTable*>(child))
            cells += qsizetype{table->rows()} * table->columns();
        cells += tableCells(*child);
    }
    return cells;
}

}  // namespace

bool FormattingWouldPassLayout(const QTextCursor& selection, const FormatChange& change,
                               double textWidth) {
    QTextDocument& document = *selection.document();
    const int from = selection.selectionStart(), to = selection.selectionEnd();
    const QTextBlock first = document.findBlock(from), last = document.findBlock(to);
    if (!first.isValid() || !last.isValid()) return false;
    // The paragraphs touched are measured anew; the rest of the document keeps its height.
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    const double touched =
        layout->blockBoundingRect(last).bottom() - layout->blockBoundingRect(first).top();
    HeightBound bound =
        heightBound(document, textWidth, layout->documentSize().height() - std::max(0.0, touched));
    const ParState none;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        QTextBlockFormat blockFormat = block.blockFormat();
        if (change.blocks) change.blocks(blockFormat);
        const ParState p = paragraphOf(blockFormat, block);
        auto measure = [&](const QString& text, QTextCharFormat format, bool changed) {
            if (changed && change.chars) change.chars(format);
            RtfPicture picture;
            if (pictureOf(format, &picture)) {
                const QSizeF shown = picture.shownTwips();
                for (qsizetype i = 0; i < text.size(); ++i)
                    bound.picture(QSizeF(twipsToUnits(shown.width()), twipsToUnits(shown.height())),
                                  p, bound.bodyWidth());
                return;
            }
            bound.text(text, halfPointsOf(format, document), format.intProperty(prop::kOffset), p,
                       bound.bodyWidth());
        };
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString text = fragment.text();
            const int start = fragment.position(), end = start + fragment.length();
            // The part before the selection, the selected part and the part after it.
            const int a = std::clamp(from, start, end), b = std::clamp(to, start, end);
            if (a > start) measure(text.left(a - start), fragment.charFormat(), false);
            if (b > a) measure(text.mid(a - start, b - a), fragment.charFormat(), true);
            if (end > b) measure(text.mid(b - start), fragment.charFormat(), false);
        }
        // An empty paragraph takes the block's character format, which a change of the
        // selection's text reaches when the selection holds the paragraph's start.
        QTextCharFormat empty = block.charFormat();
        if (change.chars && block.position() >= from && block.position() <= to) change.chars(empty);
        bound.endParagraph(p, halfPointsOf(empty, document), false);
        if (bound.passed(none, 1)) return true;
        if (block == last) break;
    }
    return false;
}

RtfReadResult insertRtf(QTextCursor& cursor, const QByteArray& rtf, double textWidth) {
    qsizetype i = 0;
    while (i < rtf.size() && (rtf[i] == ' ' || rtf[i] == '\r' || rtf[i] == '\n' || rtf[i] == '\t'))
        ++i;
    QTextDocument& document = *cursor.document();
    const int start = cursor.selectionStart(), end = cursor.selectionEnd();
    // What follows the insertion, which a refused read leaves as it was.
    const int after = document.characterCount() - end;
    const bool wholeDocument = start == 0 && after == 1;
    const bool wasEmpty = document.characterCount() <= 1;
    const HeightBound bound =
        heightBound(document, textWidth,
                    wholeDocument ? 0.0 : document.documentLayout()->documentSize().height());
    const int undoSteps = document.availableUndoSteps();
    // Without an undo stack a refused read puts the selection back from a copy.
    QTextDocumentFragment selection;
    if (!document.isUndoRedoEnabled() && cursor.hasSelection()) selection = cursor.selection();

    bool refused = false, interrupted = false, tooManyCells = false;
    QString damage, note;
    cursor.beginEditBlock();
    if (cursor.hasSelection()) cursor.removeSelectedText();
    // A document replaced whole starts from a plain paragraph.
    if (wholeDocument) cursor.setBlockFormat(QTextBlockFormat());
    if (i >= rtf.size() || rtf[i] != '{') {
        QString encodingNote;
        QString text = decodeEightBitText(rtf, &encodingNote);
        note = encodingNote;
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        text.removeIf([](QChar c) {
            const char16_t u = c.unicode();
            return (u < 0x20 && u != '\t' && u != '\n') || u == QChar::ObjectReplacementCharacter ||
                   u == 0xFDD0 || u == 0xFDD1 || u == 0xFDD2;
        });
        refused = plainTextPasses(text, cursor, bound);
        if (!refused) cursor.insertText(text);
    } else {
        Parser parser(cursor, rtf, bound);
        if (!wholeDocument) parser.setCellsHeld(tableCells(*document.rootFrame()));
        parser.run();
        refused = parser.refused();
        interrupted = parser.interrupted();
        tooManyCells = parser.tooManyCells();
        QStringList found;
        if (parser.nestedTooDeep())
            found << QString::fromLatin1(kRtfNestedTooDeepMessage).arg(kMaxRtfGroupDepth);
        if (parser.endedEarly()) found << QString::fromLatin1(kRtfEndsEarlyMessage);
        damage = found.join(u' ');
    }
    // A read into an empty document given up as the program closes leaves it empty at once:
    // taking out and undoing a large read one step at a time is what would keep it waiting.
    if (refused && interrupted && wasEmpty) {
        cursor.endEditBlock();
        document.clear();
        return {QString::fromLatin1(kRtfReadStoppedMessage), {}};
    }
    if (refused) {
        // What was read goes before the edit ends, so the layout never sees it.
        QTextCursor read(&document);
        read.setPosition(start);
        read.setPosition(document.characterCount() - after, QTextCursor::KeepAnchor);
        read.removeSelectedText();
    } else {
        useLinearLeftTabs(document, start, document.characterCount() - after);
    }
    cursor.endEditBlock();
    if (!refused) return {QString(), damage, note};

    if (document.availableUndoSteps() > undoSteps) {
        document.undo();
        document.clearUndoRedoStacks(QTextDocument::RedoStack);
    } else if (!selection.isEmpty()) {
        cursor.setPosition(start);
        cursor.insertFragment(selection);
    }
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    return {QString::fromLatin1(interrupted    ? kRtfReadStoppedMessage
                                : tooManyCells ? kRtfTooManyCellsMessage
                                               : kRtfTooLongMessage),
            {}};
}

void SetReadInterruption(std::function<bool()> check) { ReadInterruption() = std::move(check); }

RtfReadResult readRtf(QTextDocument& document, const QByteArray& rtf, double textWidth) {
    document.clear();
    QTextCursor cursor(&document);
    return insertRtf(cursor, rtf, textWidth);
}

}  // namespace korvane::platform::richtext
