// rtf_test.cpp: RTF reading, writing and round trips.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include "platform/metafile/wmf_recorder.h"
#include "platform/richtext/picture_object.h"
#include "platform/richtext/rtf_format.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"
#include "tests/support/hang_guard.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
    for (const QString& s : l) *os << "\n" << s.toStdString();
}
QT_END_NAMESPACE

namespace korvane::platform::richtext {
namespace {

QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(KORVANE_TEST_SOURCE_DIR "/tests/fixtures/rtf/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// The document's characters with paragraph breaks as '\n', hidden text and objects included.
QString text(const QTextDocument& d) {
    QString s = d.toRawText();
    s.chop(0);
    for (QChar& c : s)
        if (c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1)) c = '\n';
    return s;
}

// Everything a round trip must keep, one line per run and per paragraph.
QStringList signature(const QTextDocument& d) {
    QStringList out;
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        QStringList tabs;
        for (const auto& t : bf.tabPositions())
            tabs << QString::number(unitsToTwips(t.position)) + ':' + QString::number(t.type);
        out << QStringLiteral(
                   "P a%1 li%2 ri%3 fi%4 sb%5 sa%6 lh%7/%8 tabs[%9] list%10 cell%11 page%12")
                   .arg(int(bf.alignment() & Qt::AlignHorizontal_Mask))
                   .arg(unitsToTwips(bf.leftMargin()))
                   .arg(unitsToTwips(bf.rightMargin()))
                   .arg(unitsToTwips(bf.textIndent()))
                   .arg(unitsToTwips(bf.topMargin()))
                   .arg(unitsToTwips(bf.bottomMargin()))
                   .arg(bf.lineHeight())
                   .arg(bf.lineHeightType())
                   .arg(tabs.join(','))
                   .arg(b.textList() != nullptr)
                   .arg(QTextCursor(b).currentTable() != nullptr)
                   .arg(bf.boolProperty(prop::kPageBreakBefore));
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat c = f.charFormat();
            RtfPicture pic;
            const bool isPic = pictureOf(c, &pic);
            out << QStringLiteral("  '%1' %2 %3 b%4 i%5 u%6 s%7 fg%8 bg%9 off%10 va%11 v%12 pic%13")
                       .arg(f.text(),
                            c.fontFamilies().toStringList().value(0, d.defaultFont().family()))
                       .arg(c.fontPointSize())
                       .arg(c.fontWeight() >= QFont::DemiBold)
                       .arg(c.fontItalic())
                       .arg(c.fontUnderline())
                       .arg(c.fontStrikeOut())
                       .arg(c.foreground().style() == Qt::NoBrush
                                ? QString()
                                : c.foreground().color().name(QColor::HexArgb))
                       .arg(c.background().style() == Qt::NoBrush ? QString()
                                                                  : c.background().color().name())
                       .arg(c.intProperty(prop::kOffset))
                       .arg(c.verticalAlignment())
                       .arg(isHidden(c))
                       .arg(isPic ? QString::number(qHash(pic.data)) + ':' +
                                        QString::number(pic.goalw)
                                  : QString());
        }
    }
    return out;
}

