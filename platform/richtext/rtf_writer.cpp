// rtf_writer.cpp: writes a QTextDocument as RTF.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/richtext/rtf_writer.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/metafile/windows1252.h"
#include "platform/richtext/rtf_format.h"

namespace korvane::platform::richtext {

namespace {

// Turns a document, or a range of its positions, into RTF, and a whole document into plain text.
// For RTF, a frame walk fills a body buffer, collecting fonts and colours on the way; only then
// can the header with their tables be built and put in front. Paragraph and character formats go
// out as differences from the last ones written, so the recorded state must match what a reader
// holds at that point. Plain text is gathered by separate recursive functions that flatten tables
// into tab-separated lines.
struct CharOut {
    int font = 0;
    int fs = 24;
    bool bold = false, italic = false, underline = false, strike = false, hidden = false;
    int cf = 0, cb = 0;
    int offset = 0;
    int vertical = 0;
};

// Decides the charset number a font gets in the font table: 2 marks a symbol font, 0 an ordinary
// one.
bool isSymbolFont(const QString& name) {
    return name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0 ||
           name.startsWith(QLatin1String("Wingdings"), Qt::CaseInsensitive) ||
           name.compare(QLatin1String("Webdings"), Qt::CaseInsensitive) == 0;
}

// Serves one run(): the body, the tables and the format state build up in the members and are not
// reset, so a second run() would append to the first.
class Writer {
public:
    Writer(const QTextDocument& doc, int from, int to, const RtfPage* page)
        : doc_(doc), from_(from), to_(to), page_(page) {
        // Font 0 must exist before any text is written: \deff0 names it and a fresh CharOut
        // assumes it, so text in Arial needs no \f at the start.
        fonts_.append(QStringLiteral("Arial"));
        defaultFamily_ = doc.defaultFont().family();
        // Qt gives -1 as the point size of a font sized in pixels; 12 points then stands in, which
        // is the 24 half-points CharOut starts from.
        defaultSize_ = doc.defaultFont().pointSizeF() > 0 ? doc.defaultFont().pointSizeF() : 12.0;
    }

    QByteArray run() {
        // The body comes first because writing it is what fills fonts_ and colors_; a header built
        // before it would lack entries the body refers to.
        writeFrame(doc_.rootFrame());
        QByteArray out;
        out.reserve(body_.size() + 512);
        out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl";
        for (int i = 0; i < fonts_.size(); ++i) {
            out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset" +
                   QByteArray::number(isSymbolFont(fonts_[i]) ? 2 : 0) + ' ';
            // A family name may hold braces, backslashes or letters outside ASCII, so it is
            // escaped like body text.
            out += escapeText(fonts_[i]);
            out += ";}";
        }
        out += '}';
        if (!colors_.empty()) {
            // The lone semicolon is entry 0, the automatic colour. It shifts the real colours to
            // start at 1, as colorNumber() counts them.
            out += "{\\colortbl ;";
            for (const QColor& c : colors_)
                out += "\\red" + QByteArray::number(c.red()) + "\\green" +
                       QByteArray::number(c.green()) + "\\blue" + QByteArray::number(c.blue()) +
                       ';';
            out += '}';
        }
        out += "\r\n\\viewkind4\\uc1";
        // Without a page, or with a paper side that is not positive, neither size nor margins are
        // written and the reader's own defaults hold.
        if (page_ != nullptr && page_->paperWidth > 0 && page_->paperHeight > 0) {
            out += "\\paperw" + QByteArray::number(page_->paperWidth) + "\\paperh" +
                   QByteArray::number(page_->paperHeight) + "\\margl" +
                   QByteArray::number(page_->left) + "\\margr" + QByteArray::number(page_->right) +
                   "\\margt" + QByteArray::number(page_->top) + "\\margb" +
                   QByteArray::number(page_->bottom);
        }
        out += body_;
        out += "\r\n}";
        return out;
    }

private:
    bool blockInRange(const QTextBlock& b) const {
        // A block's length counts its paragraph mark, so one at position 10 with length 5 covers
        // 10 to 14: the range 14 to 20 touches it, 15 to 20 does not.
        const int start = b.position(), end = b.position() + b.length();
        // An empty range overlaps nothing, so it selects the one block that holds the position.
        if (from_ == to_) return start <= from_ && from_ < end;
        return start < to_ && end > from_;
    }

