// replicate_linearity_test.cpp: the linearity test with replicates against R's anova of the
// line and the level factor, its degenerate data, and the command end to end from the menu.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/glm/replicate_linearity_computation.h"
#include "tests/analyses/glm/grouped_glm_test_support.h"
#include "tests/support/expect_near.h"
#include "worksheet/worksheet_host.h"

namespace korvane::analyses::glm {
namespace {

using korvane::testing::ExpectRelativelyNear;

using platform::runtime::MissingValue;

// Levels out of order, the last with four replicates.
const std::vector<double> kLevels = {2, 1, 4, 3};
const std::vector<std::vector<double>> kReplicates = {
    {3.9, 4.4, 4.1}, {2.1, 2.5, 1.9}, {7.2, 7.9, 7.5, 7.0}, {6.8, 6.1, 6.5}};

// R 4.x: anova(lm(y ~ x + factor(x))) on the 13 observations: x 53.81663548163549 (F
// 474.85266601443050, P 4.25591701383347e-09), factor(x) 1.36644144144144 on 2 df (MS
// 0.683220720720721, F 6.02841812400635, P 0.0218183675449289), residual 1.02 on 9 df
// (MS 0.113333333333333); total 56.2030769230769.
TEST(ReplicateLinearity, AgreesWithTheAnovaOfLineAndLevels) {
    const ReplicateLinearityResult r = ComputeReplicateLinearity(kLevels, kReplicates);
    EXPECT_EQ(r.fault, 0);
    EXPECT_EQ(r.levels, 4);
    EXPECT_EQ(r.deviationDf, 2);
    EXPECT_EQ(r.residualDf, 9);
    EXPECT_EQ(r.totalDf, 12);
    ExpectRelativelyNear(r.regressionSS, 53.81663548163549, 1E-12);
    ExpectRelativelyNear(r.regressionF, 474.85266601443050, 1E-10);
    ExpectRelativelyNear(r.regressionP, 4.25591701383347e-09, 1E-8);
    ExpectRelativelyNear(r.deviationSS, 1.36644144144144, 1E-10);
    ExpectRelativelyNear(r.deviationMS, 0.683220720720721, 1E-10);
    ExpectRelativelyNear(r.deviationF, 6.02841812400635, 1E-10);
    ExpectRelativelyNear(r.deviationP, 0.0218183675449289, 1E-9);
    ExpectRelativelyNear(r.residualSS, 1.02, 1E-12);
    ExpectRelativelyNear(r.residualMS, 0.113333333333333, 1E-12);
    ExpectRelativelyNear(r.totalSS, 56.2030769230769, 1E-12);
    EXPECT_FALSE(r.regressionNotSignificant);
    EXPECT_TRUE(r.notLinear);
}

// x = 1..5 with four replicates each, in quarters that every offset below holds exactly.
std::vector<std::vector<double>> QuarterReplicates(double dy) {
    std::vector<std::vector<double>> y = {{6.25, 7.5, 5.75, 6.5},
                                          {11.0, 12.25, 10.5, 11.75},
                                          {16.5, 15.25, 17.0, 16.0},
                                          {20.75, 22.0, 21.25, 20.5},
                                          {27.5, 26.25, 28.0, 26.75}};
    for (auto& level : y)
        for (double& v : level) v += dy;
    return y;
}

// Summed in one pass, 1E9 or 1E12 left "Deviation from linearity 0", "Error 0 15 0" and "The
// regression is NOT significant". Taken about values of the data the table stands.
// R 4.2: anova(lm(y ~ x + factor(x))) on the unshifted data: x 1040.4 (F 1895.22580645162, P
// 3.31680961118033e-17), factor(x) 2.15 on 3 df (MS 0.716666666666665, F 1.30550284629981, P
// 0.309223866995876), residual 8.234375 on 15 df (MS 0.548958333333332); total 1050.784375.
TEST(ReplicateLinearity, AnOffsetInXOrYLeavesTheTable) {
    const double offsets[][2] = {{0, 0},    {1E6, 0},  {0, 1E6},     {1E9, 0},    {0, 1E9},
                                 {1E12, 0}, {0, 1E12}, {1E12, 1E12}, {-1E12, 1E9}};
    for (const auto& [dx, dy] : offsets) {
        SCOPED_TRACE(::testing::Message() << "x + " << dx << ", y + " << dy);
        const ReplicateLinearityResult r = ComputeReplicateLinearity(
            {dx + 1, dx + 2, dx + 3, dx + 4, dx + 5}, QuarterReplicates(dy));
        EXPECT_EQ(r.fault, 0);
        EXPECT_EQ(r.residualDf, 15);
        ExpectRelativelyNear(r.regressionSS, 1040.4, 1E-12);
        ExpectRelativelyNear(r.regressionF, 1895.22580645162, 1E-11);
        ExpectRelativelyNear(r.regressionP, 3.31680961118033e-17, 1E-8);
        ExpectRelativelyNear(r.deviationSS, 2.15, 1E-11);
        ExpectRelativelyNear(r.deviationMS, 0.716666666666665, 1E-11);
        ExpectRelativelyNear(r.deviationF, 1.30550284629981, 1E-11);
        ExpectRelativelyNear(r.deviationP, 0.309223866995876, 1E-9);
        ExpectRelativelyNear(r.residualSS, 8.234375, 1E-12);
        ExpectRelativelyNear(r.residualMS, 0.548958333333332, 1E-12);
        ExpectRelativelyNear(r.totalSS, 1050.784375, 1E-12);
        EXPECT_FALSE(r.regressionNotSignificant);
        EXPECT_FALSE(r.notLinear);
    }
}

// Level means on a line within the rounding of their values leave no deviation at all, beside
// an offset too.
TEST(ReplicateLinearity, LevelMeansOnALineLeaveNoDeviation) {
    for (double dy : {0.0, 1E12}) {
        std::vector<std::vector<double>> y = {{0.9, 1.1}, {1.8, 2.2}, {2.7, 3.3}};
        for (auto& level : y)
            for (double& v : level) v += dy;
        const ReplicateLinearityResult r = ComputeReplicateLinearity({1, 2, 3}, y);
        EXPECT_EQ(r.deviationSS, 0.0) << dy;
        EXPECT_NEAR(r.deviationP, 1, 1E-9);
        EXPECT_FALSE(r.notLinear);
    }
}

// Degenerate data leave "*" (MissingValue) where a divisor or the degrees of freedom are not
// positive; the figures that can be formed stand.
TEST(ReplicateLinearity, DegenerateDataLeaveMissingFigures) {
    const ReplicateLinearityResult two = ComputeReplicateLinearity({1, 2}, {{1, 2}, {3, 5}});
    EXPECT_EQ(two.fault, kLinearityDegenerate);
    EXPECT_EQ(two.deviationDf, 0);
    EXPECT_EQ(two.deviationMS, MissingValue);
    EXPECT_EQ(two.deviationF, MissingValue);
    EXPECT_EQ(two.deviationP, MissingValue);
    EXPECT_NE(two.regressionF, MissingValue);

    const ReplicateLinearityResult single = ComputeReplicateLinearity({1, 2, 3}, {{1}, {2}, {4}});
    EXPECT_EQ(single.residualDf, 0);
    EXPECT_EQ(single.residualMS, MissingValue);
    EXPECT_EQ(single.regressionF, MissingValue);
    EXPECT_EQ(single.deviationF, MissingValue);
    EXPECT_NE(single.regressionSS, MissingValue);
    EXPECT_TRUE(single.regressionNotSignificant);

    const ReplicateLinearityResult flat =
        ComputeReplicateLinearity({0.1, 0.1, 0.1}, {{1, 2}, {2, 3}, {4, 4}});
    EXPECT_EQ(flat.regressionSS, MissingValue);
    EXPECT_EQ(flat.deviationSS, MissingValue);
    EXPECT_EQ(flat.regressionP, MissingValue);
    EXPECT_NE(flat.residualMS, MissingValue);

    // A level without a value takes no part.
    const ReplicateLinearityResult empty = ComputeReplicateLinearity(
        {2, 1, 4, 3, 9}, {kReplicates[0], kReplicates[1], kReplicates[2], kReplicates[3], {}});
    EXPECT_EQ(empty.levels, 4);
    EXPECT_EQ(empty.deviationDf, 2);
}

class ReplicateLinearityRun : public GroupedGlmProgram {};

TEST_F(ReplicateLinearityRun, ReportsTheAnalysisOfVarianceFromTheMenu) {
    std::vector<QStringList> columns = {Numbers(kLevels)};
    for (const auto& level : kReplicates) columns.push_back(Numbers(level));
    worksheet::WorksheetForm* form = Book({"dose", "y2", "y1", "y4", "y3"}, columns);
    ASSERT_NE(form, nullptr);
    Select(1, 1, 5);
    Select(2, 5, 5);
    report::TemplateChecker check;
    const QString text = Run(form, {QStringLiteral("Regression & Correlation"),
                                    QStringLiteral("Grouped Linear"), QStringLiteral("Linearity")});
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    EXPECT_EQ(check.LoadedTemplates(), QStringList{QStringLiteral("grprep.rtf")});
    // R as above.
    ExpectHolds(text, {"Due to regression\t53.816635\t1\t53.816635\t474.852666\tP < 0.0001",
                       "Deviation from linearity\t1.366441\t2\t0.683221\t6.028418\tP = 0.0218",
                       "Error\t1.02\t9\t0.113333", "Total\t56.203077\t12",
                       "The regression is significant", "The relation is NOT linear"});
    EXPECT_EQ(report::reportTable().currentReport()->Out->property("HelpContextID").toInt(),
              170130);
}

TEST_F(ReplicateLinearityRun, TwoLevelsPrintStarsForTheDeviation) {
    worksheet::WorksheetForm* form =
        Book({"dose", "lo", "hi"}, {{"1", "2"}, {"1", "2", "1.5"}, {"3", "5"}});
    ASSERT_NE(form, nullptr);
    Select(1, 1, 3);
    Select(2, 3, 4);
    const QString text = Run(form, {QStringLiteral("Regression & Correlation"),
                                    QStringLiteral("Grouped Linear"), QStringLiteral("Linearity")});
    ExpectHolds(text, {"Deviation from linearity\t", "\t0\t*\t*\tP = *"});
}

TEST_F(ReplicateLinearityRun, AnOffsetOfTenToTheTwelfthLeavesTheTable) {
    std::vector<QStringList> columns = {
        Numbers({1E12 + 1, 1E12 + 2, 1E12 + 3, 1E12 + 4, 1E12 + 5})};
    for (const auto& level : QuarterReplicates(1E12)) columns.push_back(Numbers(level));
    worksheet::WorksheetForm* form = Book({"dose", "y1", "y2", "y3", "y4", "y5"}, columns);
    ASSERT_NE(form, nullptr);
    Select(1, 1, 6);
    Select(2, 6, 5);
    const QString text = Run(form, {QStringLiteral("Regression & Correlation"),
                                    QStringLiteral("Grouped Linear"), QStringLiteral("Linearity")});
    // R as in AnOffsetInXOrYLeavesTheTable.
    ExpectHolds(text, {"Due to regression\t1040.4\t1\t1040.4\t1895.225806\tP < 0.0001",
                       "Deviation from linearity\t2.15\t3\t0.716667\t1.305503\tP = 0.3092",
                       "Error\t8.234375\t15\t0.548958", "Total\t1050.784375\t19",
                       "The regression is significant", "The relation is linear"});
}

// By identifier each level's replicates are one group, the groups in the order they first
// appear pairing with the x levels in order.
TEST_F(ReplicateLinearityRun, OutcomesByIdentifierGiveTheSameTable) {
    QStringList ids, values;
    for (size_t j = 0; j < kReplicates.size(); ++j)
        for (double v : kReplicates[j]) {
            ids << QStringLiteral("L%1").arg(j + 1);
            values << QString::number(v);
        }
    worksheet::WorksheetForm* form = Book({"dose", "level", "y"}, {Numbers(kLevels), ids, values});
    ASSERT_NE(form, nullptr);
    worksheet::worksheetHost().SetUseGroupID(true);
    Select(1, 1, 5);
    Select(2, 2, 14);
    Select(3, 3, 14);
    report::TemplateChecker check;
    const QString text = Run(form, {QStringLiteral("Regression & Correlation"),
                                    QStringLiteral("Grouped Linear"), QStringLiteral("Linearity")});
    worksheet::worksheetHost().SetUseGroupID(false);
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    // R as in AgreesWithTheAnovaOfLineAndLevels.
    ExpectHolds(text, {"Due to regression\t53.816635\t1\t53.816635\t474.852666\tP < 0.0001",
                       "Deviation from linearity\t1.366441\t2\t0.683221\t6.028418\tP = 0.0218",
                       "Error\t1.02\t9\t0.113333"});
}

}  // namespace
}  // namespace korvane::analyses::glm
