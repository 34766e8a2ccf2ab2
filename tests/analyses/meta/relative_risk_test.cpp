// relative_risk_test.cpp: the relative risk command run end to end from the menu routine,
// against metafor and a by-hand DerSimonian-Laird computation.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/meta/meta_routines.h"
#include "report/template_checker.h"
#include "tests/analyses/frame/analysis_test_support.h"
#include "tests/support/ratio_limit_cases.h"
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
    // no events and is excluded): 0.696006 (0.497955 to 0.972828), Q 1.562309;
    // mantelhaen.test: chi-square 4.125405; by hand: study RR (10/50)/(15/50) with log limits
    // exp(log(RR) -/+ z sqrt(1/a + 1/b - 1/nT - 1/nC)), weights b nT / N, DerSimonian-Laird
    // with tau^2 = 0.
    ExpectTextHolds(
        ReportText(),
        {"1\t10\t15\t40\t35\tA", "approximate", "1\t0.666667\t0.331867\t1.339225\t22.938579",
         "5\t*\t0\tinfinity", "* (excluded)", "= 0.696006", "= 0.497955 to 0.972828",
         "Chi-square (M-H) = 4.125405", "Cochran Q = 1.562309 (DF = 3)", "= 0.69513",
         "= 0.496514 to 0.973198"});
    // The bias indicator names its own statistic.
    EXPECT_TRUE(ReportText().contains(QStringLiteral("Begg-Mazumdar: Kendall's tau = ")));
    EXPECT_FALSE(ReportText().contains(QStringLiteral("tau = tau")));
    EXPECT_EQ(Report()->Out->property("HelpContextID").toInt(), 140902);
    // Bias plot, L'Abbe plot and the two forest plots.
    EXPECT_EQ(ReportRtf().count(QStringLiteral("\\pict")), 4);
}

// With exact limits each study line prints Koopman's limits of the cells its relative risk
// comes from: the counts as they stand, or where a cell is 0 the corrected cells of the "[CC]"
// estimate. A treated group all events (20 of 20 against 10 of 20) once printed "1.952381 [CC]
// (1.361759 to 3.269986)", the limits of 20/20.5 against 10/20.
TEST_F(RelativeRiskRun, StudyLimitsBelongToThePrintedEstimate) {
    RegisterMetaRoutines();
    services::Settings().DefaultConfidence = 95;
    services::Settings().Meta = {0.5, false, true, 1, true};
    using korvane::testing::kRatioLimitCases;
    using korvane::testing::Printed;
    std::vector<QString> nT, eT, nC, eC;
    // Treated: the second group of the ratio; control: the first.
    for (const korvane::testing::RatioLimitCase& c : kRatioLimitCases) {
        nT.push_back(QString::number(c.n2));
        eT.push_back(QString::number(c.x2));
        nC.push_back(QString::number(c.n1));
        eC.push_back(QString::number(c.x1));
    }
    const int32_t rows = int32_t(nT.size()) + 1;
    NewBook({{"nT", nT}, {"eT", eT}, {"nC", nC}, {"eC", eC}});
    for (int32_t c = 1; c <= 4; ++c) Select(Columns({c}, rows));
    CancelSelection();
    ChooseReport(QStringLiteral("New Report"));
    worksheet::CallMenuRoutine("RunRelativeRiskMeta", worksheet::MenuCall{140902, 0});
    const QString text = ReportText();
    EXPECT_TRUE(text.contains("(Koopman)"));
    for (size_t i = 0; i < std::size(kRatioLimitCases); ++i) {
        const korvane::testing::RatioLimitCase& c = kRatioLimitCases[i];
        SCOPED_TRACE(c.what);
        const bool cc = c.AnyZeroCell();
        const QString line = QString::number(i + 1) + "\t" +
                             Printed(cc ? c.correctedEstimate : c.estimate) + "\t" +
                             Printed(cc ? c.correctedLower : c.lower) + "\t" +
                             Printed(cc ? c.correctedUpper : c.upper) + "\t";
        const int at = text.indexOf(line);
        ASSERT_GE(at, 0) << line.toStdString() << "\n" << text.toStdString();
        const QString rest = text.mid(at, text.indexOf(u'\n', at) - at);
        EXPECT_EQ(rest.contains("[CC = 0.5]"), cc) << rest.toStdString();
    }
}

// A study with a zero cell is corrected on its own line only: the pooled relative risk, its
// limits and the test take the observed counts. The corrected cells once entered the sums:
// "1.921608 (1.273191 to 2.900254)", chi-square 9.671912.
TEST_F(RelativeRiskRun, ZeroCellStudyPoolsItsObservedCounts) {
    RegisterMetaRoutines();
    services::Settings().DefaultConfidence = 95;
    struct Case {
        const char* what;
        std::vector<analyses::testing::SheetColumn> columns;
        std::vector<QString> lines;
    };
    // R 4.2: sum(a nc / n) / sum(b nt / n) with exp(log(RR) -/+ qnorm(0.975) sqrt(P / (R S))),
    // P = sum((nt nc (a + b) - a b n) / n^2), as metafor's rma.mh(measure = "RR") has it;
    // mantelhaen.test for the chi-square.
    const Case cases[] = {
        {"treated all events",
         {{"nT", {"20", "30", "30"}},
          {"eT", {"20", "6", "9"}},
          {"nC", {"20", "40", "30"}},
          {"eC", {"10", "4", "5"}}},
         {"1\t1.952381\t", "[CC = 0.5]", "relative risk = 1.945736", "= 1.286662 to 2.942411",
          "Chi-square (M-H) = 9.949879 (DF = 1)"}},
        {"treated without events",
         {{"nT", {"20", "20", "20"}},
          {"eT", {"0", "8", "6"}},
          {"nC", {"20", "20", "20"}},
          {"eC", {"5", "3", "2"}}},
         {"1\t0.0909091\t", "[CC = 0.5]", "relative risk = 1.4", "= 0.662526 to 2.958375",
          "Chi-square (M-H) = 0.468 (DF = 1)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        services::Settings().Meta = {0.5, false, false, 1, true};
        NewBook(c.columns);
        for (int32_t col = 1; col <= 4; ++col) Select(Columns({col}, 4));
        CancelSelection();
        ChooseReport(QStringLiteral("New Report"));
        const int32_t slot = OpenReports();
        worksheet::CallMenuRoutine("RunRelativeRiskMeta", worksheet::MenuCall{140902, 0});
        EXPECT_TRUE(MessagePrompts().empty());
        ExpectTextHolds(ReportText(slot), c.lines);
    }
}

}  // namespace
}  // namespace korvane::analyses::meta
