// categorical_check_test.cpp: which predictor columns look categorical, and the questions.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/categorical_check.h"

#include "platform/dialogs/message_box.h"
#include "platform/runtime/missing_value.h"
#include "tests/launch/launch_fixture.h"

namespace dlg = korvane::platform::dialogs;
namespace ws = korvane::worksheet;
using namespace korvane::launch;
using korvane::platform::runtime::MissingValue;

namespace {

// Rows 1..n; row 0 holds 0 as in the data matrix.
std::vector<double> Column(int n, const std::function<double(int)>& value) {
    // One element more than the rows is allocated so that row r sits at index r; element 0 stays 0
    // and is no data.
    std::vector<double> c(static_cast<size_t>(n) + 1, 0.0);
    for (int r = 1; r <= n; ++r) c[static_cast<size_t>(r)] = value(r);
    return c;
}

// Repeats the codes 1 to distinct: with three codes, rows 1 to 4 hold 1, 2, 3 and 1 again.
std::vector<double> Cycle(int n, int distinct) {
    return Column(n, [distinct](int r) { return static_cast<double>(1 + (r - 1) % distinct); });
}

class CategoricalTest : public korvane::launch::testing::LaunchTest {};

TEST_F(CategoricalTest, SuspectColumns) {
    // A column is suspect when it holds only whole numbers with more than two distinct values but
    // fewer than a limit that depends on the row count. The cases sit on both sides of it: with
    // 100 rows 11 codes are suspect and 12 are not, with 10 rows 7 are and 8 are not. A single
    // fractional value clears the column, and a column shorter than the row count is read only as
    // far as it goes.
    const struct {
        const char* what;
        std::vector<double> column;
        int rows;
        bool suspect;
    } rows[] = {
        {"1,2,3 over 20 rows", Cycle(20, 3), 20, true},
        {"0 and 1", Column(20, [](int r) { return r % 2; }), 20, false},
        {"12 codes over 100 rows", Cycle(100, 12), 100, false},
        {"11 codes over 100 rows", Cycle(100, 11), 100, true},
        {"3 codes over 10 rows", Cycle(10, 3), 10, true},
        {"7 codes over 10 rows", Cycle(10, 7), 10, true},
        {"8 codes over 10 rows", Cycle(10, 8), 10, false},  // limit 8
        {"3 codes over 5 rows", Cycle(5, 3), 5, false},     // limit 3
        {"one 2.5", Column(20, [](int r) { return r == 17 ? 2.5 : (r % 3); }), 20, false},
        {"negative codes", Column(20, [](int r) { return -static_cast<double>(r % 4); }), 20, true},
        {"missing cells", Column(20, [](int r) { return r % 2 ? MissingValue : r % 3; }), 20, true},
        {"only missing", Column(20, [](int) { return MissingValue; }), 20, false},
        {"large whole codes", Column(20, [](int r) { return 1e10 * (r % 3 + 1); }), 20, true},
        {"column shorter than rows", Cycle(10, 3), 20, true},
    };
    for (const auto& r : rows) EXPECT_EQ(LooksCategorical(r.column, r.rows), r.suspect) << r.what;
    // The even rows hold 0, 1 and 2, so the count is 3; the missing cells in the odd rows add no
    // value of their own.
    EXPECT_EQ(
        DistinctWholeValueCount(Column(20, [](int r) { return r % 2 ? MissingValue : r % 3; }), 20),
        3);
    // A column without data counts 1, not 0, which is still too few to be suspect.
    EXPECT_EQ(DistinctWholeValueCount(Column(20, [](int) { return MissingValue; }), 20), 1);
}

TEST_F(CategoricalTest, AsksPerSuspectColumnUntilTheUserQuits) {
    dlg::ScopedScriptedMessages messages;
    // Columns 0, 2 and 3 hold 3, 4 and 5 codes and are suspect. Column 1 holds halves such as 0.5
    // and 1.5, so it passes without a question and its record needs no title.
    const std::vector<std::vector<double>> matrix = {
        Cycle(20, 3), Column(20, [](int r) { return r * 0.5; }), Cycle(20, 4), Cycle(20, 5)};
    std::vector<ws::ColumnRecord> records(4);
    records[0].Title = "Treatment";
    records[2].Title = "Centre";
    records[3].Title = "Stage";

    bool proceed = false;
    // The question is whether to quit, so No goes on to the next column and Yes ends the scan with
    // proceed false. Here Treatment gets No and Centre gets Yes.
    messages->Queue(dlg::kResultNo);
    messages->Queue(dlg::kResultYes);
    CheckCategoricalPredictors(matrix, records, 0, 3, 20, proceed);
    EXPECT_FALSE(proceed);
    ASSERT_EQ(messages->Shown().size(), 2u);  // column 3 never scanned
    const dlg::MessageRequest& q = messages->Shown()[1];
    EXPECT_EQ(q.style, 16436);
    EXPECT_EQ(q.caption, "Regression Predictor Scan");
    EXPECT_EQ(q.helpContext, 140766);
    EXPECT_EQ(q.prompt,
              "The variable named 'Centre' seems to contain categorical data.\r\n\r\n"
              "If you want to use categorical data containing more than two categories,\r\n"
              "then please use the 'Data_Dummy Variables' menu item to convert this variable\r\n"
              "to dummy variables before running the regression again.\r\n\r\n"
              "Do you want to quit this regression and sort out your data?");
    EXPECT_EQ(dlg::ScreenPointer(), 0);  // the question leaves the normal pointer

    messages->ClearShown();
    // Three answers are enough for four columns, because column 1 is not asked about.
    messages->Queue(dlg::kResultNo);
    messages->Queue(dlg::kResultNo);
    messages->Queue(dlg::kResultNo);
    CheckCategoricalPredictors(matrix, records, 0, 3, 20, proceed);
    // The flag was false from the first scan, so the function sets it itself when the scan runs to
    // its end.
    EXPECT_TRUE(proceed);
    EXPECT_EQ(messages->Shown().size(), 3u);
    EXPECT_EQ(dlg::ScreenPointer(), 11);  // busy again after each No

    // From column 1 on, column 0 and its record are never looked at.
    messages->ClearShown();
    messages->Queue(dlg::kResultYes);
    CheckCategoricalPredictors(matrix, records, 1, 3, 20, proceed);
    EXPECT_FALSE(proceed);
    ASSERT_EQ(messages->Shown().size(), 1u);
    // Records are looked up by the column's own number and not by its distance from the start:
    // column 2 is still 'Centre' in a scan that begins at column 1.
    EXPECT_TRUE(messages->Shown()[0].prompt.contains("'Centre'"));
}

}  // namespace
