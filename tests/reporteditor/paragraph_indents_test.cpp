// paragraph_indents_test.cpp: indent readings, ruler drags with read-back correction, unit
// texts and the writes of the paragraph dialog and SetIndents.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "reporteditor/paragraph_indents.h"

#include <gtest/gtest.h>

#include <QTextCursor>
#include <vector>

#include "platform/richtext/rich_text_box.h"
#include "platform/runtime/locale_provider.h"

namespace korvane::reporteditor {
namespace {

// One selection of paragraphs. A box that shifts every written value by `bias` stands for a
// text box that does not keep exactly what it is given.
class FakeIndents : public IndentAccess {
public:
    std::optional<int32_t> left, hanging, right;
    int32_t bias = 0;
    std::vector<char> writes;  // 'L', 'H', 'R' in order

    std::optional<int32_t> LeftIndent() const override { return left; }
    std::optional<int32_t> HangingIndent() const override { return hanging; }
    std::optional<int32_t> RightIndent() const override { return right; }
    void SetLeftIndent(int32_t t) override {
        left = t + bias;
        writes.push_back('L');
    }
    void SetHangingIndent(int32_t t) override {
        hanging = t + bias;
        writes.push_back('H');
    }
    void SetRightIndent(int32_t t) override {
        right = t + bias;
        writes.push_back('R');
    }
};

TEST(IndentMarkers, ReadingsThatDifferCountAsZero) {
    FakeIndents a;
    a.left = 720;
    a.hanging = -360;
    a.right = 1000;
    IndentMarkers m = ReadIndentMarkers(a, 10466);
    EXPECT_EQ(m.first, 720);
    EXPECT_EQ(m.hanging, -360);
    EXPECT_EQ(m.followingLines(), 360);
    EXPECT_EQ(m.rightPosition, 9466);
    a.left.reset();
    a.right.reset();
    m = ReadIndentMarkers(a, 10466);
    EXPECT_EQ(m.first, 0);
    EXPECT_EQ(m.followingLines(), -360);
    EXPECT_EQ(m.rightPosition, 10466);
}

TEST(IndentWrites, ReadBackCorrectionLandsOnTheMeantValue) {
    FakeIndents exact;
    EXPECT_EQ(WriteIndentCorrected(exact, IndentKind::Hanging, 500), 0);
    EXPECT_EQ(exact.hanging, 500);
    EXPECT_EQ(exact.writes.size(), 2u);  // the second write repeats v
    FakeIndents shifting;
    shifting.bias = 7;
    EXPECT_EQ(WriteIndentCorrected(shifting, IndentKind::Left, 500), 7);
    EXPECT_EQ(shifting.left, 500);
}

TEST(IndentWrites, RulerDrags) {
    // Markers read at the press: first line at 720, following lines at 360, right marker 9466.
    const IndentMarkers m{720, -360, 9466};
    struct Case {
        const char* what;
        int32_t bias;
        int32_t p;
        int32_t left, hanging, right;
    };
    const Case cases[] = {
        // Hanging marker: only the following lines move, to p.
        {"hanging", 0, 1000, 720, 280, 0},
        {"hanging", 5, 1000, 720, 280, 0},
        // First-line marker: the following lines stay at 360.
        {"first", 0, 1440, 1440, -1080, 0},
        {"first", 5, 1440, 1445, -1085, 0},
        // The box: both move together, the hanging indent is kept.
        {"both", 0, 1000, 1360, -360, 0},
        {"right", 0, 9000, 0, 0, 1466},
    };
    for (const Case& c : cases) {
        FakeIndents a;
        a.left = m.first;
        a.hanging = m.hanging;
        a.right = 0;
        a.bias = c.bias;
        const std::string w = c.what;
        if (w == "hanging") MoveHangingIndent(a, m, c.p);
        if (w == "first") MoveFirstLineIndent(a, m, c.p);
        if (w == "both") MoveBothIndents(a, m, c.p);
        if (w == "right") {
            a.left = 0;
            a.hanging = 0;
            MoveRightIndent(a, 10466, c.p);
        }
        EXPECT_EQ(a.left, c.left) << c.what << " bias " << c.bias;
        EXPECT_EQ(a.hanging, c.hanging) << c.what << " bias " << c.bias;
        EXPECT_EQ(a.right, c.right) << c.what << " bias " << c.bias;
        if (w == "first" || w == "both") {
            // Following lines where they belong, whatever the box did to the first line.
            EXPECT_EQ(*a.left + *a.hanging, w == "first" ? 360 : 1000)
                << c.what << " bias " << c.bias;
        }
    }
}

TEST(IndentWrites, SetIndentsInTheControlsUnit) {
    FakeIndents a;
    a.left = 100;
    a.hanging = 200;
    a.right = 300;
    // Inches: 0.5 gives 720 twips; negatives leave their indent alone.
    ApplyUnitIndents(a, 0.5f, -1, -1, 1440);
    EXPECT_EQ(a.left, 720);
    EXPECT_EQ(a.hanging, 200);
    EXPECT_EQ(a.right, 300);
    // Order left, right, hanging; the hanging value goes to the box as it stands (relative).
    a.writes.clear();
    ApplyUnitIndents(a, 1, 0, 0.25f, 567);
    EXPECT_EQ(a.writes, (std::vector<char>{'L', 'R', 'H'}));
    EXPECT_EQ(a.left, 567);
    EXPECT_EQ(a.right, 0);
    EXPECT_EQ(a.hanging, 142);  // 141.75
    // 0.5 cm = 283.5 twips, halves to even.
    ApplyUnitIndents(a, 0.5f, -1, -1, 567);
    EXPECT_EQ(a.left, 284);
    // Beyond 32767 twips (22.76 inches) that one write is dropped, the others still happen.
    ApplyUnitIndents(a, 22.76f, 1, -1, 1440);
    EXPECT_EQ(a.left, 284);
    EXPECT_EQ(a.right, 1440);
    ApplyUnitIndents(a, 22.75f, -1, -1, 1440);  // 32760
    EXPECT_EQ(a.left, 32760);
}

TEST(IndentUnits, TextsAndNumbers) {
    platform::runtime::ScopedLocaleProvider locale(platform::runtime::PointDecimalSymbols());
    EXPECT_EQ(IndentUnitText(true), QStringLiteral("inch"));
    EXPECT_EQ(IndentUnitText(false), QStringLiteral("cm"));
    EXPECT_EQ(FormatUnits(0.5, true), QStringLiteral("0.50"));
    EXPECT_EQ(FormatUnits(1.0, false), QStringLiteral("1.0"));
    EXPECT_EQ(FormatUnits(1.234, true), QStringLiteral("1.23"));
    EXPECT_EQ(FormatUnits(-0.25, true), QStringLiteral("-0.25"));
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {{"1.5", 1.5}, {" 2 ", 2},       {"", 0},    {"x", 0},
                          {"1.2.3", 0}, {"-0.25", -0.25}, {"1,5", 15}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(NumberOrZero(QString::fromLatin1(c.text)), c.value) << c.text;

    platform::runtime::ScopedLocaleProvider comma(platform::runtime::CommaDecimalSymbols());
    EXPECT_EQ(FormatUnits(0.5, true), QStringLiteral("0,50"));
    EXPECT_DOUBLE_EQ(NumberOrZero(QStringLiteral("1,5")), 1.5);
}

TEST(IndentFieldsTest, FilledFromTheSelection) {
    platform::runtime::ScopedLocaleProvider locale(platform::runtime::PointDecimalSymbols());
    FakeIndents a;
    a.left = 720;
    a.hanging = -360;
    a.right = 0;
    IndentFields f = FormatIndentFields(a, 1440, true);
    EXPECT_EQ(f.left, QStringLiteral("0.50"));
    EXPECT_EQ(f.hanging, QStringLiteral("0.25"));  // following lines at 360 twips
    EXPECT_EQ(f.right, QStringLiteral("0.00"));
    a.left = 567;
    a.hanging = 0;
    f = FormatIndentFields(a, 567, false);
    EXPECT_EQ(f.left, QStringLiteral("1.0"));
    EXPECT_EQ(f.hanging, QStringLiteral("1.0"));
    // A left indent that differs: "Left" empty and "Hanging" the hanging indent alone.
    a.left.reset();
    a.hanging = 567;
    a.right.reset();
    f = FormatIndentFields(a, 567, false);
    EXPECT_TRUE(f.left.isEmpty());
    EXPECT_EQ(f.hanging, QStringLiteral("1.0"));
    EXPECT_TRUE(f.right.isEmpty());
}

TEST(IndentFieldsTest, WrittenBack) {
    platform::runtime::ScopedLocaleProvider locale(platform::runtime::PointDecimalSymbols());
    struct Case {
        const char *left, *hanging, *right;
        int32_t expLeft, expHanging, expRight;
        const char* writes;  // the box's writes, in order
    };
    // The selection starts at left 720, hanging -360, right 100 (inches): the dialog shows
    // "0.50", "0.25" and "0.07".
    const Case cases[] = {
        {"1.00", "0.50", "0.25", 1440, -720, 360, "LHR"},
        // Fields as shown keep the paragraphs' own indents, which the shown texts round.
        {"0.50", "0.25", "0.07", 720, -360, 100, ""},
        // Only "Left" changed: the following lines stay at 360, where "Hanging" showed them.
        {"1.00", "0.25", "0.07", 1440, 360 - 1440, 100, "LH"},
        // Empty fields leave their indent alone.
        {"", "", "", 720, -360, 100, ""},
        // Empty "Left": the first line stays, the following lines go to the typed 1 inch.
        {"", "1.00", "", 720, 720, 100, "H"},
        // Text that is no number counts as 0.
        {"x", "x", "x", 0, 0, 0, "LHR"},
        // 1.234 inch: 1776.96 twips, kept as 1777; the emptied "Hanging" keeps the box's own.
        {"1.234", "", "", 1777, -360, 100, "L"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left) + "|" + c.hanging + "|" + c.right);
        FakeIndents a;
        a.left = 720;
        a.hanging = -360;
        a.right = 100;
        const IndentOpening opening = ReadIndentOpening(a, 1440, true);
        EXPECT_EQ(opening.shown.right, QStringLiteral("0.07"));
        ApplyIndentFields(a,
                          {QString::fromLatin1(c.left), QString::fromLatin1(c.hanging),
                           QString::fromLatin1(c.right)},
                          opening, 1440);
        EXPECT_EQ(a.left, c.expLeft);
        EXPECT_EQ(a.hanging, c.expHanging);
        EXPECT_EQ(a.right, c.expRight);
        EXPECT_EQ(std::string(a.writes.begin(), a.writes.end()), c.writes);
    }
    // A left indent that differed when the dialog opened counts as 0 for the hanging field.
    FakeIndents mixed;
    ApplyIndentFields(mixed, {QString(), QStringLiteral("0.50"), QString()},
                      ReadIndentOpening(mixed, 1440, true), 1440);
    EXPECT_FALSE(mixed.left.has_value());
    EXPECT_EQ(mixed.hanging, 720);
    // The left indents differ and the hanging indents agree ("Hanging" shows 0.25 alone): a
    // changed "Left" keeps that hanging indent, which the field showed.
    FakeIndents agreeing;
    agreeing.hanging = 360;
    const IndentOpening shown = ReadIndentOpening(agreeing, 1440, true);
    ASSERT_EQ(shown.shown.hanging, QStringLiteral("0.25"));
    ApplyIndentFields(agreeing, {QStringLiteral("1"), shown.shown.hanging, QString()}, shown, 1440);
    EXPECT_EQ(agreeing.left, 1440);
    EXPECT_EQ(agreeing.hanging, 360);
}

// An indent that puts text before the page's left edge is refused, naming its box: "Left",
// and "Hanging" for the following lines, whether typed or left where a changed "Left" puts
// them. Fields left as shown are not judged.
TEST(IndentFieldsTest, TextBeforeThePageEdgeIsRefused) {
    platform::runtime::ScopedLocaleProvider locale(platform::runtime::PointDecimalSymbols());
    struct Case {
        std::optional<int32_t> left, hanging;  // the selection, twips
        const char *typedLeft, *typedHanging;  // nullptr: as shown
        const char* problem;                   // the start of the message; nullptr: none
    };
    const char* kLeft = "The Left indent must be 0 or more: -5.0 cm would put the text before";
    const char* kHanging =
        "The Hanging indent must be 0 or more: the following lines would "
        "begin at -1.0 cm, before";
    const Case cases[] = {
        {0, 0, "-5", nullptr, kLeft},
        {std::nullopt, std::nullopt, "-5", nullptr, kLeft},  // a select-all of mixed paragraphs
        {567, 0, nullptr, "-1", kHanging},
        {567, 0, "0", "-1", kHanging},
        // First line at 1 cm, following lines at 0; a mixed left with that hanging of -1 cm.
        {567, -567, "0", nullptr, nullptr},
        {std::nullopt, -567, "0", nullptr, kHanging},
        {std::nullopt, -567, "1", nullptr, nullptr},
        // An indent already before the edge and left as shown passes.
        {-2835, 0, nullptr, nullptr, nullptr},
        {0, 0, "0", "0", nullptr},
    };
    for (const Case& c : cases) {
        FakeIndents a;
        a.left = c.left;
        a.hanging = c.hanging;
        a.right = 0;
        const IndentOpening opening = ReadIndentOpening(a, 567, false);
        IndentFields typed = opening.shown;
        if (c.typedLeft) typed.left = QString::fromLatin1(c.typedLeft);
        if (c.typedHanging) typed.hanging = QString::fromLatin1(c.typedHanging);
        const std::optional<QString> problem = IndentFieldsProblem(typed, opening, 567, false, 0);
        SCOPED_TRACE(typed.left.toStdString() + "|" + typed.hanging.toStdString() + " " +
                     problem.value_or(QString()).toStdString());
        if (c.problem == nullptr) {
            EXPECT_FALSE(problem.has_value());
        } else {
            ASSERT_TRUE(problem.has_value());
            EXPECT_TRUE(problem->startsWith(QString::fromLatin1(c.problem)));
        }
    }
}

TEST(IndentBox, TheRichTextBoxSelection) {
    platform::richtext::RichTextBox box;
    box.setText(QStringLiteral("one\rtwo"));
    BoxIndentAccess a(box);
    box.setSelStart(0);
    a.SetLeftIndent(720);
    a.SetHangingIndent(-360);
    EXPECT_EQ(a.LeftIndent(), 720);
    EXPECT_EQ(a.HangingIndent(), -360);
    // A first-line drag keeps the following lines at 360.
    MoveFirstLineIndent(a, ReadIndentMarkers(a, 10000), 1440);
    EXPECT_EQ(a.LeftIndent(), 1440);
    EXPECT_EQ(a.HangingIndent(), -1080);
    // Both paragraphs selected, one indented: the left reading differs.
    box.setSelStart(0);
    box.setSelLength(static_cast<int32_t>(box.text().size()));
    EXPECT_EQ(a.LeftIndent(), std::nullopt);
    EXPECT_EQ(ReadIndentMarkers(a, 10000).first, 0);
    MoveRightIndent(a, 10000, 9000);
    EXPECT_EQ(a.RightIndent(), 1000);
}

}  // namespace
}  // namespace korvane::reporteditor
