// pairwise_test.cpp: pairwise differences, means and slopes, the Theil median slope with its
// Kendall interval, and the Pairwise items run from the Data menu.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/tail_areas.h"
#include "tests/support/test_values.h"
#include "tests/worksheet/tools/data_tools_fixture.h"
#include "worksheet/tools/pairwise_computation.h"

namespace korvane::worksheet::tools::testing {
namespace {

using korvane::testing::M;

TEST(PairwiseComputation, DifferencesMeansSlopesAndCounts) {
    EXPECT_EQ(PairwiseDifferences({0, 10, 20}, {0, 1, 2, 3}),
              (std::vector<double>{0, 9, 8, 7, 19, 18, 17}));
    EXPECT_EQ(PairwiseMeans({0, 1, 3, 8}), (std::vector<double>{0, 1, 2, 4.5, 3, 5.5, 8}));
    // The pair with x = 2 twice gives no slope.
    EXPECT_EQ(PairwiseSlopes({0, 1, 2, 2, 4}, {0, 2, 4, 5, 8}),
              (std::vector<double>{0, 2, 3, 2, 2, 1.5}));
    EXPECT_EQ(PairwiseCount(2, 0, 357), 63903);
    EXPECT_EQ(PairwiseCount(2, 0, 358), 64261);
    EXPECT_EQ(PairwiseCount(3, 0, 359), 64261);
    EXPECT_EQ(PairwiseCount(2, 0, 50000), 1250025000);  // no overflow
}

TEST(PairwiseComputation, TheilMedianSlopeAndInterval) {
    // x = 1..6, y = 1.2, 1.9, 3.2, 3.8, 5.3, 5.9: R 4.x, median of the 15 pairwise slopes = 1;
    // sorted, slope 2 is 0.60000000000000053, slope 13 is 1.1333333333333333 and slope 14 is
    // 1.3000000000000003.
    const std::vector<double> slopes =
        PairwiseSlopes({0, 1, 2, 3, 4, 5, 6}, {0, 1.2, 1.9, 3.2, 3.8, 5.3, 5.9});
    ASSERT_EQ(slopes.size(), 16u);
    // Kendall's S for 6 points, upper tail 0.025: P(S >= 11) = 0.028 (Hollander and Wolfe,
    // Nonparametric Statistical Methods, table A.30), so C = 11 and the interval runs from
    // slope (15 - 11)/2 = 2 to slope (15 + 11)/2 + 1 = 14.
    double p = 0;
    int32_t s = 0, fault = 0;
    numeric::KendallCriticalTau(0.025, p, s, 6, fault);
    EXPECT_EQ(s, 11);
    EXPECT_EQ(fault, 0);
    const MedianSlope m = MedianWithInterval(slopes, s);
    EXPECT_NEAR(m.median, 1, 1e-15);
    EXPECT_NEAR(m.lower, 0.6, 1e-15);
    EXPECT_NEAR(m.upper, 1.3000000000000003, 1e-15);
    // Ranks outside the slopes have no limit.
    const MedianSlope few = MedianWithInterval({0, 2, 1}, 5);
    EXPECT_EQ(few.median, 1.5);
    EXPECT_EQ(few.lower, M);
    EXPECT_EQ(few.upper, M);
}

TEST_F(DataToolsTest, PairwiseItemsWriteTheirColumn) {
    struct Case {
        const char* item;
        std::vector<std::vector<const char*>> columns;  // Y in A, X in B
        std::vector<int32_t> answers;
        QStringList written;  // column C from row 1
    };
    const Case cases[] = {
        {"M_Pairwise_1",
         {{"Y", "1", "2", "3"}, {"X", "10", "20"}},
         {},
         {"Differences (X - Y)", "9", "8", "7", "19", "18", "17"}},
        {"M_Pairwise_2",
         {{"Y", "1", "3", "8"}},
         {},
         {"Means within Y", "1", "2", "4.5", "3", "5.5", "8"}},
        {"M_Pairwise_3",
         {{"Y", "2", "4", "5", "8"}, {"X", "1", "2", "2", "4"}},
         {7},
         {"Slopes(X, Y)", "2", "3", "2", "2", "1.5", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Book(c.columns);
        const QStringList before = Snapshot();
        Select(1, 1, int32_t(c.columns[0].size()), 1);
        if (c.columns.size() > 1) Select(1, 2, int32_t(c.columns[1].size()), 2);
        for (int32_t a : c.answers) messages->Queue(a);
        outputChooser->answers = {form_->Caption() + QStringLiteral(" Sheet1")};
        Trigger(c.item);
        const int32_t column = int32_t(c.columns.size()) + 1;
        EXPECT_EQ(ColumnEntries(column, 1, int32_t(c.written.size())), c.written);
        Undo();
        EXPECT_EQ(Snapshot(), before);
    }
}

// The destination list highlights the sheet of the book the command came from: the first
// time, and after results went to another book.
TEST_F(DataToolsTest, OutputListHighlightsTheCommandsBook) {
    std::vector<WorksheetForm*> books;
    for (int i = 0; i < 3; ++i) {
        Book({{"Y", "1", "2", "3"}});
        books.push_back(form_);
    }
    const auto run = [&](WorksheetForm* from, const QString& answer) {
        from->Activate();
        form_ = from;
        Select(1, 1, 4, 1);
        outputChooser->answers = {answer};
        Trigger("M_Pairwise_2");
        if (outputChooser->shown.empty()) return QStringLiteral("no list shown");
        const std::vector<QString>& list = outputChooser->shown.back();
        const int highlighted = outputChooser->preselections.back();
        if (highlighted < 0 || size_t(highlighted) >= list.size())
            return QStringLiteral("no entry highlighted");
        return list[size_t(highlighted)];
    };
    EXPECT_EQ(run(books[1], QStringLiteral("Book 3 Sheet1")), QStringLiteral("Book 2 Sheet1"));
    EXPECT_EQ(books[2]->book().entry(1, 2), QStringLiteral("Means within Y"));
    EXPECT_EQ(run(books[0], QString()), QStringLiteral("Book 1 Sheet1"));
    // Results last went to Book 3: from there its sheet stays highlighted.
    EXPECT_EQ(run(books[2], QString()), QStringLiteral("Book 3 Sheet1"));
}

// The title's interval from slope 12 to slope 34 of 45, on points whose slopes 33 and 34
// differ (R 4.2: s[12] = -0.0682927, s[33] = 0.9374233, s[34] = 0.9593985, median 0.5306818).
TEST_F(DataToolsTest, MedianSlopeTitleTakesTheUpperLimitAfterM2) {
    Book({{"Y", "2.6", "4.97", "11.03", "1.1", "-0.97", "13.79", "1.31", "1.03", "14.31", "-0.45"},
          {"X", "5.5", "0", "10.2", "0.3", "1.3", "19.1", "1.7", "5.8", "17.6", "2.5"}});
    Select(1, 1, 11, 1);
    Select(1, 2, 11, 2);
    messages->Queue(platform::dialogs::kResultYes);
    outputChooser->answers = {form_->Caption() + QStringLiteral(" Sheet1")};
    Trigger("M_Pairwise_3");
    const QString title = form_->book().entry(1, 3);
    EXPECT_TRUE(title.endsWith(QStringLiteral("% CI)= 0.530682 (-0.0682927 to 0.959398)]")))
        << title.toStdString();
}

// The median slope in the title. When a limit's rank falls outside the slopes both limits are
// "*" and a message says why: with 5 points at 95 % Kendall's critical S is 8 (exact
// P(S >= 8) = 0.0417, P(S >= 10) = 0.0083, n = 5), and with x = 1, 2, 2, 3, 4 there are 9
// slopes, so the lower rank is (9 - 8) / 2 = 0 while the upper, 9, is a slope.
TEST_F(DataToolsTest, MedianSlopeIntervalOutOfReach) {
    struct Case {
        std::vector<std::vector<const char*>> columns;
        const char* titleEnd;
    };
    const Case cases[] = {
        {{{"Y", "2", "4", "5", "8"}, {"X", "1", "2", "2", "4"}}, "% CI)= 2 (* to *)]"},
        // Slopes by hand: 1, 2, 2, 1, 3, 1, 2, 0.5, -1; median 1.
        {{{"Y", "1", "2", "3", "5", "4"}, {"X", "1", "2", "2", "3", "4"}}, "% CI)= 1 (* to *)]"},
    };
    for (const Case& c : cases) {
        Book(c.columns);
        const int32_t rows = int32_t(c.columns[0].size());
        Select(1, 1, rows, 1);
        Select(1, 2, rows, 2);
        messages->ClearShown();
        messages->Queue(platform::dialogs::kResultYes);
        outputChooser->answers = {form_->Caption() + QStringLiteral(" Sheet1")};
        Trigger("M_Pairwise_3");
        const QString title = form_->book().entry(1, 3);
        EXPECT_TRUE(title.startsWith("Slopes(X, Y) [Median slope (")) << title.toStdString();
        EXPECT_TRUE(title.endsWith(QString::fromLatin1(c.titleEnd))) << title.toStdString();
        ASSERT_FALSE(messages->Shown().empty());
        EXPECT_EQ(messages->Shown().back().prompt,
                  QStringLiteral("There are too few slopes for the confidence interval at this "
                                 "level: its limits are shown as *."));
    }
}

}  // namespace
}  // namespace korvane::worksheet::tools::testing
