// woolf_test.cpp: Woolf's test against metafor and the inverse-variance formulas in R, its
// summaries' conditions, and the worksheet command end to end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/tables/tables_routines.h"
#include "analyses/tables/woolf_test_computation.h"
#include "report/template_checker.h"
#include "services/settings.h"
#include "tests/analyses/frame/analysis_test_support.h"
#include "tests/support/test_values.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::tables {
namespace {

using korvane::testing::kZ95;

TEST(Woolf, PooledLogOddsRatiosAgainstR) {
    // R 4.2, metafor 4.x: rma(ai, bi, ci, di, measure = "OR", method = "FE", add = 0) of the
    // tables 12 8 / 5 15, 7 10 / 3 14, 9 6 / 4 11: estimate 1.3834419511152, se
    // 0.435784361520213, zval^2 10.0780985208023, QE 0.0940272838551549. With 0.5 added to
    // every cell, for the log odds ratios and their variances alike, the inverse-variance
    // formulas coded in R (L = log((a+.5)(d+.5)/((b+.5)(c+.5))), v = sum(1/(cells+.5)),
    // M = sum(L/v)/sum(1/v), Q = sum(L^2/v) - sum(L/v)^2/sum(1/v)): 1.28894829189033,
    // se 0.417882005086589, Q 0.112562477777274. chisq.test of the first table:
    // 5.01278772378517, with Yates' correction 3.68286445012788.
    const WoolfResult r = ComputeWoolfTest({{12, 8, 5, 15}, {7, 10, 3, 14}, {9, 6, 4, 11}}, kZ95);
    ASSERT_EQ(r.fault, 0);
    ASSERT_TRUE(r.showUncorrected);
    ASSERT_TRUE(r.showCorrected);
    EXPECT_NEAR(r.uncorrected.mean, 1.3834419511152, 1e-12);
    EXPECT_NEAR(r.uncorrected.se, 0.435784361520213, 1e-12);
    EXPECT_NEAR(r.uncorrected.chi2, 10.0780985208023, 1e-10);
    EXPECT_NEAR(r.uncorrected.Q, 0.0940272838551549, 1e-12);
    EXPECT_EQ(r.uncorrected.df, 2);
    EXPECT_NEAR(r.corrected.mean, 1.28894829189033, 1e-12);
    EXPECT_NEAR(r.corrected.se, 0.417882005086589, 1e-12);
    EXPECT_NEAR(r.corrected.Q, 0.112562477777274, 1e-12);
    EXPECT_NEAR(r.tables[0].chi2, 5.01278772378517, 1e-12);
    EXPECT_NEAR(r.tables[0].yatesChi2, 3.68286445012788, 1e-12);
    EXPECT_FALSE(r.tables[0].smallExpected);  // smallest expected 8.5
}

TEST(Woolf, CorrectedEstimateAddsAHalfToTheVarianceToo) {
    // R 4.2, the formulas above with 0.5 added to every cell of 10 20 / 15 25 and 8 12 / 6 18:
    // M 0.14412550893507, variance 0.15379589160043, chi-square 0.13506318087976,
    // Q 1.05835519668144 (with the counts plus 1 in the variances: 0.147428 and 1.109803).
    const WoolfResult r = ComputeWoolfTest({{10, 20, 15, 25}, {8, 12, 6, 18}}, kZ95);
    ASSERT_EQ(r.fault, 0);
    ASSERT_TRUE(r.showCorrected);
    EXPECT_NEAR(r.corrected.mean, 0.14412550893507, 1e-12);
    EXPECT_NEAR(r.corrected.variance, 0.15379589160043, 1e-12);
    EXPECT_NEAR(r.corrected.chi2, 0.13506318087976, 1e-12);
    EXPECT_NEAR(r.corrected.Q, 1.05835519668144, 1e-12);
    // Each table's own corrected variance: 1/10.5 + 1/20.5 + 1/15.5 + 1/25.5 (hand computation).
    EXPECT_NEAR(r.tables[0].corrected.variance, 1 / 10.5 + 1 / 20.5 + 1 / 15.5 + 1 / 25.5, 1e-15);
}

TEST(Woolf, HeterogeneityOfNearlyEqualOddsRatiosKeepsItsDigits) {
    // R 4.2, the inverse-variance formulas as in PooledLogOddsRatiosAgainstR but with
    // Q = sum(w (L - M)^2): the tables 4000 1000 / 1000 4000, 4010 1000 / 1000 3990 and
    // 3990 1005 / 998 4007 give M 2.77133898095534, Q 0.00372696282133175 (with 0.5 added,
    // 2.77058974330815 and 0.00372539497090322). sum(w L^2) - sum(w L)^2 / W cancels to four
    // orders below its terms there; proportional tables, of one odds ratio, have Q exactly 0.
    const WoolfResult r = ComputeWoolfTest(
        {{4000, 1000, 1000, 4000}, {4010, 1000, 1000, 3990}, {3990, 1005, 998, 4007}}, kZ95);
    ASSERT_EQ(r.fault, 0);
    EXPECT_NEAR(r.uncorrected.mean, 2.77133898095534, 1e-12);
    EXPECT_NEAR(r.uncorrected.Q, 0.00372696282133175, 1e-15);
    EXPECT_NEAR(r.corrected.mean, 2.77058974330815, 1e-12);
    EXPECT_NEAR(r.corrected.Q, 0.00372539497090322, 1e-15);
    const WoolfResult same = ComputeWoolfTest(
        {{400, 100, 100, 400}, {800, 200, 200, 800}, {1200, 300, 300, 1200}}, kZ95);
    EXPECT_EQ(same.uncorrected.Q, 0.0);
    EXPECT_DOUBLE_EQ(same.uncorrected.qP, 1.0);
}

TEST(Woolf, SummariesAndFaults) {
    struct Case {
        const char* name;
        TableSeries2x2 tables;
        bool uncorrected, corrected;
        int32_t fault;
    };
    const Case cases[] = {
        {"one table", {{10, 20, 30, 40}}, false, false, 0},
        {"a zero cell", {{12, 8, 5, 15}, {7, 0, 3, 14}, {9, 6, 4, 11}}, false, true, 0},
        {"an empty row", {{12, 8, 5, 15}, {0, 0, 3, 14}}, false, false, kWoolfEmptyRow},
        // A zero column total leaves the table's chi-square undefined.
        {"a zero column", {{12, 8, 5, 15}, {0, 4, 0, 14}}, false, true, kWoolfUndefined},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WoolfResult r = ComputeWoolfTest(c.tables, kZ95);
        EXPECT_EQ(r.fault, c.fault);
        if (c.fault == kWoolfEmptyRow) continue;
        EXPECT_EQ(r.showUncorrected, c.uncorrected);
        EXPECT_EQ(r.showCorrected, c.corrected);
    }
    // 10 20 / 30 40: 100 a / R1, 100 c / R2, 100 C1 / N; odds ratio 2/3, log -0.405465, variance
    // 1/10 + 1/20 + 1/30 + 1/40 (hand computation).
    const WoolfTable t = ComputeWoolfTest({{10, 20, 30, 40}}, kZ95).tables[0];
    EXPECT_NEAR(t.pcA, 100.0 / 3, 1e-12);
    EXPECT_NEAR(t.pcC, 300.0 / 7, 1e-12);
    EXPECT_NEAR(t.pcT, 40, 1e-12);
    EXPECT_NEAR(t.raw.odds, 2.0 / 3, 1e-14);
    EXPECT_NEAR(t.raw.variance, 0.208333333333333, 1e-14);
    EXPECT_NEAR(t.raw.weight, 4.8, 1e-13);
}

using WoolfWorksheetTest = analyses::testing::AnalysisTest;

TEST_F(WoolfWorksheetTest, ReportAgreesWithR) {
    RegisterTablesRoutines();
    services::Settings().DefaultConfidence = 95;
    NewBook({{"Exp size", {"20", "17", "15"}},
             {"Exp events", {"12", "7", "9"}},
             {"Ctrl size", {"20", "17", "15"}},
             {"Ctrl events", {"5", "3", "4"}}});
    for (int32_t c = 1; c <= 4; ++c) Select(Columns({c}, 4));
    ChooseReport("New Report");
    AnswerMessage(platform::dialogs::kResultYes);  // intermediate calculations
    report::TemplateChecker check;
    worksheet::CallMenuRoutine("RunWoolfTestFromWorksheet", worksheet::MenuCall{1308, 0});
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    const QString text = ReportText();
    // R 4.2, metafor 4.x, as above: exp(1.3834419511152) = 3.98860687; 95% limits
    // 1.69777793245833 to 9.37047327631859.
    ExpectTextHolds(text, {"Table 3", "Chi-square = 5.012788", "Number of tables = 3",
                           "Pooled log odds ratio = 1.383442, odds ratio = 3.988607",
                           "for the odds ratio = 1.697778 to 9.370473",
                           "Chi-square for heterogeneity = 0.0940273 (DF = 2)",
                           // With 0.5 added, as in PooledLogOddsRatiosAgainstR.
                           "Pooled log odds ratio = 1.288948", "Variance = 0.174625"});
    EXPECT_EQ(Report()->Out->property("HelpContextID").toInt(), 1308);
}

// Counts no table can hold are refused naming the cell, what it holds and the rule, before
// any further question and with no report.
TEST_F(WoolfWorksheetTest, RefusalsNameTheCellAndTheRule) {
    RegisterTablesRoutines();
    services::Settings().DefaultConfidence = 95;
    const struct {
        std::vector<QString> expSize, expEvents, ctrlSize, ctrlEvents;
        const char* reason;
    } cases[] = {
        // An outcome of 12 in a subgroup of 10.
        {{"20", "10"},
         {"5", "12"},
         {"20", "10"},
         {"3", "2"},
         "The cell B3 holds \"12\" where the cell A3 holds \"10\": the experimental subjects "
         "with the outcome can be no more than their subgroup's size."},
        {{"20", "10"},
         {"5", "2"},
         {"20", "-3"},
         {"3", "2"},
         "The cell C3 holds \"-3\": a subgroup size must be above 0."},
        {{"20", "10"},
         {"5", "2"},
         {"20", "10"},
         {"-1", "2"},
         "The cell D2 holds \"-1\": a number of control subjects with the outcome must be 0 or "
         "more."},
        // A control subgroup of no one leaves its table without a second row.
        {{"20", "10"},
         {"5", "2"},
         {"20", "0"},
         {"3", "0"},
         "The cell C3 holds \"0\": a subgroup size must be above 0."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        NewBook({{"Exp size", c.expSize},
                 {"Exp events", c.expEvents},
                 {"Ctrl size", c.ctrlSize},
                 {"Ctrl events", c.ctrlEvents}});
        for (int32_t col = 1; col <= 4; ++col) Select(Columns({col}, 3));
        ChooseReport("New Report");
        AnswerMessage(platform::dialogs::kResultNo);
        const int32_t reports = OpenReports();
        worksheet::CallMenuRoutine("RunWoolfTestFromWorksheet", worksheet::MenuCall{1308, 0});
        ASSERT_FALSE(MessagePrompts().empty());
        EXPECT_EQ(MessagePrompts().back(),
                  QStringLiteral("Error: invalid data input.\n") + QString::fromUtf8(c.reason));
        EXPECT_EQ(OpenReports(), reports);
    }
}

}  // namespace
}  // namespace korvane::analyses::tables