    // Walks a frame in document order. Plain child frames are entered and leave no trace of their
    // own in the RTF; a table the range touches is written whole, not clipped to the range.
    void writeFrame(QTextFrame* frame) {
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* table = qobject_cast<QTextTable*>(child)) {
                    if (child->firstPosition() < to_ && child->lastPosition() >= from_)
                        writeTable(table);
                } else {
                    writeFrame(child);
                }
                continue;
            }
            const QTextBlock block = it.currentBlock();
            if (!blockInRange(block)) {
                // The document's last paragraph mark is never written, so an empty last
                // paragraph is read back from the mark before it, whose format it takes: one
                // that starts a page says so with a \page of its own.
                if (block.position() == to_ && from_ < to_ && !block.next().isValid() &&
                    block.blockFormat().boolProperty(prop::kPageBreakBefore))
                    word("page");
                continue;
            }
            writeBlock(block, false);
            // The paragraph mark, when the range holds it; the document's last one never counts.
            const int separator = block.position() + block.length() - 1;
            // An empty first paragraph in front of a table is only the table's place (a frame
            // always opens with a block); anywhere else it is a paragraph the text holds.
            auto next = it;
            // Looks one step ahead on a copy, so the loop's own iterator stays where it is.
            ++next;
            const bool tableFollows =
                !next.atEnd() && qobject_cast<QTextTable*>(next.currentFrame());
            const bool firstInFrame = block.position() == frame->firstPosition();
            // Only the \par is left out here; the block's paragraph format has already been
            // written.
            if (tableFollows && block.length() == 1 && firstInFrame) continue;
            // For a block at 10 with length 5 the mark is at 14: a range ending at 14 takes the
            // text alone, one ending at 15 also writes \par.
            if (separator < to_ && separator >= from_ && block.next().isValid()) {
                // Paragraph marks are never hidden: other readers would join the paragraphs.
                if (cs_.hidden) {
                    word("v", 0);
                    // Recording the change makes the next hidden run write \v again; otherwise
                    // charFormat() would see no difference and the run would show.
                    cs_.hidden = false;
                }
                word("par");
                raw("\r\n");
            }
        }
    }

    // RTF describes tables row by row, so each row repeats the full definition (\trowd, borders,
    // cell edges) before its contents. Each row must give as many \cell as \cellx.
    void writeTable(QTextTable* table) {
        const QTextTableFormat tf = table->format();
        const auto widths = tf.columnWidthConstraints();
        const bool borders = tf.border() > 0;
        for (int r = 0; r < table->rows(); ++r) {
            raw("\r\n");
            word("trowd");
            word("trgaph", 30);
            int right = 0;
            for (int c = 0; c < table->columns(); ++c) {
                if (borders)
                    for (const char* side : {"clbrdrt", "clbrdrl", "clbrdrb", "clbrdrr"}) {
                        word(side);
                        word("brdrs");
                        word("brdrw", 10);
                    }
                // A column without a fixed width gets 1440 twips, one inch. A fixed width is at
                // least 1 twip, so the edges keep growing from left to right.
                int w = 1440;
                if (c < widths.size() && widths[c].type() == QTextLength::FixedLength)
                    w = std::max(1, unitsToTwips(widths[c].rawValue()));
                right += w;
                // \cellx takes the cell's right edge, not its width: three default columns give
                // 1440, 2880 and 4320.
                word("cellx", right);
            }
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                // A table that starts a page says so in its first paragraph, as word
                // processors write it.
                const bool startsPage = r == 0 && c == 0 && tf.boolProperty(prop::kPageBreakBefore);
                bool first = true;
                // cellAt() returns the same merged cell for every place it covers, so its text is
                // written only at its first row and column. A cell over columns 0 and 1 leaves
                // column 1 to the empty branch below, which keeps the count of \cell right.
                if (cell.row() == r && cell.column() == c) {
                    for (auto it = cell.begin(); !it.atEnd(); ++it) {
                        if (it.currentFrame()) continue;
                        // \par goes between paragraphs only, since \cell ends the last one: two
                        // paragraphs become first, \par, second, \cell.
                        if (!first) word("par");
                        writeBlock(it.currentBlock(), true, startsPage && first);
                        first = false;
                    }
                }
                if (first) {
                    // The empty cell gets its own \pard\intbl even when the cell before it left
                    // the same format recorded.
                    forcePard_ = true;
                    QTextBlockFormat plain;
                    if (startsPage) plain.setProperty(prop::kPageBreakBefore, true);
                    paragraphFormat(plain, true, false);
                }
                word("cell");
            }
            word("row");
        }
        // The first paragraph after the table starts from a fresh \pard, whatever format the last
        // cell left recorded.
        forcePard_ = true;
    }

    // Writes \pard and then only what differs from its defaults, or nothing when format, table
    // state and bullet state all equal those of the paragraph before, since RTF carries paragraph
    // formats on.
    void paragraphFormat(const QTextBlockFormat& format, bool inTable, bool bullet) {
        // A left stop is written as one in either of its forms.
        QTextBlockFormat bf = format;
        // The tabs are put in one form before the comparison below, so paragraphs that differ only
        // in that form count as equal and share one \pard.
        if (QList<QTextOption::Tab> tabs = bf.tabPositions();
            std::any_of(tabs.begin(), tabs.end(), [](const QTextOption::Tab& t) {
                return t.type == QTextOption::DelimiterTab && isLeftTab(t);
            })) {
            for (QTextOption::Tab& t : tabs)
                if (isLeftTab(t)) t = QTextOption::Tab(t.position, QTextOption::LeftTab);
            bf.setTabPositions(tabs);
        }
        // lastBlock_ starts as a default format, which a plain first paragraph would equal;
        // firstParagraph_ makes sure that one still writes its \pard.
        if (!forcePard_ && !firstParagraph_ && bf == lastBlock_ && inTable == lastInTable_ &&
            bullet == lastBullet_)
            return;
        forcePard_ = false;
        firstParagraph_ = false;
        lastBlock_ = bf;
        lastInTable_ = inTable;
        lastBullet_ = bullet;
        raw("\r\n");
        word("pard");
        if (bf.boolProperty(prop::kPageBreakBefore)) word("pagebb");
        if (inTable) word("intbl");
        // Left alignment writes nothing, being what \pard sets.
        const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignRight)
            word("qr");
        else if (a & Qt::AlignHCenter)
            word("qc");
        else if (a & Qt::AlignJustify)
            word("qj");
        if (int v = unitsToTwips(bf.leftMargin())) word("li", v);
        if (int v = unitsToTwips(bf.rightMargin())) word("ri", v);
        // Zero is left out, but negative values are kept: a hanging indent comes out as a negative
        // \fi.
        if (int v = unitsToTwips(bf.textIndent())) word("fi", v);
        if (int v = unitsToTwips(bf.topMargin())) word("sb", v);
        if (int v = unitsToTwips(bf.bottomMargin())) word("sa", v);
        switch (bf.lineHeightType()) {
            case QTextBlockFormat::ProportionalHeight:
                if (std::lround(bf.lineHeight()) != 100) {
                    // With \slmult1 the number counts in 240ths of a single line, so 150 percent
                    // gives 150 * 240 / 100 = 360. 100 percent is the default and is skipped.
                    word("sl", static_cast<int>(std::lround(bf.lineHeight() * 240.0 / 100.0)));
                    word("slmult", 1);
                }
                break;
            case QTextBlockFormat::MinimumHeight:
                // The sign of \sl carries the meaning: positive is a least height, negative an
                // exact one. \slmult stays off because the \pard above reset it.
                word("sl", unitsToTwips(bf.lineHeight()));
                break;
            case QTextBlockFormat::FixedHeight:
                word("sl", -unitsToTwips(bf.lineHeight()));
                break;
            default:
                break;
        }
        // The word for a stop's kind applies to the \tx after it, so it must come first; a left
        // stop needs none.
        for (const QTextOption::Tab& t : bf.tabPositions()) {
            if (t.type == QTextOption::RightTab)
                word("tqr");
            else if (t.type == QTextOption::CenterTab)
                word("tqc");
            else if (t.type == QTextOption::DelimiterTab)
                word("tqdec");
            word("tx", unitsToTwips(t.position));
        }
    }

    // Writes a block's format, bullet and text, but not the paragraph's end: the caller adds \par
    // or \cell. In a table the whole block is written; elsewhere its text is cut to the range.
    void writeBlock(const QTextBlock& block, bool inTable, bool startsPage = false) {
        const QTextList* list = block.textList();
        const bool bullet = list != nullptr;
        QTextBlockFormat format = block.blockFormat();
        // Only a table's first paragraph can start a page, for the table.
        if (inTable) format.clearProperty(prop::kPageBreakBefore);
        if (startsPage) format.setProperty(prop::kPageBreakBefore, true);
        paragraphFormat(format, inTable, bullet);
        if (bullet) {
            const int sym = fontNumber(QStringLiteral("Symbol"));
            // The \pntext group is the bullet as plain text for readers that do not know \pn. The
            // font change inside it ends with its brace, so cs_ needs no update.
            raw("{\\pntext\\f" + QByteArray::number(sym) + "\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf" +
                QByteArray::number(sym) + "\\pnindent0{\\pntxtb\\'b7}}");
            needDelimiter_ = false;
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid()) continue;
            const int fs = frag.position(), fe = fs + frag.length();
            const int s = inTable ? fs : std::max(fs, from_);
            const int e = inTable ? fe : std::min(fe, to_);
            if (s >= e) continue;
            // A fragment at 10 to 20 with a range of 14 to 18 gives s = 14 and e = 18, so mid(4,
            // 4) takes the four characters inside.
            const QString text = frag.text().mid(s - fs, e - s);
            const QTextCharFormat fmt = frag.charFormat();
            charFormat(fmt);
            RtfPicture pic;
            // Text typed next to a picture can carry the picture's format; it is still text.
            if (pictureOf(fmt, &pic)) {
                // The picture goes out once for each placeholder character, so a fragment with two
                // placeholders writes it twice.
                for (QChar ch : text) {
                    if (ch == QChar::ObjectReplacementCharacter)
                        writePicture(pic);
                    else
                        character(ch);
                }
                continue;
            }
            for (QChar ch : text) character(ch);
        }
    }

    // Resolves the format to plain values, writes a control word for each value that differs from
    // cs_, then stores the new state. No \plain is used, so a value missed here would carry on
    // into the text that follows.
    void charFormat(const QTextCharFormat& f) {
        CharOut n;
        QString family = f.fontFamilies().toStringList().value(0);
        if (family.isEmpty()) family = defaultFamily_;
        n.font = fontNumber(family);
        const double size = f.fontPointSize() > 0 ? f.fontPointSize() : defaultSize_;
        // \fs counts half-points, so 10.5 points becomes 21.
        n.fs = static_cast<int>(std::lround(size * 2));
        n.bold = f.fontWeight() >= QFont::DemiBold;
        n.italic = f.fontItalic();
        n.underline = f.fontUnderline();
        n.strike = f.fontStrikeOut();
        n.hidden = isHidden(f);
        QColor fg;
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            fg = f.foreground().color();
        // Hidden text with no visible foreground takes its colour from kHiddenColor, so the colour
        // is not lost from the RTF.
        if (n.hidden && (!fg.isValid() || fg.alpha() == 0))
            fg = f.property(prop::kHiddenColor).value<QColor>();
        // An unset or fully transparent colour leaves cf at 0, the automatic colour.
        if (fg.isValid() && fg.alpha() != 0) n.cf = colorNumber(fg);
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            n.cb = colorNumber(f.background().color());
        // An explicit offset wins over super- or subscript; vertical then stays 0, so only one of
        // the two is set.
        if (f.hasProperty(prop::kOffset)) {
            n.offset = f.intProperty(prop::kOffset);
        } else if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) {
            n.vertical = 1;
        } else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) {
            n.vertical = -1;
        }

        const bool offsetChanges = n.vertical != cs_.vertical || n.offset != cs_.offset;
        if (n.font != cs_.font) word("f", n.font);
        // A raised or lowered run names its own size, so that rescaling it finds that size.
        if (n.fs != cs_.fs || (offsetChanges && n.offset != 0)) word("fs", n.fs);
        if (n.bold != cs_.bold) toggle("b", n.bold);
        if (n.italic != cs_.italic) toggle("i", n.italic);
        if (n.underline != cs_.underline) word(n.underline ? "ul" : "ulnone");
        if (n.strike != cs_.strike) toggle("strike", n.strike);
        if (n.cf != cs_.cf) word("cf", n.cf);
        if (n.cb != cs_.cb) word("highlight", n.cb);
        if (offsetChanges) {
            if (n.offset > 0)
                word("up", n.offset);
            else if (n.offset < 0)
                word("dn", -n.offset);
            else if (n.vertical > 0)
                word("super");
            else if (n.vertical < 0)
                word("sub");
            else
                word("nosupersub");  // not \up0: a rescale rewrites every number after \up
        }
        if (n.hidden != cs_.hidden) toggle("v", n.hidden);
        cs_ = n;
    }

    // Writes one \pict group: the kind, the sizes, then the data in hexadecimal. Goal sizes that
    // are not positive and scales of 100 are left out.
    void writePicture(const RtfPicture& p) {
        using K = RtfPicture::Kind;
        raw("{");
        word("pict");
        switch (p.kind) {
            case K::WindowsMetafile:
                word("wmetafile", p.mapMode);
                break;
            case K::EnhancedMetafile:
                word("emfblip");
                break;
            case K::Png:
                word("pngblip");
                break;
            case K::Jpeg:
                word("jpegblip");
                break;
            case K::DeviceIndependentBitmap:
                word("dibitmap", 0);
                break;
        }
        word("picw", p.picw);
        word("pich", p.pich);
        if (p.goalw > 0) word("picwgoal", p.goalw);
        if (p.goalh > 0) word("pichgoal", p.goalh);
        if (p.scalex != 100) word("picscalex", p.scalex);
        if (p.scaley != 100) word("picscaley", p.scaley);
        static const char kHex[] = "0123456789abcdef";
        QByteArray hex;
        // Two digits for each byte, two characters for each line break after 39 bytes, and a
        // little for the end.
        hex.reserve(p.data.size() * 2 + p.data.size() / 39 * 2 + 4);
        for (qsizetype i = 0; i < p.data.size(); ++i) {
            // The break before byte 0 also ends the last control word; without it the first hex
            // digits would be read as part of that word's number.
            if (i % 39 == 0) hex += "\r\n";
            const auto b = static_cast<unsigned char>(p.data[i]);
            hex += kHex[b >> 4];
            hex += kHex[b & 15];
        }
        hex += "\r\n}";
        raw(hex);
        needDelimiter_ = false;
    }

    // Appends one UTF-16 unit, escaped as RTF needs. Object placeholders and control characters
    // other than tab are dropped.
    void character(QChar ch) {
        const char16_t u = ch.unicode();
        switch (u) {
            case '\\':
                raw("\\\\");
                return;
            case '{':
                raw("\\{");
                return;
            case '}':
                raw("\\}");
                return;
            case '\t':
                word("tab");
                return;
            case 0x2028:
                word("line");
                return;
            case 0x00A0:
                raw("\\~");
                return;
            case QChar::ObjectReplacementCharacter:
                return;
            default:
                break;
        }
        if (u < 0x20) return;
        if (u < 0x80) {
            // A control word ends at the first character that cannot continue it.
            if (needDelimiter_ && (std::isalnum(u) || u == ' ' || u == '-')) body_ += ' ';
            needDelimiter_ = false;
            body_ += static_cast<char>(u);
            return;
        }
        const int b = metafile::charToWindows1252(ch);
        if (b >= 0) {
            static const char kHex[] = "0123456789abcdef";
            body_ += "\\'";
            body_ += kHex[b >> 4];
            body_ += kHex[b & 15];
            needDelimiter_ = false;
            return;
        }
        // \uN takes a signed 16-bit number; '?' is what readers without Unicode show.
        word("u", static_cast<int16_t>(u));
        body_ += '?';
        needDelimiter_ = false;
    }

    QByteArray escapeText(const QString& s) {
        QByteArray saved;
        // character() writes only to body_, so the body is set aside while the string is escaped
        // in its place; the second swap restores it and leaves the escaped text in `saved`.
        std::swap(saved, body_);
        const bool delim = needDelimiter_;
        needDelimiter_ = false;
        for (QChar ch : s) character(ch);
        std::swap(saved, body_);
        needDelimiter_ = delim;
        return saved;
    }

    // Finds the family regardless of case or appends it. Entries are never moved or removed, as
    // the body already refers to them by index.
    int fontNumber(const QString& family) {
        for (int i = 0; i < fonts_.size(); ++i)
            if (fonts_[i].compare(family, Qt::CaseInsensitive) == 0) return i;
        fonts_.append(family);
        return static_cast<int>(fonts_.size() - 1);
    }

    int colorNumber(const QColor& c) {
        // Alpha is dropped, so colours that differ only in transparency share an entry.
        const QColor opaque(c.red(), c.green(), c.blue());
        for (size_t i = 0; i < colors_.size(); ++i)
            if (colors_[i] == opaque) return static_cast<int>(i + 1);
        colors_.push_back(opaque);
        // The size after the append is the new entry's number, counted from 1; the first colour
        // gives 1.
        return static_cast<int>(colors_.size());
    }

    void word(const char* name) {
        body_ += '\\';
        body_ += name;
        // The space that may have to follow is not written here but left to character(), which
        // knows whether the next character needs it.
        needDelimiter_ = true;
    }
    void word(const char* name, int value) {
        body_ += '\\';
        body_ += name;
        body_ += QByteArray::number(value);
        needDelimiter_ = true;
    }
    // On is the bare word, as \b, and off has a zero, as \b0.
    void toggle(const char* name, bool on) { on ? word(name) : word(name, 0); }
    // The text must not end in a control word, since this clears the flag that would separate it
    // from the next character.
    void raw(const QByteArray& text) {
        body_ += text;
        needDelimiter_ = false;
    }

    const QTextDocument& doc_;
    int from_, to_;
    const RtfPage* page_;
    QString defaultFamily_;
    double defaultSize_;
    QStringList fonts_;
    std::vector<QColor> colors_;
    QByteArray body_;
    // The character state a reader has at the end of body_; its initial values must match the RTF
    // defaults and \deff0.
    CharOut cs_;
    bool needDelimiter_ = false;
    bool forcePard_ = false;
    bool firstParagraph_ = true;
    QTextBlockFormat lastBlock_;
    bool lastInTable_ = false;
    bool lastBullet_ = false;
};

