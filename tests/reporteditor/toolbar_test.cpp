// toolbar_test.cpp: the toolbar's button table and state rules, and on a live control the
// buttons following the selection, clicks formatting it, and the colour drop-down.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "reporteditor/toolbar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include "platform/dialogs/message_box.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/richtext/rtf_format.h"
#include "platform/runtime/locale_provider.h"
#include "reporteditor/font_dialog.h"
#include "reporteditor/paragraph_indents.h"
#include "reporteditor/rich_text_editor.h"
#include "tests/qt_test_app.h"
#include "tests/support/hang_guard.h"

namespace korvane::reporteditor {
namespace {

using platform::richtext::RichTextBox;

TEST(ToolbarTable, ButtonsImagesAndKeys) {
    const auto buttons = ToolbarButtons();
    ASSERT_EQ(buttons.size(), 41u);
    ASSERT_EQ(ToolMapKeys().size(), 31u);
    QStringList shown;
    for (const ToolbarButtonSpec& b : buttons)
        if (b.shown && b.kind != ButtonKind::Separator) shown << QLatin1String(b.key);
    EXPECT_EQ(shown, (QStringList{"cFont", "cSize", "colour", "bold", "italic", "uline", "sub",
                                  "super", "left", "centre", "right", "bullet", "search"}));
    // Image indexes of the table (1-based in the image list).
    struct Row {
        const char* key;
        int index;
    };
    for (const Row& r :
         {Row{"bold", 14}, Row{"uline", 16}, Row{"super", 31}, Row{"sub", 29}, Row{"preview", 25},
          Row{"bullet", 30}, Row{"search", 22}, Row{"strike", 26}}) {
        const int b = FindToolbarButton(QLatin1String(r.key));
        ASSERT_GE(b, 0) << r.key;
        EXPECT_STREQ(ToolMapKeys()[r.index - 1], buttons[b].imageKey) << r.key;
    }
    EXPECT_EQ(FindToolbarButton(QStringLiteral("BOLD")), FindToolbarButton(QStringLiteral("bold")));
    EXPECT_EQ(FindToolbarButton(QStringLiteral("bold")), 23);
    EXPECT_EQ(FindToolbarButton(QString()), -1);
    EXPECT_EQ(FindToolbarButton(QStringLiteral("justify")), -1);
    EXPECT_EQ(buttons[0].widthTwips, 2295);
    EXPECT_STREQ(buttons[2].tooltip, "Font Size (Points)");
}

TEST(ToolbarTable, LayoutLeavesHiddenButtonsWithoutAPlace) {
    const auto lefts = ToolbarButtonLefts(0);
    EXPECT_EQ(lefts[0], 0);
    EXPECT_EQ(lefts[2], 2295 + 120);
    EXPECT_FALSE(lefts[4].has_value());            // "new"
    EXPECT_FALSE(lefts[19].has_value());           // "font"
    EXPECT_EQ(lefts[21], 2295 + 120 + 735 + 120);  // "colour"
    EXPECT_EQ(lefts[23], *lefts[21] + 345 + 120);  // "bold" after the separator
}

TEST(ToolbarStates, TriStateOffsetAndAlignment) {
    // Mixed keeps the pressed state it had.
    struct Tri {
        bool before;
        std::optional<bool> state;
        ButtonState after;
    };
    for (const Tri& t :
         {Tri{false, true, {true, false}}, Tri{true, false, {false, false}},
          Tri{true, std::nullopt, {true, true}}, Tri{false, std::nullopt, {false, true}}}) {
        ButtonState b{t.before, !t.state.has_value() ? false : true};
        ApplyTriState(b, t.state);
        EXPECT_EQ(b, t.after) << t.before;
    }
    struct Off {
        std::optional<int32_t> offset;
        ButtonState super, sub;
    };
    for (const Off& o :
         {Off{5, {true, false}, {false, false}}, Off{-40, {false, false}, {true, false}},
          Off{0, {false, false}, {false, false}}, Off{std::nullopt, {true, true}, {false, true}}}) {
        ButtonState super{true, true}, sub{false, true};
        if (o.offset) super.mixed = sub.mixed = true;
        ApplyOffsetState(super, sub, o.offset);
        EXPECT_EQ(super, o.super) << o.offset.value_or(999);
        EXPECT_EQ(sub, o.sub) << o.offset.value_or(999);
    }
    struct Al {
        std::optional<int> alignment;
        bool left, right, centre, mixed;
    };
    for (const Al& a :
         {Al{0, true, false, false, false}, Al{1, false, true, false, false},
          Al{2, false, false, true, false}, Al{std::nullopt, true, false, false, true},
          Al{3, true, false, false, true}}) {
        ButtonState l{true, false}, r{false, false}, c{false, false};
        ApplyAlignmentState(l, r, c, a.alignment);
        EXPECT_EQ(l, (ButtonState{a.left, a.mixed})) << a.alignment.value_or(-1);
        EXPECT_EQ(r, (ButtonState{a.right, a.mixed})) << a.alignment.value_or(-1);
        EXPECT_EQ(c, (ButtonState{a.centre, a.mixed})) << a.alignment.value_or(-1);
    }
}

TEST(ToolbarRules, ActionsHitBoxesAndDropDowns) {
    EXPECT_EQ(ActionForKey(QStringLiteral("BOLD")), ToolbarAction::Bold);
    EXPECT_EQ(ActionForKey(QStringLiteral("Uline")), ToolbarAction::Underline);
    EXPECT_EQ(ActionForKey(QStringLiteral("redo")), ToolbarAction::Redo);
    EXPECT_EQ(ActionForKey(QStringLiteral("centre")), ToolbarAction::AlignCentre);
    EXPECT_EQ(ActionForKey(QStringLiteral("colour")), ToolbarAction::None);
    EXPECT_EQ(ActionForKey(QStringLiteral("help")), ToolbarAction::None);

    // Strict on every edge of the 360 x 330 box.
    struct Hit {
        int32_t x, y;
        bool inside;
    };
    for (const Hit& h : {Hit{101, 31, true}, Hit{459, 359, true}, Hit{100, 100, false},
                         Hit{460, 100, false}, Hit{200, 30, false}, Hit{200, 360, false}})
        EXPECT_EQ(IsOverToolbarButton(100, 30, h.x, h.y), h.inside) << h.x << "," << h.y;

    // Colour at (3300, 30); "font" has no place, "size" one far off.
    const int colour = FindToolbarButton(QStringLiteral("colour"));
    const int size = FindToolbarButton(QStringLiteral("size"));
    const auto place = [&](int i) -> std::optional<std::pair<double, double>> {
        if (i == colour) return std::make_pair(3300.0, 30.0);
        if (i == size) return std::make_pair(5000.0, 30.0);
        return std::nullopt;
    };
    EXPECT_EQ(FindDropDown(1, 3400, 100, place).frame, DropDown::Colour);
    EXPECT_EQ(FindDropDown(1, 3400, 100, place).button, colour);
    EXPECT_EQ(FindDropDown(2, 3400, 100, place).frame, DropDown::None);
    EXPECT_EQ(FindDropDown(1, 3660, 100, place).frame, DropDown::None);  // on the box's right edge
    EXPECT_EQ(FindDropDown(1, 3659.6, 100, place).frame, DropDown::None);  // rounds to 3660
    EXPECT_EQ(FindDropDown(1, 3659.4, 100, place).frame, DropDown::Colour);
    EXPECT_EQ(FindDropDown(1, 5100, 100, place).frame, DropDown::Size);
    EXPECT_EQ(FindDropDown(1, 10, 100, place).frame, DropDown::None);

    const auto lines = DropDownBorderLines(1155, 2235);
    EXPECT_EQ(lines[0].x1, 1140);
    EXPECT_EQ(lines[0].y2, 2220);
    EXPECT_EQ(lines[1].x2, 0);
    EXPECT_EQ(lines[2].y2, -15);
    EXPECT_TRUE(lines[1].shadow);
    EXPECT_FALSE(lines[2].shadow);
}

TEST(ToolbarRules, FontBoxTexts) {
    platform::runtime::ScopedLocaleProvider locale(platform::runtime::PointDecimalSymbols());
    EXPECT_EQ(FontSizeText(std::nullopt), QString());
    EXPECT_EQ(FontSizeText(10.0f), QStringLiteral("10"));
    EXPECT_EQ(FontSizeText(10.5f), QStringLiteral("10.5"));
    EXPECT_EQ(FontSizeText(10.3f), QStringLiteral("10.3"));
    const QStringList fonts{"Arial", "Courier New", "Times New Roman"};
    EXPECT_EQ(FontEntryIndex(fonts, QStringLiteral("courier new"), 0), 1);
    EXPECT_EQ(FontEntryIndex(fonts, std::nullopt, 2), -1);
    EXPECT_EQ(FontEntryIndex(fonts, QStringLiteral("Wingdings"), 2), 2);  // stays where it was
    platform::runtime::ScopedLocaleProvider comma(platform::runtime::CommaDecimalSymbols());
    EXPECT_EQ(FontSizeText(10.5f), QStringLiteral("10,5"));
}

class ToolbarTest : public ::testing::Test {
protected:
    void SetUp() override {
        ed.ReadProperties({});
        ed.resize(700, 400);
        ed.show();
        box = ed.RTFObj();
        bar = ed.findChild<EditorToolbar*>();
        ASSERT_NE(bar, nullptr);
    }
    void load(const char* rtf) {
        QString code = QString::fromLatin1(rtf), none;
        ed.Clear();
        ed.InsertStringRTF(code, none);
    }
    ButtonState state(const char* key) const {
        return bar->State(bar->FindButton(QLatin1String(key)));
    }
    void click(const char* key) {
        QToolButton* b = bar->Button(bar->FindButton(QLatin1String(key)));
        ASSERT_NE(b, nullptr) << key;
        if (b->isVisible())
            QTest::mouseClick(b, Qt::LeftButton);
        else
            b->click();
    }
    // A caret or selection move by the keyboard, as the user makes it.
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(box, k, m); }

