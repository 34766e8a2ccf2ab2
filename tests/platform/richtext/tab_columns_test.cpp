// tab_columns_test.cpp: tables set with tab stops keep every cell under its heading whatever
// the width of their texts, as laid out and after a round trip through RTF.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/richtext/tab_columns.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <memory>

#include "platform/richtext/rtf_format.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"
#include "tests/support/tab_column_faults.h"

namespace korvane::platform::richtext {
namespace {

// The text of an A4 page with margins of 1 cm, as a new report has it.
constexpr qreal kPageText = (11906 - 2 * 567) / 15.0;

std::unique_ptr<QTextDocument> Read(const QByteArray& rtf) {
    auto document = std::make_unique<QTextDocument>();
    EXPECT_TRUE(readRtf(*document, rtf).ok());
    return document;
}

// A report fragment: Arial 10 as the templates set it, a heading paragraph and its rows with
// the same stops.
QByteArray Table(const QByteArray& stops, const QByteArray& heading,
                 const std::vector<QByteArray>& rows) {
    QByteArray rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\plain\\f0\\fs20 "
        "Title\\par\r\n";
    rtf += "\\pard\\plain\\f0\\fs20" + stops + " " + heading + "\\par\r\n";
    for (const QByteArray& row : rows)
        rtf += "\\pard\\plain\\f0\\fs20" + stops + " " + row + "\\par\r\n";
    return rtf + "\\pard\\plain\\f0\\fs20\\par }";
}

QList<int> StopsInTwips(const QTextDocument& document, int block) {
    QList<int> twips;
    for (const QTextOption::Tab& t : document.findBlockByNumber(block).blockFormat().tabPositions())
        twips << unitsToTwips(t.position);
    return twips;
}

QStringList Fit(QTextDocument& document, qreal pageWidth) {
    FitTabColumns(&document, 0, document.characterCount(), pageWidth);
    QStringList faults = korvane::testing::TabColumnFaults(document, pageWidth);
    // The same in the RTF the report saves, as another word processor reads it.
    const std::unique_ptr<QTextDocument> again = Read(writeRtf(document));
    for (const QString& f : korvane::testing::TabColumnFaults(*again, pageWidth))
        faults << QStringLiteral("RTF: ") + f;
    for (int b = 0; b < document.blockCount(); ++b)
        if (StopsInTwips(*again, b) != StopsInTwips(document, b))
            faults << QStringLiteral("RTF: the stops of paragraph %1 change").arg(b);
    return faults;
}

TEST(TabColumns, CellsWiderThanTheirColumnMoveTheStops) {
    const struct {
        const char* name;
        QByteArray rtf;
    } cases[] = {
        // Twelve-digit counts in columns of 1200 twips, and the stratum a stand-in row belongs to.
        {"counts",
         Table("\\tx1200\\tx2400\\tx3600\\tx4800\\tx6000",
               "Stratum\\tab a\\tab b\\tab c\\tab d\\tab ",
               {"1\\tab 123456789012\\tab 234567890123\\tab 345678901234\\tab 456789012345\\tab ",
                "2\\tab 3\\tab 4\\tab 5\\tab 6\\tab "})},
        // A heading wider than its column.
        {"probit", Table("\\tx800\\tx2000\\tx3200\\tx4600",
                         "Dose row\\tab Subjects\\tab Responders\\tab "
                         "Expected\\tab Deviation",
                         {"1\\tab 50\\tab 6\\tab 5.995416\\tab 0.004584"})},
        // Titles of a summary wider than their columns, with room on the page.
        {"summary", Table("\\tx2880\\tx4608\\tx6336",
                          "\\b \\tab Sepal.Length_setosa\\tab Sepal.Length_versicolor\\tab "
                          "Sepal.Length_virginica\\b0 ",
                          {"Mean\\tab 5.006\\tab 5.936\\tab 6.588"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QTextDocument> d = Read(c.rtf);
        EXPECT_FALSE(korvane::testing::TabColumnFaults(*d, 0).isEmpty())
            << "the case shows no fault to mend";
        const QString before = d->toRawText();
        const QStringList faults = Fit(*d, kPageText);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        // Moving the stops was enough: the text is as it was.
        EXPECT_EQ(d->toRawText(), before);
        // Every paragraph of the table has the same stops.
        EXPECT_EQ(StopsInTwips(*d, 1), StopsInTwips(*d, 2));
    }
}

// A table that fits keeps the stops its template gave it.
TEST(TabColumns, ATableThatFitsKeepsItsStops) {
    const std::unique_ptr<QTextDocument> d = Read(
        Table("\\tx1600\\tx2800\\tx4000\\tx5400\\tx6800",
              "Interval\\tab Deaths\\tab Withdrawn\\tab At risk\\tab Adj. at risk\\tab P(death)",
              {"0 to 1\\tab 2\\tab 1\\tab 100\\tab 99.5\\tab 0.020101",
               "2 up\\tab 1\\tab 0\\tab 94\\tab *\\tab *"}));
    const QString before = d->toRawText();
    const QStringList faults = Fit(*d, kPageText);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    EXPECT_EQ(StopsInTwips(*d, 1), (QList<int>{1600, 2800, 4000, 5400, 6800}));
    EXPECT_EQ(StopsInTwips(*d, 3), (QList<int>{1600, 2800, 4000, 5400, 6800}));
    EXPECT_EQ(d->toRawText(), before);
}

// Where moving the stops would take the table past the page, the widest cells with room to
// break go on over further lines of their row, each piece under its own column.
TEST(TabColumns, LabelsTooWideForThePageBreakUnderTheirColumn) {
    const struct {
        const char* name;
        QByteArray rtf;
        qreal page;
        int brokenBlock;  // a paragraph whose text is broken
    } cases[] = {
        // Tukey's contrast of two groups with long names: the label breaks at its spaces.
        {"contrast",
         Table("\\tx2200\\tx3800\\tx7200\\tx8400",
               "Contrast\\tab Difference\\tab (95% CI)\\tab q\\tab P",
               {"weight_group_1_first_clinic_visit vs. weight_group_2_second_clinic_visit\\tab "
                "-12.345678\\tab "
                "(-20.111111 to -4.580245)\\tab 4.123456\\tab 0.0123"}),
         kPageText, 2},
        // Titles of a summary by identifier: one word each, broken after their "_".
        {"titles",
         Table("\\tx2880\\tx4608\\tx6336",
               "\\b \\tab Sepal.Length_Species_setosa\\tab "
               "Sepal.Length_Species_versicolor\\tab "
               "Sepal.Length_Species_virginica\\b0 ",
               {"Mean\\tab 5.006\\tab 5.936\\tab 6.588",
                "Variance (95% CI)\\tab 0.124249\\tab 0.266433\\tab 0.404343"}),
         kPageText, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QTextDocument> d = Read(c.rtf);
        const QStringList faults = Fit(*d, c.page);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        const QString broken = d->findBlockByNumber(c.brokenBlock).text();
        EXPECT_TRUE(broken.contains(QChar::LineSeparator)) << broken.toStdString();
        // No character is lost or added: only spaces, tabs and line breaks move.
        const auto letters = [](const QString& text) {
            QString kept;
            for (const QChar ch : text)
                if (!ch.isSpace() && ch != QChar::LineSeparator && ch != QChar::ParagraphSeparator)
                    kept += ch;
            std::sort(kept.begin(), kept.end());
            return kept;
        };
        EXPECT_EQ(letters(d->toRawText()), letters(Read(c.rtf)->toRawText()));
    }
}

// A table fitted at one width and then at another, as a result box is when its window is
// resized, and copied through RTF into a report, as Copy to Report does: each fit stands at its
// own width as if it were the first, and the copy fits the report's page.
TEST(TabColumns, ATableFitsAgainAtAnotherWidthAndAfterACopyThroughRtf) {
    const QByteArray rtf = Table(
        "\\tx2200\\tx3800\\tx7200\\tx8400", "Contrast\\tab Difference\\tab (95% CI)\\tab q\\tab P",
        {"Patients on the standard regimen of care vs. Patients given no treatment in "
         "observation\\tab -9.55625\\tab (-11.888755 to -7.223745)\\tab 15.819476\\tab P < "
         "0.0001",
         "Patients on the standard regimen of care vs. Patients on the new regimen of care "
         "at clinics\\tab -4.10375\\tab (-6.436255 to -1.771245)\\tab 6.793374\\tab P = "
         "0.0003"});
    const std::unique_ptr<QTextDocument> original = Read(rtf);
    const std::unique_ptr<QTextDocument> d = Read(rtf);
    const auto fitAt = [&](QTextDocument& doc, qreal width) {
        doc.setDocumentMargin(0);
        doc.setTextWidth(width);
        FitTabColumns(&doc, 0, doc.characterCount(), width);
        return korvane::testing::TableCellFaults(doc, QStringLiteral("Contrast\t"), width);
    };
    for (const qreal width : {520.0, 700.0, 1400.0, 520.0}) {
        SCOPED_TRACE(width);
        const QStringList faults = fitAt(*d, width);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        // The same as a first fit at that width.
        const std::unique_ptr<QTextDocument> fresh = Read(rtf);
        fitAt(*fresh, width);
        EXPECT_EQ(d->toRawText(), fresh->toRawText());
        EXPECT_EQ(StopsInTwips(*d, 2), StopsInTwips(*fresh, 2));
    }
    // Wide enough for the labels whole: the text is the template's again.
    fitAt(*d, 1400);
    EXPECT_EQ(d->toRawText(), original->toRawText());
    // Fitted wide, then copied through RTF to a page narrower than the moved stops.
    const std::unique_ptr<QTextDocument> copy = Read(writeRtf(*d));
    const QStringList faults = fitAt(*copy, kPageText);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// The format of a broken heading stays with its pieces.
TEST(TabColumns, ABrokenCellKeepsItsFormat) {
    const std::unique_ptr<QTextDocument> d =
        Read(Table("\\tx2880\\tx4608\\tx6336",
                   "\\b \\tab Sepal.Length_Species_setosa\\tab Sepal.Length_Species_versicolor"
                   "\\tab Sepal.Length_Species_virginica\\b0 ",
                   {"Mean\\tab 5.006\\tab 5.936\\tab 6.588"}));
    FitTabColumns(d.get(), 0, d->characterCount(), kPageText);
    const QTextBlock heading = d->findBlockByNumber(1);
    for (auto it = heading.begin(); !it.atEnd(); ++it)
        if (!it.fragment().text().trimmed().isEmpty()) {
            EXPECT_EQ(it.fragment().charFormat().fontWeight(), QFont::Bold)
                << it.fragment().text().toStdString();
        }
}

// A fitted table's stops are laid out by Qt without measuring the rest of the row at each tab
// (a hundred columns took seconds): each cell stands where a plain left stop at the same place
// puts it, a right-to-left paragraph keeps plain stops, and the RTF holds plain stops.
TEST(TabColumns, FittedStopsLayOutAsLeftStops) {
    QByteArray stops, heading = "n";
    std::vector<QByteArray> rows(3, "row");
    for (int k = 1; k <= 40; ++k) {
        stops += "\\tx" + QByteArray::number(600 * k);
        heading += "\\tab " + QByteArray::number(k);
        for (size_t r = 0; r < rows.size(); ++r)
            rows[r] += "\\tab " + QByteArray::number(int(r + 1) * 1111 * k);
    }
    rows.push_back("\\rtlpar \\u1513?\\u1500?\\tab 12\\tab 345");
    const std::unique_ptr<QTextDocument> d = Read(Table(stops, heading, rows));
    FitTabColumns(d.get(), 0, d->characterCount(), 0);
    d->setTextWidth(20000);
    // The same document with every stop a plain left one at the same place.
    const std::unique_ptr<QTextDocument> plain(d->clone());
    plain->setTextWidth(20000);
    int fitted = 0;
    for (QTextBlock b = plain->begin(); b.isValid(); b = b.next()) {
        QTextBlockFormat f = b.blockFormat();
        QList<QTextOption::Tab> tabs = f.tabPositions();
        if (tabs.isEmpty()) continue;
        for (QTextOption::Tab& t : tabs) {
            EXPECT_TRUE(isLeftTab(t));
            fitted += t.type == QTextOption::DelimiterTab;
            t = QTextOption::Tab(t.position, QTextOption::LeftTab);
        }
        f.setTabPositions(tabs);
        QTextCursor(b).setBlockFormat(f);
    }
    EXPECT_EQ(fitted, 4 * 40);  // the heading and three rows; not the right-to-left row
    // The right-to-left row is a row of the same table, with the same stops.
    EXPECT_EQ(StopsInTwips(*d, 5), StopsInTwips(*d, 1));
    EXPECT_EQ(d->findBlockByNumber(5).textDirection(), Qt::RightToLeft);
    d->documentLayout()->documentSize();
    plain->documentLayout()->documentSize();
    for (QTextBlock a = d->begin(), b = plain->begin(); a.isValid(); a = a.next(), b = b.next()) {
        const QString text = a.text();
        ASSERT_EQ(a.layout()->lineCount(), b.layout()->lineCount()) << text.toStdString();
        for (int i = 0; i <= text.size(); ++i)
            EXPECT_EQ(a.layout()->lineForTextPosition(i).cursorToX(i),
                      b.layout()->lineForTextPosition(i).cursorToX(i))
                << text.toStdString() << " at " << i;
    }
    const QByteArray rtf = writeRtf(*d);
    EXPECT_FALSE(rtf.contains("\\tqdec"));
    EXPECT_EQ(rtf.toStdString(), writeRtf(*plain).toStdString());
}

}  // namespace
}  // namespace korvane::platform::richtext
