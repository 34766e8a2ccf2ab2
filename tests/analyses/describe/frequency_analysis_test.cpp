// frequency_analysis_test.cpp: frequency tables (ordering, missing category, percentages)
// and the frequency analysis run end to end from the menu routine into a report.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/describe/describe_routines.h"
#include "analyses/describe/frequency_analysis_computation.h"
#include "analyses/describe/frequency_analysis_window.h"
#include "report/template_checker.h"
#include "tests/analyses/frame/analysis_test_support.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::describe {
namespace {

using analyses::testing::AnalysisTest;

// Builds a column record by hand, so the table tests need no worksheet. Both vectors get a filler
// element at index 0, which puts the first category at index 1. `n` is stored as given and not
// derived, so callers keep it equal to the sum of the counts, as in 4 = 1 + 2 + 1.
worksheet::ColumnRecord Record(const QString& title, int32_t n, std::vector<QString> labels,
                               std::vector<int32_t> counts) {
    worksheet::ColumnRecord r;
    r.Title = title;
    r.N = n;
    // Taken before the filler goes in; afterwards the size would be one too high.
    r.CategoryCount = int32_t(labels.size());
    labels.insert(labels.begin(), QString());
    counts.insert(counts.begin(), 0);
    r.CategoryLabels = std::move(labels);
    r.CategoryCounts = std::move(counts);
    return r;
}

// Collects the labels in row order, so that a single comparison checks both the sorting and the
// number of rows.
std::vector<QString> Labels(const FrequencyTable& t) {
    std::vector<QString> out;
    for (const auto& r : t.rows) out.push_back(r.label);
    return out;
}

TEST(FrequencyTable, OrderAndPercentages) {
    // The values 10, 9, 9, 2: numeric order, not text order.
    const FrequencyTable t = ComputeFrequencyTable(Record("X", 4, {"10", "9", "2"}, {1, 2, 1}));
    EXPECT_EQ(Labels(t), (std::vector<QString>{"2", "9", "10"}));
    ASSERT_EQ(t.rows.size(), 3u);
    // Quarters are exact in binary, so these percentages can be compared with EXPECT_EQ; the
    // thirds further down need a tolerance.
    const double percent[] = {25, 50, 25}, cumulative[] = {25, 75, 100};
    const int32_t counts[] = {1, 2, 1}, running[] = {1, 3, 4};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(t.rows[i].count, counts[i]);
        EXPECT_EQ(t.rows[i].percent, percent[i]);
        EXPECT_EQ(t.rows[i].cumulative, running[i]);
        EXPECT_EQ(t.rows[i].cumulativePercent, cumulative[i]);
    }
    EXPECT_EQ(t.validTotal, 4);
}

TEST(FrequencyTable, MixedLabelsByThePairwiseRule) {
    // Numbers against numbers by value, anything else as text without regard to case; equal
    // labels keep their order.
    EXPECT_TRUE(FrequencyLabelAfter("10", "9"));
    EXPECT_TRUE(FrequencyLabelAfter("b", "A"));
    EXPECT_FALSE(FrequencyLabelAfter("a", "A"));
    // "10a" is not a number, so the pair is compared as text and '9' follows '1', although 9 is
    // less than 10.
    EXPECT_TRUE(FrequencyLabelAfter("9", "10a"));
    // "A" precedes "a" in the input and must still do so in the result, since the two compare as
    // equal.
    const FrequencyTable t =
        ComputeFrequencyTable(Record("X", 6, {"b", "10", "A", "9", "a"}, {1, 1, 1, 1, 2}));
    EXPECT_EQ(Labels(t), (std::vector<QString>{"9", "10", "A", "a", "b"}));
}

TEST(FrequencyTable, MissingCategoryIsListedWithoutPercentages) {
    const FrequencyTable t =
        ComputeFrequencyTable(Record("X", 5, {"1", "* (MISSING)", "2"}, {2, 2, 1}));
    // The two missing cells leave the base: 5 - 2 = 3, so label "1" gets 2/3 of 100 and the
    // running count ends at 3, not 5.
    EXPECT_EQ(t.validTotal, 3);
    ASSERT_EQ(t.rows.size(), 3u);
    // "*" sorts before the digits as text.
    EXPECT_TRUE(t.rows[0].missing);
    EXPECT_EQ(t.rows[0].count, 2);
    EXPECT_NEAR(t.rows[1].percent, 200.0 / 3, 1e-13);
    EXPECT_EQ(t.rows[2].cumulative, 3);
    EXPECT_EQ(t.rows[2].cumulativePercent, 100);
}

