// regression_window_test.cpp: the regression commands from the workbook window of the program
// as it starts: selection, the window's base analysis and options, saves, the copy to a report.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/regression/regression_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "analyses/regression/linear_model_computation.h"
#include "graphics/graph_state.h"
#include "platform/grid/workbook.h"
#include "platform/metafile/graph_canvas.h"
#include "platform/richtext/rich_text_box.h"
#include "report/template_checker.h"
#include "tests/analyses/regression/regression_window_run.h"
#include "tests/support/analysis_menu.h"
#include "tests/support/recording_canvases.h"
#include "tests/support/started_program.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::regression {
namespace {

namespace dlg = platform::dialogs;

// R datasets::stackloss
const std::vector<QString> kLoss = {"42", "37", "37", "28", "18", "18", "19",
                                    "20", "15", "14", "14", "13", "11", "12",
                                    "8",  "7",  "8",  "8",  "9",  "15", "15"};
const std::vector<QString> kAir = {"80", "80", "75", "62", "62", "62", "62", "62", "58", "58", "58",
                                   "58", "58", "58", "50", "50", "50", "50", "50", "56", "70"};
const std::vector<QString> kWater = {"27", "27", "25", "24", "22", "23", "24",
                                     "24", "23", "18", "18", "17", "18", "19",
                                     "18", "18", "19", "19", "20", "20", "20"};
const std::vector<QString> kAcid = {"89", "88", "90", "87", "87", "87", "93",
                                    "93", "87", "80", "89", "88", "82", "93",
                                    "89", "86", "72", "79", "80", "82", "91"};

class RegressionRun : public korvane::testing::StartedProgramTest {
protected:
    // A workbook with the titled columns from column 1; an empty entry leaves its cell empty.
    platform::grid::Workbook& Book(
        const std::vector<std::pair<QString, std::vector<QString>>>& columns) {
        worksheet::WorksheetForm* form = NewWorkbook();
        EXPECT_NE(form, nullptr);
        form_ = form;
        platform::grid::Workbook& book = form->book();
        for (size_t c = 0; c < columns.size(); ++c) {
            book.setEntry(1, int32_t(c) + 1, columns[c].first);
            for (size_t r = 0; r < columns[c].second.size(); ++r)
                if (!columns[c].second[r].isEmpty())
                    book.setEntry(int32_t(r) + 2, int32_t(c) + 1, columns[c].second[r]);
        }
        return book;
    }
    void Select(int32_t column, int32_t lastRow) {
        worksheet::selectionScript().steps.push_back(
            {{platform::grid::CellRange{1, column, lastRow, column}},
             worksheet::ScriptedSelection::Action::Ok});
    }
    // stackloss in a new workbook, selected for a multiple regression of loss on the rest.
    platform::grid::Workbook& StackLossBook() {
        platform::grid::Workbook& book =
            Book({{"loss", kLoss}, {"air", kAir}, {"water", kWater}, {"acid", kAcid}});
        Select(1, 22);
        worksheet::selectionScript().steps.push_back(
            {{platform::grid::CellRange{1, 2, 22, 4}}, worksheet::ScriptedSelection::Action::Ok});
        // Three predictors of whole numbers look categorical: go on with each.
        for (int i = 0; i < 3; ++i) messages->Queue(dlg::kResultNo);
        return book;
    }
    // Runs the menu item; work runs on the shown window, which then closes copying its
    // results to a new report.
    void Run(const QString& item, std::function<void(RegressionWindow&)> work) {
        korvane::testing::RunRegressionWindow(
            *this, form_, {QStringLiteral("Regression  Correlation"), item}, std::move(work));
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
    QString ReportText() const {
        report::ReportForm* r = report::reportTable().currentReport();
        return r ? r->Out->TextString() : QString();
    }
};

void ExpectHolds(const QString& text, const std::vector<const char*>& lines) {
    for (const char* line : lines)
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
}

TEST_F(RegressionRun, SimpleRegressionWithEveryBuiltOption) {
    // Data row 4 has no y: it is left out, and its saved row reads "*".
    platform::grid::Workbook& book =
        Book({{"y", {"2.9", "4.1", "6.2", "", "8.1", "10.3", "11.1", "14.6", "15.2"}},
              {"x", {"1.2", "2.3", "3.1", "9", "4.8", "5.6", "6.3", "7.9", "8.4"}}});
    Select(1, 10);
    Select(2, 10);
    outputChooser->answers = {"New Sheet in Book 1"};
    report::TemplateChecker check;
    QString base, anova, toX, toY, ci;
    Run(QStringLiteral("Simple Linear  Correlation..."), [&](RegressionWindow& w) {
        base = w.Out()->text();
        anova = Calculate(w, "Sel_Simple", 2);
        toY = Calculate(w, "Sel_Simple", 0, "5");
        toX = Calculate(w, "Sel_Simple", 1, "10");
        w.Option("Sel_Simple", 3)->click();  // the confidence-interval menu
        EXPECT_TRUE(w.Frame("Sel_SimpleCI")->isVisible());
        ci = Calculate(w, "Sel_SimpleCI", 0, "5");
        Calculate(w, "Sel_SimpleCI", 3);
        w.Option("Sel_SimpleCI", 4)->click();
        EXPECT_TRUE(w.Frame("Sel_Simple")->isVisible());
    });
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    // R 4.x on the 8 complete pairs: summary(lm(y ~ x)), confint(), cor.test(), anova(),
    // predict(..., data.frame(x = 5), interval = "confidence").
    ExpectHolds(base, {"y = 1.746834 x + 0.415671", "Standard error of slope = 0.063934",
                       "95% CI for slope = 1.590392 to 1.903276", "(r) = 0.996005",
                       "95% CI for r (Fisher's z transformed) = 0.97716 to 0.999307",
                       "t with 6 DF = 27.322288",
                       "Correlation coefficient is significantly different from zero"});
    ExpectHolds(anova, {"144.576725\t1\t144.576725", "1.162025\t6\t0.193671", "F = 746.507"});
    ExpectHolds(toY, {"x = 5", "y = 9.149842"});
    ExpectHolds(toX, {"y = 10", "x = 5.486685"});
    ExpectHolds(ci, {"8.769042 to 9.530642", "8.007656 to 10.292028"});
    ExpectHolds(ReportText(), {"y = 1.746834 x + 0.415671", "x = 5.486685"});
    // Saved beside the rows the pairs came from; R: predict(f, data.frame(x = 1.2),
    // interval = "confidence") = 2.511872 [1.812505, 3.211239].
    ASSERT_EQ(book.sheetCount(), 2);
    book.setCurrentSheet(1);
    EXPECT_EQ(book.current().textAt(1, 1), "Reg~y");
    EXPECT_EQ(book.current().textAt(1, 3), "LCI~y");
    EXPECT_NEAR(book.number(2, 1), 2.51187209793, 1e-9);
    EXPECT_NEAR(book.number(2, 2), 3.21123888659, 1e-9);
    EXPECT_NEAR(book.number(2, 3), 1.81250530927, 1e-9);
    EXPECT_EQ(book.current().textAt(5, 1), "*");
    EXPECT_NEAR(book.number(6, 1), 0.41567116927 + 1.74683410722 * 4.8, 1e-9);
    EXPECT_TRUE(form_->record()->Changed);
}

TEST_F(RegressionRun, ConfidenceOutsideTheRangeIsRefused) {
    Book({{"y", {"1", "3", "2", "5"}}, {"x", {"1", "2", "3", "4"}}});
    Select(1, 5);
    Select(2, 5);
    QString after;
    Run(QStringLiteral("Simple Linear  Correlation..."), [&](RegressionWindow& w) {
        w.Option("Sel_Simple", 3)->click();
        w.Option("Sel_SimpleCI", 0)->click();
        w.Conf()->setEditText(QStringLiteral("100"));
        const QString before = w.Out()->text();
        w.Value(0)->setText("2");
        w.CalcButton()->click();
        after = w.Out()->text().mid(before.size());
    });
    EXPECT_TRUE(after.isEmpty()) << after.toStdString();
    bool shown = false;
    for (const auto& m : messages->Shown()) shown |= m.prompt.contains("confidence level");
    EXPECT_TRUE(shown);
}

TEST_F(RegressionRun, MultipleRegressionReports) {
    platform::grid::Workbook& book = StackLossBook();
    report::TemplateChecker check;
    outputChooser->answers = {"New Sheet in Book 1"};
    QString base, anova, detail, influence, matrices, mean, lines, chosen, subset, cleared;
    Run(QStringLiteral("Multiple Linear..."), [&](RegressionWindow& w) {
        base = w.Out()->text();
        anova = Calculate(w, "Sel_Multi", 0);
        detail = Calculate(w, "Sel_Multi", 5);
        w.Option("Sel_Multi", 3)->click();
        EXPECT_TRUE(w.Saves()->isVisible());
        w.Check1(0)->setChecked(true);
        w.Check1(2)->setChecked(true);
        influence = Calculate(w, "Sel_Multi", 3);
        messages->Queue(dlg::kResultNo);  // the matrices to the report only
        matrices = Calculate(w, "Sel_Multi", 4);
        mean = Calculate(w, "Sel_Multi", 1);
        lines = w.List2()->item(0)->text() + u'|' + w.List2()->item(2)->text();
        const char* typed[] = {"60", "20", "85"};
        for (int i = 0; i < 3; ++i) {
            w.List2()->setCurrentRow(i);
            w.Value(0)->setText(QString::fromLatin1(typed[i]));
        }
        w.CalcButton()->click();
        chosen = w.Out()->text();
        w.ClearButton()->click();
        EXPECT_EQ(w.Out()->text(), base);
        // The best subset by Cp, applied: the report of the subset's fit follows, and Clear
        // Results refits the subset.
        w.Option("Sel_Multi", 2)->click();
        EXPECT_EQ(w.List1()->count(), 3);
        messages->Queue(dlg::kResultYes);
        subset = Calculate(w, "Sel_Multi", 2);
        EXPECT_EQ(w.List1()->count(), 2);
        w.ClearButton()->click();
        cleared = w.Out()->text();
    });
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    // R 4.x: summary(lm(stack.loss ~ ., stackloss)), anova(), confint(), car-free VIFs as
    // 1 / (1 - R^2) of each predictor on the others, Durbin-Watson sum(diff(e)^2) / sum(e^2).
    ExpectHolds(base, {"Intercept\tb0\t-39.919674", "air\tb1\t0.71564\tr = 0.789659\tt = 5.306613",
                       "acid\tb3\t-0.152123\tr = -0.229748\tt = -0.97331",
                       "loss = -39.919674 +0.71564 air +1.295286 water -0.152123 acid"});
    ExpectHolds(anova,
                {"1890.408134\t3\t630.136045", "178.829962\t17\t10.51941", "2069.238095\t20",
                 "Root MSE = 3.243364", "F = 59.902226", "R squared = 91.35769%",
                 "Adjusted R squared = 89.832577%", "Durbin-Watson test statistic = 1.485131"});
    ExpectHolds(detail, {"constant\t-39.919674\t11.895997\t-65.018034 to -14.821315",
                         "air\t2.90648\t\t0.344058", "Mean VIF = 2.2709"});
    // R: rstudent(m)[21], dffits(m)[21], both beyond their cut-offs qt(0.025, 16) and
    // 2 sqrt(4 / 21); rstandard(m)[1], hatvalues(m)[1], cooks.distance(m)[1].
    ExpectHolds(influence, {"21\t* -3.330493\t* -2.100296", "1\t 1.193339\t 0.301555\t 0.15371",
                            "DFIT beyond 0.872872"});
    // R 4.x: predict(m, <the column means>, interval = "confidence") and "prediction"; then
    // at Air.Flow 60, Water.Temp 20, Acid.Conc. 85.
    EXPECT_EQ(lines, "air = 60.4285714285714|acid = 86.2857142857143");
    ExpectHolds(mean, {"air = 60.428571", "loss = 17.52381  (least squares mean)",
                       "16.030566 to 19.017053", "10.519878 to 24.527741"});
    ExpectHolds(chosen.mid(chosen.lastIndexOf("Prediction")),
                {"air = 60", "acid = 85", "loss = 15.994046", "14.273549 to 17.714543"});
    EXPECT_FALSE(chosen.mid(chosen.lastIndexOf("Prediction")).contains("least squares mean"));
    // R 4.x: lm(stack.loss ~ Air.Flow + Water.Temp), Cp = RSS / s2(full) - n + 2p.
    ExpectHolds(subset, {"air", "water", "F = 89.641966", "Mallows' Cp = 2.947332",
                         "loss = -50.35884 +0.671154 air +1.295351 water"});
    EXPECT_FALSE(subset.mid(subset.indexOf("Mallows")).contains("acid"));
    ExpectHolds(cleared, {"loss = -50.35884 +0.671154 air +1.295351 water"});
    EXPECT_FALSE(cleared.contains("acid"));
    // R: solve(crossprod(model.matrix(m))) and vcov(m), first row; four values a line.
    ExpectHolds(matrices, {"Inverse of the cross-products matrix (XXi)", "13.452727\t0.0273387\t",
                           "141.514741\t0.287587\t"});
    // Groups 1 and 3 side by side, headings above the first data row.
    ASSERT_EQ(book.sheetCount(), 2);
    book.setCurrentSheet(1);
    EXPECT_EQ(book.entry(1, 1), "Y Fit");
    EXPECT_EQ(book.entry(1, 4), "Jackknife Residual");
    EXPECT_EQ(book.entry(1, 5), "DFIT");
    EXPECT_NEAR(book.number(22, 4), -3.330493319328, 1e-9);
    EXPECT_NEAR(book.number(2, 2), 1.78106301586, 1e-9);  // R: predict(m, se.fit = TRUE)
}

// Degenerate inputs of mode Simple, one table row each: what the base report and the analysis
// of variance hold, and what they must not.
TEST_F(RegressionRun, SimpleRegressionOnDegenerateData) {
    struct Case {
        const char* what;
        std::vector<QString> y, x;
        std::vector<const char*> base, anova, absent;
    };
    const std::vector<Case> cases = {
        // R 4.2: anova(lm(y ~ x)) for y = 0.3 x + 0.7, x = 1..6: SS 1.575 on 1, residual 0 on
        // 4 df ("essentially perfect fit").
        {"points on a line",
         {"1", "1.3", "1.6", "1.9", "2.2", "2.5"},
         {"1", "2", "3", "4", "5", "6"},
         {"y = 0.3 x + 0.7", "Perfect fit: correlation coefficient (r) = 1",
          "The fit is exact (residual sum of squares 0)."},
         {"1.575\t1\t1.575", "Residual\t0\t4\t0", "F = infinity P < 0.0001", "Root MSE = 0"},
         {"Standard error of slope", "E-"}},
        // Every x equal: no slope, no r, no test, and no conclusion.
        {"a predictor without spread",
         {"2.1", "3.5", "1.8", "4.2", "2.9"},
         {"3", "3", "3", "3", "3"},
         {"x has no spread (all its values are equal): no line or correlation can be formed and "
          "no conclusion is drawn."},
         {},
         {"significantly", "Perfect fit", "Standard error of slope"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<QString> y = c.y, x = c.x;
        Book({{"y", y}, {"x", x}});
        const int32_t last = int32_t(y.size()) + 1;
        Select(1, last);
        Select(2, last);
        QString base, anova;
        Run(QStringLiteral("Simple Linear  Correlation..."), [&](RegressionWindow& w) {
            base = w.Out()->text();
            anova = Calculate(w, "Sel_Simple", 2);
        });
        ExpectHolds(base, c.base);
        ExpectHolds(anova, c.anova);
        for (const char* a : c.absent)
            EXPECT_FALSE(base.contains(QString::fromUtf8(a))) << a << "\n" << base.toStdString();
    }
}

// Too few rows for the model's parameters: refused before the window opens, with the number
// needed.
TEST_F(RegressionRun, TooFewRowsAreRefusedNamingTheRowsNeeded) {
    struct Case {
        const char* item;
        std::vector<std::pair<QString, std::vector<QString>>> columns;
        int32_t predictorsLast;  // the last predictor column (from 2)
        const char* message;
    };
    const std::vector<Case> cases = {
        {"Simple Linear  Correlation...",
         {{"y", {"2.5"}}, {"x", {"1.5"}}},
         2,
         "At least 3 complete pairs of values are needed for this model; the selection has 1."},
        // The predictor column holds no value at all.
        {"Simple Linear  Correlation...",
         {{"y", {"2.5", "3.1", "4.0"}}, {"x", {"", "", ""}}},
         2,
         "At least 3 complete pairs of values are needed for this model; the selection has 0."},
        {"Multiple Linear...",
         {{"y", {"2.5"}}, {"a", {"1.5"}}, {"b", {"0.5"}}},
         3,
         "At least 4 complete rows are needed for this model; the selection has 1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Book(c.columns);
        const bool multi = QString::fromLatin1(c.item).startsWith(QStringLiteral("Multiple"));
        const int32_t last = int32_t(c.columns[0].second.size()) + 1;
        Select(1, last);
        if (multi)
            worksheet::selectionScript().steps.push_back(
                {{platform::grid::CellRange{1, 2, last, c.predictorsLast}},
                 worksheet::ScriptedSelection::Action::Ok});
        else
            Select(2, last);
        const size_t before = messages->Shown().size();
        QAction* action = korvane::testing::AnalysisMenuItem(
            form_, {QStringLiteral("Regression  Correlation"), QString::fromLatin1(c.item)});
        ASSERT_NE(action, nullptr);
        action->trigger();
        korvane::testing::FlushEvents();
        ASSERT_EQ(messages->Shown().size(), before + 1);
        EXPECT_EQ(messages->Shown().back().prompt, QString::fromUtf8(c.message));
        EXPECT_TRUE(calculators->Shown().empty());
    }
}

// Exact fits of the least-squares engine: a residual sum of rounding size is 0, so t and F
// are unbounded where a coefficient is not 0 and "*" where it is, and the report says so.
// One predictor: the analysis of variance prints r with its interval on one line, as one unit.
// r = 0.9999995 alone printed 0.999999, the text of its lower limit. R 4.2, i <- 1:35,
// cor.test(i, i + ((i * 7) %% 5 - 2) * 0.0072): 0.999999494185033 (0.999998988567841 to
// 0.999999747043095).
TEST_F(RegressionRun, CorrelationBesideItsIntervalPrintsApartFromItsLimits) {
    std::vector<QString> y, x;
    for (int32_t i = 1; i <= 35; ++i) {
        x.push_back(QString::number(i));
        y.push_back(QString::number(i + ((i * 7) % 5 - 2) * 0.0072, 'g', 12));
    }
    Book({{"y", y}, {"x", x}});
    Select(1, 36);
    Select(2, 36);
    options->Queue(launch::ScriptedOptionsDialogService::Press::Ok,
                   [](launch::OptForm& f) { f.Sel(0)->setEditText("95"); });
    QString anova;
    Run(QStringLiteral("Multiple Linear..."),
        [&](RegressionWindow& w) { anova = Calculate(w, "Sel_Multi", 0); });
    ExpectHolds(anova, {"0.9999995  [95%CI = 0.999999 to 0.9999997]"});
}

TEST_F(RegressionRun, ExactLinearModelsPrintNoRounding) {
    // R 4.2: lm(y ~ z + y2) with y2 = y: intercept 3.2e-15, z -4.3e-16 and y2 1 with residual
    // standard error 7.2e-16 ("essentially perfect fit"); anova: SS 3.4645 + 23.8555 = 27.32,
    // residual 0 on 5 df.
    Book({{"y", {"3.1", "4.5", "2.2", "6.8", "5.0", "7.3", "1.9", "4.4"}},
          {"z", {"1.2", "0.8", "2.5", "1.9", "3.3", "0.4", "2.2", "1.1"}},
          {"y2", {"3.1", "4.5", "2.2", "6.8", "5.0", "7.3", "1.9", "4.4"}}});
    Select(1, 9);
    worksheet::selectionScript().steps.push_back(
        {{platform::grid::CellRange{1, 2, 9, 3}}, worksheet::ScriptedSelection::Action::Ok});
    QString base, anova;
    Run(QStringLiteral("Multiple Linear..."), [&](RegressionWindow& w) {
        base = w.Out()->text();
        anova = Calculate(w, "Sel_Multi", 0);
    });
    ExpectHolds(base, {"The fit is exact (residual sum of squares 0): t and F are unbounded.",
                       "Intercept\tb0\t0\t\tt = *\t", "z\tb1\t0\tr = *\tt = *\t",
                       "y2\tb2\t1\tr = 1\tt = infinity\tP < 0.0001", "y = 0 +0 z +1 y2"});
    ExpectHolds(
        anova, {"Residual\t0\t5\t0", "Total\t27.32\t7", "Root MSE = 0", "F = infinity P < 0.0001"});
    EXPECT_FALSE(base.contains(QStringLiteral("E-"))) << base.toStdString();

    // y = x^2 exactly, degree 2: only the square's coefficient is other than 0. R 4.2:
    // anova(lm(y ~ x + I(x^2))) residual 0 on 2 df. Degree 4 would need 6 pairs: refused,
    // the curve of degree 2 kept.
    Book({{"py", {"1", "4", "9", "16", "25"}}, {"px", {"1", "2", "3", "4", "5"}}});
    Select(1, 6);
    Select(2, 6);
    QString fit, poly, refused;
    Run(QStringLiteral("Polynomial..."), [&](RegressionWindow& w) {
        w.Conf()->setEditText(QStringLiteral("2"));
        w.CalcButton()->click();
        fit = w.Out()->text();
        poly = Calculate(w, "Sel_Poly", 0);
        w.Option("Sel_Poly", 2)->click();
        w.Conf()->setEditText(QStringLiteral("4"));
        const QString before = w.Out()->text();
        w.CalcButton()->click();
        refused = w.Out()->text().mid(before.size());
        EXPECT_EQ(w.PolynomialDegree(), 2);
    });
    ExpectHolds(fit, {"The fit is exact", "px\tb1\t0\tr = *\tt = *",
                      "px^2\tb2\t1\tr = 1\tt = infinity", "py = 0 +0 px +1 px^2"});
    // No residuals, so no Durbin-Watson statistic, as the multiple-regression window prints.
    ExpectHolds(poly, {"Residual\t0\t2\t0", "F = infinity", "Durbin-Watson test statistic = *"});
    EXPECT_TRUE(refused.isEmpty()) << refused.toStdString();
    bool told = false;
    for (const auto& m : messages->Shown())
        told = told || m.prompt ==
                           "At least 6 complete pairs of values are needed for this "
                           "model; the selection has 5.";
    EXPECT_TRUE(told);

    // y = x / (0.5 + 0.25 x) lies on the hyperbolic model's line: 1/y = 0.25 + 0.5 / x.
    std::vector<QString> hy, hx;
    for (int x = 1; x <= 6; ++x) {
        hx.push_back(QString::number(x));
        hy.push_back(QString::number(x / (0.5 + 0.25 * x), 'g', 17));
    }
    Book({{"y", hy}, {"x", hx}});
    Select(1, 7);
    Select(2, 7);
    QString hyperbolic, lineAnova;
    Run(QStringLiteral("Linearized Estimates..."), [&](RegressionWindow& w) {
        w.Option("Sel_Lin", 2)->click();
        hyperbolic = w.Out()->text();
        lineAnova = Calculate(w, "Sel_LinFunc", 0);
    });
    ExpectHolds(hyperbolic, {"a = 0.5", "b = 0.25", "Standard error of estimate = *"});
    ExpectHolds(lineAnova, {"Residual\t0\t4\t0", "F = infinity P < 0.0001"});
}

TEST_F(RegressionRun, PolynomialStartsLockedAndFitsTheTypedDegree) {
    platform::grid::Workbook& book =
        Book({{"py", {"9.8", "2.1", "5.2", "26.9", "17.1", "37.8", "64.5", "50.2"}},
              {"px", {"3", "1", "2", "5", "4", "6", "8", "7"}}});
    Select(1, 9);
    Select(2, 9);
    report::TemplateChecker check;
    outputChooser->answers = {"New Sheet in Book 1"};
    QString fit, anova, predicted, back, area;
    Run(QStringLiteral("Polynomial..."), [&](RegressionWindow& w) {
        EXPECT_TRUE(w.Out()->text().isEmpty());
        EXPECT_FALSE(w.Option("Sel_Poly", 0)->isEnabled());
        EXPECT_FALSE(w.ClearButton()->isEnabled());
        EXPECT_TRUE(w.Option("Sel_Poly", 2)->isChecked());
        w.Conf()->setEditText(QStringLiteral("2.5"));  // halves go to the even degree
        w.CalcButton()->click();
        fit = w.Out()->text();
        EXPECT_TRUE(w.Option("Sel_Poly", 0)->isEnabled());
        anova = Calculate(w, "Sel_Poly", 0);
        predicted = Calculate(w, "Sel_Poly", 1, "4.5");
        back = Calculate(w, "Sel_Poly", 6, "30");
        area = Calculate(w, "Sel_Poly", 4);
        Calculate(w, "Sel_Poly", 5);
    });
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    // R 4.x: summary(lm(py ~ px + I(px^2))), anova()
    ExpectHolds(fit, {"px^2\tb2\t0.945238", "py = 0.4 +0.488095 px +0.945238 px^2"});
    ExpectHolds(anova, {"3548.504762\t2", "1.015238\t5\t0.203048"});
    // In worksheet row order, not in the order of x the fit keeps: R 4.2.2 on the residuals
    // of lm(py ~ px + I(px^2)), sum(diff(e)^2) / sum(e^2) (1.368512 when sorted by px).
    ExpectHolds(anova, {"Durbin-Watson test statistic = 2.862414"});
    // R: predict(..., data.frame(px = 4.5), interval = "confidence"), uniroot at 30,
    // integrate over [1, 8]; the trapezoids of the sorted data.
    ExpectHolds(predicted, {"px^2\t20.25", "Predicted py = 21.7375", "21.114732 to 22.360268",
                            "20.422374 to 23.052626"});
    ExpectHolds(back, {"Y = 30 at X = 5.343735"});
    ExpectHolds(area, {"(Romberg) = 179.180556", "(trapezoids) = 180.3"});
    // Saved beside the rows the pairs came from (row 1 of the data holds px = 3); R:
    // predict(pm, se.fit = TRUE) with qt(0.975, 5) times the two standard errors.
    ASSERT_EQ(book.sheetCount(), 2);
    book.setCurrentSheet(1);
    EXPECT_EQ(book.entry(1, 3), "95% Conf Limit");
    EXPECT_EQ(book.entry(1, 4), "95% Pred Limit");
    EXPECT_NEAR(book.number(2, 1), 10.37142857143, 1e-9);
    EXPECT_NEAR(book.number(2, 2), 0.217108393255, 1e-9);
    EXPECT_NEAR(book.number(2, 3), 0.558094892065, 1e-9);
    EXPECT_NEAR(book.number(3, 4), 1.51396798863, 1e-9);
    EXPECT_TRUE(form_->record()->Changed);
}

TEST_F(RegressionRun, LinearisedEstimatesFollowTheChosenModel) {
    Book(
        {{"y", {"2.7", "7.2", "20.5", "54", "150", "400"}}, {"x", {"1", "2", "3", "4", "5", "6"}}});
    Select(1, 7);
    Select(2, 7);
    report::TemplateChecker check;
    QString exponential, hyperbolic, anova, at;
    Run(QStringLiteral("Linearized Estimates..."), [&](RegressionWindow& w) {
        exponential = w.Out()->text();
        EXPECT_TRUE(w.Frame("Sel_Lin")->isVisible());
        EXPECT_TRUE(w.Frame("Sel_LinFunc")->isVisible());
        w.Option("Sel_Lin", 2)->click();
        hyperbolic = w.Out()->text();
        anova = Calculate(w, "Sel_LinFunc", 0);
        at = Calculate(w, "Sel_LinFunc", 2, "2");
    });
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    // R 4.x: lm(log(y) ~ x): a = exp(-0.0104549880223), b = 1.0019795952895; lm(I(1/y) ~
    // I(1/x)): a = 0.4547784639091, b = -0.0880803840547, sigma 0.0113355836962.
    ExpectHolds(exponential, {"(Exponential)  Y = a * exp(b * x)", "a = 0.989599", "b = 1.00198"});
    EXPECT_FALSE(hyperbolic.contains("Exponential"));
    ExpectHolds(hyperbolic, {"(Hyperbolic)  Y = x / (a + b * x)", "a = 0.454778", "b = -0.08808",
                             "Standard error of estimate = 0.0113356"});
    // anova(lm(I(1/y) ~ I(1/x))): total 0.1020585512917 over 5 df.
    ExpectHolds(anova, {"0.102059\t5"});
    // 2 / (0.4547784639091 - 2 * 0.0880803840547)
    ExpectHolds(at, {"x = 2", "y = 7.178295"});
}

TEST_F(RegressionRun, PrincipalComponentsWithScaleReversalAndAlpha) {
    Book({{"a", {"3", "4", "2", "5", "4", "3", "5", "2"}},
          {"b", {"2", "4", "3", "5", "5", "3", "4", "1"}},
          {"c", {"3", "5", "2", "4", "4", "2", "5", "3"}},
          {"r", {"4", "2", "4", "1", "2", "3", "1", "5"}}});
    worksheet::selectionScript().steps.push_back(
        {{platform::grid::CellRange{1, 1, 9, 4}}, worksheet::ScriptedSelection::Action::Ok});
    messages->Queue(dlg::kResultYes);  // correct the reversed scale
    report::TemplateChecker check;
    QString base, coefficients, scores, matrix, alpha;
    calculators->Queue([&](QDialog* d) {
        auto* w = qobject_cast<RegressionWindow*>(d);
        ASSERT_NE(w, nullptr);
        w->show();
        base = w->Out()->text();
        EXPECT_EQ(w->Option("Sel_Principal", 2)->text(), "Correlation matrix");
        coefficients = Calculate(*w, "Sel_Principal", 0);
        scores = Calculate(*w, "Sel_Principal", 1);
        matrix = Calculate(*w, "Sel_Principal", 2);
        alpha = Calculate(*w, "Sel_Principal", 3);
        messages->Queue(dlg::kResultNo);
        w->close();
    });
    worksheet::CallMenuRoutine(QStringLiteral("LaunchPrincipalComponents"), {140507, 0});
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    // R 4.x: prcomp(d, scale. = TRUE)$sdev^2 and their cumulative percentages.
    ExpectHolds(base, {"of the correlation matrix", "Sign was reversed for: r",
                       "1\t3.389074\t84.73\t84.73", "4\t0.0148412\t0.37\t100"});
    ExpectHolds(coefficients, {"PC1\tPC2\tPC3\tPC4"});
    ExpectHolds(matrix, {"a\t1\t0.806505\t0.8\t0.963863"});
    // The formulas of CronbachAlpha.AgainstItsFormulas.
    ExpectHolds(alpha, {"alpha = 0.936448", "95% lower confidence limit = 0.84191",
                        "c\t0.95752\t*\t0.021072", "alpha = 0.938189"});
    EXPECT_TRUE(scores.contains("8\t")) << scores.toStdString();
}

TEST_F(RegressionRun, CronbachAlphaOfTwoItemsNamesTheDeletionsItCannotForm) {
    Book({{"a", {"3", "4", "2", "5", "4", "3", "5", "2"}},
          {"b", {"2", "4", "3", "5", "5", "3", "4", "1"}}});
    worksheet::selectionScript().steps.push_back(
        {{platform::grid::CellRange{1, 1, 9, 2}}, worksheet::ScriptedSelection::Action::Ok});
    QString alpha;
    calculators->Queue([&](QDialog* d) {
        auto* w = qobject_cast<RegressionWindow*>(d);
        ASSERT_NE(w, nullptr);
        w->show();
        alpha = Calculate(*w, "Sel_Principal", 3);
        messages->Queue(dlg::kResultNo);
        w->close();
    });
    QAction* action = korvane::testing::AnalysisMenuItem(
        form_,
        {QStringLiteral("Agreement"), QStringLiteral("Reliability  Reducibility (Alpha...)")});
    ASSERT_NE(action, nullptr);
    action->trigger();
    korvane::testing::FlushEvents();
    // R 4.x: 2 (1 - (var(a) + var(b)) / var(a + b)) and 2 r / (1 + r) with r = cor(a, b).
    ExpectHolds(alpha, {"alpha = 0.886297", "alpha = 0.89289", "a\tundefined\t\tundefined",
                        "b\tundefined\t\tundefined"});
    // "*" marks an item the scale is better without; with one item left no row carries it,
    // so the footnote holds the only one.
    EXPECT_EQ(alpha.count(u'*'), 1) << alpha.toStdString();
    EXPECT_TRUE(alpha.contains("* the scale is more consistent without the item"));
}

TEST_F(RegressionRun, CovarianceComponentsFromBothMenuItems) {
    const QStringList items[2] = {
        {QStringLiteral("Regression  Correlation"), QStringLiteral("Principal Components"),
         QStringLiteral("Covariance...")},
        {QStringLiteral("Agreement"), QStringLiteral("Reliability  Reducibility (Alpha...)")}};
    for (const QStringList& item : items) {
        Book({{"a", {"3", "4", "2", "5", "4", "3", "5", "2"}},
              {"b", {"2", "4", "3", "5", "5", "3", "4", "1"}},
              {"c", {"3", "5", "2", "4", "4", "2", "5", "3"}},
              {"r", {"4", "2", "4", "1", "2", "3", "1", "5"}}});
        worksheet::selectionScript().steps.push_back(
            {{platform::grid::CellRange{1, 1, 9, 4}}, worksheet::ScriptedSelection::Action::Ok});
        messages->Queue(dlg::kResultYes);  // correct the reversed scale
        report::TemplateChecker check;
        QString base, matrix;
        calculators->Queue([&](QDialog* d) {
            auto* w = qobject_cast<RegressionWindow*>(d);
            ASSERT_NE(w, nullptr);
            w->show();
            EXPECT_EQ(w->Tag(), "Covar");
            base = w->Out()->text();
            EXPECT_EQ(w->Option("Sel_Principal", 2)->text(), "Variance-covariance matrix");
            matrix = Calculate(*w, "Sel_Principal", 2);
            messages->Queue(dlg::kResultYes);
            listChooser->answers.push_back(QStringLiteral("New Report"));
            w->close();
        });
        QAction* action = korvane::testing::AnalysisMenuItem(form_, item);
        ASSERT_NE(action, nullptr) << item.join(u'/').toStdString();
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        korvane::testing::FlushEvents();
        EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
        // R 4.x: prcomp(d)$sdev^2 with their cumulative percentages (a reversed scale leaves
        // the eigenvalues of the covariance matrix as they are); cov(d) with r's sign turned.
        ExpectHolds(base, {"1\t6.054194\t85.83\t85.83", "4\t0.0272514\t0.39\t100"});
        ExpectHolds(matrix, {"a\t1.428571\t1.357143\t1.142857\t1.714286"});
        EXPECT_TRUE(ReportText().contains("6.054194"));
    }
}

// The graphs on a recording canvas: how many, their titles, and the pens of their curves.
class RegressionPlots : public RegressionRun {
protected:
    void SetUp() override {
        RegressionRun::SetUp();
        korvane::testing::RecordGraphCanvases(canvases);
    }
    void TearDown() override {
        graphics::SetGraphCanvasFactory({});
        RegressionRun::TearDown();
    }
    static QStringList Texts(const graphics::RecordingGraphCanvas& c) {
        QStringList t;
        for (const auto& p : c.primitives())
            if (p.kind == platform::metafile::WmfPrimitive::Kind::Text) t << p.text;
        return t;
    }
    static int Lines(const graphics::RecordingGraphCanvas& c, uint32_t colour) {
        int n = 0;
        for (const auto& p : c.primitives())
            n += p.kind == platform::metafile::WmfPrimitive::Kind::Line && p.pen.color == colour;
        return n;
    }
    korvane::testing::RecordedCanvases canvases;
};

TEST_F(RegressionPlots, LineBandsAndPolynomialCurves) {
    Book({{"y", {"2.9", "4.1", "6.2", "8.1", "10.3", "11.1", "14.6", "15.2"}},
          {"x", {"1.2", "2.3", "3.1", "4.8", "5.6", "6.3", "7.9", "8.4"}}});
    Select(1, 9);
    Select(2, 9);
    Run(QStringLiteral("Simple Linear  Correlation..."), [&](RegressionWindow& w) {
        Calculate(w, "Sel_Simple", 4);
        w.Option("Sel_Simple", 3)->click();
        Calculate(w, "Sel_SimpleCI", 1);
        Calculate(w, "Sel_SimpleCI", 2);
    });
    ASSERT_EQ(canvases.size(), 3u);
    EXPECT_GT(Lines(*canvases[0], 0x00FF00), 10);  // the fitted line
    EXPECT_EQ(Lines(*canvases[0], 0xFF00FF), 0);
    EXPECT_TRUE(Texts(*canvases[1]).contains("SE and 95% CI for regression estimate"));
    EXPECT_GT(Lines(*canvases[1], 0xFF00FF), 10);  // the standard-error limits
    EXPECT_TRUE(Texts(*canvases[2]).contains("95% Prediction Interval"));
    EXPECT_EQ(Lines(*canvases[2], 0xFF00FF), 0);

    canvases.clear();
    Book({{"py", {"9.8", "2.1", "5.2", "26.9", "17.1", "37.8", "64.5", "50.2"}},
          {"px", {"3", "1", "2", "5", "4", "6", "8", "7"}}});
    Select(1, 9);
    Select(2, 9);
    Run(QStringLiteral("Polynomial..."), [&](RegressionWindow& w) {
        w.CalcButton()->click();  // degree 2
        w.Option("Sel_Poly", 3)->click();
        w.CalcButton()->click();
    });
    ASSERT_EQ(canvases.size(), 3u);
    EXPECT_FALSE(Texts(*canvases[0]).contains("95% CI for the regression estimate"));
    EXPECT_TRUE(Texts(*canvases[1]).contains("95% CI for the regression estimate"));
    EXPECT_TRUE(Texts(*canvases[2]).contains("95% Prediction Interval"));
    EXPECT_TRUE(Texts(*canvases[0]).contains("px"));
    // The curve reaches the last data point (x = 8): its steps are counted, not summed.
    int curveEnd = -1, lastMarker = -1;
    for (const auto& p : canvases[0]->primitives()) {
        if (p.kind == platform::metafile::WmfPrimitive::Kind::Line && p.pen.color == 0x00FF00)
            for (const QPoint& q : p.points) curveEnd = std::max(curveEnd, q.x());
        if (p.kind == platform::metafile::WmfPrimitive::Kind::Ellipse)
            lastMarker = std::max(lastMarker, (p.points[0].x() + p.points[1].x()) / 2);
    }
    EXPECT_NEAR(curveEnd, lastMarker, 2);
}

// The bands of a polynomial lie beyond the data at both ends: the axis widens to hold them, so
// both bands are drawn whole and inside the frame.
TEST_F(RegressionPlots, PolynomialBandsStayInsideTheFrame) {
    Book({{"y", {"3", "1", "14", "9", "31", "22", "55", "41", "70", "88", "95", "150"}},
          {"x", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}}});
    Select(1, 13);
    Select(2, 13);
    Run(QStringLiteral("Polynomial..."), [&](RegressionWindow& w) {
        w.CalcButton()->click();  // degree 2
        w.Option("Sel_Poly", 3)->click();
        w.CalcButton()->click();
    });
    ASSERT_EQ(canvases.size(), 3u);
    // The last graph is the prediction band's, and the graph state still holds its frame.
    const graphics::GraphState& g = graphics::Graph();
    const int left = g.PlotLeft, right = g.PlotLeft + g.PlotWidth, bottom = g.PlotBottom,
              top = g.PlotBottom + g.PlotHeight;
    int curve = 0, band = 0;
    for (const auto& p : canvases[2]->primitives()) {
        if (p.kind != platform::metafile::WmfPrimitive::Kind::Line) continue;
        if (p.pen.color == 0x00FF00) ++curve;
        if (p.pen.color != 0x000000 || p.pen.width != 1) continue;
        bool inside = true;
        for (const QPoint& q : p.points)
            inside = inside && q.x() >= left && q.x() <= right && q.y() >= bottom && q.y() <= top;
        if (!inside) continue;  // the axes' ticks and labels
        ++band;
    }
    ASSERT_GT(curve, 10);
    // Two bands, each as long as the curve: none of their segments was left out.
    EXPECT_GE(band, 2 * curve);
    for (const auto& p : canvases[2]->primitives())
        if (p.kind == platform::metafile::WmfPrimitive::Kind::Line && p.pen.color == 0x000000)
            for (const QPoint& q : p.points) {
                EXPECT_LE(q.y(), top + 20);  // nothing reaches the title above the frame
            }
}

TEST_F(RegressionPlots, LinearisedCurveOverItsPoints) {
    Book(
        {{"y", {"2.7", "7.2", "20.5", "54", "150", "400"}}, {"x", {"1", "2", "3", "4", "5", "6"}}});
    Select(1, 7);
    Select(2, 7);
    Run(QStringLiteral("Linearized Estimates..."), [&](RegressionWindow& w) {
        EXPECT_EQ(Calculate(w, "Sel_LinFunc", 1).count(QChar(0xFFFC)), 1);
        EXPECT_EQ(w.CalcButton()->text(), "Plot");
    });
    ASSERT_EQ(canvases.size(), 1u);
    EXPECT_TRUE(Texts(*canvases[0]).contains("x"));
    EXPECT_GT(Lines(*canvases[0], 0x000000), 10);  // the exponential curve
}

TEST_F(RegressionPlots, ResidualPlotsOfSimpleAndMultipleRegression) {
    Book({{"y", {"2.9", "4.1", "6.2", "8.1", "10.3", "11.1", "14.6", "15.2"}},
          {"x", {"1.2", "2.3", "3.1", "4.8", "5.6", "6.3", "7.9", "8.4"}}});
    Select(1, 9);
    Select(2, 9);
    Run(QStringLiteral("Simple Linear  Correlation..."),
        [&](RegressionWindow& w) { Calculate(w, "Sel_Simple", 5); });
    ASSERT_EQ(canvases.size(), 3u);
    EXPECT_TRUE(Texts(*canvases[0]).contains("Residuals vs. Fitted Y [linear regression]"));
    EXPECT_TRUE(Texts(*canvases[1]).contains("Predictor: x"));
    EXPECT_TRUE(Texts(*canvases[2]).contains("van der Waerden normal score"));

    canvases.clear();
    StackLossBook();
    Run(QStringLiteral("Multiple Linear..."),
        [&](RegressionWindow& w) { Calculate(w, "Sel_Multi", 6); });
    // The fitted values, one graph per predictor numbered from 1, the normal plot.
    ASSERT_EQ(canvases.size(), 5u);
    EXPECT_TRUE(Texts(*canvases[1]).contains("Residuals vs. Predictor 1 [linear regression]"));
    EXPECT_TRUE(Texts(*canvases[3]).contains("Predictor: acid"));
    EXPECT_TRUE(Texts(*canvases[4]).contains("Normal Plot for Residuals (linear regression)"));
}

// Residuals of about 1E-06: the residual axes' tick at zero reads 0.00E+00, never a rounding
// residue of the scale's sums such as -2.12E-22, in the simple and the multiple regression.
TEST_F(RegressionPlots, ResidualAxesAtSmallScalesLabelZeroAsZero) {
    // Residuals from -9.9E-07 to 1.28E-06 about the line 2E-07 x (their vector is orthogonal to
    // 1 and x), so that the simple regression's residual axis runs from -1E-06.
    const std::vector<QString> y = {"7.535145e-07", "-5.3e-07",     "4.527327e-07", "1.113201e-06",
                                    "2.396692e-06", "9.035619e-07", "1.280943e-06", "1.549355e-06"};
    const std::vector<QString> x = {"1.2", "2.3", "3.1", "4.8", "5.6", "6.3", "7.9", "8.4"};
    const std::vector<QString> z = {"3.4", "1.5", "4.1", "1.9", "5.2", "9.6", "2.7", "6.5"};
    auto expectZeroLabels = [&](const char* name) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(canvases.empty());
        int zeros = 0;
        for (const auto& c : canvases)
            for (const QString& t : Texts(*c)) {
                bool number = false;
                const double v = QLocale::c().toDouble(t, &number);
                if (!number) continue;
                if (t == QStringLiteral("0.00E+00")) ++zeros;
                EXPECT_TRUE(v == 0 || std::fabs(v) > 1e-12) << t.toStdString();
            }
        EXPECT_GE(zeros, 1) << [&] {
            QStringList all;
            for (const auto& c : canvases) all << Texts(*c);
            return all.join(u' ').toStdString();
        }();
    };
    Book({{"y", y}, {"x", x}});
    Select(1, 9);
    Select(2, 9);
    Run(QStringLiteral("Simple Linear  Correlation..."),
        [&](RegressionWindow& w) { Calculate(w, "Sel_Simple", 5); });
    expectZeroLabels("simple linear");

    canvases.clear();
    Book({{"y", y}, {"x", x}, {"z", z}});
    Select(1, 9);
    worksheet::selectionScript().steps.push_back(
        {{platform::grid::CellRange{1, 2, 9, 3}}, worksheet::ScriptedSelection::Action::Ok});
    Run(QStringLiteral("Multiple Linear..."),
        [&](RegressionWindow& w) { Calculate(w, "Sel_Multi", 6); });
    expectZeroLabels("multiple linear");
}

TEST(RegressionTemplates, FilesAreWellFormed) {
    for (const char* name :
         {"simple.rtf",   "simanal.rtf",  "interp.rtf",  "cimeany.rtf",  "multi.rtf",
          "poly.rtf",     "glranova.rtf", "pardet.rtf",  "residm.rtf",   "linised.rtf",
          "interlin.rtf", "princ.rtf",    "prcoeff.rtf", "prscores.rtf", "prmatrix.rtf",
          "cronbach.rtf", "subset.rtf",   "xxi.rtf",     "covarmx.rtf",  "interpmr.rtf",
          "pinterp.rtf",  "backint.rtf",  "poly_auc.rtf"}) {
        const QStringList problems = report::TemplateFileProblems(
            QStringLiteral(KORVANE_TEST_SOURCE_DIR "/templates/") + QString::fromLatin1(name));
        EXPECT_TRUE(problems.isEmpty()) << name << ": " << problems.join(u'\n').toStdString();
    }
}

}  // namespace
}  // namespace korvane::analyses::regression