bool sevenBit(const QByteArray& b) {
    for (char c : b)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

void expectRoundTrip(const QTextDocument& doc) {
    const QByteArray once = writeRtf(doc);
    EXPECT_TRUE(sevenBit(once));
    QTextDocument again;
    readRtf(again, once);
    EXPECT_EQ(signature(again), signature(doc));
    EXPECT_EQ(writeRtf(again), once);  // writing is stable
}

struct ReadCase {
    const char* name;
    const char* rtf;
    const char* text;
};

class RtfReadText : public ::testing::TestWithParam<ReadCase> {};

TEST_P(RtfReadText, GivesTheText) {
    QTextDocument doc;
    readRtf(doc, GetParam().rtf);
    EXPECT_EQ(text(doc), QString::fromUtf8(GetParam().text));
}

const ReadCase kReadCases[] = {
    {"paragraphs", R"({\rtf1 one\par two\par })", "one\ntwo\n"},
    {"escapes", R"({\rtf1\ansi a\{b\}c\\d\tab e\~f\'e9\'80})", "a{b}c\\d\te\u00a0f\u00e9\u20ac"},
    {"unicode_skips_fallback", R"({\rtf1\uc1 \u945?\u-3913?x\uc2\u946xy z})",
     "\u03b1\uf0b7x\u03b2 z"},
    {"utf8_codepage", "{\\rtf1\\ansicpg65001 \\'c3\\'a9t\\'c3\\'a9}", "\u00e9t\u00e9"},
    {"raw_utf8_bytes", "{\\rtf1 caf\xc3\xa9}", "caf\u00e9"},
    {"raw_cp1252_bytes", "{\\rtf1 caf\xe9}", "caf\u00e9"},
    {"destinations_skipped",
     R"({\rtf1{\fonttbl{\f0 Arial;}}{\stylesheet{\s0 Normal;}}{\info{\title T}}{\*\unknown junk}{\*\generator x}text})",
     "text"},
    {"field_result_kept", R"({\rtf1{\field{\*\fldinst PAGE }{\fldrslt 7}}})", "7"},
    {"unknown_words_skipped", R"({\rtf1\foo12\bar-3 a\zzz b})", "ab"},
    {"stray_and_missing_braces", R"({\rtf1 a}} b{{c)", "a bc"},
    {"hidden_text_stays", R"({\rtf1 x\v/h/12/\v0 y})", "x/h/12/y"},
    {"control_symbol_newline_is_par", "{\\rtf1 a\\\nb}", "a\nb"},
    {"not_rtf_is_plain_text", "plain\r\ntext", "plain\ntext"},
    {"line_break", R"({\rtf1 a\line b})", "a\u2028b"},
    // \* before anything but a control word: the group is text and the document goes on
    // after it. LibreOffice 7.4 (soffice --convert-to txt) reads each of these so.
    {"star_before_brace", R"({\rtf1{\*\{x}\par The end.})", "{x\nThe end."},
    {"star_before_hex", R"({\rtf1{\*\'41b}c\par d})", "Abc\nd"},
    {"star_before_space", R"({\rtf1{\* x}\par y})", " x\ny"},
    {"star_before_symbol", R"({\rtf1{\*\~z}\par y})", "\u00a0z\ny"},
    {"star_before_group", R"({\rtf1{\*{\b q}r}\par y})", "qr\ny"},
    {"star_across_line_end", "{\\rtf1{\\*\r\n\\generator x}y}", "y"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RtfReadText, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain text file opened as a report reads as the grid reads a text file: UTF-8 where its bytes
// are UTF-8, each byte that is not as its Windows-1252 character with its line named, UTF-16
// after its mark. R 4.2 read.csv(fileEncoding = "UTF-8") keeps the valid text and warns.
TEST(RtfReader, PlainTextDecodesAsTheGridReadsTextFiles) {
    const QString badLine = QStringLiteral(
        "Line %1 holds bytes that are not UTF-8, as the rest of the text is: they were read as "
        "Windows-1252 characters.");
    // The issue's file: 1,001 lines in UTF-8 and a last one in Latin-1.
    QByteArray mixed;
    for (int i = 0; i < 1001; ++i) mixed += "Jos\xc3\xa9 n,K\xc3\xb6ln\n";
    mixed += "Jos\xe9 n,K\xf6ln\n";
    QTextDocument doc;
    RtfReadResult read = readRtf(doc, mixed);
    ASSERT_TRUE(read.ok());
    const QStringList lines = doc.toPlainText().split(u'\n');
    ASSERT_EQ(lines.size(), 1003);
    for (int i = 0; i < 1002; ++i) ASSERT_EQ(lines[i], QString::fromUtf8("José n,Köln")) << i;
    EXPECT_EQ(read.note, badLine.arg(1002));
    EXPECT_TRUE(read.damage.isEmpty());

    struct Case {
        const char* name;
        QByteArray bytes;
        const char* text;
        int badLine;  // 0: nothing to say
    };
    const Case cases[] = {
        // Cut inside its last character, as a copy stopped short: the two bytes of "é" lost one.
        {"utf8_cut_short", QByteArray("K\xc3\xb6ln\r\nJos\xc3"), "Köln\nJosÃ", 2},
        {"utf8_with_mark", QByteArray("\xef\xbb\xbf\xce\xb1\r\n\xe9"), "α\né", 2},
        // No UTF-8 beyond ASCII: Windows-1252 throughout, nothing to say.
        {"cp1252_only", QByteArray("caf\xe9 \x80 \x9c"), "café € œ", 0},
        {"utf8_only", QByteArray("\xe6\x97\xa5 \xe2\x82\xac"), "日 €", 0},
        // UTF-16 after its mark, either byte order; a pair of surrogates is one character.
        {"utf16_little", QByteArray("\xff\xfe\xe5\x65\n\x00\x3d\xd8\x00\xde", 10), "日\n😀", 0},
        {"utf16_big", QByteArray("\xfe\xff\x00\xe9\x00\r\x00\n\x00z", 10), "é\nz", 0},
    };
    for (const Case& c : cases) {
        QTextDocument one;
        read = readRtf(one, c.bytes);
        ASSERT_TRUE(read.ok()) << c.name;
        EXPECT_EQ(one.toPlainText(), QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(read.note, c.badLine ? badLine.arg(c.badLine) : QString()) << c.name;
        EXPECT_TRUE(read.damage.isEmpty()) << c.name;
        // The report editor's Open as text takes the same decoding.
        EXPECT_EQ(QString(decodeEightBitText(c.bytes)).replace(QLatin1String("\r\n"), "\n"),
                  QString::fromUtf8(c.text))
            << c.name;
    }
}

TEST(RtfReader, CharacterAndParagraphFormats) {
    QTextDocument doc;
    readRtf(doc,
            R"({\rtf1{\fonttbl{\f0 Arial;}{\f1 Courier New;}}{\colortbl;\red255\green0\blue0;})"
            R"(\pard\qc\li720\fi-360\sb120\sa240\tx1440\tqr\tx2880 \f1\fs28\b\i\ul\strike\cf1 A)"
            R"(\plain\up8\fs14 B\up0\dn4 C\par})");
    const QTextBlock b = doc.begin();
    EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(unitsToTwips(b.blockFormat().leftMargin()), 720);
    EXPECT_EQ(unitsToTwips(b.blockFormat().textIndent()), -360);
    EXPECT_EQ(unitsToTwips(b.blockFormat().topMargin()), 120);
    EXPECT_EQ(unitsToTwips(b.blockFormat().bottomMargin()), 240);
    ASSERT_EQ(b.blockFormat().tabPositions().size(), 2);
    EXPECT_EQ(b.blockFormat().tabPositions()[1].type, QTextOption::RightTab);
    QTextCursor c(&doc);
    c.setPosition(1);
    QTextCharFormat a = c.charFormat();
    EXPECT_EQ(a.fontFamilies().toStringList().value(0), QStringLiteral("Courier New"));
    EXPECT_EQ(a.fontPointSize(), 14.0);
    EXPECT_TRUE(a.fontWeight() == QFont::Bold && a.fontItalic() && a.fontUnderline() &&
                a.fontStrikeOut());
    EXPECT_EQ(a.foreground().color(), QColor(255, 0, 0));
    c.setPosition(2);
    EXPECT_EQ(c.charFormat().intProperty(prop::kOffset), 8);
    EXPECT_EQ(c.charFormat().fontPointSize(), 7.0);
    EXPECT_EQ(c.charFormat().fontFamilies().toStringList().value(0),
              QStringLiteral("Arial"));  // \plain
    c.setPosition(3);
    EXPECT_EQ(c.charFormat().intProperty(prop::kOffset), -4);
}

TEST(RtfReader, WordProcessorFileFromWindows) {
    QTextDocument doc;
    readRtf(doc, fixture("wordpad_windows.rtf"));
    const QString t = text(doc);
    EXPECT_TRUE(t.startsWith(
        QStringLiteral("Plain bold italic under gone red x2 H2O\nfirst item\nsecond item\n")))
        << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Centred caf\u00e9 \u03b1\u2264 5\n")));
    EXPECT_TRUE(t.contains(QStringLiteral("Mean\t12.5\tSD 3\u2028next line\n/h/12/after marker")));
    QTextBlock item = doc.begin().next();
    ASSERT_NE(item.textList(), nullptr);
    EXPECT_EQ(item.textList(), item.next().textList());  // one list of two items
    EXPECT_EQ(item.next().next().textList(), nullptr);
    EXPECT_EQ(unitsToTwips(item.blockFormat().leftMargin()), 720);
    QTextCursor c(&doc);
    c.setPosition(doc.toRawText().indexOf(QStringLiteral("/h/12/")) + 1);
    EXPECT_TRUE(isHidden(c.charFormat()));
    expectRoundTrip(doc);
}

TEST(RtfReader, LibreOfficeWriterFile) {
    QTextDocument doc;
    readRtf(doc, fixture("libreoffice_writer.rtf"));
    const QString t = text(doc);
    EXPECT_TRUE(
        t.startsWith(QStringLiteral("Survival by treatment group\nJustified, indented: log-rank "
                                    "P\u2009=\u20090.031 (link).\n")))
        << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Na\u00efve r\u00e9sum\u00e9 \u2013 end")));
    // The table: two rows, two columns, bordered, widths from \cellx.
    QTextTable* table = nullptr;
    for (QTextFrame* f : doc.rootFrame()->childFrames())
        if ((table = qobject_cast<QTextTable*>(f))) break;
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 2);
    EXPECT_GT(table->format().border(), 0);
    auto cellText = [&](int r, int c) {
        QTextCursor a = table->cellAt(r, c).firstCursorPosition();
        a.setPosition(table->cellAt(r, c).lastPosition(), QTextCursor::KeepAnchor);
        return a.selectedText();
    };
    EXPECT_EQ(cellText(0, 0), QStringLiteral("Group"));
    EXPECT_EQ(cellText(1, 1), QStringLiteral("48"));
    EXPECT_EQ(unitsToTwips(table->format().columnWidthConstraints()[1].rawValue()), 4876 - 2438);
    EXPECT_EQ(table->cellAt(0, 1).firstCursorPosition().blockFormat().alignment() &
                  Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    QTextCursor c(&doc);
    c.setPosition(t.indexOf(QStringLiteral("log-rank")) + 1);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(c.charFormat().fontFamilies().toStringList().value(0),
              QStringLiteral("Liberation Serif"));
    EXPECT_EQ(unitsToTwips(c.block().blockFormat().leftMargin()), 567);
    expectRoundTrip(doc);
}

// Each table holds exactly the rows and columns its text gives, however it grows as it is
// read: as many columns as its widest row or row definition (rows with fewer cells keep empty
// ones), the widths of the last definition that covers every column, also for a table that
// ends the document and for a row of more cells than its definition holds.
TEST(RtfReader, TablesHoldExactlyTheirRowsAndColumns) {
    const auto row = [](std::initializer_list<int> cellx,
                        std::initializer_list<const char*> cells) {
        QByteArray r = "\\trowd";
        for (int x : cellx) r += "\\cellx" + QByteArray::number(x);
        for (const char* c : cells) r += QByteArray("\\pard\\intbl ") + c + "\\cell";
        return r + "\\row\r\n";
    };
    QByteArray wide = "\\trowd\\cellx1000\\cellx2000\\cellx3000";
    QStringList wideCells;
    for (int c = 0; c < 200; ++c) {
        wide += "\\pard\\intbl " + QByteArray::number(c) + "\\cell";
        wideCells << QString::number(c);
    }
    wide += "\\row\r\n";
    const struct {
        const char* name;
        QByteArray body;
        std::vector<QStringList> tables;  // each row's cells joined by "|"
        std::vector<int> widths;          // of the first table, twips
        bool regular = true;              // every row as wide as the table
    } cases[] = {
        {"two by two",
         "a\\par " + row({1000, 2000}, {"1", "2"}) + row({1000, 2000}, {"3", "4"}) +
             "\\pard b\\par",
         {{"1|2", "3|4"}},
         {1000, 1000}},
        {"ragged rows",
         row({1000, 2000}, {"1", "2"}) + row({500, 1000, 1500, 2500}, {"3", "4", "5", "6"}) +
             row({800}, {"7"}) + "\\pard after\\par",
         {{"1|2||", "3|4|5|6", "7|||"}},
         {500, 500, 500, 1000},
         false},
        {"a definition of more columns than cells",
         row({1000, 2000, 3000}, {"1"}) + row({1000, 2000, 3000}, {"2", "3"}) + "\\pard\\par",
         {{"1||", "2|3|"}},
         {1000, 1000, 1000},
         false},
        {"wider widths later",
         row({1000, 2000}, {"1", "2"}) + row({1500, 3000}, {"3", "4"}),
         {{"1|2", "3|4"}},
         {1500, 1500}},
        {"ending the document", "x\\par " + row({1000}, {"only"}), {{"only"}}, {1000}},
        {"two tables",
         row({1000}, {"1"}) + row({1000}, {"2"}) + "\\pard between\\par " +
             row({1000, 2000}, {"3", "4"}) + "\\pard\\par",
         {{"1", "2"}, {"3|4"}},
         {1000}},
        {"a row of 200 cells",
         wide + "\\pard\\par",
         {{wideCells.join(u'|')}},
         {1000, 1000, 1000},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        ASSERT_TRUE(readRtf(doc, "{\\rtf1\\ansi " + c.body + "}").ok());
        std::vector<QStringList> tables;
        const QTextTable* first = nullptr;
        for (QTextFrame* f : doc.rootFrame()->childFrames()) {
            const auto* table = qobject_cast<QTextTable*>(f);
            if (!table) continue;
            if (!first) first = table;
            QStringList rows;
            for (int r = 0; r < table->rows(); ++r) {
                QStringList cells;
                for (int k = 0; k < table->columns(); ++k) {
                    QTextCursor a = table->cellAt(r, k).firstCursorPosition();
                    a.setPosition(table->cellAt(r, k).lastPosition(), QTextCursor::KeepAnchor);
                    cells << a.selectedText();
                }
                rows << cells.join(u'|');
            }
            tables.push_back(rows);
        }
        EXPECT_EQ(tables, c.tables);
        ASSERT_NE(first, nullptr);
        std::vector<int> widths;
        for (const QTextLength& w : first->format().columnWidthConstraints())
            widths.push_back(unitsToTwips(w.rawValue()));
        widths.resize(std::min(widths.size(), c.widths.size()));
        EXPECT_EQ(widths, c.widths);
        if (c.regular) expectRoundTrip(doc);
    }
}

// The program's interruption check gives a read up: nothing of it is inserted and the result
// says why; a read with no check installed, or one that says go on, is read whole.
TEST(RtfReader, AnInterruptedReadInsertsNothing) {
    const QByteArray rtf = "{\\rtf1\\ansi one\\par\\trowd\\cellx1000\\intbl two\\cell\\row}";
    QTextDocument doc;
    QTextCursor(&doc).insertText(QStringLiteral("kept"));
    int checks = 0;
    SetReadInterruption([&checks] {
        ++checks;
        return true;
    });
    QTextCursor at(&doc);
    at.movePosition(QTextCursor::End);
    const RtfReadResult stopped = insertRtf(at, rtf);
    EXPECT_EQ(stopped.error, QString::fromLatin1(kRtfReadStoppedMessage));
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("kept"));
    EXPECT_TRUE(doc.rootFrame()->childFrames().isEmpty());
    SetReadInterruption([] { return false; });
    EXPECT_TRUE(readRtf(doc, rtf).ok());
    EXPECT_EQ(text(doc), QStringLiteral("one\ntwo\n"));
    SetReadInterruption(nullptr);
    EXPECT_TRUE(readRtf(doc, rtf).ok());
    EXPECT_EQ(text(doc), QStringLiteral("one\ntwo\n"));
}

TEST(RtfWriter, SevenBitEscapes) {
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("caf\u00e9 \u20ac \u03b1 {x} a\\b\tc \U0001D400"));
    const QByteArray rtf = writeRtf(doc);
    EXPECT_TRUE(sevenBit(rtf));
    for (const char* piece :
         {"caf\\'e9", "\\'80", "\\u945?", "\\{x\\}", "a\\\\b", "\\tab c", "\\u-10187?\\u-9216?"})
        EXPECT_TRUE(rtf.contains(piece)) << piece << "\n" << rtf.toStdString();
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    EXPECT_TRUE(rtf.endsWith('}'));  // nothing after the closing brace
    QTextDocument back;
    readRtf(back, rtf);
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
}

TEST(RtfWriter, RangeAndParagraphMarks) {
    QTextDocument doc;
    readRtf(doc, R"({\rtf1 one\par \b two\b0\par three})");
    // "two" and its paragraph mark: positions 4..8.
    QTextDocument part;
    readRtf(part, writeRtf(doc, 4, 8));
    EXPECT_EQ(part.toPlainText(), QStringLiteral("two\n"));
    QTextCursor c(&part);
    c.setPosition(1);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    readRtf(part, writeRtf(doc, 5, 6));
    EXPECT_EQ(part.toPlainText(), QStringLiteral("w"));
}

// A document whose last paragraph has no \par keeps that paragraph's format.
TEST(RtfReader, LastParagraphWithoutParagraphMark) {
    for (const char* rtf : {R"({\rtf1\pard\qc\li720\tx1440\tx2880 last})",
                            R"({\rtf1 first\par\pard\qc\li720\tx1440\tx2880 {\b bold} last})"}) {
        QTextDocument doc;
        readRtf(doc, rtf);
        const QTextBlockFormat f = doc.lastBlock().blockFormat();
        EXPECT_EQ(f.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter) << rtf;
        EXPECT_EQ(unitsToTwips(f.leftMargin()), 720) << rtf;
        ASSERT_EQ(f.tabPositions().size(), 2) << rtf;
        EXPECT_EQ(unitsToTwips(f.tabPositions()[1].position), 2880) << rtf;
    }
}

TEST(RtfReader, FragmentsInsertAtTheCaret) {
    // What the report pipeline appends: a fragment with a hidden help marker, closed by
    // "\par \par }", at the end of the document.
    QTextDocument doc;
    readRtf(doc, R"({\rtf1 Report\par })");
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    insertRtf(c, R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0\fs20\v/h/105/\v0 Mean = 2.5\par \par })");
    EXPECT_EQ(text(doc), QStringLiteral("Report\n/h/105/Mean = 2.5\n\n"));
    EXPECT_EQ(c.position(), doc.characterCount() - 1);
    const QByteArray rtf = writeRtf(doc);
    EXPECT_TRUE(rtf.contains("\\v/h/105/\\v0")) << rtf.toStdString();
    // Inserting replaces a selection.
    c.setPosition(0);
    c.setPosition(6, QTextCursor::KeepAnchor);
    insertRtf(c, R"({\rtf1 \i Summary})");
    EXPECT_TRUE(text(doc).startsWith(QStringLiteral("Summary\n/h/105/")));
}

TEST(RtfPictures, MetafileSurvivesReadWriteAndIsDrawnAsVectors) {
    metafile::WmfRecorder rec(200, 100);
    rec.setPen({metafile::wmf::kPsNull, 0, 0});
    rec.setBrush({metafile::wmf::kBsSolid, metafile::wmfRgb(0, 0, 255), 0});
    rec.rectangle(0, 0, 200, 100);
    const QByteArray wmf = rec.bytes();
    QByteArray hex = wmf.toHex();
    const QByteArray rtf =
        "{\\rtf1 before{\\pict\\wmetafile8\\picw5292\\pich2646\\picwgoal3000\\pichgoal1500\r\n" +
        hex + "\r\n}after\\par }";
    QTextDocument doc;
    registerPictureHandler(&doc);
    readRtf(doc, rtf);
    EXPECT_EQ(text(doc), QStringLiteral("before\uFFFCafter\n"));
    QTextCursor c(&doc);
    c.setPosition(7);
    RtfPicture pic;
    ASSERT_TRUE(pictureOf(c.charFormat(), &pic));
    EXPECT_EQ(pic.kind, RtfPicture::Kind::WindowsMetafile);
    EXPECT_EQ(pic.data, wmf);
    EXPECT_EQ(pic.goalw, 3000);
    expectRoundTrip(doc);

    // Drawn through the object handler at 200 x 100 units (3000 x 1500 twips): solid blue.
    doc.setTextWidth(400);
    QImage img(400, 300, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        doc.drawContents(&p);
    }
    int blue = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == QColor(0, 0, 255)) ++blue;
    EXPECT_GT(blue, 180 * 90);
}

// Records where the document places its picture and draws it through the real handler.
class PlacedPicture : public PictureObjectHandler {
public:
    QRectF rect;
    void drawObject(QPainter* painter, const QRectF& r, QTextDocument* doc, int pos,
                    const QTextFormat& format) override {
        rect = r;
        PictureObjectHandler::drawObject(painter, r, doc, pos, format);
    }
};

// The largest difference of one colour channel between two images of one size.
int LargestChannelDifference(const QImage& one, const QImage& other) {
    int worst = 0;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x) {
            const QRgb a = one.pixel(x, y), b = other.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    return worst;
}

TEST(RtfPictures, RepaintsShowTheSamePixelsAsPlayingTheMetafile) {
    // Antialiased circles, a slanted line and text: edges that fall between pixels.
    metafile::WmfRecorder rec(300, 200);
    rec.setPen({metafile::wmf::kPsSolid, 3, metafile::wmfRgb(200, 0, 0)});
    rec.setBrush({metafile::wmf::kBsSolid, metafile::wmfRgb(0, 120, 255), 0});
    for (int k = 0; k < 12; ++k) rec.ellipse(10 + 21 * k, 20 + 9 * k, 27 + 21 * k, 37 + 9 * k);
    rec.drawLine(0, 199, 299, 3);
    rec.textOut(40, 150, QStringLiteral("AUC 0.8125"));
    const QByteArray rtf =
        "{\\rtf1 {\\pict\\wmetafile8\\picw5292\\pich3528\\picwgoal3000"
        "\\pichgoal2000\r\n" +
        rec.bytes().toHex() + "\r\n}\\par }";
    QTextDocument doc;
    auto* placed = new PlacedPicture;
    placed->setParent(&doc);
    readRtf(doc, rtf);
    doc.documentLayout()->registerHandler(kPictureObjectType, placed);
    doc.setTextWidth(500);
    const metafile::WmfPicture wmf = metafile::WmfPicture::fromBytes(rec.bytes());
    ASSERT_TRUE(wmf.isValid());

    struct Case {
        QPointF shift;
        double zoom;
    };
    for (const Case& c : {Case{{0, 0}, 1}, Case{{3, 7}, 1}, Case{{0.5, 0.25}, 1},
                          Case{{2.75, 1.5}, 1.5}, Case{{0, 0}, 0.6}}) {
        SCOPED_TRACE(QString("shift %1,%2 zoom %3")
                         .arg(c.shift.x())
                         .arg(c.shift.y())
                         .arg(c.zoom)
                         .toStdString());
        const QTransform at =
            QTransform::fromTranslate(c.shift.x(), c.shift.y()).scale(c.zoom, c.zoom);
        auto shown = [&] {
            QImage img(520, 360, QImage::Format_RGB32);
            img.fill(Qt::white);
            QPainter p(&img);
            p.setTransform(at);
            doc.drawContents(&p);
            return img;
        };
        const QImage first = shown();
        const QImage again = shown();  // from the played pixels
        QImage played(520, 360, QImage::Format_RGB32);
        played.fill(Qt::white);
        {
            QPainter p(&played);
            p.setTransform(at);
            wmf.play(p, placed->rect);
        }
        const int worst = LargestChannelDifference(again, played);
        // The played pixels are laid over the page as the records would be: the same picture,
        // at most a unit of rounding apart where an antialiased edge is blended twice.
        EXPECT_LE(worst, 1);
        EXPECT_EQ(first, again);
    }
    // The picture itself moved by a fraction of a pixel under the same painter (text above it
    // changed): the pixels of the old place do not stand for the new one.
    const QRectF at = placed->rect;
    for (const QPointF move : {QPointF(0.3, 0), QPointF(0, 0.45), QPointF(1.3, 2)}) {
        SCOPED_TRACE(QString("moved %1,%2").arg(move.x()).arg(move.y()).toStdString());
        const QRectF there = at.translated(move);
        auto drawn = [&](bool viaHandler) {
            QImage img(520, 360, QImage::Format_RGB32);
            img.fill(Qt::white);
            QPainter p(&img);
            if (viaHandler) {
                QTextCursor c(&doc);
                c.setPosition(1);  // after the picture: its format
                placed->drawObject(&p, at, &doc, 0, c.charFormat());
                img.fill(Qt::white);
                placed->drawObject(&p, there, &doc, 0, c.charFormat());
            } else {
                wmf.play(p, there);
            }
            p.end();
            return img;
        };
        const QImage shown = drawn(true), played = drawn(false);
        const int worst = LargestChannelDifference(shown, played);
        EXPECT_LE(worst, 1);
    }
}

TEST(RtfPictures, BitmapKindsKeepTheirBytes) {
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    {
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
    }
    QTextDocument doc;
    readRtf(doc, "{\\rtf1{\\*\\shppict{\\pict\\pngblip\\picw4\\pich3 " + png.toHex() +
                     "}}{\\nonshppict{\\pict\\wmetafile8 0100}}\\par}");
    EXPECT_EQ(doc.toRawText().count(QChar::ObjectReplacementCharacter), 1);
    QTextCursor c(&doc);
    c.setPosition(1);
    RtfPicture pic;
    ASSERT_TRUE(pictureOf(c.charFormat(), &pic));
    EXPECT_EQ(pic.kind, RtfPicture::Kind::Png);
    EXPECT_EQ(pictureImage(pic).pixelColor(1, 1), QColor(Qt::red));
    expectRoundTrip(doc);
}

TEST(RtfReader, MalformedInputNeverCrashes) {
    const QByteArray cases[] = {
        QByteArray(200000, '{') + "deep",
        "{\\rtf1\\bin999999999 abc}",
        "{\\rtf1{\\pict\\wmetafile8 0g1h2",
        "{\\rtf1\\'",
        "{\\rtf1\\u",
        "{\\rtf1\\fs-99999999999999 x\\cell\\row\\cell\\intbl "
        "y\\row\\cellx-5\\trowd\\cellx99999999 z\\cell}",
        "{\\rtf1\\intbl a\\cell b\\cell\\row\\intbl\\cell\\cell\\cell\\row tail}",
        "}}}}{\\*",
        "{\\rtf1{\\fonttbl{\\f0\\'",
        "{\\rtf1{\\colortbl\\red300;\\green-7;}\\cf99 x\\cf-1 y}",
        // An empty paragraph in front of a table was dropped on writing (found by fuzzing).
        "{\\rtf1 a\\par\\par\\trowd\\cellx1000\\intbl c\\cell\\row\\pard e}",
    };
    for (const QByteArray& in : cases) {
        QTextDocument doc;
        readRtf(doc, in);
        const QByteArray out = writeRtf(doc);
        QTextDocument back;
        readRtf(back, out);
        EXPECT_EQ(back.toPlainText(), doc.toPlainText()) << in.left(60).toStdString();
    }
}

// Sizes and spacings far beyond a page once kept the layout busy for minutes: each is read as
// no more than a page holds, and the document lays out at a window's width.
TEST(RtfReader, SizesAndSpacingsAreKeptToAPage) {
    constexpr double kPage = kMaxPageTwips / kTwipsPerDocumentUnit;
    const struct {
        const char* rtf;
        double (*measure)(const QTextDocument&);
        double expected;
    } cases[] = {
        {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs28360\\sl278804\\slmult1 first "
         "item\\par second\\par}",
         [](const QTextDocument& d) { return d.begin().blockFormat().lineHeight(); }, 1000},
        // A negative multiple once gave lines a negative height (found by fuzzing).
        {"{\\rtf1\\sl-9999999\\slmult1 x\\par}",
         [](const QTextDocument& d) { return d.begin().blockFormat().lineHeight(); }, 1000},
        {"{\\rtf1\\fs28360 x\\par}",
         [](const QTextDocument& d) {
             return d.begin().begin().fragment().charFormat().fontPointSize();
         },
         1584},
        {"{\\rtf1\\sl-99999999 x\\par}",
         [](const QTextDocument& d) { return d.begin().blockFormat().lineHeight(); }, kPage},
        {"{\\rtf1\\sl99999999 x\\par}",
         [](const QTextDocument& d) { return d.begin().blockFormat().lineHeight(); }, kPage},
        {"{\\rtf1\\li99999999 x\\par}",
         [](const QTextDocument& d) { return d.begin().blockFormat().leftMargin(); }, kPage},
        {"{\\rtf1\\ri99999999 x\\par}",
         [](const QTextDocument& d) { return d.begin().blockFormat().rightMargin(); }, kPage},
        {"{\\rtf1\\fi-99999999 x\\par}",
         [](const QTextDocument& d) { return d.begin().blockFormat().textIndent(); }, -kPage},
        {"{\\rtf1\\sb99999999 x\\par}",
         [](const QTextDocument& d) { return d.begin().blockFormat().topMargin(); }, kPage},
        {"{\\rtf1\\sa99999999 x\\par}",
         [](const QTextDocument& d) { return d.begin().blockFormat().bottomMargin(); }, kPage},
        {"{\\rtf1\\tx99999999 a\\tab b\\par}",
         [](const QTextDocument& d) { return d.begin().blockFormat().tabPositions()[0].position; },
         kPage},
        {"{\\rtf1\\trowd\\trgaph99999999\\trleft-99999999\\cellx99999999\\intbl a\\cell\\row}",
         [](const QTextDocument& d) {
             const QTextTable* t = qobject_cast<QTextTable*>(d.rootFrame()->childFrames()[0]);
             return t->format().columnWidthConstraints()[0].rawValue();
         },
         kPage},
        {"{\\rtf1 a{\\pict\\pngblip\\picw10\\pich10\\picwgoal99999999\\pichgoal9999999"
         "\\picscalex99999 00}\\par}",
         [](const QTextDocument& d) {
             for (QTextBlock::iterator it = d.begin().begin(); !it.atEnd(); ++it) {
                 RtfPicture picture;
                 if (pictureOf(it.fragment().charFormat(), &picture))
                     return std::max(picture.shownTwips().width(), picture.shownTwips().height());
             }
             return -1.0;
         },
         kMaxPageTwips},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rtf);
        QTextDocument doc;
        registerPictureHandler(&doc);
        readRtf(doc, c.rtf);
        EXPECT_DOUBLE_EQ(c.measure(doc), c.expected);
        const korvane::testing::HangGuard guard(std::string("laying out ") + c.rtf);
        for (const double width : {64.0, 600.0}) {
            doc.setTextWidth(width);
            EXPECT_GT(doc.size().height(), 0);
        }
    }
}

