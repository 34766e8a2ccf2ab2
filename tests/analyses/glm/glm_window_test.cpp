// glm_window_test.cpp: logistic and Poisson regression from the workbook window of the program
// as it starts: the options form, the selections, the regression window's base analysis and
// every option, the saved columns and the copy to a report.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "analyses/glm/glm_launch_window.h"
#include "analyses/glm/glm_model_computation.h"
#include "analyses/glm/glm_report.h"
#include "analyses/regression/regression_window.h"
#include "numeric/generator_seed.h"
#include "platform/grid/workbook.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/runtime/regional_symbols.h"
#include "report/template_checker.h"
#include "tests/analyses/regression/regression_window_run.h"
#include "tests/support/csv_fixture.h"
#include "tests/support/ratio_limit_cases.h"
#include "tests/support/started_program.h"
#include "tests/support/test_values.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::glm {
namespace {

namespace dlg = platform::dialogs;
using platform::runtime::MissingValue;
using regression::RegressionWindow;

// Generated in R 4.x (glm_window_reference.R): set.seed(33), 20 subjects.
const std::vector<QString> kX1Cells = {"0.89", "0.97", "1.81", "0.87", "-0.73", "1.4", "0.4",
                                       "1.62", "1.6",  "0.12", "1.13", "0.98",  "2.5", "1.2",
                                       "1.56", "0.99", "0.89", "1.26", "1.1",   "0.52"};
const std::vector<QString> kX2Cells = {"33.2", "25.6", "44.6", "35.2", "50.6", "53.6", "47.1",
                                       "25.7", "42.9", "57.2", "43.7", "44.2", "48.9", "47.7",
                                       "59.1", "31.9", "21.3", "21.6", "27.8", "21.9"};
const std::vector<QString> kY = {"0", "1", "1", "0", "0", "0", "1", "0", "1", "0",
                                 "0", "1", "1", "1", "1", "0", "0", "1", "1", "0"};

class GlmRun : public korvane::testing::StartedProgramTest {
protected:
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
    void Select(int32_t first, int32_t last, int32_t lastRow) {
        worksheet::selectionScript().steps.push_back(
            {{platform::grid::CellRange{1, first, lastRow, last}},
             worksheet::ScriptedSelection::Action::Ok});
    }
    // The options form as the user leaves it: edit changes the form's first state (the form
    // keeps the last run's choices, so each test sets them all).
    void Options(std::function<void(LogisticOptionsForm&)> edit, bool ok = true) {
        calculators->Queue([edit = std::move(edit), ok](QDialog* d) {
            auto* f = qobject_cast<LogisticOptionsForm*>(d);
            ASSERT_NE(f, nullptr);
            f->Response(1)->setChecked(true);
            f->Accuracy()->setText(QStringLiteral("0.0000001"));
            f->Intercept()->setChecked(true);
            f->Weights()->setChecked(false);
            if (edit) edit(*f);
            f->findChild<QPushButton*>(ok ? QStringLiteral("btn_OK") : QStringLiteral("btn_cancel"))
                ->click();
        });
    }
    // Runs the menu item; work runs on the shown window, which then closes copying its
    // results to a new report.
    void Run(const QString& item, std::function<void(RegressionWindow&)> work) {
        korvane::testing::RunRegressionWindow(
            *this, form_, {QStringLiteral("Regression  Correlation"), item}, std::move(work));
    }
    static QString Calculate(RegressionWindow& w, const QString& menu, int32_t option,
                             std::function<void()> panel = {}) {
        w.Option(menu, option)->click();
        if (panel) panel();
        const int before = int(w.Out()->text().size());
        w.CalcButton()->click();
        return w.Out()->text().mid(before);
    }
    QString ReportText() const {
        report::ReportForm* r = report::reportTable().currentReport();
        return r ? r->Out->TextString() : QString();
    }
    worksheet::WorksheetForm* form_ = nullptr;
};

void ExpectHolds(const QString& text, const std::vector<const char*>& lines) {
    for (const char* line : lines)
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
}

// R 4.x (glm_window_reference.R): set.seed(7), 14 exposure periods.
const std::vector<QString> kT = {"396.1", "189.2", "90.5",  "74.4",  "135.3", "327.2", "169",
                                 "390.2", "108",   "210.7", "110.1", "131",   "320.5", "83.7"};
const std::vector<QString> kX = {"1.36", "0.25", "1.68", "0.03", "2.96", "0.95", "1.92",
                                 "0.89", "2.99", "2.72", "2.97", "0.2",  "1.88", "1.47"};
const std::vector<QString> kG = {"0", "1", "0", "1", "0", "1", "0",
                                 "1", "0", "1", "0", "1", "0", "1"};
const std::vector<QString> kEv = {"8", "2", "1", "0", "1", "3", "2",
                                  "9", "2", "9", "4", "1", "6", "1"};

TEST_F(GlmRun, PoissonRegressionWithExposure) {
    platform::grid::Workbook& book = Book({{"events", kEv}, {"years", kT}, {"x", kX}, {"g", kG}});
    Options({});  // events and exposure, as the form first opens
    Select(1, 1, 15);
    Select(2, 2, 15);
    Select(3, 4, 15);
    report::TemplateChecker check;
    outputChooser->answers = {"New Sheet in Book 1"};
    QString base, model, irr, fits;
    Run(QStringLiteral("Poisson"), [&](RegressionWindow& w) {
        base = w.Out()->text();
        model = Calculate(w, "Sel_Pois", 1);
        options->Queue(launch::ScriptedOptionsDialogService::Press::Ok,
                       [](launch::OptForm& f) { f.Sel(0)->setCurrentIndex(0); });
        irr = Calculate(w, "Sel_Pois", 2);
        options->Queue(launch::ScriptedOptionsDialogService::Press::Ok, [](launch::OptForm& f) {
            for (int k = 0; k < 8; ++k) f.Chk(k)->setChecked(k == 0 || k == 3);
        });
        fits = Calculate(w, "Sel_Pois", 0);
    });
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    // R 4.x: glm(ev ~ x + g + offset(log(t)), poisson) (glm_window_reference.R): the residual
    // deviance with its goodness-of-fit P, then the null deviance less it.
    ExpectHolds(base,
                {"Deviance goodness of fit chi-square = 9.879184 df = 11 P = 0.5413",
                 "Likelihood ratio chi-square against the intercept-only model = 5.530224 df = 2 "
                 "P = 0.063",
                 "Intercept\tb0\t-4.909329\t-11.292346\tP < 0.0001",
                 "x\tb1\t0.427491\t2.431081\tP = 0.0151", "g\tb2\t0.378255\t1.176405\tP = 0.2394",
                 "log events [offset log(years)] = -4.909329 +0.427491 x +0.378255 g"});
    ExpectHolds(model,
                {"Log likelihood with all covariates = -23.840327", "Akaike criterion = 53.680654",
                 "Schwarz criterion = 55.597826", "Deviance with no covariates = 15.409408",
                 "Pseudo (McFadden) R-square = 0.10393",
                 "Pseudo (likelihood ratio index) R-square = 0.10393",
                 "Pearson goodness of fit chi-square = 8.462843, df = 11",
                 "Scale parameter used for adjustment = 0.769349", "Constant\t0.381329\t",
                 "x\t0.154237\t", "g\t0.282026\t"});
    // The sub-populations: exp(b_x +- b_g) with limits from vcov: b_x +- b_g -+ z sqrt(v_xx +
    // v_gg +- 2 v_xg) (glm_window_reference.R).
    ExpectHolds(irr, {"x\t0.427491\t1.533405\t1.086371  to  2.16439",
                      "g\t0.378255\t1.459735\t0.777291  to  2.741349",
                      "Population: g = 1 (ratio of the rate at one unit more of the predictor and "
                      "g = 1 to the rate at g = 0)",
                      "x\t0.427491\t2.238365\t0.960938  to  5.213942",
                      "Population: g = 0 (ratio of the rate at one unit more of the predictor and "
                      "g = 0 to the rate at g = 1)",
                      "x\t0.427491\t1.050468\t0.598311  to  1.84433"});
    EXPECT_FALSE(irr.contains("Constant"));
    EXPECT_LT(irr.indexOf("g = 1"), irr.indexOf("g = 0"));
    ExpectHolds(fits, {"3\t1\t1.369171\t", "3\t-0.369171\t-0.13072\t-0.331559",
                       "3\t-0.3155\t0.0677556\t-0.326764", "x vs. g\t0.025914"});
    // Expected events and the Freeman-Tukey residual, side by side beside their rows.
    ASSERT_EQ(book.sheetCount(), 2);
    book.setCurrentSheet(1);
    EXPECT_EQ(book.current().textAt(1, 1), "Expected Events");
    EXPECT_EQ(book.current().textAt(1, 2), "Freeman-Tukey Residual");
    EXPECT_NEAR(book.number(4, 1), 1.369171, 5e-7);
    EXPECT_NEAR(book.number(4, 2), -0.130720, 5e-7);
    EXPECT_TRUE(ReportText().contains("log events [offset log(years)]"));
    (void)book;
}

// Exposures of 0 have no logarithm for the offset: their rows are dropped and said to be zero
// exposures, not missing data.
TEST_F(GlmRun, PoissonSaysZeroExposuresAreDropped) {
    std::vector<QString> years = kT;
    years[2] = "0";
    years[5] = "0";
    Book({{"events", kEv}, {"years", years}, {"x", kX}, {"g", kG}});
    Options({});
    Select(1, 1, 15);
    Select(2, 2, 15);
    Select(3, 4, 15);
    outputChooser->answers = {"New Sheet in Book 1"};
    QString base;
    Run(QStringLiteral("Poisson"), [&](RegressionWindow& w) { base = w.Out()->text(); });
    bool told = false;
    for (const auto& m : messages->Shown()) {
        EXPECT_FALSE(m.prompt.contains("missing data")) << m.prompt.toStdString();
        told = told || m.prompt.startsWith(
                           "2 observations dropped because their exposure is "
                           "zero or less (the offset is its logarithm).");
    }
    EXPECT_TRUE(told);
    // R 4.2: glm(ev ~ x + g + offset(log(t)), poisson, subset = t > 0): b -4.804494, 0.387275
    // and 0.440769 (z -11.068542, 2.233474 and 1.343892, the fit's tolerance away).
    ExpectHolds(base, {"Intercept\tb0\t-4.804494\t-11.068", "x\tb1\t0.387275\t2.2334",
                       "\tP = 0.0255", "g\tb2\t0.440769\t1.3438", "\tP = 0.179"});
}

// The process's resident memory, in megabytes (10^6 bytes).
double ResidentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ')[0].toDouble() / 1e3;
    return 0;
}