// The text of a block with what breaks its lines written as `lineBreak`, pictures left out.
QString blockText(const QTextBlock& block, QChar lineBreak) {
    QString text = block.text();
    text.removeIf([](QChar c) { return c == QChar::ObjectReplacementCharacter; });
    text.replace(QChar::LineSeparator, lineBreak);
    return text;
}

// The text of a table cell, or of a frame inside one, on one line.
void appendCellText(QTextFrame::iterator it, QString& out) {
    for (; !it.atEnd(); ++it) {
        const QString text = it.currentFrame() ? QString() : blockText(it.currentBlock(), u' ');
        if (QTextFrame* inner = it.currentFrame()) {
            if (auto* table = qobject_cast<QTextTable*>(inner)) {
                for (int r = 0; r < table->rows(); ++r)
                    for (int c = 0; c < table->columns(); ++c) {
                        const QTextTableCell cell = table->cellAt(r, c);
                        // A merged cell is visited once, at its first row and column, so its text
                        // is not repeated.
                        if (cell.row() == r && cell.column() == c)
                            appendCellText(cell.begin(), out);
                    }
            } else {
                appendCellText(inner->begin(), out);
            }
            continue;
        }
        if (text.isEmpty()) continue;
        // Paragraphs and inner cells are joined by one space, and empty ones add none.
        if (!out.isEmpty() && !out.endsWith(u' ')) out += u' ';
        out += text;
    }
}

