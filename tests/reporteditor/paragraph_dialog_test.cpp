// paragraph_dialog_test.cpp: the tab stop list rules, the paragraph dialog's OK, Cancel and
// close box on a live control, and SetIndents.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "reporteditor/paragraph_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "platform/dialogs/message_box.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/runtime/locale_provider.h"
#include "reporteditor/paragraph_indents.h"
#include "reporteditor/rich_text_editor.h"
#include "reporteditor/ruler.h"

namespace korvane::reporteditor {
namespace {

using platform::richtext::RichTextBox;

// Exercises paragraph formatting from the tab list helpers up to the dialog and the editor's
// SetIndents. The helpers are called directly on string lists; the dialog is driven by a hook that
// runs during ShowParagraphDialog, acts as the user and presses OK, Cancel or the close box.
// Values start as twips in the text box, appear in the dialog as inches or centimetres, and are
// read back from the box afterwards. The selection decides which paragraphs the dialog is filled
// from and applies to, so it has to be set before the dialog opens.
TEST(TabEntryRules, AddKeepsAscendingOrderAndRefusesNonPositive) {
    platform::runtime::ScopedLocaleProvider locale(platform::runtime::PointDecimalSymbols());
    QStringList list;
    // The result is the index at which the entry stands afterwards: 1 goes in front of 2 and gets
    // index 0, 3 goes to the end and gets index 2.
    EXPECT_EQ(AddTabEntry(list, QStringLiteral("2"), true), 0);
    EXPECT_EQ(AddTabEntry(list, QStringLiteral("1"), true), 0);
    EXPECT_EQ(AddTabEntry(list, QStringLiteral("3"), true), 2);
    EXPECT_EQ(list, (QStringList{"1.00", "2.00", "3.00"}));
    // The same value again selects the entry that is there and adds nothing.
    EXPECT_EQ(AddTabEntry(list, QStringLiteral("2.0"), true), 1);
    EXPECT_EQ(list.size(), 3);
    for (const char* bad : {"0", "-1", "x", ""}) {
        EXPECT_EQ(AddTabEntry(list, QString::fromLatin1(bad), true), std::nullopt) << bad;
        EXPECT_EQ(list.size(), 3) << bad;
    }
    // Centimetres format with one decimal; 1.234 inch is listed as 1.23.
    QStringList cm;
    // 2.25 has a half in the second decimal and rounds away from zero to 2.3. The list holds the
    // rounded text, so the rounding is part of the stored value.
    AddTabEntry(cm, QStringLiteral("2.25"), false);
    EXPECT_EQ(cm, QStringList{"2.3"});
    QStringList in;
    AddTabEntry(in, QStringLiteral("1.234"), true);
    EXPECT_EQ(in, QStringList{"1.23"});
    // Positions: 1.23 inch = 1771.2 twips, kept as 1771; 1.0 cm = 567.
    EXPECT_EQ(TabPositions(in, 1440), std::vector<int32_t>{1771});
    // Text that is no number becomes position 0 instead of being dropped, so the result has as
    // many positions as the list has entries.
    EXPECT_EQ(TabPositions({"1.0", "x"}, 567), (std::vector<int32_t>{567, 0}));
    EXPECT_EQ(TabEntries({720, 1440}, 1440, true), (QStringList{"0.50", "1.00"}));
    EXPECT_EQ(TabEntries({567}, 567, false), QStringList{"1.0"});

    // The entry is both read and written with the comma, and TabPositions must understand the same
    // form: 1,50 x 1440 = 2160.
    platform::runtime::ScopedLocaleProvider comma(platform::runtime::CommaDecimalSymbols());
    QStringList c;
    AddTabEntry(c, QStringLiteral("1,5"), true);
    EXPECT_EQ(c, QStringList{"1,50"});
    EXPECT_EQ(TabPositions(c, 1440), std::vector<int32_t>{2160});
}

class ParagraphDialogTest : public ::testing::Test {
protected:
    // The \r splits the text into two paragraphs. The caret is left in the first one, so
    // formatting set through the box without a selection lands there and the second stays plain.
    void SetUp() override {
        ed.ReadProperties({{"Inches", true}});
        ed.resize(600, 400);
        ed.show();
        bool inches = true;
        ed.setMeasureInches(inches);
        box = ed.RTFObj();
        box->setText(QStringLiteral("first paragraph\rsecond paragraph"));
        box->setSelStart(0);
    }
    // The hook is static and its lambdas refer to locals of the finished test, so it must not
    // survive into the next one.
    void TearDown() override { ParaDlg::SetShowHook(nullptr); }
    void setInches(bool inches) { ed.setMeasureInches(inches); }
    // A start of 0 with an end of -1 covers the whole text. SelectText is given named variables
    // here, not literals.
    void selectAll() {
        int32_t s = 0, f = -1;
        ed.SelectText(s, f);
    }