    platform::runtime::ScopedLocaleProvider locale{platform::runtime::PointDecimalSymbols()};
    RichTextEditor ed;
    RichTextBox* box = nullptr;
    EditorToolbar* bar = nullptr;
};

TEST_F(ToolbarTest, ButtonsFollowTheCaretAndTheSelection) {
    load("{\\rtf1 ab\\b cd\\b0 ef\\up10 gh\\up0 ij}");
    box->setSelStart(0);
    key(Qt::Key_Right);  // caret after "a": plain
    EXPECT_EQ(state("bold"), (ButtonState{false, false}));
    key(Qt::Key_Right);
    key(Qt::Key_Right);  // after "c": bold
    EXPECT_EQ(state("bold"), (ButtonState{true, false}));
    EXPECT_EQ(state("italic"), (ButtonState{false, false}));
    // Selecting "de": partly bold shows mixed and keeps the pressed state.
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(state("bold"), (ButtonState{true, true}));
    // Into the raised run: "super" pressed, "sub" released.
    box->setSelStart(7);
    key(Qt::Key_Right);
    EXPECT_EQ(state("super"), (ButtonState{true, false}));
    EXPECT_EQ(state("sub"), (ButtonState{false, false}));
    // "fgh": offsets 0 and raised mixed.
    box->setSelStart(5);
    box->setSelLength(3);
    key(Qt::Key_Shift);
    EXPECT_TRUE(state("super").mixed);
    EXPECT_TRUE(state("sub").mixed);
    EXPECT_EQ(state("super").pressed, true);  // kept from before
    box->setSelStart(0);
    key(Qt::Key_Right);
    EXPECT_EQ(state("super"), (ButtonState{false, false}));
    EXPECT_EQ(state("left"), (ButtonState{true, false}));
    // A format change made outside the toolbar shows at the next refresh.
    box->setSelStart(0);
    box->setSelLength(2);
    box->setSelItalic(true);
    EXPECT_FALSE(state("italic").pressed);
    key(Qt::Key_Shift);
    EXPECT_EQ(state("italic"), (ButtonState{true, false}));
    // An offset change refreshes the script buttons itself, without waiting for a refresh.
    ed.SetScriptOffset(true, -4);
    EXPECT_EQ(state("sub"), (ButtonState{true, false}));
    EXPECT_EQ(state("super"), (ButtonState{false, false}));
}

TEST_F(ToolbarTest, ParagraphButtonsAndFontBoxes) {
    load("{\\rtf1\\pard\\qc\\fs21 centred\\par\\pard\\fs24 second\\par}");
    QComboBox* cfSize = nullptr;
    for (QComboBox* c : bar->findChildren<QComboBox*>())
        if (c->isEditable()) cfSize = c;
    ASSERT_NE(cfSize, nullptr);
    box->setSelStart(0);
    key(Qt::Key_Right);
    EXPECT_EQ(state("centre"), (ButtonState{true, false}));
    EXPECT_EQ(state("left"), (ButtonState{false, false}));
    EXPECT_EQ(cfSize->currentText(), QStringLiteral("10.5"));
    // Both paragraphs: alignments and sizes differ.
    int32_t s = 0, f = -1;
    ed.SelectText(s, f);
    key(Qt::Key_Shift);
    EXPECT_TRUE(state("left").mixed && state("right").mixed && state("centre").mixed);
    EXPECT_EQ(cfSize->currentText(), QString());
}

// The font boxes show the font and size of the text at the caret, from the first moment of a
// new report on; a font the machine lacks shows its own name.
TEST_F(ToolbarTest, FontBoxesShowTheFontAndSizeAtTheCaret) {
    QComboBox *cfName = nullptr, *cfSize = nullptr;
    for (QComboBox* c : bar->findChildren<QComboBox*>(QString(), Qt::FindDirectChildrenOnly))
        (c->isEditable() ? cfSize : cfName) = c;
    ASSERT_NE(cfName, nullptr);
    ASSERT_NE(cfSize, nullptr);
    // A new report types 10-point Arial.
    EXPECT_EQ(cfName->currentText(), QStringLiteral("Arial"));
    EXPECT_EQ(cfSize->currentText(), QStringLiteral("10"));

    load(
        "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Korvane Missing Face;}}\\f0\\fs20 ab"
        "\\f1\\fs30 cd\\par}");
    box->setSelStart(3);  // in "cd"
    QCoreApplication::processEvents();
    EXPECT_EQ(cfName->currentText(), QStringLiteral("Korvane Missing Face"));
    EXPECT_EQ(cfSize->currentText(), QStringLiteral("15"));
    const int entries = cfName->count();
    box->setSelStart(1);  // in "ab"
    QCoreApplication::processEvents();
    EXPECT_EQ(cfName->currentText(), QStringLiteral("Arial"));
    EXPECT_EQ(cfSize->currentText(), QStringLiteral("10"));
    // The fonts the machine lacks take one entry between them.
    box->setSelStart(4);
    QCoreApplication::processEvents();
    EXPECT_EQ(cfName->currentText(), QStringLiteral("Korvane Missing Face"));
    EXPECT_EQ(cfName->count(), entries);
}

// Enter in the size box applied the size and moved the focus to the text, whose refresh showed
// the old size; the box then ended its editing by applying the size it showed, and the text went
// back to it.
TEST_F(ToolbarTest, SizeTypedIntoTheSizeBoxStays) {
    load("{\\rtf1\\fs20 one two three\\par}");
    ed.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ed));
    QComboBox* cfSize = nullptr;
    for (QComboBox* c : bar->findChildren<QComboBox*>())
        if (c->isEditable()) cfSize = c;
    ASSERT_NE(cfSize, nullptr);
    box->setFocus();
    box->setSelStart(4);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    QTest::mouseClick(cfSize->lineEdit(), Qt::LeftButton);
    ASSERT_TRUE(cfSize->hasFocus());
    cfSize->lineEdit()->selectAll();
    QTest::keyClicks(cfSize, QStringLiteral("14"));
    QTest::keyClick(cfSize, Qt::Key_Return);
    EXPECT_FLOAT_EQ(box->selFontSize().value_or(0), 14.0f);
}

