// latin_square_test.cpp: the Latin square table against R 4.2.2 (anova(lm(y ~ row + col +
// trt))), the layouts it refuses, and the analysis run from the menu into a report.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "analyses/anova/latin_square_computation.h"
#include "analyses/anova/latin_square_window.h"
#include "numeric/p_value_text.h"
#include "platform/grid/workbook.h"
#include "platform/runtime/missing_value.h"
#include "report/report_numbers.h"
#include "report/template_checker.h"
#include "tests/support/started_program.h"

namespace korvane::analyses::anova {
namespace {

// A 4 x 4 square, rows one after another; column codes run 0..3 and are shifted to 1..4.
const std::vector<double> kY = {12, 15, 11, 18, 14, 13, 17, 10, 16, 19, 12, 14, 13, 11, 15, 17};
const std::vector<double> kColumns = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
const std::vector<double> kRows = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4};
const std::vector<double> kTreatments = {1, 2, 3, 4, 2, 3, 4, 1, 3, 4, 1, 2, 4, 1, 2, 3};

TEST(LatinSquare, AgreesWithLm) {
    const LatinSquareResult r = ComputeLatinSquare(kY, kColumns, kRows, kTreatments);
    ASSERT_EQ(r.fault, 0);
    EXPECT_EQ(r.p, 4);
    EXPECT_NEAR(r.rowSS, 6.6875, 1e-11);
    EXPECT_NEAR(r.columnSS, 3.1875, 1e-11);
    EXPECT_NEAR(r.treatmentSS, 61.1875, 1e-11);
    EXPECT_NEAR(r.residualSS, 37.375, 1e-11);
    EXPECT_EQ(r.df, 3);
    EXPECT_EQ(r.residualDf, 6);
    EXPECT_EQ(r.totalDf, 15);
    EXPECT_NEAR(r.rowF, 0.357859531772575, 1e-12);
    EXPECT_NEAR(r.rowP, 0.785875502621349, 1e-12);
    EXPECT_NEAR(r.columnP, 0.912457620762781, 1e-12);
    EXPECT_NEAR(r.treatmentF, 3.2742474916388, 1e-11);
    EXPECT_NEAR(r.treatmentP, 0.100771930010069, 1e-12);
}

TEST(LatinSquare, AdditiveSquareHasNoResidual) {
    // Row, column and treatment effects that add exactly; total less the three sums rounds
    // to -1.6E-14. R: anova(lm(y ~ factor(rows) + factor(cols) + factor(trt))): rows 89.71,
    // columns 68.19, treatments 4.11, residuals 0 on 6 df ("essentially perfect fit").
    const std::vector<double> y = {13.5, 14,   8,    9.7, 20.4, 19.2, 14.4, 16.8,
                                   14.9, 14.9, 10.8, 13,  14.4, 15.1, 10.8, 11.3};
    const std::vector<double> rows = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4};
    const std::vector<double> columns = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4};
    const LatinSquareResult r = ComputeLatinSquare(y, columns, rows, kTreatments);
    ASSERT_EQ(r.fault, 0);
    EXPECT_NEAR(r.rowSS, 89.71, 1e-10);
    EXPECT_NEAR(r.columnSS, 68.19, 1e-10);
    EXPECT_NEAR(r.treatmentSS, 4.11, 1e-10);
    EXPECT_EQ(r.residualSS, 0);
    EXPECT_EQ(r.residualMS, 0);
    for (double F : {r.rowF, r.columnF, r.treatmentF}) EXPECT_EQ(F, report::InfinityCode);
    for (double P : {r.rowP, r.columnP, r.treatmentP}) EXPECT_EQ(P, 0);
}

