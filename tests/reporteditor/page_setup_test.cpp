// page_setup_test.cpp: margin conversions of the page dialog and its OK and Cancel outcomes.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "reporteditor/page_setup.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <memory>

#include "platform/dialogs/message_box.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/runtime/locale_provider.h"
#include "reporteditor/rich_text_editor.h"

namespace korvane::reporteditor {
namespace {

// Checks how page margins pass between twips, the editor's stored unit, and the text a user sees
// and types. The first test calls the two conversion functions directly; the others open the
// dialog on a live editor. There a hook installed through SetShowHook plays the user: it runs
// during ShowPageDialog, reads or fills the boxes and ends the dialog. The outcome is then read
// back from the property bag the editor writes, so a margin counts as taken when it would also be
// saved. The hook must be installed before the dialog is opened.
TEST(MarginUnits, FormatAndParse) {
    platform::runtime::ScopedLocaleProvider locale(platform::runtime::PointDecimalSymbols());
    EXPECT_EQ(MarginUnitCaption(true), QStringLiteral("inch"));
    EXPECT_EQ(MarginUnitCaption(false), QStringLiteral("cm"));
    EXPECT_EQ(FormatMargin(720, true, 1440), QStringLiteral("0.50"));
    EXPECT_EQ(FormatMargin(720, false, 567), QStringLiteral("1.3"));  // 720 / 567 = 1.2698
    EXPECT_EQ(FormatMargin(-1440, true, 1440), QStringLiteral("-1.00"));
    // The display format rounds a half away from zero: 180 twips are 0.125 inch.
    EXPECT_EQ(FormatMargin(180, true, 1440), QStringLiteral("0.13"));
    EXPECT_EQ(FormatMargin(720, true, 0), std::nullopt);
    // perUnit is the number of twips in one unit, 1440 for an inch and 567 for a centimetre. An
    // empty twips means that the text yields no margin.
    struct Case {
        const char* text;
        double perUnit;
        std::optional<int32_t> twips;
    };
    // 2000000 x 1440 is 2,880,000,000, past the 32-bit limit of 2,147,483,647, hence no value. A
    // factor of 0 is harmless here because parsing multiplies, while FormatMargin divides and so
    // returns nothing for it.
    const Case cases[] = {
        {"1.25", 1440, 1800},
        {"1.3", 567, 737},  // 737.1
        {"0.5", 567, 284},  // 283.5, halves to even
        {"1.5", 567, 850},  // 850.5
        {"-2", 1440, -2880},
        {"abc", 1440, std::nullopt},
        {"", 1440, std::nullopt},
        {"2000000", 1440, std::nullopt},  // beyond the Long range
        {"3", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseMargin(QString::fromLatin1(c.text), c.perUnit), c.twips) << c.text;

    // This provider is nested inside the point one and takes over until the end of the test; both
    // directions must follow the comma, or a margin shown as 0,50 could not be read back.
    platform::runtime::ScopedLocaleProvider comma(platform::runtime::CommaDecimalSymbols());
    EXPECT_EQ(FormatMargin(720, true, 1440), QStringLiteral("0,50"));
    EXPECT_EQ(ParseMargin(QStringLiteral("1,25"), 1440), 1800);
}

class PageDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ed.ReadProperties({{"Inches", true}});
        ed.resize(600, 400);
        ed.show();
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        ed.SetPrinter(printer);
        bool inches = true;
        ed.setMeasureInches(inches);
    }
    // The hook is static and outlives the test, while the lambdas capture locals of the test body
    // by reference, so it has to be removed before another test opens the dialog.
    void TearDown() override { PageDlg::SetShowHook(nullptr); }
    // Margins come back in twips whatever unit the dialog shows, so the expected numbers do not
    // depend on setMeasureInches.
    QVariantMap bag() const {
        QVariantMap b;
        ed.WriteProperties(b);
        return b;
    }