// Format > Font on a report in Arial 10: Qt's dialog lists installed families only, and opens
// on the one Arial stands for; OK without a change leaves the report as it was, and a size of
// 0 is refused while the dialog stays up.
TEST_F(ToolbarTest, FontDialogOpensOnTheTextsFontAndAnUnchangedOkChangesNothing) {
    load(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 first line\\par "
        "\\b second\\b0  line\\par}");
    key(Qt::Key_A, Qt::ControlModifier);
    const QString before = ed.RTFString();
    platform::dialogs::ScopedScriptedMessages messages;
    QString shownFamily, typedZeroMessage;
    bool upAfterZero = false;
    korvane::testing::WhenModalShown([&](QWidget* w) {
        auto* dialog = qobject_cast<QFontDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        shownFamily = dialog->currentFont().family();
        QLineEdit* size = nullptr;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (label->text().remove(u'&') == QLatin1String("Size"))
                size = qobject_cast<QLineEdit*>(label->buddy());
        ASSERT_NE(size, nullptr);
        const QString shownSize = size->text();
        size->setText(QStringLiteral("0"));
        dialog->accept();
        upAfterZero = dialog->isVisible();
        if (!messages->Shown().empty()) typedZeroMessage = messages->Shown()[0].prompt;
        size->setText(shownSize);
        dialog->accept();
    });
    ed.ShowFontDialog();
    EXPECT_EQ(shownFamily, QFontInfo(QFont(QStringLiteral("Arial"))).family());
    EXPECT_NE(shownFamily, QStringLiteral("Arial"));  // the alias is not in the list
    EXPECT_TRUE(upAfterZero);
    EXPECT_EQ(typedZeroMessage,
              QStringLiteral("The font size must be a number of points from 1 to 1638."));
    EXPECT_EQ(ed.RTFString(), before);
    EXPECT_EQ(box->selFontName(), QStringLiteral("Arial"));
}

