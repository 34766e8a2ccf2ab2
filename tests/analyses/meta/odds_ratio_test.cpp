// odds_ratio_test.cpp: the Mantel-Haenszel odds ratio command run end to end from both of its
// menu rows, with and without the exact conditional analysis.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QRegularExpression>

#include "analyses/meta/meta_routines.h"
#include "report/template_checker.h"
#include "tests/analyses/frame/analysis_test_support.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::meta {
namespace {

using analyses::testing::AnalysisTest;

class OddsRatioRun : public AnalysisTest {};

TEST_F(OddsRatioRun, ReportAndPlotsFromTheMenu) {
    RegisterMetaRoutines();
    services::Settings().DefaultConfidence = 95;
    // R 4.2, metafor 4: rma.mh(measure = "OR", ai = eT, n1i = nT, ci = eC, n2i = nC):
    // 0.627385 (0.409048 to 0.962263); mantelhaen.test(exact = TRUE): conditional estimate
    // 0.628991 with limits 0.39973 to 0.983876, P = 0.0405; R finds these roots with uniroot's
    // default tolerance (about 1e-4), so they are compared to that.
    struct Case {
        bool exact;
        int32_t help;
        std::vector<QString> lines;
    };
    const Case cases[] = {
        {false,
         1307,
         {"logit", "Robins-Breslow-Greenland", "= 0.627385", "= 0.409048 to 0.962263"}},
        {true, 1307, {"CML", "Exact two sided P = 0.0405"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exact);
        services::Settings().Meta = {0.5, false, c.exact, 1, true};
        NewBook({{"nT", {"50", "100", "30", "75"}},
                 {"eT", {"10", "20", "4", "12"}},
                 {"nC", {"50", "98", "32", "70"}},
                 {"eC", {"15", "30", "9", "11"}}});
        for (int32_t col = 1; col <= 4; ++col) Select(Columns({col}, 5));
        CancelSelection();
        ChooseReport(QStringLiteral("New Report"));
        const int32_t slot = OpenReports();
        report::TemplateChecker check;
        worksheet::CallMenuRoutine("RunMantelHaenszelOddsRatioMeta",
                                   worksheet::MenuCall{c.help, 0});
        EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
        EXPECT_TRUE(MessagePrompts().empty());
        ExpectTextHolds(ReportText(slot), c.lines);
        if (c.exact) {
            const QString text = ReportText(slot);
            auto after = [&](const QString& lead) {
                const int at = text.indexOf(lead);
                return at < 0 ? -1.0
                              : QRegularExpression(QStringLiteral("^[-0-9.]+"))
                                    .match(text.mid(at + lead.size()))
                                    .captured(0)
                                    .toDouble();
            };
            EXPECT_NEAR(after(QStringLiteral("likelihood odds ratio = ")), 0.628990920956374, 1e-4);
            EXPECT_NEAR(after(QStringLiteral("Exact 95% confidence interval = ")),
                        0.399730388245453, 1e-4);
        }
        // Bias plot, L'Abbe plot and the two forest plots.
        EXPECT_EQ(ReportRtf(slot).count(QStringLiteral("\\pict")), 4);
    }
}

// Strata with an empty cell: each is corrected for its own odds ratio, the pooled figures are
// those of the observed counts.
TEST_F(OddsRatioRun, ZeroCellsCorrectOnlyTheirOwnStratum) {
    RegisterMetaRoutines();
    services::Settings().DefaultConfidence = 95;
    services::Settings().Meta = {0.5, false, false, 1, true};
    NewBook({{"nT", {"20", "30", "25", "40", "12"}},
             {"eT", {"0", "5", "3", "8", "12"}},
             {"nC", {"22", "28", "30", "38", "10"}},
             {"eC", {"4", "0", "6", "9", "3"}}});
    for (int32_t col = 1; col <= 4; ++col) Select(Columns({col}, 6));
    CancelSelection();
    ChooseReport(QStringLiteral("New Report"));
    const int32_t slot = OpenReports();
    worksheet::CallMenuRoutine("RunMantelHaenszelOddsRatioMeta", worksheet::MenuCall{1307, 0});
    // R 4.2: mantelhaen.test(array(c(0,4,20,18, 5,0,25,28, 3,6,22,24, 8,9,32,29, 12,3,0,7),
    // c(2, 2, 5))): 1.314909752559 (0.689560157827 to 2.507377547485), X-squared
    // 0.474200504126; Breslow-Day from its expected counts by uniroot: 21.5774151760596.
    const QString text = ReportText(slot);
    ExpectTextHolds(text, {"(Robins-Breslow-Greenland) = 1.31491", "= 0.68956 to 2.507378",
                           "Chi-square (M-H) = 0.474201", "Breslow-Day chi-square = 21.577415"});
    EXPECT_EQ(text.count(QStringLiteral("[CC = 0.5]")), 3);
}

// No study with a d > 0: the observed pooled estimate is 0 with Sato's upper limit, the test
// is that of the observed counts, and Breslow-Day says why it is not computed. The corrected
// cells once entered the sums: 0.080863 (0.012624 to 0.517971), chi-square 6.984765 and a
// Breslow-Day of 1.489179 that mixed the observed counts with the corrected estimate.
TEST_F(OddsRatioRun, NoStudyWithADPoolsToZero) {
    RegisterMetaRoutines();
    services::Settings().DefaultConfidence = 95;
    services::Settings().Meta = {0.5, false, false, 1, true};
    NewBook({{"nT", {"5", "9", "5"}},
             {"eT", {"0", "3", "2"}},
             {"nC", {"10", "5", "4"}},
             {"eC", {"4", "5", "4"}}});
    for (int32_t col = 1; col <= 4; ++col) Select(Columns({col}, 4));
    CancelSelection();
    ChooseReport(QStringLiteral("New Report"));
    const int32_t slot = OpenReports();
    worksheet::CallMenuRoutine("RunMantelHaenszelOddsRatioMeta", worksheet::MenuCall{1307, 0});
    EXPECT_TRUE(MessagePrompts().empty());
    // R 4.2: mantelhaen.test(array(c(0,5,4,6, 3,6,5,0, 2,3,4,0), c(2, 2, 3))): 8.836688,
    // P 0.00295; Sato's limit the root of (R - psi S)^2 = z^2 psi W, R = 0, summed in R.
    const QString text = ReportText(slot);
    ExpectTextHolds(text, {"(Sato) = 0", "= 0 to 0.278817", "Chi-square (M-H) = 8.836688",
                           "Breslow-Day chi-square = not computable (DF = 2) (the pooled odds "
                           "ratio is 0)",
                           "Cochran Q = * (DF = 2)"});
    EXPECT_EQ(text.count(QStringLiteral("[CC = 0.5]")), 3);
}

// Counts too large for the exact limits and for the Cornfield walk's resolution: Woolf's limits
// stand in, named on their row, and the plots take them too.
TEST_F(OddsRatioRun, HugeCountsFallBackToWoolfLimits) {
    RegisterMetaRoutines();
    services::Settings().DefaultConfidence = 95;
    services::Settings().Meta = {0.5, false, true, 1, true};
    NewBook({{"nT", {"1e12", "30"}},
             {"eT", {"3e11", "10"}},
             {"nC", {"1e12", "30"}},
             {"eC", {"2e11", "5"}}});
    for (int32_t col = 1; col <= 4; ++col) Select(Columns({col}, 3));
    CancelSelection();
    ChooseReport(QStringLiteral("New Report"));
    const int32_t slot = OpenReports();
    worksheet::CallMenuRoutine("RunMantelHaenszelOddsRatioMeta", worksheet::MenuCall{1307, 0});
    // R 4.2: exp(log(3 * 8 / (7 * 2)) + c(-1, 1) * qnorm(0.975) * sqrt(sum(1 / c(3e11, 2e11,
    // 7e11, 8e11)))) = 1.71427456463896, 1.71429686400498.
    ExpectTextHolds(ReportText(slot),
                    {"1\t1.714286\t*\t*\t", "\r\t\t1.714275\t1.714297\t\t\t * [Woolf limits]"});
    EXPECT_EQ(ReportRtf(slot).count(QStringLiteral("\\pict")), 3);
}

}  // namespace
}  // namespace korvane::analyses::meta