    platform::runtime::ScopedLocaleProvider locale{platform::runtime::PointDecimalSymbols()};
    RichTextEditor ed;
    // Belongs to the editor; the fixture just borrows it from RTFObj and must not delete it.
    RichTextBox* box = nullptr;
};

TEST_F(ParagraphDialogTest, FilledInInchesAndAppliedOnOk) {
    // The hanging indent is stored relative to the first line, but the dialog shows it as a
    // position from the margin: 720 - 360 = 360 twips, shown as 0.25. The tab stops are set in
    // descending order to show that the dialog does not sort what it finds.
    box->setSelIndent(720);
    box->setSelHangingIndent(-360);
    box->setSelAlignment(2);
    box->setSelTabCount(2);
    box->setSelTab(0, 1440);
    box->setSelTab(1, 720);
    QStringList fields, tabs;
    QString unit, tabText;
    // Start values that the filled dialog would not show here, so a hook that did not run makes
    // the checks fail.
    int align = -9;
    Qt::CheckState bullets = Qt::PartiallyChecked;
    ParaDlg::SetShowHook([&](ParaDlg& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Paragraph Format"));
        for (QLineEdit* e : d.Indent) fields << e->text();
        unit = d.Label1[3]->text();
        align = d.Align->currentIndex();
        bullets = d.Check1->checkState();
        for (int i = 0; i < d.TabList->count(); ++i) tabs << d.TabList->item(i)->text();
        tabText = d.TabText->text();
        // The user: 1.234 and Enter in the tab box, bullets on, left alignment, Left 1 inch.
        d.TabText->setText(QStringLiteral("1.234"));
        // Enter in the tab box adds the entry just as the add button does. No listed stop is
        // greater than 1.23, so it goes to the end, after 1.00 and 0.50.
        QTest::keyClick(d.TabText, Qt::Key_Return);
        d.Check1->click();
        d.Align->setCurrentIndex(0);
        d.Indent[0]->setText(QStringLiteral("1"));
        d.Command1[0]->click();
        EXPECT_TRUE(d.isHidden());
    });
    ed.ShowParagraphDialog();
    EXPECT_EQ(fields, (QStringList{"0.50", "0.25", "0.00"}));
    EXPECT_EQ(unit, QStringLiteral("inch"));
    EXPECT_EQ(align, 2);
    EXPECT_EQ(bullets, Qt::Unchecked);
    EXPECT_EQ(tabs, (QStringList{"1.00", "0.50"}));  // in the box's order
    EXPECT_EQ(tabText, QStringLiteral("1.00"));      // the first entry is selected
    // Applied: the following lines stay at 0.25 inch under the moved first line.
    EXPECT_EQ(box->selIndent(), 1440);
    // Moving the first line to 1440 must not move the following lines, so their offset is
    // recomputed: 360 - 1440 = -1080.
    EXPECT_EQ(box->selHangingIndent(), 360 - 1440);
    EXPECT_EQ(box->selAlignment(), 0);
    EXPECT_EQ(box->selBullet(), true);
    ASSERT_EQ(box->selTabCount(), 3);
    EXPECT_EQ(box->selTab(0), 1440);
    EXPECT_EQ(box->selTab(1), 720);
    EXPECT_EQ(box->selTab(2), 1771);  // 1.23 x 1440 = 1771.2
    // One undo step brings the paragraph back.
    ed.Undo();
    // The caret is put back into the first paragraph so that the getters read the one that was
    // changed.
    box->setSelStart(0);
    EXPECT_EQ(box->selIndent(), 720);
    EXPECT_EQ(box->selAlignment(), 2);
}

// Two paragraphs as a report's table rows have them, each with its own tab stops, indents,
// alignment and bullets; Ctrl+A, then the dialog.
class MixedParagraphsTest : public ParagraphDialogTest {
protected:
    // The defaulted comparison covers all the fields, so a test that changes one of them also
    // proves that the others were left alone.
    struct Paragraph {
        int32_t left, hanging, right;
        int alignment;
        bool bullet;
        std::vector<int32_t> tabs;
        bool operator==(const Paragraph&) const = default;
    };
    // The second one has as many tab stops as the first, at other places.
    const Paragraph first{720, 200, 100, 1, true, {1000, 2500}};
    // Equal tab counts matter: the count alone looks uniform over the selection, and the
    // difference shows up only when the positions are compared.
    const Paragraph second{0, 0, 0, 0, false, {1500, 3000}};

