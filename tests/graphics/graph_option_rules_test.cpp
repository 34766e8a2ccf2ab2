// graph_option_rules_test.cpp: typed numbers, the scale preview, series style interlocks and
// swatches, the control chart's write-back and the box-and-whisker gates.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/graph_option_rules.h"

#include <gtest/gtest.h>

#include "platform/runtime/input_parsing.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/regional_symbols.h"
#include "report/report_numbers.h"
#include "tests/support/test_values.h"

namespace korvane::graphics {
namespace {

using korvane::testing::M;

// Exercises the rules that turn typed option texts and menu choices into graph settings, by
// calling them directly with no dialog. Some tests check a returned value, while others pass a
// style or a set of chart values that the rule changes in place. The scale preview also writes to
// the shared state behind Graph(), so that state is reset before and after each test. The decimal
// symbol is set first because the typed numbers depend on it.
class GraphOptionRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The texts below are typed with a point, so the symbol is fixed here and not left to the
        // regional setting.
        platform::runtime::SetDecimalSymbol(QStringLiteral("."));
        ResetGraphState();
    }
    void TearDown() override { ResetGraphState(); }
};

TEST_F(GraphOptionRulesTest, TypedNumbers) {
    // A text must be a number as a whole: "1.5x" gives 0, not 1.5, though blanks around a number
    // are accepted. The last entry is rounded, not cut: the decimals after ...01234 begin with 5,
    // so it ends in ...01235.
    const std::pair<const char*, double> numbers[] = {
        {"1.5", 1.5},
        {" -2 ", -2},
        {"1e3", 1000},
        {"", 0},
        {"abc", 0},
        {"1.5x", 0},
        {"0.123456789012345678", 0.12345678901235}};  // 14 decimals
    for (const auto& [text, value] : numbers)
        EXPECT_EQ(platform::runtime::ParseNumberInput(text), value) << text;
    // Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. 1e20 does not fit 32 bits
    // and gives 0 instead of the nearest limit.
    const std::pair<const char*, int32_t> wholes[] = {{"2.5", 2}, {"3.5", 4},  {"40", 40},
                                                      {"x", 0},   {"1e20", 0}, {"-7", -7}};
    for (const auto& [text, value] : wholes)
        EXPECT_EQ(platform::runtime::ParseLongInput(text), value) << text;
}

TEST_F(GraphOptionRulesTest, ScalePreviewOfTypedLimits) {
    // 0 to 1: 20 intervals of 0.05, every fifth labelled, format "0.00".
    EXPECT_EQ(ScalePreviewLabels("0", "1"), (QStringList{"0.00", "0.25", "0.50", "0.75", "1.00"}));
    // The preview leaves its label step in the shared graph state: 20 intervals with a label every
    // 5 make 4 steps, hence five labels.
    EXPECT_EQ(Graph().LabelEvery, 5);
    // Limits that OK refuses show no scale: not numbers, an empty box, the upper limit not
    // above the lower.
    for (const auto& [lower, upper] :
         {std::pair{"x", ""}, {"0", ""}, {"", "1"}, {"1", "0"}, {"5", "5"}, {"0", "abc"}})
        EXPECT_TRUE(ScalePreviewLabels(lower, upper).isEmpty()) << lower << " to " << upper;
}

TEST_F(GraphOptionRulesTest, SwatchesFindTheSeriesColour) {
    const int32_t face = 0xF0F0F0;
    EXPECT_EQ(FindSwatch(255, face), 1);
    // Colours keep red in the lowest byte: 8421376 is 0x808000, which is blue 128, green 128 and
    // red 0.
    EXPECT_EQ(FindSwatch(8421376, face), 15);  // teal
    EXPECT_EQ(FindSwatch(0, face), 7);         // black
    EXPECT_EQ(FindSwatch(face, face), 0);      // the button face swatch
    EXPECT_EQ(FindSwatch(123456, face), kOtherSwatch);
    EXPECT_EQ(SwatchColour(3, face), 16711680);
    EXPECT_EQ(SwatchColour(0, face), face);
}

