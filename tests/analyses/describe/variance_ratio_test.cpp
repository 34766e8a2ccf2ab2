// variance_ratio_test.cpp: the variance-ratio test: numerator choice, F and its P values
// against R's var.test, the missing-P cases, and the test run end to end into a report.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <limits>

#include "analyses/describe/describe_routines.h"
#include "analyses/describe/variance_ratio_computation.h"
#include "analyses/describe/variance_ratio_window.h"
#include "report/template_checker.h"
#include "tests/analyses/frame/analysis_test_support.h"
#include "tests/support/test_values.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::describe {
namespace {

using analyses::testing::AnalysisTest;

using korvane::testing::M;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(VarianceRatio, AgainstR) {
    struct Case {
        const char* name;
        double var0;
        int32_t n0;
        double var1;
        int32_t n1;
        int32_t numerator;
        double F, p1, p2;
    };
    // R 4.2, x <- c(12.1, 14.3, 9.8, 11.5, 13.2, 10.7), y <-
    // c(8.4, 15.9, 11.2, 7.6, 16.8, 12.3, 9.9):
    //   var.test(y, x): F = 4.64391586674195, pf(F, 6, 5, lower.tail = FALSE) = 0.0565636224210957,
    //   p.value = 0.113127244842191.
    // a <- 1:10, b <- c(1, 4, 7): F = 1.01851851851852, pf(F, 9, 2, lower.tail = FALSE)
    //   = 0.588570440650331; above 0.5, so the two-sided value is capped at 1 (R:
    //   0.822859118699339).
    const Case cases[] = {
        {"larger variance second", 2.69866666666667, 6, 12.532380952381, 7, 1, 4.64391586674195,
         0.0565636224210957, 0.113127244842191},
        {"larger variance first", 12.532380952381, 7, 2.69866666666667, 6, 0, 4.64391586674195,
         0.0565636224210957, 0.113127244842191},
        {"one-sided P above 0.5", 55.0 / 6, 10, 9, 3, 0, 1.01851851851852, 0.588570440650331, 1},
        // Equal variances put the second sample first; F = 1 has upper tail 0.5 exactly for
        // equal degrees of freedom, which is not capped.
        {"equal variances", 4, 5, 4, 5, 1, 1, 0.5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VarianceRatioResult r = ComputeVarianceRatio(c.var0, c.n0, c.var1, c.n1);
        EXPECT_EQ(r.fault, 0);
        EXPECT_EQ(r.numerator, c.numerator);
        EXPECT_EQ(r.denominator, 1 - c.numerator);
        EXPECT_NEAR(r.F, c.F, 1e-13 * c.F);  // the variances are given to 15 digits
        EXPECT_EQ(r.dfNumerator, (c.numerator == 0 ? c.n0 : c.n1) - 1);
        EXPECT_EQ(r.dfDenominator, (c.numerator == 0 ? c.n1 : c.n0) - 1);
        EXPECT_NEAR(r.pOneSided, c.p1, 1e-12);
        EXPECT_NEAR(r.pTwoSided, c.p2, 1e-12);
    }
}

TEST(VarianceRatio, NoRatioLeavesEveryResultMissing) {
    struct Case {
        const char* name;
        double var0;
        int32_t n0;
        double var1;
        int32_t n1;
    };
    const Case cases[] = {
        {"one value in a sample", NaN, 1, 3, 5}, {"no value in a sample", NaN, 0, 3, 5},
        {"smaller variance 0", 2, 4, 0, 4},      {"both variances 0", 0, 4, 0, 4},
        {"variance overflowed", M, 4, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VarianceRatioResult r = ComputeVarianceRatio(c.var0, c.n0, c.var1, c.n1);
        EXPECT_NE(r.fault, 0);
        EXPECT_EQ(r.F, M);
        // Not a capped P of 1: both fields read "P = *".
        EXPECT_EQ(r.pOneSided, M);
        EXPECT_EQ(r.pTwoSided, M);
    }
}

using VarianceRatioTest = AnalysisTest;

TEST_F(VarianceRatioTest, ReportAgreesWithR) {
    RegisterFrameRoutines();
    ASSERT_TRUE(worksheet::IsMenuRoutineRegistered("RunVarianceRatioTest"));
    // The second column is one cell longer and has a missing cell: each sample counts its own.
    NewBook({{"Before", {"12.1", "14.3", "9.8", "11.5", "13.2", "10.7"}},
             {"After", {"8.4", "15.9", "11.2", "", "7.6", "16.8", "12.3", "9.9"}}});
    Select(Columns({1, 2}, 9));
    report::TemplateChecker check;
    worksheet::CallMenuRoutine("RunVarianceRatioTest", worksheet::MenuCall{140204, 0});
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    EXPECT_TRUE(MessagePrompts().empty());
    const QString text = ReportText();
    // R 4.2: var(y) = 12.532380952381, var(x) = 2.69866666666667, var.test(y, x) as above.
    ExpectTextHolds(text, {"After\t6\t12.532381", "Before\t5\t2.698667", "F = 4.643916",
                           "One sided P = 0.0566", "Two sided P = 0.1131"});
    EXPECT_LT(text.indexOf("After"), text.indexOf("Before"));
    EXPECT_EQ(Report()->Out->property("HelpContextID").toInt(), 140204);
}

// Quarters plus a common offset give the variances and F of the quarters without it (each
// variance by deviations from the corrected mean). R 4.2: x <- c(12, 14.25, 9.75, 11.5, 13.25,
// 10.75); y <- c(8.5, 16, 11.25, 7.5, 16.75, 12.25, 10); var(y) 12.5416666666667, var(x)
// 2.69166666666667, var.test(y, x) F 4.659442724458204, P 0.0562029894664593 one sided.
TEST_F(VarianceRatioTest, OffsetValuesGiveTheRatioOfTheValuesWithoutIt) {
    RegisterFrameRoutines();
    const double x[] = {12, 14.25, 9.75, 11.5, 13.25, 10.75};
    const double y[] = {8.5, 16, 11.25, 7.5, 16.75, 12.25, 10};
    for (const double offset : {0.0, 1e6, 1e9, 1e12}) {
        SCOPED_TRACE(offset);
        std::vector<QString> xs, ys;
        for (const double v : x) xs.push_back(QString::number(offset + v, 'f', 2));
        for (const double v : y) ys.push_back(QString::number(offset + v, 'f', 2));
        NewBook({{"Before", xs}, {"After", ys}});
        Select(Columns({1, 2}, 8));
        ChooseReport(QStringLiteral("New Report"));
        const int32_t slot = OpenReports();
        worksheet::CallMenuRoutine("RunVarianceRatioTest", worksheet::MenuCall{140204, 0});
        ExpectTextHolds(ReportText(slot),
                        {"After\t6\t12.541667", "Before\t5\t2.691667", "F = 4.659443",
                         "One sided P = 0.0562", "Two sided P = 0.1124"});
    }
}

TEST_F(VarianceRatioTest, GroupsAndMissingRatio) {
    // Two groups of one column, compared as two columns; group y has one value, so no ratio.
    NewBook({{"Arm", {"x", "x", "y", "x"}}, {"Dose", {"1", "4", "2", "8"}}});
    worksheetHost.SetUseGroupID(true);
    Select(Columns({1}, 5));
    Select(Columns({2}, 5));
    RunVarianceRatioTest(140204);
    EXPECT_TRUE(MessagePrompts().empty());
    const QString text = ReportText();
    // Group x: var(c(1, 4, 8)) = 12.3333333333333 (R 4.2); group y's variance is undefined.
    ExpectTextHolds(text, {"Dose_Arm_y\t0\t*", "Dose_Arm_x\t2\t12.333333", "F = *",
                           "One sided P = *", "Two sided P = *"});
}

TEST_F(VarianceRatioTest, CancelledSelectionWritesNothing) {
    NewBook({{"A", {"1", "2"}}, {"B", {"3", "5"}}});
    CancelSelection();
    RunVarianceRatioTest(140204);
    EXPECT_EQ(OpenReports(), 0);
    EXPECT_TRUE(MessagePrompts().empty());
    EXPECT_FALSE(services::CalculationRunning());
}

TEST(VarianceRatioTestTemplate, FileIsWellFormed) {
    const QStringList problems = report::TemplateFileProblems(
        QStringLiteral(KORVANE_TEST_SOURCE_DIR "/templates/variance.rtf"));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

}  // namespace
}  // namespace korvane::analyses::describe