// A size the report refuses as too long to lay out changes nothing of what the dialog chose.
TEST_F(ToolbarTest, FontDialogChangesNothingWhenItsSizeIsRefused) {
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
    for (int i = 0; i < 5000; ++i) rtf += QByteArray("word ").repeated(20) + "\\par ";
    load((rtf + "}").constData());
    key(Qt::Key_A, Qt::ControlModifier);
    const QString before = ed.RTFString();
    platform::dialogs::ScopedScriptedMessages messages;
    const korvane::testing::HangGuard guard("the font dialog on 5,000 paragraphs");
    SetFontDialogServices(
        {[](LogicalFont& lf, int32_t& tenths, int32_t&, QWidget*) {
             FontChoice courier;
             courier.faceName = QStringLiteral("Courier New");
             std::fill(lf.bytes.begin() + LogicalFont::kFaceOffset, lf.bytes.end(), 0);
             FaceNameToBytes(courier, lf.bytes.data() + LogicalFont::kFaceOffset, 33);
             lf.setWeight(700);
             tenths = 15840;
             return true;
         },
         {}});
    ed.ShowFontDialog();
    SetFontDialogServices({});
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt,
              QString::fromLatin1(platform::richtext::kFormatTooLongMessage));
    EXPECT_EQ(ed.RTFString(), before);
}