// `n` paragraphs of `paragraph` in Arial at `halfPoints`.
QByteArray paragraphs(int n, int halfPoints, const QByteArray& paragraph) {
    QByteArray rtf =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs" + QByteArray::number(halfPoints) + " ";
    for (int i = 0; i < n; ++i) rtf += paragraph;
    return rtf + "}";
}

// Pages of text in the largest font once passed the height Qt can lay out, and the layout at
// the end of the read never ended. Such documents are refused before anything of them is laid
// out, and the document they were read into stays as it was.
TEST(RtfReader, DocumentsTooLongToLayOutAreRefusedAndChangeNothing) {
    const QByteArray words = [] {
        QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs400 ";
        for (int i = 0; i < 20000; ++i) rtf += "word ";
        return rtf + "}";
    }();
    const struct {
        const char* name;
        QByteArray rtf;
    } cases[] = {
        {"4000 lines at the largest font", paragraphs(4000, 3168, "x\\par ")},
        {"empty paragraphs after a run at the largest font",
         "{\\rtf1{\\fs3168 x}" + QByteArray(40000, '!').replace("!", "\\par ") + "}"},
        // One paragraph whose words each fit a page's width but take lines of their own, and
        // more, in a narrow window.
        {"one paragraph of large words", words},
        {"plain text of many lines", QByteArray(400000, '\n')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const korvane::testing::HangGuard guard(c.name);
        for (const bool undo : {true, false}) {
            QTextDocument doc;
            doc.setUndoRedoEnabled(undo);
            QTextCursor typing(&doc);
            typing.insertText(QStringLiteral("Before "));
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            typing.insertText(QStringLiteral("the middle"), bold);
            typing.insertBlock();
            typing.insertText(QStringLiteral("and after"));
            const QString html = doc.toHtml();
            const int undoSteps = doc.availableUndoSteps();
            QTextCursor cursor(&doc);
            cursor.setPosition(4);
            cursor.setPosition(12, QTextCursor::KeepAnchor);

            const RtfReadResult read = insertRtf(cursor, c.rtf);
            EXPECT_FALSE(read.ok());
            EXPECT_EQ(read.error, QString::fromLatin1(kRtfTooLongMessage));
            EXPECT_EQ(doc.toHtml(), html);
            EXPECT_EQ(doc.availableUndoSteps(), undoSteps);
            EXPECT_EQ(doc.availableRedoSteps(), 0);
            EXPECT_EQ(cursor.selectionStart(), 4);
            EXPECT_EQ(cursor.selectionEnd(), 12);
            doc.setTextWidth(600);
            EXPECT_GT(doc.size().height(), 0);
        }
        QTextDocument doc;
        EXPECT_FALSE(readRtf(doc, c.rtf).ok());
        EXPECT_TRUE(doc.isEmpty());
    }
}

// Long reports at ordinary sizes, and a document of the largest font well within the height Qt
// lays out, read whole and lay out at a narrow window's width and a page's.
TEST(RtfReader, LongReportsAtOrdinarySizesAreRead) {
    QByteArray table;
    for (int row = 0; row < 3; ++row) {
        table += "\\trowd\\cellx2000\\cellx4000\\cellx6000";
        for (int c = 0; c < 3; ++c) table += "\\pard\\intbl 12.345\\cell";
        table += "\\row\r\n";
    }
    const struct {
        const char* name;
        QByteArray rtf;
        int paragraphs;
    } cases[] = {
        {"10,000 result lines with tabs at 10 pt",
         paragraphs(10000, 20,
                    "\\pard\\tx2000\\tx4000 Variable 12\\tab mean = 15.25\\tab SD = 0.5 of the "
                    "sample\\par\r\n"),
         10000},
        {"2,000 tables of three rows at 10 pt", paragraphs(2000, 20, table + "\\pard\\par\r\n"),
         2000 * 10},
        {"1,000 lines at the largest font", paragraphs(1000, 3168, "x\\par "), 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const korvane::testing::HangGuard guard(c.name);
        QTextDocument doc;
        const RtfReadResult read = readRtf(doc, c.rtf);
        EXPECT_TRUE(read.ok()) << read.error.toStdString();
        EXPECT_GE(doc.blockCount(), c.paragraphs);
        for (const double width : {288.0, 600.0}) {
            doc.setTextWidth(width);
            EXPECT_GT(doc.size().height(), 0);
        }
    }
}

// Each read of a long document within the height, appended one after another to the same
// report, once passed it together; what the report holds already counts against each read.
TEST(RtfReader, ReadsAppendedToALongDocumentCountWhatItHolds) {
    const QByteArray tall = paragraphs(1000, 3168, "x\\par ");
    const korvane::testing::HangGuard guard("appending tall documents");
    QTextDocument doc;
    doc.setTextWidth(600);
    ASSERT_TRUE(readRtf(doc, tall).ok());
    const int blocks = doc.blockCount();
    QTextCursor end(&doc);
    end.movePosition(QTextCursor::End);
    const RtfReadResult second = insertRtf(end, tall, 600);
    EXPECT_EQ(second.error, QString::fromLatin1(kRtfTooLongMessage));
    EXPECT_EQ(doc.blockCount(), blocks);
    // Replacing the whole document is measured on what replaces it alone.
    QTextCursor all(&doc);
    all.select(QTextCursor::Document);
    EXPECT_TRUE(insertRtf(all, tall, 600).ok());
    EXPECT_EQ(doc.blockCount(), blocks);
}

// `n` paragraphs of `text`, typed into a document laid out at 600 pixels.
void typeParagraphs(QTextDocument& doc, int n, const QString& text, double points) {
    doc.setTextWidth(600);
    QTextCharFormat f;
    f.setFontPointSize(points);
    QTextCursor typing(&doc);
    typing.beginEditBlock();
    for (int i = 0; i < n; ++i) {
        if (i > 0) typing.insertBlock();
        typing.insertText(text, f);
    }
    typing.endEditBlock();
}

QTextCursor selectAll(QTextDocument& doc) {
    QTextCursor all(&doc);
    all.select(QTextCursor::Document);
    return all;
}

FormatChange fontSize(double points) {
    return {[points](QTextCharFormat& f) { f.setFontPointSize(points); }, {}};
}

// Formatting a selection once passed the height Qt can lay out without any read: 5,000 short
// paragraphs made the largest size, or indented past the line's width so that each character
// wraps onto a line of its own, never finished laying out. Such a change is told apart before
// it is applied, from the selected text alone.
TEST(RtfFormatting, ChangesThatWouldPassTheLayoutHeightAreTold) {
    const QString words = QString(QStringLiteral("word ")).repeated(20);
    const FormatChange indent{
        {}, [](QTextBlockFormat& b) { b.setLeftMargin(twipsToUnits(kMaxPageTwips)); }};
    const FormatChange spacing{
        {}, [](QTextBlockFormat& b) { b.setTopMargin(twipsToUnits(kMaxPageTwips)); }};
    const struct {
        const char* name;
        int paragraphs;
        QString text;
        FormatChange change;
    } cases[] = {
        {"5,000 lines made 1584 points", 5000, QStringLiteral("x"), fontSize(1584)},
        {"5,000 paragraphs indented past the line", 5000, words, indent},
        {"5,000 paragraphs spaced a page apart", 5000, QStringLiteral("x"), spacing},
        {"5,000 lines raised by the most",
         5000,
         QStringLiteral("x"),
         {[](QTextCharFormat& f) { f.setProperty(prop::kOffset, kMaxPageTwips / 10); }, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const korvane::testing::HangGuard guard(c.name);
        QTextDocument doc;
        typeParagraphs(doc, c.paragraphs, c.text, 10);
        const QString html = doc.toHtml();
        EXPECT_TRUE(FormattingWouldPassLayout(selectAll(doc), c.change));
        EXPECT_EQ(doc.toHtml(), html);
    }
}

// Ordinary formatting of long reports is never refused, and lays out: a whole report of 10,000
// lines made larger, and small selections of a long document made the largest size.
TEST(RtfFormatting, OrdinaryChangesOfLongReportsAreAllowed) {
    const korvane::testing::HangGuard guard("formatting long reports");
    const QString line = QStringLiteral("Variable 12\tmean = 15.25\tSD = 0.5 of the sample");
    {
        QTextDocument doc;
        typeParagraphs(doc, 10000, line, 10);
        QTextCursor all = selectAll(doc);
        const FormatChange tabsAndSize{
            [](QTextCharFormat& f) { f.setFontPointSize(12); },
            [](QTextBlockFormat& b) {
                b.setLeftMargin(twipsToUnits(720));
                b.setTabPositions({QTextOption::Tab(twipsToUnits(2000), QTextOption::LeftTab)});
            }};
        EXPECT_FALSE(FormattingWouldPassLayout(all, tabsAndSize));
        all.beginEditBlock();
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            QTextCursor paragraph(b);
            QTextBlockFormat f = b.blockFormat();
            tabsAndSize.blocks(f);
            paragraph.setBlockFormat(f);
        }
        QTextCharFormat twelve;
        twelve.setFontPointSize(12);
        all.mergeCharFormat(twelve);
        all.endEditBlock();
        EXPECT_GT(doc.size().height(), 0);
    }
    // A long document of the largest font, well within the height, and one of ordinary lines:
    // a word of either made the largest size counts the rest at its laid-out height.
    for (const double points : {10.0, 1584.0}) {
        SCOPED_TRACE(points);
        QTextDocument doc;
        typeParagraphs(doc, points > 100 ? 1000 : 10000, QStringLiteral("x"), points);
        QTextCursor word(&doc);
        word.setPosition(doc.findBlockByNumber(500).position());
        word.setPosition(word.position() + 1, QTextCursor::KeepAnchor);
        EXPECT_FALSE(FormattingWouldPassLayout(word, fontSize(1584)));
        QTextCharFormat largest;
        largest.setFontPointSize(1584);
        word.mergeCharFormat(largest);
        EXPECT_GT(doc.size().height(), 0);
    }
}

// A file cut short (LibreOffice's report, cut anywhere inside its groups) opens with what was
// read and says that it ends early; text nested past the groups the reader keeps states for
// is read and the read says so. A whole file says nothing.
TEST(RtfReader, DamagedFilesKeepWhatWasReadAndSayWhatIsWrong) {
    const QByteArray report = fixture("libreoffice_report.rtf");
    QTextDocument doc;
    RtfReadResult read = readRtf(doc, report);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_TRUE(read.damage.isEmpty()) << read.damage.toStdString();
    EXPECT_TRUE(doc.toPlainText().contains(QStringLiteral("The end of the report.")));
    const QString endsEarly = QString::fromLatin1(kRtfEndsEarlyMessage);
    for (qsizetype cut = 64; cut < report.lastIndexOf('}'); cut += 97) {
        SCOPED_TRACE(cut);
        read = readRtf(doc, report.left(cut));
        EXPECT_TRUE(read.ok());
        EXPECT_EQ(read.damage, endsEarly);
    }
    // libreoffice_report_cut.rtf: the report cut right after "treated", inside the table.
    read = readRtf(doc, fixture("libreoffice_report_cut.rtf"));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.damage, endsEarly);
    const QString kept = doc.toPlainText();
    for (const char* t : {"Unpaired t test", "14 observations", "control", "4.957", "treated"})
        EXPECT_TRUE(kept.contains(QLatin1String(t))) << t;
    EXPECT_FALSE(kept.contains(QStringLiteral("The end")));
    ASSERT_FALSE(doc.rootFrame()->childFrames().isEmpty());

    // Deeper than the reader keeps: the text is read, and the formats inside do not leak out.
    const QByteArray deep = "{\\rtf1\\ansi before " + QByteArray(5000, '{') + "{\\b deep}" +
                            QByteArray(5000, '}') + " after}";
    read = readRtf(doc, deep);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.damage, QString::fromLatin1(kRtfNestedTooDeepMessage).arg(kMaxRtfGroupDepth));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("before deep after"));
    QTextCursor at(&doc);
    at.setPosition(int(doc.toPlainText().indexOf(QStringLiteral("deep"))) + 1);
    EXPECT_EQ(at.charFormat().fontWeight(), QFont::Bold);
    at.setPosition(doc.characterCount() - 2);
    EXPECT_EQ(at.charFormat().fontWeight(), QFont::Normal);
    // Cut short as deep as that: both are said.
    read = readRtf(doc, "{\\rtf1 before " + QByteArray(5000, '{') + "deep");
    EXPECT_EQ(read.damage, QString::fromLatin1(kRtfNestedTooDeepMessage).arg(kMaxRtfGroupDepth) +
                               u' ' + endsEarly);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("before deep"));
}