    // Declared before the editor so that it is constructed first and destroyed last; the editor
    // lives wholly under point decimals.
    platform::runtime::ScopedLocaleProvider locale{platform::runtime::PointDecimalSymbols()};
    RichTextEditor ed;
};

TEST_F(PageDialogTest, OkStoresTheTypedMarginsAndFitsTheWrapWidth) {
    QStringList shown;
    QString unit;
    PageDlg::SetShowHook([&](PageDlg& d) {
        for (QLineEdit* box : d.margin) shown << box->text();
        unit = d.Label1[3]->text();
        d.margin[0]->setText(QStringLiteral("1.25"));
        d.OkButton->click();
    });
    ed.ShowPageDialog();
    // The untouched margins are 720 twips, and 720 / 1440 gives 0.50. Only the left box is
    // changed, so 1.25 x 1440 = 1800 must arrive on the left while the others stay at 720.
    EXPECT_EQ(shown, QStringList({"0.50", "0.50", "0.50", "0.50"}));
    EXPECT_EQ(unit, QStringLiteral("inch"));
    EXPECT_EQ(bag().value("LeftMargin").toInt(), 1800);
    EXPECT_EQ(bag().value("RightMargin").toInt(), 720);
    EXPECT_EQ(bag().value("TopMargin").toInt(), 720);
    // The toolkit's A4 paper, 11900 twips wide, less both margins.
    EXPECT_EQ(ed.RTFObj()->rightMargin(), 11900 - 1800 - 720);
}

// A box holding no number or a length below 0 is refused, naming the box, and so are margins
// that leave less than 1 cm of the A4 paper (8.26 inch wide, 11.69 inch high) for text; the
// dialog stays open and the margins stay as they were.
TEST_F(PageDialogTest, MarginsThatCannotBeUsedAreRefusedNamingTheBox) {
    platform::dialogs::ScopedScriptedMessages messages;
    struct Case {
        const char* margins[4];  // left, right, top, bottom
        const char* problem;     // nullptr: taken
    };
    // The rows share one editor, so the first leaves 1 inch margins for the refused rows to
    // preserve. In the second row two boxes are negative, and the one message names the left,
    // which is checked first. 4 + 4.3 = 8.3 inch exceeds the 8.26 inch paper.
    const Case cases[] = {
        {{"1", "1", "1", "1"}, nullptr},
        {{"-50", "1", "1", "-3"}, "The Left margin must be 0 or more, not -50.00 inch."},
        {{"1", "1", "1", "-3"}, "The Bottom margin must be 0 or more, not -3.00 inch."},
        {{"abc", "1", "1", "1"}, "The Left margin must be a number: \"abc\" is not one."},
        {{"1", " ", "1", "1"}, "The Right margin must be a number: its box is empty."},
        {{"1", "1", "2cm", "1"}, "The Top margin must be a number: \"2cm\" is not one."},
        {{"1", "1", "1", "1e9"}, "The Bottom margin is too large."},
        {{"4", "4.3", "1", "1"},
         "The left and right margins (4.00 inch and 4.30 inch) leave no room for text across "
         "the page"},
        {{"0", "0", "0", "0"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.margins[0]) + "/" + c.margins[1] + "/" + c.margins[2] + "/" +
                     c.margins[3]);
        messages->ClearShown();
        const QVariantMap before = bag();
        // A start value that is neither empty nor "finish", so a hook that did not run cannot pass
        // for either outcome.
        QString tag = QStringLiteral("not asked");
        PageDlg::SetShowHook([&](PageDlg& d) {
            for (int i = 0; i < 4; ++i) d.margin[i]->setText(QString::fromLatin1(c.margins[i]));
            d.OkButton->click();
            tag = d.Tag;
            // An empty Tag means that OK was refused and the dialog is still up, so it is ended
            // through Cancel.
            if (tag.isEmpty()) d.CancelButton->click();
        });
        ed.ShowPageDialog();
        if (c.problem == nullptr) {
            EXPECT_TRUE(messages->Shown().empty());
            EXPECT_EQ(tag, QStringLiteral("finish"));
            EXPECT_EQ(bag().value("LeftMargin").toInt(),
                      ParseMargin(QString::fromLatin1(c.margins[0]), 1440));
            continue;
        }
        // Fatal on purpose: the lines below index the first message, which must exist.
        ASSERT_EQ(messages->Shown().size(), 1u);
        EXPECT_TRUE(messages->Shown()[0].prompt.startsWith(QString::fromLatin1(c.problem)))
            << messages->Shown()[0].prompt.toStdString();
        EXPECT_EQ(messages->Shown()[0].caption, QStringLiteral("Page Setup"));
        EXPECT_TRUE(tag.isEmpty());
        EXPECT_EQ(bag(), before);
    }
}

TEST_F(PageDialogTest, CentimetresRoundTripAndCancelOrCloseKeepTheMargins) {
    bool inches = false;
    ed.setMeasureInches(inches);
    // OK without typing still re-reads the boxes. 720 twips show as 1.3 cm, and that rounded text
    // is what gets stored, so 720 becomes 737.
    PageDlg::SetShowHook([](PageDlg& d) { d.OkButton->click(); });
    ed.ShowPageDialog();
    EXPECT_EQ(bag().value("LeftMargin").toInt(), 737);  // 1.3 cm x 567
    EXPECT_EQ(bag().value("BottomMargin").toInt(), 737);

    // The unary plus turns both captureless lambdas into plain function pointers; without it their
    // types differ and the braced list has no common element type. Had the typed 5 cm been taken,
    // the margins would read 2835.
    for (auto end :
         {+[](PageDlg& d) { d.CancelButton->click(); }, +[](PageDlg& d) { d.close(); }}) {
        PageDlg::SetShowHook([end](PageDlg& d) {
            for (QLineEdit* box : d.margin) box->setText(QStringLiteral("5"));
            end(d);
        });
        ed.ShowPageDialog();
        EXPECT_EQ(bag().value("LeftMargin").toInt(), 737);
        EXPECT_EQ(bag().value("TopMargin").toInt(), 737);
    }
}

TEST_F(PageDialogTest, PrinterLabel) {
    QString label;
    PageDlg::SetShowHook([&](PageDlg& d) {
        label = d.pName->text();
        d.CancelButton->click();
    });
    // Without a printer the pages go to a PDF file, and the label names it.
    ed.SetPrinter(nullptr);
    ed.ShowPageDialog();
    EXPECT_EQ(label, QStringLiteral("Print to File (PDF)"));
    // A printer that is itself set to PDF output must get the same label as no printer at all.
    auto pdf = std::make_shared<QPrinter>(QPrinter::HighResolution);
    pdf->setOutputFormat(QPrinter::PdfFormat);
    ed.SetPrinter(pdf);
    ed.ShowPageDialog();
    EXPECT_EQ(label, QStringLiteral("Print to File (PDF)"));
}

}  // namespace
}  // namespace korvane::reporteditor