// Making 5,000 paragraphs of a report the largest size from the Font Size box, or indenting
// them past the line's width so that each character takes a line, once made a document Qt
// never finished laying out. The change is
// refused before it is made: one message says why and the report keeps its formats.
TEST_F(ToolbarTest, FormatsThatWouldMakeTheReportTooLongAreRefused) {
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
    for (int i = 0; i < 5000; ++i) rtf += QByteArray("word ").repeated(20) + "\\par ";
    load((rtf + "}").constData());
    QComboBox* cfSize = nullptr;
    for (QComboBox* c : bar->findChildren<QComboBox*>())
        if (c->isEditable()) cfSize = c;
    ASSERT_NE(cfSize, nullptr);
    const QString before = ed.RTFString();
    platform::dialogs::ScopedScriptedMessages messages;
    const korvane::testing::HangGuard guard("formatting 5,000 paragraphs");
    key(Qt::Key_A, Qt::ControlModifier);
    cfSize->lineEdit()->selectAll();
    QTest::keyClicks(cfSize, QStringLiteral("1584"));
    QTest::keyClick(cfSize, Qt::Key_Return);
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt,
              QString::fromLatin1(platform::richtext::kFormatTooLongMessage));
    EXPECT_EQ(ed.RTFString(), before);
    // The paragraphs indented as far as a page reaches from the paragraph dialog's fields, which
    // write the indents one after another: each is refused, and the user is told once.
    QCoreApplication::processEvents();
    box->setFocus();
    key(Qt::Key_A, Qt::ControlModifier);
    BoxIndentAccess indents(*box);
    ApplyIndentFields(indents, {QStringLiteral("22"), QStringLiteral("1"), QStringLiteral("20")},
                      ReadIndentOpening(indents, 1440, true), 1440);
    EXPECT_EQ(messages->Shown().size(), 2u);
    EXPECT_EQ(ed.RTFString(), before);
    QCoreApplication::processEvents();
    // An ordinary size is taken.
    cfSize->lineEdit()->selectAll();
    QTest::keyClicks(cfSize, QStringLiteral("12"));
    QTest::keyClick(cfSize, Qt::Key_Return);
    EXPECT_EQ(messages->Shown().size(), 2u);
    EXPECT_FLOAT_EQ(box->selFontSize().value_or(0), 12.0f);
    EXPECT_GT(box->document()->size().height(), 0);
}