using FrequencyAnalysis = AnalysisTest;

TEST_F(FrequencyAnalysis, ReportFromTheMenuRoutine) {
    // Must come before the lookup by name below and the call through the menu.
    RegisterFrameRoutines();
    ASSERT_TRUE(worksheet::IsMenuRoutineRegistered("RunFrequencyAnalysis"));
    // The empty Grade cell becomes the missing category, leaving three valid values: A is 1/3 and
    // b is 2/3.
    NewBook({{"Score", {"10", "9", "9", "2"}}, {"Grade", {"b", "", "A", "b"}}});
    Select(Columns({1, 2}, 5));
    report::TemplateChecker check;
    worksheet::CallMenuRoutine("RunFrequencyAnalysis", worksheet::MenuCall{140780, 0});
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    EXPECT_EQ(SelectionPrompts(),
              (std::vector<QString>{"Select data for FREQUENCY ANALYSIS (Min 1: Max 200)"}));
    EXPECT_TRUE(MessagePrompts().empty());
    ASSERT_EQ(OpenReports(), 1);
    const QString text = ReportText();
    // One block per column in selection order, each with its own running count from 0.
    ExpectTextHolds(text, {"Score", "Cells read: 4", "2\t1\t25\t1\t25", "9\t2\t50\t3\t75",
                           "10\t1\t25\t4\t100", "Grade", "* (missing)\t1\tna\tna\tna",
                           "A\t1\t33.333333\t1\t33.333333", "b\t2\t66.666667\t3\t100"});
    // Pins the order of the blocks: the last Score row stands before the Grade heading.
    EXPECT_LT(text.indexOf("10\t1\t25\t4\t100"), text.indexOf("Grade"));
    EXPECT_EQ(Report()->Out->property("HelpContextID").toInt(), 140780);
}

// Group x holds rows 1, 2 and 4 with doses 1, empty and 1. Three cells are read, but the
// percentage is 2 of 2 listed values, 100, and not 2 of 3.
TEST_F(FrequencyAnalysis, GroupedPercentagesAreOfTheListedValues) {
    // The grouped selection keeps an empty data cell in its group's rows without listing it.
    NewBook({{"Arm", {"x", "x", "y", "x"}}, {"Dose", {"1", "", "2", "1"}}});
    worksheetHost.SetUseGroupID(true);
    // The selections answer the prompts in order, group identifiers first and then data.
    Select(Columns({1}, 5));
    Select(Columns({2}, 5));
    report::TemplateChecker check;
    RunFrequencyAnalysis(140780);
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    EXPECT_EQ(
        SelectionPrompts(),
        (std::vector<QString>{"Select GROUP IDENTIFIERS for FREQUENCY ANALYSIS (Min 1: Max 20)",
                              "Select DATA for FREQUENCY ANALYSIS (1 column)"}));
    const QString text = ReportText();
    EXPECT_TRUE(text.contains("Dose_Arm_x")) << text.toStdString();
    EXPECT_TRUE(text.contains("Cells read: 3"));
    EXPECT_TRUE(text.contains("1\t2\t100\t2\t100")) << text.toStdString();
    // Group y has the single dose 2, and its running count starts afresh at 1.
    EXPECT_TRUE(text.contains("2\t1\t100\t1\t100"));
}

TEST(FrequencyAnalysisTemplate, FileIsWellFormed) {
    // Checks the template on disk without running an analysis; the directory macro must expand to
    // a string literal to join with the path.
    const QStringList problems =
        report::TemplateFileProblems(QStringLiteral(KORVANE_TEST_SOURCE_DIR "/templates/freq.rtf"));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

}  // namespace
}  // namespace korvane::analyses::describe