// A fit of many rows frees a hundred or so megabytes of mid-size arrays, which the heap keeps
// amid it unless they are given back when the analysis ends.
TEST_F(GlmRun, AFinishedFitGivesItsMemoryBack) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator holds freed memory in its quarantine";
#endif
    // The windows' first run makes what the program keeps for its life.
    Book({{"events", kEv}, {"x", kX}, {"g", kG}});
    Options([](LogisticOptionsForm& f) { f.Response(0)->setChecked(true); });
    Select(1, 1, 15);
    Select(2, 3, 15);
    Run(QStringLiteral("Poisson"), [](RegressionWindow&) {});
    constexpr int32_t kRows = 300000, kPredictors = 5;
    platform::grid::Workbook& book = Book({});
    book.setRepaint(false);
    book.setEntry(1, 1, QStringLiteral("events"));
    for (int32_t c = 1; c <= kPredictors; ++c)
        book.setEntry(1, c + 1, QStringLiteral("x%1").arg(c));
    for (int32_t r = 2; r <= kRows + 1; ++r) {
        book.setNumber(r, 1, double((int64_t(r) * 7919) % 5));
        for (int32_t c = 1; c <= kPredictors; ++c)
            book.setNumber(r, c + 1, double((int64_t(r) * 104729 + c * 7907) % 1009) / 1009);
    }
    book.setRepaint(true);
    korvane::testing::FlushEvents();
    const double before = ResidentMegabytes();
    Options([](LogisticOptionsForm& f) { f.Response(0)->setChecked(true); });
    Select(1, 1, kRows + 1);
    Select(2, kPredictors + 1, kRows + 1);
    QString base;
    Run(QStringLiteral("Poisson"), [&](RegressionWindow& w) { base = w.Out()->text(); });
    ASSERT_TRUE(base.contains("Deviance goodness of fit")) << base.left(2000).toStdString();
    // The fit's columns, design and per-observation arrays come to some 60 MB; what is left is
    // the report of the window's text.
    EXPECT_LT(ResidentMegabytes() - before, 12.0);
}

TEST_F(GlmRun, PoissonSubPopulationRatiosCarryTheCovariatesVariance) {
    // R's warpbreaks: breaks by tension, its levels M and H as 0/1 columns against L.
    const int breaks[] = {26, 30, 54, 25, 70, 52, 51, 26, 67, 18, 21, 29, 17, 12, 18, 35, 30, 36,
                          36, 21, 24, 18, 10, 43, 28, 15, 26, 27, 14, 29, 19, 29, 31, 41, 20, 44,
                          42, 26, 19, 16, 39, 28, 21, 39, 29, 20, 21, 24, 17, 13, 15, 15, 16, 28};
    const char tension[] = "LLLLLLLLLMMMMMMMMMHHHHHHHHHLLLLLLLLLMMMMMMMMMHHHHHHHHH";
    std::vector<QString> y, m, h;
    for (int i = 0; i < 54; ++i) {
        y.push_back(QString::number(breaks[i]));
        m.push_back(tension[i] == 'M' ? QStringLiteral("1") : QStringLiteral("0"));
        h.push_back(tension[i] == 'H' ? QStringLiteral("1") : QStringLiteral("0"));
    }
    Book({{"breaks", y}, {"M", m}, {"H", h}});
    Options([](LogisticOptionsForm& f) { f.Response(0)->setChecked(true); });
    Select(1, 1, 55);
    Select(2, 3, 55);
    QString irr;
    Run(QStringLiteral("Poisson"), [&](RegressionWindow& w) {
        options->Queue(launch::ScriptedOptionsDialogService::Press::Ok,
                       [](launch::OptForm& f) { f.Sel(0)->setCurrentIndex(1); });
        irr = Calculate(w, "Sel_Pois", 2);
    });
    // R 4.2: f <- glm(breaks ~ tension, poisson, warpbreaks); b <- coef(f); v <- vcov(f);
    // exp(b[2] + s b[3] -+ qnorm(0.975) sqrt(v[2, 2] + v[3, 3] + 2 s v[2, 3])), s = +1 and -1:
    // 0.431793 (0.352301 to 0.529222) and 1.217949 (1.065281 to 1.392496); exp(b[2]) =
    // 0.725191, the ratio of M within either sub-population.
    ExpectHolds(irr, {"M\t-0.32132\t0.725191\t", "Population: H = 1 (ratio",
                      "\t0.431793\t0.352301  to  0.529222", "Population: H = 0 (ratio",
                      "\t1.217949\t1.065281  to  1.392496"});
    EXPECT_LT(irr.indexOf("0.431793"), irr.indexOf("1.217949"));
}

TEST_F(GlmRun, PoissonModelWithoutIntercept) {
    Book({{"events", kEv}, {"x", kX}, {"g", kG}});
    Options([](LogisticOptionsForm& f) {
        f.Response(0)->setChecked(true);  // events only
        f.Intercept()->setChecked(false);
    });
    Select(1, 1, 15);
    Select(2, 3, 15);
    report::TemplateChecker check;
    QString base, model, irr;
    Run(QStringLiteral("Poisson"), [&](RegressionWindow& w) {
        base = w.Out()->text();
        model = Calculate(w, "Sel_Pois", 1);
        options->Queue(launch::ScriptedOptionsDialogService::Press::Cancel);
        irr = Calculate(w, "Sel_Pois", 2);
    });
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    // R 4.x: glm(ev ~ 0 + x + g, poisson); nothing to compare with an intercept-only model.
    ExpectHolds(base, {"chi-square = 36.163983 df = 12", "intercept-only model = * df = 1 P = *",
                       "x\tb1\t0.473906\t6.016104\tP < 0.0001", "g\tb2\t0.736549\t3.249774\t",
                       "log events = 0.473906 x +0.736549 g"});
    ExpectHolds(model,
                {"Deviance with no covariates = *", "chi-square = *, df = 1",
                 "Pseudo (McFadden) R-square = *", "Pseudo (likelihood ratio index) R-square = *"});
    ExpectHolds(irr, {"x\t0.473906\t", "g\t0.736549\t"});
    EXPECT_FALSE(irr.contains("g = 1"));  // the covariate dialog was cancelled
}

TEST_F(GlmRun, LogisticRegressionWithEveryOption) {
    platform::grid::Workbook& book = Book({{"y", kY}, {"x1", kX1Cells}, {"x2", kX2Cells}});
    Options({});
    Select(1, 1, 21);
    Select(2, 3, 21);
    report::TemplateChecker check;
    outputChooser->answers = {"New Sheet in Book 1"};
    numeric::SetSeedProvider([] { return 4357; });
    QString base, model, odds, fits, cls, pred, boot;
    Run(QStringLiteral("Logistic..."), [&](RegressionWindow& w) {
        base = w.Out()->text();
        model = Calculate(w, "Sel_Log", 2);
        // The diagnostic graphs of the kept model go into the box.
        EXPECT_GT(Calculate(w, "Sel_Log", 1).count(QChar(0xFFFC)), 0);
        odds = Calculate(w, "Sel_Log", 3);
        options->Queue(launch::ScriptedOptionsDialogService::Press::Ok, [](launch::OptForm& f) {
            for (int k = 0; k < 11; ++k) f.Chk(k)->setChecked(k == 2 || k == 5);
        });
        fits = Calculate(w, "Sel_Log", 0);
        cls = Calculate(w, "Sel_Log", 4);
        pred = Calculate(w, "Sel_Log", 6);
        inputs->Queue(QStringLiteral("200"));
        boot = Calculate(w, "Sel_Log", 5);
    });
    numeric::SetSeedProvider({});
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    // Users' own templates name the specificity field "spec".
    EXPECT_TRUE(check.FilledNames().contains(QStringLiteral("spec")));
    // R 4.x: glm(y ~ x1 + x2, binomial) (glm_window_reference.R): the residual deviance with its
    // goodness-of-fit P, then the null deviance less it.
    ExpectHolds(
        base, {"Deviance goodness of fit chi-square = 22.860974 df = 17 P = 0.1538",
               "Likelihood ratio chi-square against the intercept-only model = 4.864913 df = 2 "
               "P = 0.0878",
               "Intercept\tb0\t-3.029249\t-1.461892\tP = 0.1438",
               "x1\tb1\t1.840036\t1.691563\tP = 0.0907", "x2\tb2\t0.0281034\t0.650386\tP = 0.5154",
               "logit Y = -3.029249 +1.840036 x1 +0.0281034 x2"});
    EXPECT_FALSE(base.contains("Warning"));
    ExpectHolds(model,
                {"Log likelihood with all covariates = -11.430487", "Akaike criterion = 28.860974",
                 "Schwarz criterion = 31.848171", "Pseudo (McFadden) R-square = 0.175465",
                 "Pseudo (likelihood ratio index) R-square = 0.175465",
                 "Pearson goodness of fit chi-square = 18.276199, df = 17, P = 0.3716",
                 // By hand: ten groups of two subjects in order of fitted proportion.
                 "Hosmer-Lemeshow test = 10.126744, df = 8, P = 0.2562"});
    ExpectHolds(odds, {"Constant\t-3.029249\t\t", "x1\t1.840036\t6.296762\t0.746799  to  53.09218",
                       "x2\t0.0281034\t1.028502\t0.944984  to  1.119401"});
    ExpectHolds(fits, {"6\t1\t0\t0.741378\t-1.64462", "6\t-1.693118\t0.170308\t-1.858783",
                       "6\t0.588426\t0.709211\t3.293202\t3.455074", "Intercept vs. x1\t-1.294893",
                       "x2 vs. x2\t0.001867"});
    // The Koopman limits by the same secant search coded in R.
    ExpectHolds(cls, {"Predicted event\t6\t3\t9", "Predicted no event\t4\t7\t11",
                      "Sensitivity = 60%", "Specificity = 70%", "= 2 (0.743752 to 6.036424)",
                      "= 0.571429 (0.226043 to 1.287202)",
                      // By hand in R: 100 cut-offs, trapezoids from (1, 1) to (0, 0).
                      "maximum sensitivity + specificity) = 0.43", "trapezoidal rule = 0.76"});
    ExpectHolds(pred,
                {"x1 = 1.054", "x2 = 39.19", "Response proportion = 0.50288  (regression mean)",
                 "95% confidence interval = 0.270897 to 0.73363"});
    ExpectHolds(boot, {"Bootstrap re-samples = ", "x1\t6.296762\t", "x2\t1.028502\t"});
    EXPECT_EQ(inputs->Shown().back().prompt, "How many bootstrap iterations?");
    // Event probability and leverage saved beside their rows.
    ASSERT_EQ(book.sheetCount(), 2);
    book.setCurrentSheet(1);
    EXPECT_EQ(book.current().textAt(1, 1), "Event Probability");
    EXPECT_EQ(book.current().textAt(1, 2), "Leverage");
    EXPECT_NEAR(book.number(7, 1), 0.741378, 5e-7);
    EXPECT_NEAR(book.number(7, 2), 0.170308, 5e-7);
    EXPECT_TRUE(form_->record()->Changed);
}