TEST_F(ToolbarTest, ClicksFormatTheSelectionAndReachTheHost) {
    load("{\\rtf1\\fs20 one two three\\par}");
    QSignalSpy clicks(&ed, &RichTextEditor::ToolbarClick);
    box->setSelStart(4);
    box->setSelLength(3);
    click("bold");
    EXPECT_EQ(box->selBold(), true);
    EXPECT_EQ(state("bold"), (ButtonState{true, false}));
    box->setSelStart(0);
    box->setSelLength(1);
    EXPECT_EQ(box->selBold(), false);
    // Italic on an empty selection lands on the caret, the text stays.
    box->setSelStart(2);
    click("italic");
    EXPECT_EQ(ed.TextString(), QStringLiteral("one two three\r"));
    EXPECT_EQ(box->selLength(), 0);
    // Superscript: 70 percent of the 10-point first character, raised 80 twips.
    box->setSelStart(8);
    box->setSelLength(5);
    click("super");
    EXPECT_EQ(box->selCharOffset(), 80);
    EXPECT_FLOAT_EQ(box->selFontSize().value_or(0), 7.0f);
    EXPECT_EQ(state("super"), (ButtonState{true, false}));
    click("super");
    EXPECT_EQ(box->selCharOffset(), 0);
    EXPECT_FLOAT_EQ(box->selFontSize().value_or(0), 10.0f);
    click("sub");
    EXPECT_EQ(box->selCharOffset(), -40);
    EXPECT_EQ(state("sub"), (ButtonState{true, false}));
    EXPECT_EQ(state("super"), (ButtonState{false, false}));
    // Alignment buttons.
    click("right");
    EXPECT_EQ(box->selAlignment(), 1);
    EXPECT_EQ(state("right"), (ButtonState{true, false}));
    EXPECT_EQ(state("left"), (ButtonState{false, false}));
    click("centre");
    EXPECT_EQ(box->selAlignment(), 2);
    // Bullets keep the paragraph's hanging indent.
    box->setSelHangingIndent(-360);
    click("bullet");
    EXPECT_EQ(box->selBullet(), true);
    EXPECT_EQ(box->selHangingIndent(), -360);
    EXPECT_EQ(state("bullet"), (ButtonState{true, false}));
    click("bullet");
    EXPECT_EQ(box->selBullet(), false);
    EXPECT_EQ(box->selHangingIndent(), -360);
    // "redo" changes nothing, yet the host hears of it; so of a key without an action.
    const QByteArray before = box->textRtf();
    click("redo");
    click("colour");
    EXPECT_EQ(box->textRtf(), before);
    QStringList keys;
    for (const QList<QVariant>& c : clicks) keys << c.value(0).toString();
    EXPECT_EQ(keys, (QStringList{"bold", "italic", "super", "super", "sub", "right", "centre",
                                 "bullet", "bullet", "redo", "colour"}));
}

