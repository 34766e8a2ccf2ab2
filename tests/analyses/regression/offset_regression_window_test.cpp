// offset_regression_window_test.cpp: the Simple Linear, Multiple Linear and Polynomial windows of
// the program as it starts, on predictors at an offset (calendar years, 1e6 + t), an outcome at
// 1e12, a close but inexact fit, and the ends of a fitted curve: the printed digits against
// exact rational least squares (exact_least_squares.py) and R.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "analyses/regression/regression_window.h"
#include "platform/grid/workbook.h"
#include "platform/richtext/rich_text_box.h"
#include "report/report_numbers.h"
#include "tests/analyses/regression/offset_test_support.h"
#include "tests/analyses/regression/regression_window_run.h"
#include "tests/support/started_program.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::regression {
namespace {

namespace dlg = platform::dialogs;
using report::FormatStat;

// Every digit of the double, so that the grid holds the value the reference was computed on.
std::vector<QString> Texts(const std::vector<double>& values) {
    std::vector<QString> out;
    for (double v : values) out.push_back(QString::number(v, 'g', 17));
    return out;
}

QString Digits(double x) { return FormatStat(x, 6); }

class OffsetRegressionRun : public korvane::testing::StartedProgramTest {
protected:
    void Book(const std::vector<std::pair<QString, std::vector<QString>>>& columns) {
        form_ = NewWorkbook();
        ASSERT_NE(form_, nullptr);
        platform::grid::Workbook& book = form_->book();
        for (size_t c = 0; c < columns.size(); ++c) {
            book.setEntry(1, int32_t(c) + 1, columns[c].first);
            for (size_t r = 0; r < columns[c].second.size(); ++r)
                book.setEntry(int32_t(r) + 2, int32_t(c) + 1, columns[c].second[r]);
        }
        rows_ = int32_t(columns[0].second.size()) + 1;
    }
    void Select(int32_t first, int32_t last) {
        worksheet::selectionScript().steps.push_back(
            {{platform::grid::CellRange{1, first, rows_, last}},
             worksheet::ScriptedSelection::Action::Ok});
    }
    void Run(const QString& item, std::function<void(RegressionWindow&)> work) {
        korvane::testing::RunRegressionWindow(
            *this, form_, {QStringLiteral("Regression  Correlation"), item}, std::move(work));
    }
    // A polynomial of the degree on columns 1 (y) and 2 (x): the fit, then work.
    void RunPolynomial(int32_t degree, QString& fit, std::function<void(RegressionWindow&)> work) {
        Select(1, 1);
        Select(2, 2);
        Run(QStringLiteral("Polynomial..."), [&](RegressionWindow& w) {
            w.Conf()->setEditText(QString::number(degree));
            w.CalcButton()->click();
            fit = w.Out()->text();
            if (work) work(w);
        });
    }
    static QString Calculate(RegressionWindow& w, const QString& menu, int32_t option,
                             const QString& value = QString()) {
        w.Option(menu, option)->click();
        if (!value.isNull()) w.Value(0)->setText(value);
        const int before = int(w.Out()->text().size());
        w.CalcButton()->click();
        return w.Out()->text().mid(before);
    }
    worksheet::WorksheetForm* form_ = nullptr;
    int32_t rows_ = 0;
};

void ExpectHolds(const QString& text, const std::vector<QString>& lines) {
    for (const QString& line : lines)
        EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
}

// The row of coefficient j in the fitted report: "bj", its value and a tab.
QString CoefficientRow(int32_t j, double b) {
    return QStringLiteral("\tb%1\t").arg(j) + Digits(b) + u'\t';
}

// Polynomials on 1e6 + 0..20 (degree 2) and the calendar years 1990..2020 (degree 3), and a
// multiple fit on the years and a predictor near 1e6: each printed coefficient and sum of
// squares is that of exact least squares on the stored doubles (exact_least_squares.py).
// Regression: raw powers of 1e6 + t printed b0 -37412690527.7696 and b1 74823.912721 where the
// exact values are -37412684130.6774 and 74823.8999271895 (R's lm drops a term on both).
TEST_F(OffsetRegressionRun, OffsetPredictorsPrintTheExactDigits) {
    Book({{"y", Texts(testing::kMillionY)}, {"x", Texts(testing::MillionX())}});
    QString million, anova, predicted, back, area;
    RunPolynomial(2, million, [&](RegressionWindow& w) {
        anova = Calculate(w, "Sel_Poly", 0);
        predicted = Calculate(w, "Sel_Poly", 1, "1000010.5");
        back = Calculate(w, "Sel_Poly", 6, "58.400560714285715");
        area = Calculate(w, "Sel_Poly", 4);
    });
    ExpectHolds(million,
                {CoefficientRow(0, -30152597762.994261), CoefficientRow(1, 60303.791010362888),
                 CoefficientRow(2, -0.030151193200392297)});
    // t = b / se of the exact fit.
    ExpectHolds(million,
                {QStringLiteral("t = ") + Digits(-30152597762.994261 / 858078735.35986523)});
    ExpectHolds(anova, {Digits(515.14894895408074) + QStringLiteral("\t2\t"),
                        Digits(0.29729685544295688) + QStringLiteral("\t18\t")});
    // The prediction, the x back from it and the area from the centred curve, where the raw
    // one 1e10 times the value keeps none of its decimals.
    ExpectHolds(predicted, {QStringLiteral("Predicted y = ") + Digits(58.400560714285715)});
    ExpectHolds(back, {QStringLiteral("at X = 1000010.5")});
    ExpectHolds(area, {QStringLiteral("(Romberg) = ") + Digits(1140.0453176419309)});
    EXPECT_FALSE(million.contains(QStringLiteral("ill-conditioned"))) << million.toStdString();

    Book({{"y", Texts(testing::kYearsY)}, {"year", Texts(testing::Years())}});
    QString years;
    RunPolynomial(3, years, nullptr);
    ExpectHolds(years,
                {CoefficientRow(0, -23216075.351720818), CoefficientRow(1, 34649.713633819414),
                 CoefficientRow(2, -17.239048303819430), CoefficientRow(3, 0.0028591346792534345)});

    Book({{"y", Texts(testing::kYearsY)},
          {"year", Texts(testing::Years())},
          {"z", Texts(testing::YearsSecond())}});
    Select(1, 1);
    Select(2, 3);
    messages->Queue(dlg::kResultNo);  // the years look categorical: go on with them
    QString multiple, detail;
    Run(QStringLiteral("Multiple Linear..."), [&](RegressionWindow& w) {
        multiple = w.Out()->text();
        detail = Calculate(w, "Sel_Multi", 5);
    });
    ExpectHolds(multiple,
                {CoefficientRow(0, -1220708.3484472229), CoefficientRow(1, 2.9159487585958040),
                 CoefficientRow(2, 1.2151069267620023)});
    ExpectHolds(detail, {QStringLiteral("constant\t") + Digits(-1220708.3484472229) + u'\t' +
                             Digits(703515.18647135188) + u'\t',
                         QStringLiteral("z\t") + Digits(1.2151069267620023) + u'\t' +
                             Digits(0.70351859154438643) + u'\t'});
}

// y = 2 x1 + noise of 1e-9 on x1 near 20, and x4 of pure noise: residuals 1e5 times the
// rounding of the data are no exact fit. Regression: "The fit is exact", x4 t = infinity, x1
// limits "2 to 2"; Simple Linear "Perfect fit" and mean limits equal. Reference: exact rational
// least squares (exact_least_squares.py), limits b -+ qt(0.975, df) se with R 4.2 qt(0.975, 9) =
// 2.26215716279820 and qt(0.975, 10) = 2.22813885198627.
TEST_F(OffsetRegressionRun, CloseFitIsNotCalledExact) {
    Book({{"y", Texts(testing::kNearY)},
          {"x1", Texts(testing::kNearX1)},
          {"x4", Texts(testing::kNearX4)}});
    Select(1, 1);
    Select(2, 3);
    QString multiple, anova, detail;
    Run(QStringLiteral("Multiple Linear..."), [&](RegressionWindow& w) {
        multiple = w.Out()->text();
        anova = Calculate(w, "Sel_Multi", 0);
        detail = Calculate(w, "Sel_Multi", 5);
    });
    EXPECT_FALSE(multiple.contains(QStringLiteral("exact"))) << multiple.toStdString();
    ExpectHolds(multiple, {QStringLiteral("t = ") + Digits(-0.57590565205016586) + u'\t'});
    EXPECT_FALSE(anova.contains(QStringLiteral("infinity"))) << anova.toStdString();
    const auto [from, to] =
        report::FormatStatLimits(2.0000000000408427 - 2.26215716279820 * 4.6852247394101782e-10,
                                 2.0000000000408427 + 2.26215716279820 * 4.6852247394101782e-10, 6);
    ExpectHolds(detail, {from + QStringLiteral(" to ") + to});
    EXPECT_NE(from, to);

    Book({{"y", Texts(testing::kNearY)}, {"x1", Texts(testing::kNearX1)}});
    Select(1, 1);
    Select(2, 2);
    QString simple, ci;
    Run(QStringLiteral("Simple Linear  Correlation..."), [&](RegressionWindow& w) {
        simple = w.Out()->text();
        w.Option("Sel_Simple", 3)->click();
        ci = Calculate(w, "Sel_SimpleCI", 0, "20");
    });
    EXPECT_FALSE(simple.contains(QStringLiteral("Perfect fit"))) << simple.toStdString();
    ExpectHolds(simple,
                {QStringLiteral("Standard error of slope = ") + Digits(4.5154078536148962e-10)});
    const double half = 2.22813885198627 * 2.2235804933683219e-10;
    const auto [lower, upper] =
        report::FormatStatLimits(39.999999999996543 - half, 39.999999999996543 + half, 6);
    ExpectHolds(ci, {lower + QStringLiteral(" to ") + upper});
    EXPECT_NE(lower, upper);
}

// An outcome at 1e12 against the same outcome without the offset (quarters, which 1e12 + y
// stores exactly): every analysis of variance table prints the same figures.
TEST_F(OffsetRegressionRun, OutcomeOffsetLeavesTheAnovaTables) {
    const std::vector<double> y = {2.25, 3.5, 3.75, 5.5, 6.25, 6, 8.5, 9.25};
    const std::vector<double> x1 = {1.5, 3.25, 2, 5.5, 4, 6.75, 8, 7.5};
    const std::vector<double> x2 = {2.5, 1, 4.25, 3, 6.5, 5, 7.75, 9};
    QString tables[2][3];
    for (int k = 0; k < 2; ++k) {
        std::vector<double> outcome = y;
        for (double& v : outcome) v += k == 0 ? 0 : 1e12;
        // Each window from a workbook of its own: the last one's report is the active window.
        const auto book = [&] {
            Book({{"y", Texts(outcome)}, {"x1", Texts(x1)}, {"x2", Texts(x2)}});
        };
        book();
        Select(1, 1);
        Select(2, 2);
        Run(QStringLiteral("Simple Linear  Correlation..."),
            [&](RegressionWindow& w) { tables[k][0] = Calculate(w, "Sel_Simple", 2); });
        book();
        Select(1, 1);
        Select(2, 3);
        Run(QStringLiteral("Multiple Linear..."),
            [&](RegressionWindow& w) { tables[k][1] = Calculate(w, "Sel_Multi", 0); });
        book();
        QString fit;
        RunPolynomial(2, fit,
                      [&](RegressionWindow& w) { tables[k][2] = Calculate(w, "Sel_Poly", 0); });
    }
    for (int m = 0; m < 3; ++m) {
        SCOPED_TRACE(m);
        EXPECT_FALSE(tables[0][m].isEmpty());
        EXPECT_EQ(tables[1][m].toStdString(), tables[0][m].toStdString());
    }
}

// y = x^2 at x = -1, -0.9, ..., 1 as the grid holds them, degree 2: a Y at the curve's ends or
// at its vertex lies on it. Regression: Y = 1 gave "Y must lie within the fitted curve (0 to 1)".
// Reference: the exact parabola.
TEST_F(OffsetRegressionRun, BackInterpolationAtTheEndsOfTheCurve) {
    std::vector<QString> x, y;
    for (int i = -10; i <= 10; ++i) {
        const double v = QString::number(i / 10.0, 'f', 1).toDouble();
        x.push_back(QString::number(i / 10.0, 'f', 1));
        y.push_back(QString::number(v * v, 'g', 17));
    }
    Book({{"y", y}, {"x", x}});
    QString fit, one, zero, quarter;
    RunPolynomial(2, fit, [&](RegressionWindow& w) {
        one = Calculate(w, "Sel_Poly", 6, "1");
        zero = Calculate(w, "Sel_Poly", 6, "0");
        quarter = Calculate(w, "Sel_Poly", 6, "0.25");
    });
    ExpectHolds(one, {QStringLiteral("Y = 1 at X = -1")});
    ExpectHolds(zero, {QStringLiteral("Y = 0 at X = 0")});
    ExpectHolds(quarter, {QStringLiteral("Y = 0.25 at X = -0.5")});
    for (const auto& m : messages->Shown())
        EXPECT_FALSE(m.prompt.startsWith(QStringLiteral("Y must lie"))) << m.prompt.toStdString();
}

}  // namespace
}  // namespace korvane::analyses::regression