// One flipped byte in LibreOffice's report ({\*\userprops} to {\*\{serprops}): the group is
// read as text and the report after it is whole, as LibreOffice 7.4 reads the file (soffice
// --convert-to txt: "{serprops", then the report's text and its 4 x 3 table).
TEST(RtfReader, AStarBeforeAControlSymbolKeepsTheRestOfTheReport) {
    QTextDocument whole, flipped;
    ASSERT_TRUE(readRtf(whole, fixture("libreoffice_report.rtf")).ok());
    const RtfReadResult read = readRtf(flipped, fixture("libreoffice_report_star_symbol.rtf"));
    ASSERT_TRUE(read.ok());
    EXPECT_TRUE(read.damage.isEmpty());
    EXPECT_EQ(text(flipped), QStringLiteral("{serprops") + text(whole));
    const QList<QTextFrame*> frames = flipped.rootFrame()->childFrames();
    ASSERT_EQ(frames.size(), 1);
    const auto* table = qobject_cast<QTextTable*>(frames[0]);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 3);
    EXPECT_EQ(table->columns(), 4);
    EXPECT_TRUE(flipped.toPlainText().trimmed().endsWith(QStringLiteral("The end of the report.")));
}

// The body's paragraphs and tables in order, "^" before each that starts a page.
QStringList pagedBody(const QTextDocument& d) {
    QStringList out;
    for (QTextFrame::iterator it = d.rootFrame()->begin(); !it.atEnd(); ++it) {
        const QString mark = QStringLiteral("^");
        if (QTextFrame* f = it.currentFrame()) {
            const auto* t = qobject_cast<QTextTable*>(f);
            out << (f->format().boolProperty(prop::kPageBreakBefore) ? mark : QString()) +
                       QStringLiteral("[%1]").arg(
                           t ? t->cellAt(0, 0).firstCursorPosition().block().text() : QString());
        } else {
            const QTextBlock b = it.currentBlock();
            out << (b.blockFormat().boolProperty(prop::kPageBreakBefore) ? mark : QString()) +
                       b.text();
        }
    }
    return out;
}

