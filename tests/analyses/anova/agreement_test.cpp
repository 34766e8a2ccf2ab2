// agreement_test.cpp: agreement of continuous measurements against R 4.2.2 (qnorm, sd, var,
// cor(method = "kendall"); the one-way intra-class correlation over present values coded in R),
// and the analysis run from the menu into a report with its three plots.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "analyses/anova/agreement_computation.h"
#include "numeric/p_value_text.h"
#include "platform/grid/workbook.h"
#include "platform/runtime/missing_value.h"
#include "report/report_numbers.h"
#include "report/template_checker.h"
#include "services/settings.h"
#include "tests/support/started_program.h"
#include "tests/support/test_values.h"

namespace korvane::analyses::anova {
namespace {

using korvane::testing::M;

// Two methods on eight subjects; the fifth lacks its second measurement.
const std::vector<GroupCells> kTwo = {{10.2, 11.5, 9.8, 12.1, 10.9, 13.0, 11.2, 9.5},
                                      {10.8, 11.1, 10.5, 12.9, M, 12.4, 11.9, 9.9}};

TEST(Agreement, TwoMethodsAgreeWithR) {
    const AgreementResult r = ComputeAgreement(kTwo, 0.95);
    EXPECT_EQ(r.K, 2);
    EXPECT_EQ(r.c, 7);
    // R: sqrt(mean(v)), sqrt(2) qnorm(0.975) s_w, mean(d) -/+ qnorm(0.975) sd(d).
    EXPECT_NEAR(r.withinSd, 0.435889894354068, 1e-12);
    EXPECT_NEAR(r.repeatability, 1.20820294316136, 1e-9);
    EXPECT_NEAR(r.lower, -1.43694521137675, 1e-9);
    EXPECT_NEAR(r.upper, 0.808373782805319, 1e-9);
    EXPECT_NEAR(r.alpha, 0.05, 1e-12);
    // The intra-class correlation takes the incomplete row's present value too.
    EXPECT_NEAR(r.icc, 0.845743446996042, 1e-12);
    EXPECT_DOUBLE_EQ(r.largest[0], 10.2 - 10.8);
}

TEST(Agreement, ThreeColumnsTakeTheLargestDifference) {
    // The pairs (0,1), (0,2), (1,2): |-3| beats |-2| and |1|; on a tie the earlier pair stays.
    const AgreementResult r = ComputeAgreement({{1, 5}, {4, 3}, {3, 5}}, 0.95);
    ASSERT_EQ(r.c, 2);
    EXPECT_DOUBLE_EQ(r.largest[0], -3);
    EXPECT_DOUBLE_EQ(r.scaled[0], -1);
    EXPECT_DOUBLE_EQ(r.largest[1], 2);  // 5 - 3 = 2 and 3 - 5 = -2 tie: the first stays
    EXPECT_DOUBLE_EQ(r.meanScaled, (-1 + 2.0 / 3) / 2);
    // R: qchisq(c(0.01, 0.99), 2).
    const std::vector<double> q = AgreementQuantiles(2, 3);
    EXPECT_NEAR(q[0], 0.0201006717070029, 1e-9);
    EXPECT_NEAR(q[1], 9.21034037197618, 1e-8);
}

// Two methods on eight subjects in quarters, which 1e12 + x stores exactly; the fifth lacks
// its second measurement. R 4.2 as in TwoMethodsAgreeWithR: s_w 0.411877235523957,
// repeatability 1.14164447175045, limits -1.36029524071005 to 0.788866669281476, intra-class
// correlation 0.856927710843373.
const std::vector<GroupCells> kQuarters = {{10.25, 11.5, 9.75, 12, 10.75, 13, 11.25, 9.5},
                                           {10.75, 11, 10.5, 12.75, M, 12.5, 11.75, 10}};

std::vector<GroupCells> Offset(std::vector<GroupCells> columns, double offset) {
    for (GroupCells& c : columns)
        for (double& x : c)
            if (x != M) x += offset;
    return columns;
}

TEST(Agreement, CommonOffsetLeavesEveryFigure) {
    // The intra-class correlation's sums were Q - G^2 / N of raw sums: at 1e9 the total sum
    // of squares of 15 values near 1e9 kept none of its digits.
    for (const double offset : {0.0, 1e6, 1e9, 1e12}) {
        SCOPED_TRACE(offset);
        const AgreementResult r = ComputeAgreement(Offset(kQuarters, offset), 0.95);
        ASSERT_EQ(r.c, 7);
        EXPECT_NEAR(r.withinSd, 0.411877235523957, 1e-12);
        EXPECT_NEAR(r.repeatability, 1.14164447175045, 1e-12);
        EXPECT_NEAR(r.lower, -1.36029524071005, 1e-12);
        EXPECT_NEAR(r.upper, 0.788866669281476, 1e-12);
        EXPECT_NEAR(r.icc, 0.856927710843373, 1e-12);
        EXPECT_EQ(r.means[0] - offset, 10.5);
        EXPECT_EQ(r.variances[3], 0.28125);  // var(c(12, 12.75))
    }
}

class AgreementRunTest : public korvane::testing::StartedProgramTest {};

TEST_F(AgreementRunTest, MenuItemReportsTheFiguresAndThreePlots) {
    report::SetDecimalPlaces(6);
    numeric::SetDecimalPlacesP(4);
    services::Settings().DefaultConfidence = 95;
    NewReport();
    worksheet::WorksheetForm* form = NewWorkbook();
    const char* titles[] = {"Method A", "Method B"};
    for (int32_t c = 0; c < 2; ++c) {
        form->book().setEntry(1, c + 1, QString::fromLatin1(titles[c]));
        for (size_t r = 0; r < 8; ++r)
            if (kTwo[size_t(c)][r] != M)
                form->book().setEntry(int32_t(r) + 2, c + 1, QString::number(kTwo[size_t(c)][r]));
            else
                form->book().setEntry(int32_t(r) + 2, c + 1, QStringLiteral("*"));
    }
    form->book().setActiveCell(100, 30);
    worksheet::selectionScript().steps.push_back(
        {{platform::grid::CellRange{1, 1, 9, 1}, platform::grid::CellRange{1, 2, 9, 2}},
         worksheet::ScriptedSelection::Action::Ok});
    listChooser->answers = {"Report 1"};
    report::TemplateChecker check;
    form->menuAction(QStringLiteral("M_ANOVA_9"))->trigger();
    korvane::testing::FlushEvents();
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    report::ReportForm* r = report::reportTable().form(0);
    ASSERT_NE(r, nullptr);
    const QString text = r->Out->TextString();
    // R: as in TwoMethodsAgreeWithR; cor(s, m, method = "kendall") = 0.29277002188456.
    for (const char* line :
         {"Variables: Method A, Method B", "Limits of agreement (95%) = -1.436945 to 0.808374",
          "Intra-class correlation coefficient = 0.845743",
          "Within-subject standard deviation = 0.43589", "tau b = 0.29277",
          "Repeatability (0.05 significance level) = 1.208203"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line << "\n" << text.toStdString();
    EXPECT_EQ(r->Out->property("HelpContextID").toInt(), 140409);
    EXPECT_EQ(r->Out->RTFString().count(QStringLiteral("\\pict")), 3);
}

TEST_F(AgreementRunTest, OffsetMeasurementsPrintTheFiguresWithoutIt) {
    report::SetDecimalPlaces(6);
    services::Settings().DefaultConfidence = 95;
    for (const double offset : {1e6, 1e9, 1e12}) {
        SCOPED_TRACE(offset);
        worksheet::WorksheetForm* form = NewWorkbook();
        const char* titles[] = {"Method A", "Method B"};
        const std::vector<GroupCells> columns = Offset(kQuarters, offset);
        for (int32_t c = 0; c < 2; ++c) {
            form->book().setEntry(1, c + 1, QString::fromLatin1(titles[c]));
            for (size_t r = 0; r < 8; ++r)
                form->book().setEntry(int32_t(r) + 2, c + 1,
                                      columns[size_t(c)][r] == M
                                          ? QStringLiteral("*")
                                          : QString::number(columns[size_t(c)][r], 'f', 2));
        }
        worksheet::selectionScript().steps.push_back(
            {{platform::grid::CellRange{1, 1, 9, 1}, platform::grid::CellRange{1, 2, 9, 2}},
             worksheet::ScriptedSelection::Action::Ok});
        listChooser->answers = {"New Report"};
        form->menuAction(QStringLiteral("M_ANOVA_9"))->trigger();
        korvane::testing::FlushEvents();
        report::ReportForm* r = report::reportTable().currentReport();
        ASSERT_NE(r, nullptr);
        const QString text = r->Out->TextString();
        // As CommonOffsetLeavesEveryFigure.
        for (const char* line : {"Limits of agreement (95%) = -1.360295 to 0.788867",
                                 "Intra-class correlation coefficient = 0.856928",
                                 "Within-subject standard deviation = 0.411877",
                                 "Repeatability (0.05 significance level) = 1.141644"})
            EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line << "\n"
                                                                  << text.toStdString();
    }
}

}  // namespace
}  // namespace korvane::analyses::anova
