// proportion_test.cpp: the Freeman-Tukey transform, proportion pooling against a by-hand
// computation and binom.test, the bounded back-transform, and the command run end to end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <numbers>

#include "analyses/meta/meta_routines.h"
#include "analyses/meta/proportion_computation.h"
#include "launch/standard_messages.h"
#include "report/template_checker.h"
#include "tests/analyses/frame/analysis_test_support.h"
#include "tests/support/test_values.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::meta {
namespace {

using analyses::testing::AnalysisTest;

using korvane::testing::kZ95;

TEST(FreemanTukey, TransformAndBack) {
    // By hand: asin(sqrt(3/11)) + asin(sqrt(4/11)); r = n reaches pi/2 in its second term.
    EXPECT_NEAR(FreemanTukeyTransform(3, 10),
                std::asin(std::sqrt(3.0 / 11)) + std::asin(std::sqrt(4.0 / 11)), 1e-15);
    EXPECT_NEAR(FreemanTukeyTransform(10, 10),
                std::asin(std::sqrt(10.0 / 11)) + std::numbers::pi / 2, 1e-15);
    EXPECT_NEAR(FreemanTukeyStandardError(10), std::sqrt(1.0 / 11), 1e-15);
    EXPECT_NEAR(FreemanTukeyBackTransform(1.1968), 0.3173, 1e-4);
    EXPECT_EQ(FreemanTukeyTransform(-1, 5), 0);
}

TEST(ProportionPooling, AgreesWithByHandAndBinomTest) {
    // R 4.2, by hand: t = asin(sqrt(r/(n+1))) + asin(sqrt((r+1)/(n+1))), w = n + 1,
    // DerSimonian-Laird on t, sin(t/2)^2 back; stratum limits binom.test(r, n)$conf.int.
    const std::vector<double> r = {3, 10, 0, 20}, n = {10, 40, 15, 25};
    const ProportionMetaResult p = ComputeProportionMeta(r, n, 0.95, kZ95);
    ASSERT_EQ(p.fault, 0);
    EXPECT_NEAR(p.fixed, 0.342633363801326, 1e-12);
    EXPECT_NEAR(p.fixedLower, 0.250549388117311, 1e-12);
    EXPECT_NEAR(p.fixedUpper, 0.441126504820636, 1e-12);
    EXPECT_NEAR(p.Q, 40.2146964531518, 1e-10);
    EXPECT_NEAR(p.tauSquared, 0.573284409471693, 1e-12);
    EXPECT_NEAR(p.random, 0.310474254032613, 1e-12);
    EXPECT_NEAR(p.randomLower, 0.0407346720058326, 1e-12);
    EXPECT_NEAR(p.randomUpper, 0.688615955501903, 1e-12);
    const double lower[] = {0.0667395111777345, 0.126914798932845, 0, 0.592962567721323};
    const double upper[] = {0.652452850059997, 0.41196198015143, 0.218019360910534,
                            0.931688535987516};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(p.lower[i], lower[i], 1e-9);
        EXPECT_NEAR(p.upper[i], upper[i], 1e-9);
    }
    // A single stratum of 0 in 2: the transformed lower limit -0.516106 is bounded to 0, so
    // the pooled lower limit is 0 rather than the folded-back 0.065126.
    const ProportionMetaResult one = ComputeProportionMeta({0}, {2}, 0.95, kZ95);
    EXPECT_EQ(one.fixedLower, 0);
    EXPECT_NEAR(one.fixed, 0.091751709536137, 1e-12);
    EXPECT_EQ(one.Q, 0);
    EXPECT_EQ(one.random, one.fixed);
    for (const auto& [rr, nn] : {std::pair{-1.0, 5.0}, {6.0, 5.0}, {0.0, 0.0}})
        EXPECT_EQ(ComputeProportionMeta({rr}, {nn}, 0.95, kZ95).fault, kProportionInvalidCounts);
}

class ProportionRun : public AnalysisTest {};

TEST_F(ProportionRun, ReportAndPlotsFromTheMenu) {
    RegisterMetaRoutines();
    services::Settings().DefaultConfidence = 95;
    NewBook({{"n", {"10", "40", "15", "25"}},
             {"r", {"3", "10", "0", "20"}},
             {"Study", {"A", "B", "C", "D"}}});
    for (int32_t c = 1; c <= 3; ++c) Select(Columns({c}, 5));
    ChooseReport(QStringLiteral("New Report"));
    report::TemplateChecker check;
    worksheet::CallMenuRoutine("RunProportionMeta", worksheet::MenuCall{140909, 0});
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    EXPECT_TRUE(MessagePrompts().empty());
    // Figures as in AgreesWithByHandAndBinomTest; weights 100 w / sum w by hand.
    ExpectTextHolds(
        ReportText(),
        {"1\t3\t10\tA", "1\t0.3\t0.0667395\t0.652453\t11.702128\t23.575376\tA", "3\t0\t0\t0.218019",
         "Pooled proportion (fixed effects) = 0.342633 (95% CI = "
         "0.250549 to 0.441127)",
         "Cochran Q = 40.214696 (df = 3) P < 0.0001", "between studies variance = 0.573284",
         "Pooled proportion (random effects) = 0.310474 (95% CI = 0.0407347 to "
         "0.688616)"});
    EXPECT_EQ(Report()->Out->property("HelpContextID").toInt(), 140909);
    EXPECT_EQ(ReportRtf().count(QStringLiteral("\\pict")), 3);

    // More outcomes than subjects: refused before any report.
    NewBook({{"n", {"10", "4"}}, {"r", {"3", "5"}}});
    for (int32_t c = 1; c <= 2; ++c) Select(Columns({c}, 3));
    worksheet::CallMenuRoutine("RunProportionMeta", worksheet::MenuCall{140909, 0});
    ASSERT_FALSE(MessagePrompts().empty());
    EXPECT_EQ(MessagePrompts().back(), launch::kInvalidInputText);
    EXPECT_EQ(OpenReports(), 1);

    // One study is its own pooled estimate: no heterogeneity at all, on no degree of freedom.
    NewBook({{"n", {"19"}}, {"r", {"7"}}, {"Study", {"A"}}});
    for (int32_t c = 1; c <= 3; ++c) Select(Columns({c}, 2));
    ChooseReport(QStringLiteral("New Report"));
    const int32_t single = OpenReports();
    worksheet::CallMenuRoutine("RunProportionMeta", worksheet::MenuCall{140909, 0});
    ExpectTextHolds(ReportText(single), {"Cochran Q = 0 (df = 0) P = *"});
}

}  // namespace
}  // namespace korvane::analyses::meta