// A predictor whose first data cell is blank: that subject is left out as a missing value
// ("1 observations dropped due to missing data"), where the length check refused the column
// ("Error: all columns selected must be 20 rows long.").
TEST_F(GlmRun, LogisticRegressionTakesABlankFirstCellAsMissing) {
    std::vector<QString> x1 = kX1Cells;
    x1[0].clear();
    Book({{"y", kY}, {"x1", x1}});
    Options({});
    Select(1, 1, 21);
    Select(2, 2, 21);
    outputChooser->answers = {"New Sheet in Book 1"};
    QString base;
    Run(QStringLiteral("Logistic..."), [&](RegressionWindow& w) { base = w.Out()->text(); });
    bool dropped = false;
    for (const auto& m : messages->Shown()) {
        EXPECT_FALSE(m.prompt.contains("rows long")) << m.prompt.toStdString();
        dropped = dropped || m.prompt.startsWith("1 observations dropped due to missing data.");
    }
    EXPECT_TRUE(dropped);
    // R 4.2: x1[1] <- NA; glm(y ~ x1, binomial): b -1.797549 and 1.776375, P 0.1641 and 0.1031
    // (z -1.391438 and 1.629912, the fit's tolerance away).
    ExpectHolds(base, {"Intercept\tb0\t-1.797549\t-1.391", "\tP = 0.1641",
                       "x1\tb1\t1.776375\t1.629", "\tP = 0.1031"});
}

// The likelihood ratios of the classification table take Koopman's limits of the counts as they
// stand: at a cut-off of 0.25 every responder is a predicted event, and the positive ratio's
// limits are no longer those of 10 of 10.5.
TEST_F(GlmRun, ClassificationWithEveryResponderPredicted) {
    Book({{"y", kY}, {"x1", kX1Cells}, {"x2", kX2Cells}});
    Options({});
    Select(1, 1, 21);
    Select(2, 3, 21);
    QString cls;
    Run(QStringLiteral("Logistic..."), [&](RegressionWindow& w) {
        cls = Calculate(w, "Sel_Log", 4, [&] { w.Value(0)->setText(QStringLiteral("0.25")); });
    });
    // R 4.2: glm(y ~ x1 + x2, binomial); fitted >= 0.25: tp 10, fp 7, fn 0, tn 3; Koopman's
    // limits of (10/10) / (7/10) by the R code of ratio_limit_cases.h. The negative ratio
    // (0/10) / (3/10) is 0, its limits those of the counts as they stand: koopman(3, 10, 0, 10)
    // = 0, 0 to 1.082259795.
    ExpectHolds(cls, {"Predicted event\t10\t7\t17", "Predicted no event\t0\t3\t3",
                      "Sensitivity = 100%", "= 1.428571 (0.974161 to 2.5203)",
                      "Likelihood ratio of a negative test = 0 (0 to 1.08226)"});
    EXPECT_FALSE(cls.contains(QStringLiteral("* (* to *)"))) << cls.toStdString();
}

// A likelihood ratio of 0 or infinity prints as the diagnostic 2 by 2 window prints it, with
// Koopman's limits on the observed counts (Koopman 1984, by the R code of
// ratio_limit_cases.R: koopman(4, 5, 0, 7) = 0, 0 to 0.4946577076; koopman(0, 5, 5, 7) = Inf,
// 1.4523117 to Inf): x = 1..12, y = 0 0 0 0 1 0 1 1 1 1 1 1.
TEST_F(GlmRun, ClassificationPrintsRatiosOfZeroAndInfinity) {
    std::vector<QString> x, y;
    const int ys[12] = {0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1};
    for (int i = 0; i < 12; ++i) {
        x.push_back(QString::number(i + 1));
        y.push_back(QString::number(ys[i]));
    }
    Book({{"y", y}, {"x", x}});
    Options({});
    Select(1, 1, 13);
    Select(2, 2, 13);
    struct Case {
        const char* cutoff;
        std::vector<const char*> lines;
    };
    // R 4.2, fitted(glm(y ~ x, binomial)) >= cut-off: at 0.3 tp 7, fp 1, fn 0, tn 4, the
    // negative ratio (0/7) / (4/5); at 0.9 tp 5, fp 0, fn 2, tn 5, the positive ratio (5/7) /
    // (0/5).
    const Case cases[] = {
        {"0.3", {"Likelihood ratio of a negative test = 0 (0 to 0.494658)"}},
        {"0.9", {"Likelihood ratio of a positive test = infinity (1.452312 to infinity)"}},
    };
    std::vector<QString> texts;
    Run(QStringLiteral("Logistic..."), [&](RegressionWindow& w) {
        for (const Case& c : cases)
            texts.push_back(Calculate(w, "Sel_Log", 4,
                                      [&] { w.Value(0)->setText(QString::fromLatin1(c.cutoff)); }));
    });
    ASSERT_EQ(texts.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].cutoff);
        ExpectHolds(texts[i], cases[i].lines);
        EXPECT_FALSE(texts[i].contains(QStringLiteral("* (* to *)"))) << texts[i].toStdString();
    }
}

