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

}  // namespace
}  // namespace korvane::analyses::meta