TEST(LatinSquare, ACloseButInexactSquareKeepsItsResidual) {
    // The additive square above plus 1e-12 times the first square's values: residuals some
    // 1e4 roundings of the data, no exact fit. Exact rational arithmetic on the stored doubles:
    // residual sum of squares 3.738209408134095e-23 (the first square's 37.375 times 1e-24, but
    // for the rounding of the stored values).
    const std::vector<double> additive = {13.5, 14,   8,    9.7, 20.4, 19.2, 14.4, 16.8,
                                          14.9, 14.9, 10.8, 13,  14.4, 15.1, 10.8, 11.3};
    std::vector<double> y;
    for (size_t i = 0; i < additive.size(); ++i) y.push_back(additive[i] + 1e-12 * kY[i]);
    const std::vector<double> rows = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4};
    const std::vector<double> columns = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4};
    const LatinSquareResult r = ComputeLatinSquare(y, columns, rows, kTreatments);
    ASSERT_EQ(r.fault, 0);
    // The residuals themselves carry the rounding of the means, about 1e-15 against 1e-12.
    EXPECT_NEAR(r.residualSS, 3.738209408134095e-23, 1e-2 * 3.738209408134095e-23);
    EXPECT_NE(r.treatmentF, report::InfinityCode);
}

TEST(LatinSquare, RefusesWhatIsNoLatinSquare) {
    struct Case {
        const char* name;
        std::vector<double> columns, rows, treatments;
        int32_t fault;
    };
    std::vector<double> gap = kTreatments;
    for (double& t : gap)
        if (t == 4) t = 5;  // codes 1, 2, 3, 5
    std::vector<double> twice = kColumns;
    twice[1] = 0;  // row 1 has column 1 twice and no column 2
    std::vector<double> repeated = kTreatments;
    std::swap(repeated[1], repeated[2]);  // cells stay single, treatment 3 twice in column 2
    std::vector<double> half = kTreatments;
    half[0] = 1.5;
    // The smallest of all codes is the shift, not the smallest of the first p.
    std::vector<double> late = kRows;
    for (double& r : late) r += 1;
    late[15] = 1;
    const Case cases[] = {
        {"a gap in the codes", kColumns, kRows, gap, kLatinBadCodes},
        {"a code that is not whole", kColumns, kRows, half, kLatinBadCodes},
        {"a cell filled twice", twice, kRows, kTreatments, kLatinCellNotOnce},
        {"a treatment twice in a column", kColumns, kRows, repeated, kLatinTreatmentTwice},
        {"smallest code late in the column", kColumns, late, kTreatments, kLatinBadCodes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ComputeLatinSquare(kY, c.columns, c.rows, c.treatments).fault, c.fault);
    }
    EXPECT_EQ(ComputeLatinSquare({1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}).fault,
              kLatinNotSquare);
    // p = 2: no residual df, no F.
    const LatinSquareResult two =
        ComputeLatinSquare({1, 2, 4, 3}, {1, 2, 1, 2}, {1, 1, 2, 2}, {1, 2, 2, 1});
    EXPECT_EQ(two.fault, 0);
    EXPECT_EQ(two.residualDf, 0);
    EXPECT_EQ(two.rowF, platform::runtime::MissingValue);
}

class LatinSquareRunTest : public korvane::testing::StartedProgramTest {};