    // The base SetUp has to run first, since it creates the text and sets box. The text length as
    // a position puts the caret at the end, inside the second paragraph. Selecting comes last
    // because write moves the caret.
    void SetUp() override {
        ParagraphDialogTest::SetUp();
        write(0, first);
        write(static_cast<int32_t>(box->text().size()), second);
        selectAll();
    }
    void write(int32_t at, const Paragraph& p) {
        box->setSelStart(at);
        box->setSelIndent(p.left);
        box->setSelHangingIndent(p.hanging);
        box->setSelRightIndent(p.right);
        box->setSelAlignment(p.alignment);
        box->setSelBullet(p.bullet);
        box->setSelTabCount(static_cast<int>(p.tabs.size()));
        for (size_t i = 0; i < p.tabs.size(); ++i) box->setSelTab(static_cast<int>(i), p.tabs[i]);
    }
    // The getters return optionals, and -1 occurs in neither fixture paragraph, so a missing
    // number makes the comparison fail. Reading moves the caret and so drops the selection made in
    // SetUp.
    Paragraph read(int32_t at) {
        box->setSelStart(at);
        Paragraph p{box->selIndent().value_or(-1),      box->selHangingIndent().value_or(-1),
                    box->selRightIndent().value_or(-1), box->selAlignment().value_or(-1),
                    box->selBullet().value_or(false),   {}};
        for (int i = 0; i < box->selTabCount().value_or(0); ++i)
            p.tabs.push_back(box->selTab(i).value_or(-1));
        return p;
    }
    Paragraph readFirst() { return read(0); }
    Paragraph readSecond() { return read(static_cast<int32_t>(box->text().size())); }
};

TEST_F(MixedParagraphsTest, OkAsShownKeepsEachParagraphsOwn) {
    QStringList fields;
    int align = -9, tabCount = -1;
    Qt::CheckState bullets = Qt::Unchecked;
    ParaDlg::SetShowHook([&](ParaDlg& d) {
        for (QLineEdit* e : d.Indent) fields << e->text();
        align = d.Align->currentIndex();
        bullets = d.Check1->checkState();
        tabCount = d.TabList->count();
        d.Command1[0]->click();
    });
    ed.ShowParagraphDialog();
    // Values that differ between the selected paragraphs appear as empty boxes, no alignment, a
    // half-checked bullet box and an empty tab list. OK must take these states as "leave as is";
    // writing them out would level both paragraphs.
    EXPECT_EQ(fields, (QStringList{"", "", ""}));
    EXPECT_EQ(align, -1);
    EXPECT_EQ(bullets, Qt::PartiallyChecked);
    EXPECT_EQ(tabCount, 0);  // the stops differ in place
    EXPECT_EQ(readFirst(), first);
    EXPECT_EQ(readSecond(), second);
}

TEST_F(MixedParagraphsTest, AChangedLeftChangesOnlyTheLeftIndent) {
    ParaDlg::SetShowHook([&](ParaDlg& d) {
        d.Indent[0]->setText(QStringLiteral("1"));
        d.Command1[0]->click();
    });
    ed.ShowParagraphDialog();
    Paragraph expected1 = first, expected2 = second;
    // The Hanging box was empty because the offsets differ, so each paragraph keeps its own
    // offset, 200 and 0, and its following lines move along with the first. With a uniform hanging
    // value the position would be kept instead.
    expected1.left = expected2.left = 1440;
    EXPECT_EQ(readFirst(), expected1);
    EXPECT_EQ(readSecond(), expected2);

    // A tab stop added to the empty list is what the user changed: both get that one stop.
    selectAll();
    ParaDlg::SetShowHook([&](ParaDlg& d) {
        d.TabText->setText(QStringLiteral("2"));
        d.Command2->click();
        d.Command1[0]->click();
    });
    ed.ShowParagraphDialog();
    expected1.tabs = expected2.tabs = {2880};
    EXPECT_EQ(readFirst(), expected1);
    EXPECT_EQ(readSecond(), expected2);
}

TEST_F(MixedParagraphsTest, ANegativeLeftIsRefusedNamingTheBox) {
    platform::dialogs::ScopedScriptedMessages messages;
    QString tag = QStringLiteral("not asked");
    ParaDlg::SetShowHook([&](ParaDlg& d) {
        // -5 inch is a valid number, so it gets past parsing and is refused for its sign, with the
        // value repeated in the message in display format.
        d.Indent[0]->setText(QStringLiteral("-5"));
        d.Command1[0]->click();
        tag = d.Tag;  // still open: no outcome yet
        d.Command1[1]->click();
    });
    ed.ShowParagraphDialog();
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt,
              QStringLiteral("The Left indent must be 0 or more: -5.00 inch would put the text "
                             "before the left edge of the page."));
    EXPECT_EQ(messages->Shown()[0].caption, QStringLiteral("Paragraph Format"));
    EXPECT_TRUE(tag.isEmpty());
    EXPECT_EQ(readFirst(), first);
    EXPECT_EQ(readSecond(), second);
}

TEST_F(ParagraphDialogTest, CancelAndCloseBoxApplyNothing) {
    setInches(false);
    box->setSelIndent(567);
    // Comparing the whole RTF also catches a change in bullets or tab stops, which the hook below
    // edits as well.
    const QByteArray before = box->textRtf();
    for (int way = 0; way < 2; ++way) {
        QString left, unit;
        // A QPointer turns null when its object is deleted, so it can tell a discarded dialog from
        // one that is merely hidden.
        QPointer<ParaDlg> shown;
        ParaDlg::SetShowHook([&](ParaDlg& d) {
            shown = &d;
            left = d.Indent[0]->text();
            unit = d.Label1[0]->text();
            d.Indent[0]->setText(QStringLiteral("3"));
            d.Check1->click();
            d.TabText->setText(QStringLiteral("2"));
            d.Command2->click();
            if (way == 0)
                d.Command1[1]->click();
            else
                d.close();
        });
        ed.ShowParagraphDialog();
        EXPECT_EQ(left, QStringLiteral("1.0")) << way;
        EXPECT_EQ(unit, QStringLiteral("cm")) << way;
        EXPECT_EQ(box->textRtf(), before) << way;
        if (way == 1) {
            // The closed dialog is discarded; the next opening builds and fills a new one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(shown.isNull());
        }
    }
    // After Cancel an earlier OK does not count again, and a fresh dialog opens filled.
    int tabs = -1;
    // The 2 cm stop added before the dialog was dismissed must not reappear, and OK on the
    // untouched fields must keep the indent at 567.
    ParaDlg::SetShowHook([&](ParaDlg& d) {
        tabs = d.TabList->count();
        d.Command1[0]->click();
    });
    ed.ShowParagraphDialog();
    EXPECT_EQ(tabs, 0);
    EXPECT_EQ(box->selIndent(), 567);
}

// Indents that leave no room between them on the page are refused, saying the text's width,
// while the dialog stays up; nothing is applied until they fit.
TEST_F(ParagraphDialogTest, IndentsWiderThanTheTextAreRefusedNamingItsWidth) {
    setInches(false);
    // This is the text width in twips. The row that must be accepted needs 1 + 1 cm with room left
    // over, so the test insists on more than 3 cm first.
    const int32_t width = box->rightMargin();
    ASSERT_GT(width, 567 * 3);
    const QString expected =
        QStringLiteral(
            "The indents leave no room for the text: the left (or hanging) and right indents "
            "together must be less than the width of the text on the page, %1 cm.")
            .arg(FormatUnits(width / 567.0, false));
    platform::dialogs::ScopedScriptedMessages messages;
    struct Typed {
        const char *left, *hanging, *right;
        bool refused;
    };
    // The third row has a Left that fits, but its following lines start at 40 cm, and 40 + 1 = 41
    // cm is what counts. In the last row the paragraph's own left indent of 0 stands in for the
    // empty box, leaving the 100 cm on the right to cause the refusal.
    const Typed typed[] = {{"50", "", "30", true},
                           {"1", "", "1", false},
                           {"1", "40", "1", true},  // the following lines
                           {"", "", "100", true}};  // "Left" empty: the paragraph's own
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.left + std::string("/") + t.hanging + "/" + t.right);
        // The accepted row leaves indents of 567 behind, so the paragraph is reset before each
        // row, and the snapshot is taken after that reset.
        box->setSelStart(0);
        box->setSelIndent(0);
        box->setSelHangingIndent(0);
        box->setSelRightIndent(0);
        const QByteArray before = box->textRtf();
        messages->ClearShown();
        QString tag;  // "Finish" once OK has taken the fields
        ParaDlg::SetShowHook([&](ParaDlg& d) {
            d.Indent[0]->setText(QString::fromLatin1(t.left));
            d.Indent[1]->setText(QString::fromLatin1(t.hanging));
            d.Indent[2]->setText(QString::fromLatin1(t.right));
            d.Command1[0]->click();
            tag = d.Tag;
            // A refused OK leaves Tag empty and the dialog up; Cancel then ends it without
            // applying the typed values.
            if (tag.isEmpty()) d.Command1[1]->click();
        });
        ed.ShowParagraphDialog();
        if (t.refused) {
            // Stops the test here if no message came, because the next lines index the first one.
            ASSERT_EQ(messages->Shown().size(), 1u);
            EXPECT_EQ(messages->Shown()[0].prompt, expected);
            EXPECT_EQ(messages->Shown()[0].caption, QStringLiteral("Paragraph Format"));
            EXPECT_TRUE(tag.isEmpty());
            EXPECT_EQ(box->textRtf(), before);
        } else {
            EXPECT_TRUE(messages->Shown().empty());
            EXPECT_EQ(box->selIndent(), 567);
            EXPECT_EQ(box->selRightIndent(), 567);
        }
    }
}