TEST_F(GraphOptionRulesTest, WidthAndPenStyleInterlock) {
    // The third and fourth values are Width 1 and Style 2.
    SeriesStyle s{0, 0, 1, 2, 0};  // dotted
    ChooseSeriesWidth(s, 3);
    EXPECT_EQ(s.Width, 3);
    EXPECT_EQ(s.Style, 0);  // a wide line is solid
    ChooseSeriesPenStyle(s, 2);
    EXPECT_EQ(s.Style, 2);
    EXPECT_EQ(s.Width, 1);  // a dotted line is thin
    ChooseSeriesWidth(s, 1);
    EXPECT_EQ(s.Style, 2);  // width 1 keeps the dots
    // Set directly, past the interlock, so that a wide line with style 2 exists. Choosing solid
    // must then leave the width at 4.
    s.Width = 4;
    ChooseSeriesPenStyle(s, 0);
    EXPECT_EQ(s.Width, 4);  // solid keeps the width
}

TEST_F(GraphOptionRulesTest, ControlChartKList) {
    // The list counts down from the given number to 3, so anything below 3 leaves it empty.
    EXPECT_EQ(ControlChartKEntries(5), (QStringList{"5", "4", "3"}));
    EXPECT_EQ(ControlChartKEntries(3), QStringList{"3"});
    EXPECT_TRUE(ControlChartKEntries(2).isEmpty());
}

TEST_F(GraphOptionRulesTest, ControlChartWriteBack) {
    // k 50, mean 10 and SD 2 differ from the typed 40, 12.5 and 3, which shows whether each was
    // kept or replaced.
    const ControlChartValues start{50, 10, 2, 1, 2, 3, 4};
    ControlChartEntries e;
    e.mean = "12.5";
    e.sd = "3";
    e.lowerWarning = "1";
    e.upperWarning = "9";
    e.lowerControl = "0";
    e.upperControl = "abc";
    e.kText = "40";

    struct Row {
        const char* name;
        bool limits;
        bool meanSd;
        QString kText;
        bool manual1, manual2;
        ControlChartValues want;
    };
    // Manual2 follows the user limits, and Manual1 is set for a typed mean and SD only when the
    // limits are off. Without user limits all four limits become missing. The k text counts only
    // when neither choice is on, and a text such as "2" or "many" leaves k at 50.
    const Row rows[] = {
        // Limits win; mean and SD stay; a limit that is no number reads 0.
        {"limits", true, true, "40", false, true, {50, 10, 2, 1, 9, 0, 0}},
        {"mean and SD", false, true, "40", true, false, {50, 12.5, 3, M, M, M, M}},
        {"first 40", false, false, "40", false, false, {40, 10, 2, M, M, M, M}},
        {"k 2 kept", false, false, "2", false, false, {50, 10, 2, M, M, M, M}},
        {"k text kept", false, false, "many", false, false, {50, 10, 2, M, M, M, M}},
    };
    for (const Row& r : rows) {
        ControlChartValues v = start;
        GraphOptions o;
        // Both flags start as the opposite of what is expected, so a call that left either one
        // alone would fail.
        o.Manual1 = !r.manual1;
        o.Manual2 = !r.manual2;
        e.userLimits = r.limits;
        e.userMeanSd = r.meanSd;
        e.kText = r.kText;
        ApplyControlChartEntries(e, v, o);
        EXPECT_EQ(o.Manual1, r.manual1) << r.name;
        EXPECT_EQ(o.Manual2, r.manual2) << r.name;
        EXPECT_EQ(v.k, r.want.k) << r.name;
        EXPECT_EQ(v.mean, r.want.mean) << r.name;
        EXPECT_EQ(v.sd, r.want.sd) << r.name;
        EXPECT_EQ(v.lowerWarning, r.want.lowerWarning) << r.name;
        EXPECT_EQ(v.upperWarning, r.want.upperWarning) << r.name;
        EXPECT_EQ(v.lowerControl, r.want.lowerControl) << r.name;
        EXPECT_EQ(v.upperControl, r.want.upperControl) << r.name;
    }
}

TEST_F(GraphOptionRulesTest, BoxWhiskerGatesAndRangeMessage) {
    // An empty or unreadable gate is missing, not 0, because a typed zero is a real gate.
    EXPECT_EQ(ReadGateText(""), M);
    EXPECT_EQ(ReadGateText("  "), M);
    EXPECT_EQ(ReadGateText("low"), M);
    EXPECT_EQ(ReadGateText("3.5"), 3.5);
    EXPECT_EQ(ReadGateText("-0"), 0);
    // Six places are an upper bound here: 1.5 and 20 appear without trailing zeros.
    report::SetDecimalPlaces(6);
    EXPECT_EQ(BoxWhiskerRangeMessage(1.5, 20),
              "Leave these boxes blank if you want the whiskers to represent the range, which "
              "is 1.5 to 20.");
}

}  // namespace
}  // namespace korvane::graphics