TEST_F(LatinSquareRunTest, MenuItemReportsTheTable) {
    report::SetDecimalPlaces(6);
    numeric::SetDecimalPlacesP(4);
    NewReport();
    worksheet::WorksheetForm* form = NewWorkbook();
    const std::vector<const std::vector<double>*> columns = {&kY, &kColumns, &kRows, &kTreatments};
    const char* titles[] = {"Yield", "Plot", "Block", "Variety"};
    for (size_t c = 0; c < columns.size(); ++c) {
        form->book().setEntry(1, int32_t(c) + 1, QString::fromLatin1(titles[c]));
        for (size_t r = 0; r < 16; ++r)
            form->book().setEntry(int32_t(r) + 2, int32_t(c) + 1,
                                  QString::number((*columns[c])[r]));
    }
    form->book().setActiveCell(100, 30);
    for (int32_t c = 1; c <= 4; ++c)
        worksheet::selectionScript().steps.push_back(
            {{platform::grid::CellRange{1, c, 17, c}}, worksheet::ScriptedSelection::Action::Ok});
    listChooser->answers = {"Report 1"};
    report::TemplateChecker check;
    form->menuAction(QStringLiteral("M_ANOVA_5"))->trigger();
    korvane::testing::FlushEvents();
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    EXPECT_TRUE(messages->Shown().empty());
    const std::vector<QString> prompts = worksheet::selectionScript().prompts;
    ASSERT_EQ(prompts.size(), 4u);
    EXPECT_TRUE(prompts[3].startsWith("select TREATMENT/LATIN/RANDOMISED CLASSIFIER: Factor 3"));
    report::ReportForm* r = report::reportTable().form(0);
    ASSERT_NE(r, nullptr);
    const QString text = r->Out->TextString();
    // R: anova(lm(y ~ row + col + trt)).
    for (const char* line : {"Factors: Plot, Block, Variety.", "Rows\t6.6875\t3\t2.229167",
                             "Treatments\t61.1875\t3\t20.395833", "Residual\t37.375\t6\t6.229167",
                             "Total\t108.4375\t15", "F (treatments) = 3.274247 P = 0.1008"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line << "\n" << text.toStdString();
    EXPECT_EQ(r->Out->property("HelpContextID").toInt(), 140406);
}

// A 3 x 3 square through the menu routine: every source row and every ratio of the table.
TEST_F(LatinSquareRunTest, EveryRowAndRatioOfASmallSquare) {
    report::SetDecimalPlaces(6);
    numeric::SetDecimalPlacesP(4);
    NewReport();
    worksheet::WorksheetForm* form = NewWorkbook();
    const std::vector<std::vector<QString>> columns = {
        {"y", "8.2", "6.1", "7.4", "5.3", "9.0", "6.6", "7.7", "5.8", "9.9"},
        {"col", "1", "2", "3", "1", "2", "3", "1", "2", "3"},
        {"row", "1", "1", "1", "2", "2", "2", "3", "3", "3"},
        {"trt", "1", "2", "3", "2", "3", "1", "3", "1", "2"}};
    for (size_t c = 0; c < columns.size(); ++c) {
        for (size_t r = 0; r < columns[c].size(); ++r)
            form->book().setEntry(int32_t(r) + 1, int32_t(c) + 1, columns[c][r]);
        worksheet::selectionScript().steps.push_back(
            {{platform::grid::CellRange{1, int32_t(c) + 1, 10, int32_t(c) + 1}},
             worksheet::ScriptedSelection::Action::Ok});
    }
    form->book().setActiveCell(100, 30);
    listChooser->answers = {"Report 1"};
    RunLatinSquare(140406);
    ASSERT_NE(report::reportTable().form(0), nullptr);
    const QString text = report::reportTable().form(0)->Out->TextString();
    // R 4.x: anova(lm(y ~ row + col + trt)); the total is the sum of the four rows.
    for (const char* line :
         {"Rows\t1.086667\t2\t0.543333", "Columns\t1.82\t2\t0.91",
          "Treatments\t2.286667\t2\t1.143333", "Residual\t13.606667\t2\t6.803333", "Total\t18.8\t8",
          "F (rows) = 0.0798628 P = 0.926", "F (columns) = 0.133758 P = 0.882",
          "F (treatments) = 0.168055 P = 0.8561"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line << "\n" << text.toStdString();
}

TEST_F(LatinSquareRunTest, SixteenIsSquareFifteenIsNot) {
    worksheet::WorksheetForm* form = NewWorkbook();
    form->book().setEntry(1, 1, QStringLiteral("Yield"));
    for (int32_t r = 0; r < 15; ++r) form->book().setEntry(r + 2, 1, QString::number(r));
    form->book().setActiveCell(100, 30);
    worksheet::selectionScript().steps.push_back(
        {{platform::grid::CellRange{1, 1, 16, 1}}, worksheet::ScriptedSelection::Action::Ok});
    RunLatinSquare(140406);
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt,
              "Error: number of observations can not be arranged as a square (i.e. integer "
              "square root).");
    EXPECT_EQ(messages->Shown()[0].caption, "Latin Square");
    EXPECT_EQ(report::reportTable().OpenReportCount, 0);
}

}  // namespace
}  // namespace korvane::analyses::anova