TEST_F(ParagraphDialogTest, RightPressOnTheRulerOpensTheDialog) {
    auto* ruler = ed.findChild<Ruler*>();
    ASSERT_NE(ruler, nullptr);
    int opened = 0;
    ParaDlg::SetShowHook([&](ParaDlg& d) {
        ++opened;
        d.Indent[0]->setText(QStringLiteral("1"));
        d.Command1[0]->click();
    });
    // The hook answers the dialog while the mouse event is being handled. The count is taken after
    // the release, so press and release together must open it exactly once.
    QTest::mousePress(ruler, Qt::RightButton, Qt::NoModifier, QPoint(40, 5));
    QTest::mouseRelease(ruler, Qt::RightButton, Qt::NoModifier, QPoint(40, 5));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(box->selIndent(), 1440);
}

TEST_F(ParagraphDialogTest, TabListButtons) {
    ParaDlg::SetShowHook([&](ParaDlg& d) {
        // The final 2 repeats a listed value: the list stays at three entries, and the selection
        // moves from 3.00 back to row 1.
        for (const char* v : {"2", "1", "3", "2"}) {
            d.TabText->setText(QString::fromLatin1(v));
            d.Command2->click();
        }
        QStringList entries;
        for (int i = 0; i < d.TabList->count(); ++i) entries << d.TabList->item(i)->text();
        EXPECT_EQ(entries, (QStringList{"1.00", "2.00", "3.00"}));
        EXPECT_EQ(d.TabList->currentRow(), 1);  // the existing 2 is selected again
        EXPECT_EQ(d.TabText->text(), QStringLiteral("2.00"));
        // Text that is no number leaves the list as it was and keeps 2.00 selected, which the
        // delete below relies on.
        d.TabText->setText(QStringLiteral("x"));
        d.Command2->click();
        EXPECT_EQ(d.TabList->count(), 3);
        // Delete removes the selected entry; with none selected it removes nothing.
        d.Command3->click();
        EXPECT_EQ(d.TabList->count(), 2);
        d.TabList->clearSelection();
        d.Command3->click();
        EXPECT_EQ(d.TabList->count(), 2);
        // With 2.00 deleted the rows are 1.00 and 3.00, so row 1 showing 3.00 proves that the
        // right entry went.
        d.SelectTab(1);
        EXPECT_EQ(d.TabText->text(), QStringLiteral("3.00"));
        d.Command4->click();
        EXPECT_EQ(d.TabList->count(), 0);
        // The list was emptied just before, so the box must end with this single stop: 0.5 x 1440
        // = 720. The three earlier entries must not be applied.
        d.TabText->setText(QStringLiteral("0.5"));
        d.Command2->click();
        d.Command1[0]->click();
    });
    ed.ShowParagraphDialog();
    ASSERT_EQ(box->selTabCount(), 1);
    EXPECT_EQ(box->selTab(0), 720);
}