// \page ends a paragraph and starts a page with the next; after a paragraph mark it starts the
// page with the empty paragraph already there. \pagebb, as LibreOffice writes breaks, starts
// a page with its paragraph, or its table; \sect does as \page unless the next section's
// properties say \sbknone. Each document reads as LibreOffice 7.4 reads it
// (soffice --convert-to txt for the paragraphs, --convert-to pdf and pdfinfo for the pages:
// 2, 2, 3, 2, 3, 2, 2, 2, 1, 2, 2; 1 for the table below), and is written back with the same
// breaks.
TEST(RtfReader, PageBreaksAreReadAndWrittenAsPageBreaks) {
    struct Case {
        const char* rtf;
        QStringList body;
    };
    const Case cases[] = {
        {R"({\rtf1 A\page B\par})", {"A", "^B", ""}},
        {R"({\rtf1 A\par\page B\par})", {"A", "^B", ""}},
        {R"({\rtf1 A\page B\page})", {"A", "^B", "^"}},
        {R"({\rtf1 A\page\trowd\cellx2000\pard\intbl x\cell\row\pard B\par})",
         {"A", "^[x]", "B", ""}},
        {R"({\rtf1 A\page \page B})", {"A", "^", "^B"}},
        {R"({\rtf1\pard A\par\pard\pagebb\qc B\par\pard C})", {"A", "^B", "C"}},
        {R"({\rtf1 A\sect B\par})", {"A", "^B", ""}},
        {R"({\rtf1 A\sect\sectd\sbknone B\par})", {"A", "B", ""}},
        {R"({\rtf1 A\par\sect B\par})", {"A", "^B", ""}},
        {R"({\rtf1\sbknone A\sect B\sect\sectd C\par})", {"A", "B", "^C", ""}},
        {R"({\rtf1 A\par\trowd\cellx2000\cellx4000\pard\pagebb\intbl x\cell\pard\intbl y\cell)"
         R"(\row\pard B})",
         {"A", "^[x]", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf);
        QTextDocument doc;
        ASSERT_TRUE(readRtf(doc, c.rtf).ok());
        EXPECT_EQ(pagedBody(doc), c.body);
        expectRoundTrip(doc);
        QTextDocument again;
        readRtf(again, writeRtf(doc));
        EXPECT_EQ(pagedBody(again), c.body);
    }
    // A break in a table's later cells or rows is no break of the table's.
    QTextDocument doc;
    readRtf(doc, R"({\rtf1 A\par\trowd\cellx2000\cellx4000\pard\intbl x\cell\pard\pagebb\intbl y)"
                 R"(\cell\row\trowd\cellx2000\pard\pagebb\intbl z\cell\row\pard B})");
    EXPECT_EQ(pagedBody(doc), (QStringList{"A", "[x]", "B"}));
    EXPECT_FALSE(writeRtf(doc).contains("\\pagebb"));
}

// A table too long to show is refused as it is measured, before any of it is made: the
// document never holds a cell of it (making a table of 1e6 cells and taking it out again took
// most of a minute). A read of a long table into an empty document given up as the program
// closes leaves the document empty, with nothing to undo.
TEST(RtfReader, ATableTooLongToShowIsRefusedBeforeAnyOfItIsMade) {
    QByteArray rtf = "{\\rtf1\\ansi Results\\par ";
    for (int r = 0; r < 3000; ++r) rtf += "\\trowd\\cellx2000\\pard\\intbl\\fs3168 x\\cell\\row ";
    rtf += "\\pard after\\par}";
    QTextDocument doc;
    int most = 0;
    QObject::connect(&doc, &QTextDocument::contentsChange, [&](int, int, int) {
        most = std::max(most, doc.characterCount());
        EXPECT_TRUE(doc.rootFrame()->childFrames().isEmpty());
    });
    const RtfReadResult read = readRtf(doc, rtf);
    EXPECT_EQ(read.error, QString::fromLatin1(kRtfTooLongMessage));
    EXPECT_LE(most, 10);
    EXPECT_TRUE(doc.isEmpty());
    QObject::disconnect(&doc, nullptr, nullptr, nullptr);

    QByteArray cells = "{\\rtf1\\ansi Results\\par ";
    for (int r = 0; r < 20000; ++r) {
        cells += "\\trowd\\cellx2000\\cellx4000\\cellx6000";
        for (int c = 0; c < 3; ++c) cells += "\\pard\\intbl " + QByteArray::number(r) + "\\cell";
        cells += "\\row\r\n";
    }
    cells += "}";
    // Stopped inside the table, as the reader measures it and as it fills it.
    for (const int stopAt : {3, 20}) {
        SCOPED_TRACE(stopAt);
        int checks = 0;
        SetReadInterruption([&] { return ++checks >= stopAt; });
        QTextDocument empty;
        const RtfReadResult stopped = readRtf(empty, cells);
        SetReadInterruption(nullptr);
        EXPECT_EQ(stopped.error, QString::fromLatin1(kRtfReadStoppedMessage));
        EXPECT_GE(checks, stopAt);
        EXPECT_TRUE(empty.isEmpty());
        EXPECT_EQ(empty.availableUndoSteps(), 0);
    }
}

// A table of `rows` rows of `columns` ordinary cells, between two paragraphs.
QByteArray tableRtf(int rows, int columns) {
    QByteArray rtf = "{\\rtf1\\ansi Results\\par\r\n";
    QByteArray row = "\\trowd";
    for (int c = 1; c <= std::min(columns, 60); ++c) row += "\\cellx" + QByteArray::number(c * 500);
    for (int r = 0; r < rows; ++r) {
        rtf += row;
        for (int c = 0; c < columns; ++c)
            rtf += "\\pard\\intbl 12.5" + QByteArray::number(c) + "\\cell";
        rtf += "\\row\r\n";
    }
    return rtf + "\\pard after\\par}";
}

// A document whose tables hold more cells than the report can lay out in a few seconds is
// refused as its table is measured: the document never holds a cell of it (100,000 rows of 10
// cells, 17.9 MB, took a minute to read and lay out, in one step SIGTERM could not end). The
// cells counted are those of the table the toolkit makes, as wide as its widest row, and
// those the document holds already.
TEST(RtfReader, TablesOfMoreCellsThanCanBeLaidOutAreRefusedBeforeAnyIsMade) {
    QByteArray ragged = tableRtf(25'000, 1);
    ragged.insert(ragged.lastIndexOf("\\pard after"),
                  "\\trowd\\cellx500\\cellx1000\\cellx1500\\pard\\intbl a\\cell\\pard\\intbl "
                  "b\\cell\\pard\\intbl c\\cell\\row\r\n");
    const struct {
        const char* name;
        QByteArray rtf;
    } refused[] = {
        {"100000 x 10", tableRtf(100'000, 10)},
        {"1000 x 1000", tableRtf(1000, 1000)},
        {"5001 x 10", tableRtf(5001, 10)},
        {"25000 x 1 with a row of 3", ragged},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        QObject::connect(&doc, &QTextDocument::contentsChange, [&](int, int, int) {
            EXPECT_TRUE(doc.rootFrame()->childFrames().isEmpty());
        });
        const RtfReadResult read = readRtf(doc, c.rtf);
        EXPECT_EQ(read.error, QString::fromLatin1(kRtfTooManyCellsMessage));
        EXPECT_TRUE(doc.isEmpty());
        EXPECT_EQ(doc.availableUndoSteps(), 0);
    }

    // As many as the limit are read.
    QTextDocument doc;
    ASSERT_TRUE(readRtf(doc, tableRtf(5000, 10)).ok());
    ASSERT_EQ(doc.rootFrame()->childFrames().size(), 1);
    const auto* table = qobject_cast<QTextTable*>(doc.rootFrame()->childFrames()[0]);
    EXPECT_EQ(table->rows() * table->columns(), kMaxTableCells);

    // Appended to a document of 30,000 cells, 30,000 more are refused and the document keeps
    // its own; read in its place, they are read.
    ASSERT_TRUE(readRtf(doc, tableRtf(3000, 10)).ok());
    const QString held = doc.toPlainText();
    QTextCursor end(&doc);
    end.movePosition(QTextCursor::End);
    EXPECT_EQ(insertRtf(end, tableRtf(3000, 10)).error,
              QString::fromLatin1(kRtfTooManyCellsMessage));
    EXPECT_EQ(doc.toPlainText(), held);
    EXPECT_EQ(doc.rootFrame()->childFrames().size(), 1);
    // Two tables in one read count together.
    EXPECT_EQ(readRtf(doc, tableRtf(3000, 10).chopped(1) + tableRtf(3000, 10).mid(6)).error,
              QString::fromLatin1(kRtfTooManyCellsMessage));
    EXPECT_TRUE(readRtf(doc, tableRtf(3000, 10)).ok());
}

}  // namespace
}  // namespace korvane::platform::richtext