// nwtco (R 4.2 survival), rel on instit, histol, stage and age, then on histol and stage:
// R 4.2, f <- glm(rel ~ instit + histol + stage + age, binomial, nwtco): AIC(f) 2926.2680688,
// BIC(f) 2957.7731951, 1 - logLik(f) / logLik(glm(rel ~ 1, binomial, nwtco)) 0.1130537; and
// glm(rel ~ histol + stage, binomial, nwtco): AIC 2954.7180035, BIC 2973.6210793. The larger
// model has the smaller criteria, as it should.
TEST_F(GlmRun, LogisticModelAnalysisRanksModelsAsR) {
    const std::vector<korvane::testing::CsvColumn> csv =
        korvane::testing::ReadCsvFixture(QStringLiteral("glm/nwtco.csv"));
    ASSERT_EQ(csv.size(), 5u);
    std::vector<std::pair<QString, std::vector<QString>>> columns;
    for (const auto& c : csv) columns.push_back({c.title, c.cells});
    const int32_t last = int32_t(csv[0].cells.size()) + 1;
    struct Case {
        int32_t first, lastColumn;
        std::vector<const char*> lines;
    };
    const Case cases[] = {
        {2,
         5,
         {"Akaike criterion = 2926.268069", "Schwarz criterion = 2957.773195",
          "Pseudo (McFadden) R-square = 0.113054",
          "Pseudo (likelihood ratio index) R-square = 0.113054"}},
        {3, 4, {"Akaike criterion = 2954.718003", "Schwarz criterion = 2973.621079"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastColumn);
        Book(columns);
        Options({});
        Select(1, 1, last);
        Select(c.first, c.lastColumn, last);
        messages->Queue(dlg::kResultNo);  // stage (1 to 4) is kept as a number
        QString model;
        Run(QStringLiteral("Logistic..."),
            [&](RegressionWindow& w) { model = Calculate(w, "Sel_Log", 2); });
        ExpectHolds(model, c.lines);
    }
}

// The base reports name the residual deviance, with its goodness-of-fit P, and the likelihood
// ratio against the intercept-only model (the null deviance less the residual); the model
// analysis names them the same way. mlbench's PimaIndiansDiabetes2 (44 incomplete rows
// dropped), R 4.2: f <- glm(diabetes ~ glucose + pressure + mass + pedigree + age, binomial):
// deviance 685.664804 on 718 df (P 0.8020), null deviance 931.93733 on 723, LR 246.272525;
// pROC::auc(f$y, fitted(f)) 0.8367618, where the grid of cut-offs 0.01 apart gives 0.836732.
// HSAUR3's polyps, treat as drug = 1: glm(number ~ treat + age, poisson): deviance 179.540828
// on 17 df (P 3.6e-29), null deviance 378.659764 on 19, LR 199.118936.
TEST_F(GlmRun, HeadlinesNameTheResidualDevianceAndTheLikelihoodRatio) {
    auto book = [&](const char* name) {
        const std::vector<korvane::testing::CsvColumn> csv =
            korvane::testing::ReadCsvFixture(QString::fromLatin1(name));
        std::vector<std::pair<QString, std::vector<QString>>> columns;
        for (const auto& c : csv) columns.push_back({c.title, c.cells});
        Book(columns);
        return csv.empty() ? 0 : int32_t(csv[0].cells.size()) + 1;
    };
    const int32_t pima = book("glm/pima2.csv");
    ASSERT_EQ(pima, 769);
    Options({});
    Select(1, 1, pima);
    Select(2, 6, pima);
    QString base, model, cls;
    Run(QStringLiteral("Logistic..."), [&](RegressionWindow& w) {
        base = w.Out()->text();
        model = Calculate(w, "Sel_Log", 2);
        cls = Calculate(w, "Sel_Log", 4);
    });
    ExpectHolds(base, {"Deviance goodness of fit chi-square = 685.664804 df = 718 P = 0.802",
                       "Likelihood ratio chi-square against the intercept-only model = "
                       "246.272525 df = 5 P < 0.0001"});
    ExpectHolds(model, {"Deviance with all covariates = 685.664804, df = 718",
                        "Deviance with no covariates = 931.93733",
                        "Deviance (likelihood ratio) chi-square = 246.272525, df = 5, P < 0.0001",
                        "Deviance goodness of fit chi-square = 685.664804, df = 718, P = 0.802"});
    ExpectHolds(cls, {"Area under ROC curve by trapezoidal rule = 0.836762"});

    const int32_t polyps = book("glm/polyps.csv");
    ASSERT_EQ(polyps, 21);
    Options([](LogisticOptionsForm& f) { f.Response(0)->setChecked(true); });  // events only
    Select(1, 1, polyps);
    Select(2, 3, polyps);
    base.clear();
    model.clear();
    Run(QStringLiteral("Poisson"), [&](RegressionWindow& w) {
        base = w.Out()->text();
        model = Calculate(w, "Sel_Pois", 1);
    });
    ExpectHolds(base, {"Deviance goodness of fit chi-square = 179.540828 df = 17 P < 0.0001 *",
                       "Likelihood ratio chi-square against the intercept-only model = "
                       "199.118936 df = 2 P < 0.0001"});
    ExpectHolds(model, {"Deviance with all covariates = 179.540828, df = 17",
                        "Deviance with no covariates = 378.659764",
                        "Deviance (likelihood ratio) chi-square = 199.118936, df = 2"});
}

// A predictor near 1e9 whose values differ in tenths (the doubles 1e9 + i * 0.1), and the
// predicted proportion at one of them. R 4.2 on t = x - 1e9 (exact): glm(y ~ t, binomial),
// slope 1.266368658, intercept at x = 0 by the exact shift -1266368658.47427; predict(se.fit)
// at t = 1.3: plogis 0.670048, 95% limits 0.405052 to 0.858303.
TEST_F(GlmRun, LogisticPredictorNearABillion) {
    const int hits[] = {0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1};
    std::vector<QString> y, x;
    for (int i = 0; i <= 20; ++i) {
        y.push_back(QString::number(hits[i]));
        x.push_back(QString::number(1e9 + i * 0.1, 'g', 17));
    }
    Book({{"y", y}, {"x", x}});
    Options({});
    Select(1, 1, 22);
    Select(2, 2, 22);
    QString base, pred;
    Run(QStringLiteral("Logistic..."), [&](RegressionWindow& w) {
        base = w.Out()->text();
        pred = Calculate(w, "Sel_Log", 6,
                         [&] { w.List2()->item(0)->setText(QStringLiteral("x = 1000000001.3")); });
    });
    ExpectHolds(base, {"x\tb1\t1.266369\t1.536912\tP = 0.1243"});
    ExpectHolds(
        pred, {"Response proportion = 0.670048", "95% confidence interval = 0.405052 to 0.858303"});
}

// 500 subjects and a predictor in the millions whose b is 1.7e-07: the odds ratio and its
// limits print apart (they printed "1 to 1" beside P < 0.0001). R 4.2:
//   i <- 0:499; j <- ((i * 7919) %% 500) - 250; u <- (i * 104729) %% 1000
//   y <- as.integer(5 * u < 2500 + 7 * j); x <- j * 40000; f <- glm(y ~ x, binomial)
//   b <- coef(f)[2]; se <- sqrt(vcov(f)[2, 2]); exp(b + c(0, -1, 1) * qnorm(0.975) * se):
//   1.00000016957876 1.00000013277170 1.00000020638581
TEST_F(GlmRun, LogisticOddsRatioNearOnePrintsApartFromItsLimits) {
    std::vector<QString> y, x;
    for (int32_t i = 0; i < 500; ++i) {
        const int32_t j = (i * 7919) % 500 - 250, u = (i * 104729) % 1000;
        y.push_back(QString::number(5 * u < 2500 + 7 * j ? 1 : 0));
        x.push_back(QString::number(j * 40000));
    }
    Book({{"y", y}, {"x", x}});
    Options({});
    Select(1, 1, 501);
    Select(2, 2, 501);
    QString odds;
    Run(QStringLiteral("Logistic..."),
        [&](RegressionWindow& w) { odds = Calculate(w, "Sel_Log", 3); });
    ExpectHolds(odds, {"x\t1.69579E-07\t1.00000017\t1.00000013  to  1.00000021"});
}

// MASS::Insurance with District, Group and Age as their level numbers, Holders the exposure:
// R 4.2, p <- glm(Claims ~ D + G + A + offset(log(Holders)), poisson): AIC(p) 382.3482905,
// BIC(p) 390.9838229, 1 - logLik(p) / logLik(glm(Claims ~ offset(log(Holders)), poisson))
// 0.3237690.
TEST_F(GlmRun, PoissonModelAnalysisOnTheIndividualLikelihood) {
    const std::vector<korvane::testing::CsvColumn> csv =
        korvane::testing::ReadCsvFixture(QStringLiteral("glm/insurance.csv"));
    ASSERT_EQ(csv.size(), 5u);
    std::vector<std::pair<QString, std::vector<QString>>> columns;
    for (const auto& c : csv) columns.push_back({c.title, c.cells});
    Book(columns);
    Options({});  // events and exposure
    Select(1, 1, 65);
    Select(2, 2, 65);
    Select(3, 5, 65);
    for (int i = 0; i < 3; ++i) messages->Queue(dlg::kResultNo);  // levels kept as numbers
    QString model;
    Run(QStringLiteral("Poisson"),
        [&](RegressionWindow& w) { model = Calculate(w, "Sel_Pois", 1); });
    ExpectHolds(model, {"Akaike criterion = 382.348291", "Schwarz criterion = 390.983823",
                        "Pseudo (McFadden) R-square = 0.323769",
                        "Pseudo (likelihood ratio index) R-square = 0.323769"});
}

// AIC, Schwarz and McFadden's R-squared on the likelihood of the individual subjects, as R's
// AIC(), BIC() and 1 - logLik(f) / logLik(f0) of the same model fitted one row per subject, so
// that a grouped table and its subjects give the same figures.
TEST(GlmStatistics, ModelFiguresOnTheIndividualLikelihood) {
    struct Case {
        const char* what;
        bool poisson;
        std::vector<double> y, trials, fitted;
        double d, d0, l0;
        double ll, aic, bic, mcFadden;
    };
    const Case cases[] = {
        // Own case, R 4.2: x <- 1:4; n <- rep(10, 4); y <- c(1, 4, 6, 9); g <- glm(cbind(y, n -
        // y) ~ x, binomial) for the fitted counts and deviances; f <- glm(yi ~ xi, binomial)
        // on the 40 subjects and f0 <- glm(yi ~ 1, binomial) for the rest.
        {"grouped logistic",
         false,
         {1, 4, 6, 9},
         {10, 10, 10, 10},
         {1.20051382573325, 3.39845852280025, 6.60154147719975, 8.79948617426675},
         0.394635768128179,
         15.5279888287674,
         -27.7258872223978,
         -20.1592106920782,
         44.3184213841564,
         47.6961802923842,
         0.272910167657576},
        // Own case, R 4.2: yc <- c(2, 0, 5, 7, 11); xc <- 0:4; p <- glm(yc ~ xc, poisson).
        {"Poisson with a zero count",
         true,
         {2, 0, 5, 7, 11},
         {1, 1, 1, 1, 1},
         {1.19311085725354, 2.10151901096782, 3.70156899219356, 6.51986155369528, 11.4839395858898},
         5.12074885405438,
         18.3915103132143,
         -16.2721603194288,
         -9.63677958984882,
         23.2735591796976,
         22.4924350045658,
         0.4077750341273},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        regression::GlmModelState s;
        s.ObservationCount = int32_t(c.y.size());
        s.PredictorCount = 1;
        s.ParameterCount = s.Rank = 2;
        s.Responses = c.y;
        s.Trials = c.trials;
        s.Fitted = c.fitted;
        s.Deviance = c.d;
        s.NullDeviance = c.d0;
        s.NullLogLikelihood = c.l0;
        s.ResidualDf = s.ObservationCount - 2;
        s.NullDf = s.ObservationCount - 1;
        const GlmModelStatistics m = ModelStatistics(s, c.poisson);
        // The fitted values are R's to 15 digits.
        EXPECT_NEAR(m.ll, c.ll, 1e-12 * std::fabs(c.ll));
        EXPECT_NEAR(m.aic, c.aic, 1e-12 * c.aic);
        EXPECT_NEAR(m.schwarz, c.bic, 1e-12 * c.bic);
        EXPECT_NEAR(m.mcFadden, c.mcFadden, 1e-12);
        EXPECT_NEAR(m.devianceRatio, (c.d0 - c.d) / c.d0, 1e-15);
    }
}

// The classification's ratios share the score interval of the other windows.
TEST(GlmStatistics, LikelihoodRatioLimitsOfEveryKindOfGroup) {
    using korvane::testing::LimitMatches;
    for (const korvane::testing::RatioLimitCase& c : korvane::testing::kRatioLimitCases) {
        SCOPED_TRACE(c.what);
        double lower = 0, upper = 0;
        // The ratio (X1/N1) / (X2/N2): X1 of N1 is the table's second group.
        LikelihoodRatioLimits(c.x1, c.x2, c.n1, c.n2, korvane::testing::kZ95, lower, upper);
        EXPECT_PRED2(LimitMatches, lower, c.lower);
        EXPECT_PRED2(LimitMatches, upper, c.upper);
    }
}

// A predictor that separates the outcome: no coefficient exists, the observations the fit set
// aside are not called dropped, and the deviances keep the model's own degrees of freedom.
TEST_F(GlmRun, SeparatedOutcomeIsNamedAndPrintsNoCoefficients) {
    struct Case {
        const char* what;
        std::vector<QString> x;
        std::vector<const char*> base;
    };
    // y: seven 0 then five 1.
    const std::vector<QString> y = {"0", "0", "0", "0", "0", "0", "0", "1", "1", "1", "1", "1"};
    const std::vector<Case> cases = {
        // R 4.2: glm(y ~ x, binomial), x = 1..12: null deviance 16.300638 on 11 df, residual
        // 1.3e-09 on 10 df, test P = 5.4e-05; "fitted probabilities numerically 0 or 1".
        {"complete",
         {"1.5", "2.5", "3.5", "4.5", "5.5", "6.5", "7.5", "8.5", "9.5", "10.5", "11.5", "12.5"},
         {"Warning: complete separation: x separates the responders from the non-responders",
          "no estimate, z or P exists", "df = 10 P > 0.9999",
          "Likelihood ratio chi-square against the intercept-only model = 16.300638 df = 1 "
          "P < 0.0001",
          "Intercept\tb0\t*\t*\t*", "x\tb1\t*\t*\t*"}},
        // The tie at 7.5 splits: the two rows of one pattern are merged into 1 of 2, so R's
        // glm(cbind(r, n - r) ~ x, binomial) over the 11 patterns: null deviance 13.52805 on
        // 10 df, residual 3.9e-10 on 9 df, test P = 0.000235.
        {"quasi-complete",
         {"1.5", "2.5", "3.5", "4.5", "5.5", "6.5", "7.5", "7.5", "8.5", "9.5", "10.5", "11.5"},
         {"Warning: quasi-complete separation: x separates", "df = 9 P > 0.9999",
          "Likelihood ratio chi-square against the intercept-only model = 13.52805 df = 1 "
          "P = 0.0002",
          "x\tb1\t*\t*\t*"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Book({{"y", y}, {"x", c.x}});
        Options({});
        Select(1, 1, 13);
        Select(2, 2, 13);
        QString base, odds;
        Run(QStringLiteral("Logistic..."), [&](RegressionWindow& w) {
            base = w.Out()->text();
            odds = Calculate(w, "Sel_Log", 3);
        });
        ExpectHolds(base, c.base);
        for (const char* absent : {"dropped", "saturated", "logit Y ="})
            EXPECT_FALSE(base.contains(QString::fromLatin1(absent))) << absent << "\n"
                                                                     << base.toStdString();
        EXPECT_FALSE(odds.contains(QStringLiteral("E+"))) << odds.toStdString();
    }
}

TEST_F(GlmRun, SaturatedGroupedModelHasNoLeverages) {
    platform::grid::Workbook& book = Book({{"n", {"10", "12", "15"}},
                                           {"r", {"3", "6", "11"}},
                                           {"u", {"0.5", "1.5", "2.5"}},
                                           {"v", {"1.2", "0.7", "2.9"}}});
    Options([](LogisticOptionsForm& f) {
        f.Response(0)->setChecked(true);
        f.Accuracy()->setText(QStringLiteral("0.5"));
    });
    Select(1, 1, 4);
    Select(2, 2, 4);
    Select(3, 4, 4);
    report::TemplateChecker check;
    outputChooser->answers = {"New Sheet in Book 1"};
    QString base, model, fits;
    Run(QStringLiteral("Logistic..."), [&](RegressionWindow& w) {
        base = w.Out()->text();
        model = Calculate(w, "Sel_Log", 2);
        options->Queue(launch::ScriptedOptionsDialogService::Press::Ok, [](launch::OptForm& f) {
            for (int k = 0; k < 11; ++k) f.Chk(k)->setChecked(k == 5 || k == 6);
        });
        fits = Calculate(w, "Sel_Log", 0);
    });
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    // R 4.x: glm(cbind(r, n - r) ~ u + v, binomial) fits the three proportions exactly.
    ExpectHolds(base, {"Warning: saturated model (all degrees of freedom used, can't assess "
                       "goodness of fit)",
                       "logit r = -1.35918", " +0.877724 u +0.060853 v"});
    // A precision typed above 0.01 reaches the fit as 0.01.
    ExpectHolds(model, {"Accuracy = 0.01", "* saturated model: can't assess goodness of fit",
                        "Deviance goodness of fit chi-square = *, df = 0",
                        "Hosmer-Lemeshow test = *, df = 0, P = *"});
    ExpectHolds(fits, {"1\t10\t3\t0.3\t", "2\t12\t6\t0.5\t"});
    // Without residual df there is no leverage, nor anything built on it.
    for (const char* row : {"\r1\t", "\r2\t", "\r3\t"}) {
        const qsizetype second = fits.indexOf(QStringLiteral("Standardized"));
        const qsizetype at = fits.indexOf(QString::fromLatin1(row).mid(1), second);
        ASSERT_GE(at, 0) << row;
        EXPECT_TRUE(fits.mid(at).section(u'\r', 0, 0).endsWith(QStringLiteral("\t*\t*")))
            << fits.mid(at).section(u'\r', 0, 0).toStdString();
    }
    book.setCurrentSheet(1);
    EXPECT_EQ(book.current().textAt(1, 1), "Leverage");
    EXPECT_EQ(book.current().textAt(2, 1), "*");
    EXPECT_EQ(book.current().textAt(4, 2), "*");
}

// Three large groups with nearly equal proportions, fitted to a precision of 0 (which the fit
// takes as ten times eps): R 4.x glm(cbind(r, n - r) ~ 1, binomial) gives the null deviance
// 0.517062, but the intercept-only fit swings between two neighbouring coefficients whose
// deviances differ by far more than (D + 1) 1.1E-15 and so runs out of its 200 iterations. The
// full model converges; what it would be compared with is missing.
TEST_F(GlmRun, FailedInterceptOnlyFitLeavesTheComparisonMissing) {
    Book({{"n", {"10000", "10000", "1000"}},
          {"r", {"7600", "7600", "750"}},
          {"x", {"7", "6", "8"}}});
    Options([](LogisticOptionsForm& f) {
        f.Response(0)->setChecked(true);
        f.Accuracy()->setText(QStringLiteral("0"));
    });
    Select(1, 1, 4);
    Select(2, 2, 4);
    Select(3, 3, 4);
    report::TemplateChecker check;
    QString base, model;
    Run(QStringLiteral("Logistic..."), [&](RegressionWindow& w) {
        base = w.Out()->text();
        model = Calculate(w, "Sel_Log", 2);
    });
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    // To a precision of 0 the intercept-only fit runs out of iterations on the rounding of its
    // deviance, while the full fit settles. R 4.x: glm(cbind(r, n - r) ~ x, binomial):
    // deviance 0.360708, b0 1.221987 (z 6.693126), b1 -0.0109421 (z -0.39551);
    // sum(r log(p) + (n - r) log(1 - p)) = -11584.114060.
    ExpectHolds(base, {"goodness of fit chi-square = 0.360708 df = 1",
                       "intercept-only model = * df = 1 P = *",
                       "Intercept\tb0\t1.221987\t6.693126\t", "x\tb1\t-0.0109421\t-0.39551\t"});
    EXPECT_FALSE(base.contains("Warning")) << base.toStdString();
    ExpectHolds(model,
                {"Accuracy = 0", "Log likelihood with all covariates = -11584.11406",
                 "Deviance with no covariates = *",
                 "Deviance (likelihood ratio) chi-square = *, df = 1, P = *",
                 "Pseudo (McFadden) R-square = *", "Pseudo (likelihood ratio index) R-square = *"});
}

// Fewer than three Hosmer-Lemeshow groups leave the test without degrees of freedom: neither a
// statistic nor a negative df is printed.
TEST_F(GlmRun, HosmerLemeshowWithoutDegreesOfFreedomPrintsNoStatistic) {
    Book({{"n", {"10000", "10000", "1000"}},
          {"r", {"7600", "7600", "750"}},
          {"x", {"7", "8", "3"}}});
    Options([](LogisticOptionsForm& f) { f.Response(0)->setChecked(true); });
    Select(1, 1, 4);
    Select(2, 2, 4);
    Select(3, 3, 4);
    QString model;
    Run(QStringLiteral("Logistic..."),
        [&](RegressionWindow& w) { model = Calculate(w, "Sel_Log", 2); });
    ExpectHolds(model, {"Hosmer-Lemeshow test = *, df = 0, P = *"});
    EXPECT_FALSE(model.contains("df = -")) << model.toStdString();
}

// A saturated fit that also ran out of iterations or changed rank says so beside the
// saturation, in the window's own words.
TEST_F(GlmRun, SaturatedFitWarnsOfItsIterationLimitAndRankChange) {
    struct Case {
        const char* name;
        std::vector<QString> n, r, x;
        const char* precision;
        bool intercept;
        std::vector<const char*> lines;
    };
    const Case cases[] = {
        // Two groups, two parameters, to a precision of 0: the deviance of the exact fit
        // changes by more than (D + 1) 1.1E-15 by its rounding. R 4.x: glm(cbind(r, n - r) ~ x,
        // binomial) gives b0 76.843944, b1 -84.790808 (the logits through both points).
        {"iteration limit",
         {"1000", "100"},
         {"118", "63"},
         {"0.93", "0.9"},
         "0",
         true,
         {"Warning: failed to converge in 200 iterations\rWarning: saturated model",
          "logit r = 76.843944 -84.790808 x"}},
        // No intercept and every subject responding: the second group is determined first
        // and dropped, then the first in the refit, whose rank falls to 0.
        {"rank change",
         {"100000000", "100000000"},
         {"100000000", "100000000"},
         {"0.48", "0.85"},
         "0.0000001",
         false,
         {"Warning: rank changed, consider dropping predictors", "Warning: result not of full rank",
          "Warning: saturated model", "complete determination of the outcome: 2, 1",
          "df = 0 P = *"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Book({{"n", c.n}, {"r", c.r}, {"x", c.x}});
        Options([&c](LogisticOptionsForm& f) {
            f.Response(0)->setChecked(true);
            f.Accuracy()->setText(QString::fromLatin1(c.precision));
            f.Intercept()->setChecked(c.intercept);
        });
        Select(1, 1, 3);
        Select(2, 2, 3);
        Select(3, 3, 3);
        QString base;
        Run(QStringLiteral("Logistic..."), [&](RegressionWindow& w) { base = w.Out()->text(); });
        for (const char* line : c.lines)
            EXPECT_TRUE(base.contains(QString::fromLatin1(line))) << line << "\n"
                                                                  << base.toStdString();
    }
}

// R 4.x: glm(cbind(r, n - r) ~ x, binomial, weights = w), and without the weights.
class GlmWeights : public GlmRun {
protected:
    void SetUp() override {
        GlmRun::SetUp();
        Book({{"n", {"12", "15", "9", "20", "11", "14"}},
              {"r", {"2", "5", "4", "11", "7", "11"}},
              {"w", {"1", "2", "0.5", "1", "1.5", "1"}},
              {"x", {"0.3", "0.9", "1.4", "2.2", "2.9", "3.6"}}});
        Options([](LogisticOptionsForm& f) {
            f.Response(0)->setChecked(true);
            f.Weights()->setChecked(true);
        });
        Select(1, 1, 7);
        Select(2, 2, 7);
    }
};

TEST_F(GlmWeights, GroupedLogisticWithPriorWeights) {
    Select(3, 3, 7);
    Select(4, 4, 7);
    QString base;
    Run(QStringLiteral("Logistic..."), [&](RegressionWindow& w) { base = w.Out()->text(); });
    ExpectHolds(base, {"chi-square = 0.443229 df = 4", "intercept-only model = 14.970669 df = 1",
                       "x\tb1\t0.753651\t3.623012\tP = 0.0003", "logit r = -1.480369 +0.753651 x"});
}

TEST_F(GlmWeights, CancelledWeightsMeanNone) {
    worksheet::selectionScript().steps.push_back(
        {{}, worksheet::ScriptedSelection::Action::Cancel});
    Select(4, 4, 7);
    QString base;
    Run(QStringLiteral("Logistic..."), [&](RegressionWindow& w) { base = w.Out()->text(); });
    ExpectHolds(base, {"chi-square = 0.412811 df = 4", "logit r = -1.521238 +0.776254 x"});
}

TEST_F(GlmRun, FitErrorLeavesTheWindowInert) {
    Book({{"n", {"5", "5", "5", "5"}},
          {"r", {"6", "1", "2", "3"}},
          {"x", {"0.5", "1.5", "2.5", "3.5"}}});
    Options([](LogisticOptionsForm& f) { f.Response(0)->setChecked(true); });
    Select(1, 1, 5);
    Select(2, 2, 5);
    Select(3, 3, 5);
    QString base, after;
    Run(QStringLiteral("Logistic..."), [&](RegressionWindow& w) {
        base = w.Out()->text();
        EXPECT_EQ(w.Tag(), "Close");
        after = Calculate(w, "Sel_Log", 2);
        w.ClearButton()->click();
        after += w.Out()->text();
    });
    EXPECT_TRUE(base.isEmpty()) << base.toStdString();
    EXPECT_TRUE(after.isEmpty()) << after.toStdString();
    bool told = false;
    for (const auto& m : messages->Shown())
        told |= m.prompt == "Error: responders > subjects or responders < 0" &&
                m.caption == "Logistic Regression";
    EXPECT_TRUE(told);
}

TEST_F(GlmRun, EqualPatternsMergeIntoTheFirstCompleteRow) {
    Book({{"y", {"1", "0", "1", "", "1", "0", "1", "0"}},
          {"x", {"1", "1", "3", "2", "2", "2", "3", "4"}}});
    Options({});
    Select(1, 1, 9);
    Select(2, 2, 9);
    messages->Queue(dlg::kResultNo);  // x looks categorical: go on
    QString fits;
    Run(QStringLiteral("Logistic..."), [&](RegressionWindow& w) {
        options->Queue(launch::ScriptedOptionsDialogService::Press::Cancel);
        fits = Calculate(w, "Sel_Log", 0);
    });
    // Row 4 has no response: rows 5 and 6 of its pattern merge into row 5, not into row 4,
    // and row 4 is the one observation dropped.
    bool dropped = false;
    for (const auto& m : messages->Shown())
        dropped |= m.prompt.startsWith("1 observations dropped due to missing data.\r\n");
    EXPECT_TRUE(dropped);
    ExpectHolds(fits, {"\r1\t2\t1\t", "\r3\t2\t2\t", "\r5\t2\t1\t", "\r8\t1\t0\t"});
    for (const char* merged : {"\r2\t", "\r4\t", "\r6\t", "\r7\t"})
        EXPECT_FALSE(fits.section(QStringLiteral("Pearson"), 0, 0).contains(merged)) << merged;
}

TEST_F(GlmRun, BootstrapRefusesBadCountsAndStops) {
    Book({{"y", kY}, {"x1", kX1Cells}, {"x2", kX2Cells}});
    Options({});
    Select(1, 1, 21);
    Select(2, 3, 21);
    QString refused, stopped, after;
    bool lockedWhileRunning = false;
    Run(QStringLiteral("Logistic..."), [&](RegressionWindow& w) {
        const QString model = Calculate(w, "Sel_Log", 2);
        inputs->Queue(QStringLiteral("1e12"));
        inputs->Queue(QStringLiteral("abc"));
        refused = Calculate(w, "Sel_Log", 5) + Calculate(w, "Sel_Log", 5);
        // Stop is pressed once the run has started.
        std::function<void()> press = [&] {
            if (w.Stp()->isVisible()) {
                lockedWhileRunning =
                    !w.CalcButton()->isEnabled() && !w.Option("Sel_Log", 6)->isEnabled();
                w.Stp()->click();
            } else if (w.CalcButton()->isEnabled() && !lockedWhileRunning) {
                QTimer::singleShot(0, &w, press);
            }
        };
        QTimer::singleShot(0, &w, press);
        inputs->Queue(QStringLiteral("500"));
        w.Option("Sel_Log", 1)->setEnabled(false);  // as an option offered disabled
        stopped = Calculate(w, "Sel_Log", 5);
        EXPECT_TRUE(w.CalcButton()->isEnabled());
        EXPECT_TRUE(w.Option("Sel_Log", 3)->isEnabled());
        EXPECT_FALSE(w.Option("Sel_Log", 1)->isEnabled());  // it stays so
        EXPECT_FALSE(w.Stp()->isVisible());
        // The model is as it was.
        after = Calculate(w, "Sel_Log", 2);
        EXPECT_EQ(after, model);
    });
    EXPECT_TRUE(refused.isEmpty()) << refused.toStdString();
    EXPECT_TRUE(stopped.isEmpty()) << stopped.toStdString();
    EXPECT_TRUE(lockedWhileRunning);
    bool aborted = false;
    for (const auto& m : messages->Shown()) aborted |= m.prompt == "Bootstrap aborted.";
    EXPECT_TRUE(aborted);
}

TEST_F(GlmRun, LaunchersRefuseDataTheyCannotFit) {
    struct Case {
        const char* item;
        std::vector<QString> y;
        std::vector<int32_t> lastColumns;  // of each selection
        const char* message;
    };
    const std::vector<Case> cases = {
        {"Logistic...",
         {"0", "1", "1", "0", "2"},
         {1, 2},
         "Response data must be either 0 (not responded) or 1 (responded), if you want to use "
         "grouped response data then please select this option at the start"},
        // Two predictors and three rows: three parameters are not fewer than three rows.
        {"Poisson", {"3", "1", "4"}, {1, 3}, "You must have more observations than parameters"},
    };
    for (const Case& c : cases) {
        const std::vector<QString> a = {"0.5", "1.5", "2.5", "3.5", "4.5"},
                                   b = {"1.1", "0.2", "3.3", "2.4", "1.5"};
        const auto n = qsizetype(c.y.size());
        Book({{"y", c.y},
              {"a", std::vector<QString>(a.begin(), a.begin() + n)},
              {"b", std::vector<QString>(b.begin(), b.begin() + n)}});
        const int32_t rows = int32_t(c.y.size()) + 1;
        // Individual responses; for Poisson, events without exposure.
        const bool poisson = QLatin1String(c.item) == QLatin1String("Poisson");
        Options([&](LogisticOptionsForm& f) { f.Response(poisson ? 0 : 1)->setChecked(true); });
        Select(1, 1, rows);
        Select(2, c.lastColumns[1], rows);
        const size_t windows = calculators->Shown().size();
        QAction* action = korvane::testing::AnalysisMenuItem(
            form_, {QStringLiteral("Regression  Correlation"), QString::fromLatin1(c.item)});
        ASSERT_NE(action, nullptr);
        action->trigger();
        korvane::testing::FlushEvents();
        EXPECT_EQ(calculators->Shown().size(), windows + 1) << c.item;  // the options form only
        ASSERT_FALSE(messages->Shown().empty());
        EXPECT_EQ(messages->Shown().back().prompt, c.message);
        worksheet::selectionScript().steps.clear();  // the logistic run ends before its last
    }
}

TEST_F(GlmRun, CancelledOptionsOpenNoWindow) {
    Book({{"y", kY}, {"x1", kX1Cells}});
    Options({}, false);
    QAction* action = korvane::testing::AnalysisMenuItem(
        form_, {QStringLiteral("Regression  Correlation"), QStringLiteral("Logistic...")});
    ASSERT_NE(action, nullptr);
    action->trigger();
    korvane::testing::FlushEvents();
    ASSERT_EQ(calculators->Shown().size(), 1u);
    EXPECT_EQ(calculators->Shown()[0].formName, "logistic");
    EXPECT_EQ(TheLogisticOptionsForm().windowTitle(), "Logistic regression options");
}

// Hand-filled individual observations: proportions, responses.
GlmModelState Individual(const std::vector<double>& pi, const std::vector<double>& y) {
    GlmModelState s;
    s.ObservationCount = int32_t(pi.size());
    s.Trials.assign(pi.size(), 1.0);
    s.Fitted = pi;
    s.Responses = y;
    s.ResidualDf = 1;
    return s;
}

TEST(GlmStatistics, HosmerLemeshowCountsNonEmptyGroups) {
    // Three subjects: the first bound is 0, so they fill groups 2 to 4 and group 1 stays
    // empty: 3 groups, df 1. By hand: each group holds one subject, HL = sum (y - p)^2/(p(1-p)).
    const HosmerLemeshowResult three = HosmerLemeshow(Individual({0.2, 0.5, 0.7}, {0, 1, 1}));
    EXPECT_EQ(three.groups, 4);
    EXPECT_EQ(three.df, 1);
    EXPECT_NEAR(three.statistic, 0.04 / 0.16 + 0.25 / 0.25 + 0.09 / 0.21, 1e-12);
    // Twenty subjects of equal proportion: rows keep their order, so the responders of rows
    // 1 and 2 meet in group 1. By hand: group 1 O = 2, E = 1, n = 2: (2 - 1)^2 / 0.5 = 2; the
    // other nine groups O = 0, E = 1: 9 x 2.
    std::vector<double> y(20, 0.0);
    y[0] = y[1] = 1;
    const HosmerLemeshowResult tied = HosmerLemeshow(Individual(std::vector<double>(20, 0.5), y));
    EXPECT_EQ(tied.df, 8);
    EXPECT_NEAR(tied.statistic, 20.0, 1e-12);
}

TEST(GlmStatistics, SubjectsAreDrawnByTheirRunningTotals) {
    // Subjects 1-2 in observation 1, none in observation 2, 3-5 in observation 3.
    const std::vector<double> cumulative = {2, 2, 5};
    const std::vector<std::pair<double, int32_t>> cases = {{1, 1}, {2, 1}, {3, 3}, {5, 3}};
    for (const auto& [t, obs] : cases) EXPECT_EQ(DrawnObservation(cumulative, t), obs) << t;
}

TEST(GlmStatistics, ClassificationAndLeverageEdges) {
    GlmModelState s = Individual({0.5, 0.4, 0.9}, {1, 0, 1});
    s.Trials = {1, 1, 0};  // the third has no subjects
    s.Fitted = {0.5, 0.4, 0};
    const ClassificationCounts c = TallyClassification(s, 0.5);
    EXPECT_EQ(c.tp, 1);  // a proportion equal to the cut-off is a predicted event
    EXPECT_EQ(c.tn, 1);
    EXPECT_EQ(c.fp + c.fn, 0);
    // A leverage of 0 gives influence statistics of 0, none "*".
    s.DevianceResiduals = {1.1, -1.0, 0};
    s.Leverages = {0, 0.3, 0};
    s.PriorWeights = {1, 1, 1};
    const LogisticFitRow zero = LogisticFitStatistics(s, 0);
    EXPECT_EQ(zero.deltaBeta, 0);
    EXPECT_NEAR(zero.deltaDeviance, 1.21, 1e-12);
    EXPECT_NEAR(zero.deltaChi, zero.pearson * zero.pearson, 1e-12);
    // Without residual df the leverage is not known.
    s.ResidualDf = 0;
    const LogisticFitRow none = LogisticFitStatistics(s, 1);
    EXPECT_EQ(none.leverage, MissingValue);
    EXPECT_EQ(none.stdPearson, MissingValue);
    EXPECT_EQ(none.deltaChi, MissingValue);
    EXPECT_NE(none.pearson, MissingValue);
}

// The classification's area is that of the curve through every fitted proportion. Fitted
// proportions within 0.01 of each other fall between two cut-offs of the table's grid, whose
// curve is the diagonal (area 0.5). Twelve subjects and a grouped row of 5 subjects (2
// responders) tied with the sixth: exact Mann-Whitney count 89/2 of 8 x 9 pairs, ties counted
// half = 0.6180555...; R 4.2, pROC::auc(y, p, direction = "<") on the 17 subjects gives
// 0.618055555555556, and on the twelve alone 0.625. Without responders there is no curve.
TEST(GlmStatistics, ClassificationAreaIsThatOfEveryFittedProportion) {
    GlmModelState s = Individual({0.4012, 0.4031, 0.4031, 0.4047, 0.4055, 0.4062, 0.4068, 0.4071,
                                  0.4083, 0.4090, 0.4094, 0.4099},
                                 {0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 1, 0});
    EXPECT_NEAR(ClassificationRocArea(s), 0.625, 1e-15);
    s.ObservationCount = 13;
    s.Trials.push_back(5);
    s.Fitted.push_back(0.4062 * 5);  // expected responders
    s.Responses.push_back(2);
    EXPECT_NEAR(ClassificationRocArea(s), 89.0 / 144.0, 1e-15);
    // The window's 0/1 responses are an eps off 0 and 1; a row without subjects adds nothing.
    s.Responses[0] = 1e-9;
    s.Responses[1] = 1 - 1e-9;
    s.ObservationCount = 14;
    s.Trials.push_back(0);
    s.Fitted.push_back(0);
    s.Responses.push_back(0);
    EXPECT_NEAR(ClassificationRocArea(s), 89.0 / 144.0, 1e-15);
    EXPECT_EQ(ClassificationRocArea(Individual({0.2, 0.3}, {0, 0})), MissingValue);
    EXPECT_NEAR(ClassificationRocArea(Individual({0.3, 0.3}, {0, 1})), 0.5, 1e-15);
}

// The variance of a predicted logit at predictor values far from 0, where the covariance of
// the coefficients as given holds it only as the difference of terms 1e18 times larger (at
// 1e9 + 1.3 that form gave 1, not 0.311). R 4.2, the same responses on t = x - 1e9 or
// s = year - 2005 (exact), V = solve(t(X) %*% (X * W)) at the final fit: u'V u at t = 1.3 (the
// double 1.2999999523162842) 0.31091095696567694; at 2013, (1, s, s^2) = (1, 8, 64),
// 0.42328299313020468.
TEST(GlmStatistics, PredictedLogitVarianceKeepsItsDigitsFarFromZero) {
    struct Case {
        const char* name;
        std::vector<std::vector<double>> columns;
        std::vector<double> y, at;
        double variance;
    };
    std::vector<double> tenths,
        hits21 = {0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1};
    for (int i = 0; i <= 20; ++i) tenths.push_back(1e9 + i * 0.1);
    std::vector<double> years, squares, hits31 = {0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0,
                                                  1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1};
    for (int i = 0; i <= 30; ++i) {
        years.push_back(1990 + i);
        squares.push_back(years.back() * years.back());
    }
    const Case cases[] = {
        {"1e9 + tenths", {tenths}, hits21, {1, 1e9 + 13 * 0.1}, 0.31091095696567694},
        {"years and their squares",
         {years, squares},
         hits31,
         {1, 2013, 2013.0 * 2013},
         0.42328299313020468},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlmModelState s;
        s.ObservationCount = int32_t(c.y.size());
        s.PredictorCount = int32_t(c.columns.size());
        s.ParameterCount = s.PredictorCount + 1;
        s.Precision = 1e-13;
        for (size_t i = 0; i < c.y.size(); ++i)
            for (const auto& column : c.columns) s.Design.push_back(column[i]);
        s.Responses = c.y;
        s.Trials.assign(c.y.size(), 1.0);
        s.PriorWeights.assign(c.y.size(), 1.0);
        ASSERT_TRUE(GlmFitAccepted(FitGlmModels(s, false, {}).fault));
        EXPECT_NEAR(LogisticLinearPredictorVariance(s, c.at), c.variance, 1e-10 * c.variance);
    }
}

// Rows in several pieces keep their order: every complete row once, its design row, response
// and number where the rows before it end; the zero exposures counted over all of them.
TEST(GlmStatistics, PreparationOfManyRowsKeepsTheirOrder) {
    const double M = MissingValue;
    const int32_t n = 10000;
    // Events, exposure, weights, two predictors, the row number.
    std::vector<std::vector<double>> columns(6, std::vector<double>(size_t(n) + 1, 0.0));
    for (int32_t r = 1; r <= n; ++r) {
        columns[0][size_t(r)] = r % 5;
        columns[1][size_t(r)] = r % 13 == 0 ? 0 : 1 + r % 3;  // zero exposures
        columns[2][size_t(r)] = 1;
        columns[3][size_t(r)] = r % 7 == 0 ? M : r * 0.5;
        columns[4][size_t(r)] = r % 11 == 0 ? M : -r;
        columns[5][size_t(r)] = r;
    }
    std::vector<worksheet::ColumnRecord> records(6);
    records[0].N = n;
    const GlmLaunchData data{&columns, &records, 4};
    GlmModelState s;
    int32_t dropped = 0, zeroExposures = 0;
    ASSERT_TRUE(PreparePoissonData(s, data, {true, 1e-7, false, true}, dropped, zeroExposures));
    std::vector<int32_t> rows;
    int32_t zeros = 0;
    for (int32_t r = 1; r <= n; ++r) {
        const bool complete = r % 7 != 0 && r % 11 != 0;
        if (complete && r % 13 != 0) rows.push_back(r);
        if (complete && r % 13 == 0) ++zeros;
    }
    EXPECT_EQ(s.SourceRows, rows);
    EXPECT_EQ(dropped, n - int32_t(rows.size()));
    EXPECT_EQ(zeroExposures, zeros);
    ASSERT_EQ(s.Design.size(), 2 * rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const int32_t r = rows[i];
        ASSERT_EQ(s.Design[2 * i], r * 0.5) << r;
        ASSERT_EQ(s.Design[2 * i + 1], -r) << r;
        ASSERT_EQ(s.Responses[i], r % 5) << r;
        ASSERT_EQ(s.Trials[i], 1 + r % 3) << r;
    }
}

TEST(GlmStatistics, PreparationKeepsCompleteRowsAndMovesProportionsOffTheEnds) {
    const double M = MissingValue;
    // Columns: subjects (or events), responders (or exposure), weights, one predictor, the
    // row number; element 0 unused.
    const std::vector<std::vector<double>> columns = {{0, 1, 1, 0, 4, 3},
                                                      {0, 0, 1, 0, 5, 1},
                                                      {0, M, M, M, 2, 1},
                                                      {0, 0.5, 1.5, 2.5, M, 4.5},
                                                      {0, 1, 2, 3, 4, 5}};
    std::vector<worksheet::ColumnRecord> records(5);
    records[0].N = 5;
    records[1].Title = QStringLiteral(" r ");
    records[3].Title = QStringLiteral("dose");
    const GlmLaunchData data{&columns, &records, 3};
    GlmModelState s;
    int32_t dropped = 0;
    // Weights off: the missing weights do not drop a row; the missing predictor does.
    ASSERT_TRUE(PrepareLogisticData(s, data, {true, 1e-7, false, false}, dropped));
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(s.ObservationCount, 4);
    EXPECT_EQ(s.ParameterCount, 2);
    EXPECT_EQ(s.Labels[0], "r");
    EXPECT_EQ(s.Responses[0], 1.11022302462516E-16);      // 0 responders
    EXPECT_EQ(s.Responses[1], 1 - 1.11022302462516E-16);  // all responded
    EXPECT_EQ(s.Trials[2], 0);  // a row without subjects stays, to be inactive in the fit
    EXPECT_EQ(s.Responses[2], 1.11022302462516E-16);
    EXPECT_EQ(s.SourceRows, (std::vector<int32_t>{1, 2, 3, 5}));
    // Weights on: the rows without a weight go too.
    ASSERT_TRUE(PrepareLogisticData(s, data, {false, 1e-7, true, false}, dropped));
    EXPECT_EQ(dropped, 4);
    EXPECT_EQ(s.ParameterCount, 1);
    // Poisson with exposure: a row whose exposure is not above 0 is left out.
    ASSERT_TRUE(PreparePoissonData(s, data, {true, 1e-7, false, true}, dropped));
    EXPECT_EQ(s.SourceRows, (std::vector<int32_t>{2, 5}));
    EXPECT_EQ(s.Trials, (std::vector<double>{1, 1}));
    EXPECT_TRUE(s.ExposureGiven);
    ASSERT_TRUE(PreparePoissonData(s, data, {true, 1e-7, false, false}, dropped));
    EXPECT_EQ(s.ObservationCount, 4);
    EXPECT_EQ(s.Trials, (std::vector<double>(4, 1.0)));
}

// The launcher's merge by hashed patterns against the comparison of every pair of rows it
// replaces: the same rows kept, the same sums in the same order. The patterns repeat, -0 meets
// 0, some rows are weighted or incomplete, and a NaN equals nothing.
TEST(GlmStatistics, MergedPatternsAreThoseOfEveryPairCompared) {
    // One block of rows in one group, and several of each, worked side by side.
    for (const int32_t n : {600, 10000}) {
        SCOPED_TRACE(n);
        const double M = MissingValue;
        std::vector<std::vector<double>> base(3, std::vector<double>(size_t(n) + 1, 1.0));
        std::vector<std::vector<double>> x(2, std::vector<double>(size_t(n) + 1, 0.0));
        uint32_t seed = 12345;
        auto next = [&seed](uint32_t mod) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % mod;
        };
        for (int32_t r = 1; r <= n; ++r) {
            base[0][size_t(r)] = 1 + next(3);
            base[1][size_t(r)] = next(2) * 0.1 + next(2);
            x[0][size_t(r)] = double(next(5)) - 2;
            x[1][size_t(r)] = next(4) * 0.25;
            if (x[0][size_t(r)] == 0 && next(2) == 0) x[0][size_t(r)] = -0.0;
            if (next(17) == 0) base[2][size_t(r)] = 2;
            if (next(19) == 0) base[2][size_t(r)] = M;
            if (next(23) == 0) x[1][size_t(r)] = M;
            if (next(29) == 0) base[1][size_t(r)] = M;
            if (next(31) == 0) x[0][size_t(r)] = std::nan("");
        }
        auto complete = [](const std::vector<std::vector<double>>& b,
                           const std::vector<std::vector<double>>& c, int32_t r) {
            if (b[0][size_t(r)] == MissingValue || b[1][size_t(r)] == MissingValue) return false;
            for (const auto& col : c)
                if (col[size_t(r)] == MissingValue) return false;
            return true;
        };
        std::vector<std::vector<double>> expected = base;
        std::vector<bool> merged(size_t(n) + 1, false);
        for (int32_t a = 1; a < n; ++a) {
            if (merged[size_t(a)] || expected[2][size_t(a)] != 1 || !complete(expected, x, a))
                continue;
            for (int32_t b = a + 1; b <= n; ++b) {
                if (merged[size_t(b)] || expected[2][size_t(b)] != 1 || !complete(expected, x, b))
                    continue;
                bool same = true;
                for (const auto& col : x) same = same && col[size_t(a)] == col[size_t(b)];
                if (!same) continue;
                expected[0][size_t(a)] += expected[0][size_t(b)];
                expected[1][size_t(a)] += expected[1][size_t(b)];
                merged[size_t(b)] = true;
            }
        }
        std::vector<int32_t> expectedRows;
        for (int32_t r = 1; r <= n; ++r)
            if (!merged[size_t(r)]) expectedRows.push_back(r);
        const std::vector<int32_t> rows = MergeCovariatePatterns(base[0], base[1], base[2], x, n);
        ASSERT_EQ(rows, expectedRows);
        EXPECT_LT(rows.size(), size_t(n) / 2);
        for (int32_t r : rows) {
            EXPECT_EQ(base[0][size_t(r)], expected[0][size_t(r)]) << r;
            EXPECT_EQ(base[1][size_t(r)], expected[1][size_t(r)]) << r;
        }
        // The window's columns: the kept rows from element 1, their numbers last, 0 below them.
        const std::vector<std::vector<double>> columns = GlmWindowColumns(base, x, rows, n);
        ASSERT_EQ(columns.size(), 6U);
        for (size_t i = 0; i < rows.size(); ++i) {
            const size_t r = size_t(rows[i]);
            for (size_t c = 0; c < 3; ++c) EXPECT_EQ(columns[c][i + 1], base[c][r]);
            EXPECT_TRUE(columns[3][i + 1] == x[0][r] || std::isnan(x[0][r]));
            EXPECT_EQ(columns[4][i + 1], x[1][r]);
            EXPECT_EQ(columns[5][i + 1], double(r));
        }
        for (const auto& column : columns) {
            ASSERT_EQ(column.size(), size_t(n) + 1);
            EXPECT_EQ(column[0], 0);
            EXPECT_TRUE(std::all_of(column.begin() + std::ptrdiff_t(rows.size()) + 1, column.end(),
                                    [](double v) { return v == 0; }));
        }
    }
}

TEST_F(GlmRun, OptionsFormShowsThePrecisionInTheUsersNotation) {
    const QString kept = platform::runtime::DecimalSymbol();
    platform::runtime::SetDecimalSymbol(QStringLiteral(","));
    LogisticOptionsForm form;
    EXPECT_EQ(form.windowTitle(), "Logistic Regression Options");
    EXPECT_TRUE(form.Response(1)->isChecked());
    EXPECT_TRUE(form.Intercept()->isChecked());
    EXPECT_FALSE(form.Weights()->isChecked());
    form.show();
    EXPECT_EQ(form.Accuracy()->text(), "0,0000001");
    EXPECT_EQ(form.Tag(), "Cancel");  // closed from its title bar
    form.findChild<QPushButton*>(QStringLiteral("btn_OK"))->click();
    EXPECT_EQ(form.Tag(), "OK");
    EXPECT_FALSE(form.isVisible());
    platform::runtime::SetDecimalSymbol(kept);
}

}  // namespace
}  // namespace korvane::analyses::glm