// The arguments are left, right and hanging, in the control's unit, here inches. Passing -1 leaves
// that indent alone, while 0 is a real value and sets it to zero.
TEST_F(ParagraphDialogTest, SetIndentsInTheControlsUnit) {
    box->setSelIndent(100);
    box->setSelRightIndent(200);
    // The snapshot proves that a call with three -1 arguments changes nothing in the document.
    QString code = QString::fromLatin1(box->textRtf());
    ed.SetIndents(-1, -1, -1);
    EXPECT_EQ(QString::fromLatin1(box->textRtf()), code);
    ed.SetIndents(0.5f, -1, -1);
    EXPECT_EQ(box->selIndent(), 720);
    EXPECT_EQ(box->selRightIndent(), 200);
    EXPECT_EQ(box->selHangingIndent(), 0);
    ed.SetIndents(-1, 1, -0.5f);
    EXPECT_EQ(box->selRightIndent(), 1440);
    // 0.25 x 1440 = 360 is stored directly as the offset from the first line, unlike the dialog's
    // Hanging box, which holds a position from the margin.
    ed.SetIndents(0, -1, 0.25f);  // hanging relative to the first line
    EXPECT_EQ(box->selIndent(), 0);
    EXPECT_EQ(box->selHangingIndent(), 360);
    // One undo step takes back the last SetIndents call, returning the left indent from 0 to 720.
    ed.Undo();
    EXPECT_EQ(box->selIndent(), 720);
}

}  // namespace
}  // namespace korvane::reporteditor