// Each paragraph, even an empty one, and each table row becomes one entry of `lines`; plain child
// frames are flattened into the same list.
void appendPlainLines(const QTextFrame* frame, QStringList& lines) {
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        QTextFrame* child = it.currentFrame();
        if (child == nullptr) {
            lines << blockText(it.currentBlock(), u'\n');
            continue;
        }
        auto* table = qobject_cast<QTextTable*>(child);
        if (table == nullptr) {
            appendPlainLines(child, lines);
            continue;
        }
        for (int r = 0; r < table->rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                QString text;
                // A merged cell's text goes in its first row and column; the others are empty.
                if (cell.row() == r && cell.column() == c) appendCellText(cell.begin(), text);
                // Empty cells are added too, so each row has one tab fewer than the table has
                // columns and the columns line up.
                cells << text;
            }
            lines << cells.join(u'\t');
        }
    }
}

}  // namespace

QString writePlainText(const QTextDocument& document) {
    QStringList lines;
    appendPlainLines(document.rootFrame(), lines);
    return lines.join(u'\n');
}

QByteArray writeRtf(const QTextDocument& document, int from, int to, const RtfPage* page) {
    // characterCount() includes the final paragraph mark: ten characters in one paragraph count
    // 11, so `end` is 10, just past the text.
    const int end = document.characterCount() - 1;
    if (to < 0 || to > end) to = end;
    // `to` has to be settled first, as it is the upper bound here. A `from` beyond it ends up
    // equal to it, which selects the single block at that position.
    from = std::clamp(from, 0, to);
    return Writer(document, from, to, page).run();
}

}  // namespace korvane::platform::richtext
