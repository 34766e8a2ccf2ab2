// relative_risk_test.cpp: the relative risk command run end to end from the menu routine,
// against metafor and a by-hand DerSimonian-Laird computation.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/meta/meta_routines.h"
#include "report/template_checker.h"
#include "tests/analyses/frame/analysis_test_support.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::meta {
namespace {

using analyses::testing::AnalysisTest;

class RelativeRiskRun : public AnalysisTest {};

TEST_F(RelativeRiskRun, ReportAndPlotsFromTheMenu) {
    RegisterMetaRoutines();
    services::Settings().DefaultConfidence = 95;
    services::Settings().Meta = {0.5, false, false, 1, true};
    NewBook({{"nT", {"50", "100", "30", "75", "40"}},
             {"eT", {"10", "20", "4", "12", "0"}},
             {"nC", {"50", "98", "32", "70", "42"}},
             {"eC", {"15", "30", "9", "11", "0"}},
             {"Trial", {"A", "B", "C", "D", "E"}}});
    for (int32_t c = 1; c <= 5; ++c) Select(Columns({c}, 6));
    ChooseReport(QStringLiteral("New Report"));
    report::TemplateChecker check;
    worksheet::CallMenuRoutine("RunRelativeRiskMeta", worksheet::MenuCall{140902, 0});
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    EXPECT_TRUE(MessagePrompts().empty());
    // R 4.2, metafor 4: rma.mh(measure = "RR", ...) on the first four studies (the fifth has
    // no events and is excluded): 0.696006 (0.497955 to 0.972828), chi-square 4.499542,
    // Q 1.562309; by hand: study RR (10/50)/(15/50) with log limits exp(log(RR) -/+ z
    // sqrt(1/a + 1/b - 1/nT - 1/nC)), weights b nT / N, DerSimonian-Laird with tau^2 = 0.
    ExpectTextHolds(
        ReportText(),
        {"1\t10\t15\t40\t35\tA", "approximate", "1\t0.666667\t0.331867\t1.339225\t22.938579",
         "5\t*\t0\tinfinity", "* (excluded)", "= 0.696006", "= 0.497955 to 0.972828", "4.499542",
         "Cochran Q = 1.562309 (DF = 3)", "= 0.69513", "= 0.496514 to 0.973198"});
    // The bias indicator names its own statistic.
    EXPECT_TRUE(ReportText().contains(QStringLiteral("Begg-Mazumdar: Kendall's tau = ")));
    EXPECT_FALSE(ReportText().contains(QStringLiteral("tau = tau")));
    EXPECT_EQ(Report()->Out->property("HelpContextID").toInt(), 140902);
    // Bias plot, L'Abbe plot and the two forest plots.
    EXPECT_EQ(ReportRtf().count(QStringLiteral("\\pict")), 4);
}

}  // namespace
}  // namespace korvane::analyses::meta