TEST_F(ToolbarTest, ColourDropDown) {
    load("{\\rtf1 colour me\\par}");
    ColourFrame* frame = ed.findChild<ColourFrame*>();
    ASSERT_NE(frame, nullptr);
    const int colour = bar->FindButton(QStringLiteral("colour"));
    const auto place = bar->Place(colour);
    ASSERT_TRUE(place.has_value());
    const QPoint corner(static_cast<int>(place->first) / 15, static_cast<int>(place->second) / 15);
    // A right press opens nothing.
    QTest::mousePress(bar, Qt::RightButton, {}, corner + QPoint(5, 5));
    EXPECT_TRUE(frame->isHidden());
    // On the hit box's right edge (left + 360): nothing; inside: the frame under the button.
    QTest::mousePress(bar, Qt::LeftButton, {}, corner + QPoint(24, 5));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, corner + QPoint(24, 5));
    EXPECT_TRUE(frame->isHidden());
    box->setSelStart(0);
    box->setSelLength(6);
    QTest::mouseClick(bar->Button(colour), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->pos(), bar->mapTo(&ed, QPoint((static_cast<int>(place->first) + 180) / 15,
                                                   (static_cast<int>(place->second) + 375) / 15)));
    EXPECT_EQ(frame->size(), QSize(1155 / 15, 2235 / 15));
    for (DropDownFrame* other : ed.findChildren<DropDownFrame*>())
        if (other != frame) {
            EXPECT_TRUE(other->isHidden());
        }
    // A release on a swatch's edge leaves the palette open; inside the red swatch it colours.
    QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(4, 36));  // x = 60 twips, the left edge
    EXPECT_TRUE(frame->isVisible());
    QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(10, 40));
    EXPECT_EQ(box->selColor(), 0x0000FFu);
    EXPECT_TRUE(frame->isHidden());
    // Opened again, a press on the status bar closes it.
    QTest::mouseClick(bar->Button(colour), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(frame->isVisible());
    QTest::mousePress(ed.findChild<QStatusBar*>(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(frame->isHidden());
}

// The colour drop-down (the one with a button in the default layout) opened by a press on its
// button, its palette focused, then the editor destroyed: directly, and by its host from a
// handler while the palette is in use. The palette losing the focus as the window closed once
// reached the editor's freed state (heap use after free).
TEST(ToolbarDropDowns, AnEditorDestroyedWithADropDownOpen) {
    platform::runtime::ScopedLocaleProvider locale{platform::runtime::PointDecimalSymbols()};
    for (const bool fromHandler : {false, true}) {
        SCOPED_TRACE(fromHandler ? "from a handler" : "directly");
        // A window of its own, as the tests' editors are: closing it moves the focus.
        auto* ed = new RichTextEditor;
        ed->ReadProperties({});
        ed->resize(740, 420);
        ed->show();
        ed->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ed));
        const QPointer<RichTextEditor> alive(ed);
        auto* bar = ed->findChild<EditorToolbar*>();
        ASSERT_NE(bar, nullptr);
        const auto place = bar->Place(bar->FindButton(QStringLiteral("colour")));
        ASSERT_TRUE(place.has_value());
        const QPoint at(static_cast<int>(place->first) / 15 + 5,
                        static_cast<int>(place->second) / 15 + 5);
        QTest::mousePress(bar, Qt::LeftButton, {}, at);
        auto* palette = ed->findChild<ColourFrame*>();
        ASSERT_NE(palette, nullptr);
        ASSERT_TRUE(palette->isVisible());
        ASSERT_EQ(QApplication::focusWidget(), palette);
        if (fromHandler) {
            QObject::connect(palette, &ColourFrame::released, ed, &QObject::deleteLater);
            QTest::mouseRelease(palette, Qt::LeftButton, {}, QPoint(10, 40));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            delete alive.data();
        } else {
            delete ed;
        }
        EXPECT_TRUE(alive.isNull());
        QCoreApplication::processEvents();
    }
}

}  // namespace
}  // namespace korvane::reporteditor
