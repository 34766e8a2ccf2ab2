// cox_regression_run_test.cpp: the Cox regression command end to end from both of its menu
// items in the program as it starts: selection, options, the results window with its five
// analyses, the reports in the result box, the saved columns and the template check.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <functional>

#include "analyses/cox/cox_regression_window.h"
#include "platform/grid/workbook.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/runtime/locale_provider.h"
#include "platform/runtime/regional_symbols.h"
#include "report/template_checker.h"
#include "tests/analyses/cox/cox_test_support.h"
#include "tests/support/csv_fixture.h"
#include "tests/support/started_program.h"

namespace korvane::analyses::cox {
namespace {

using Action = worksheet::ScriptedSelection::Action;
using platform::grid::CellRange;

QString Caption(const QAction* a) {
    QString text = a->text();
    return text.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
        .remove(u'&')
        .replace(u'\x01', u'&');
}

QAction* FindItem(QMenu* menu, const QStringList& path) {
    emit menu->aboutToShow();
    for (QAction* a : menu->actions()) {
        const QString text = Caption(a);
        if (text != path.front()) continue;
        if (path.size() == 1) return a;
        if (a->menu()) return FindItem(a->menu(), path.mid(1));
    }
    return nullptr;
}

QAction* AnalysisItem(worksheet::WorksheetForm* form, const QStringList& path) {
    for (QAction* top : form->menuBar()->actions()) {
        if (Caption(top) == QStringLiteral("Analysis") && top->menu())
            return FindItem(top->menu(), path);
    }
    return nullptr;
}

class CoxRun : public korvane::testing::StartedProgramTest {
protected:
    worksheet::WorksheetForm* Book() {
        worksheet::WorksheetForm* form = NewWorkbook();
        platform::grid::Workbook& book = form->book();
        const char* titles[] = {"Time", "Status", "Treated", "Score", "Centre"};
        for (int32_t c = 0; c < 5; ++c) book.setEntry(1, c + 1, QString::fromLatin1(titles[c]));
        int32_t row = 2;
        for (const auto& r : testing::CoxData()) {
            const double v[] = {r.time, r.status, r.x1, r.x2, r.stratum};
            for (int32_t c = 0; c < 5; ++c) book.setEntry(row, c + 1, QString::number(v[c]));
            ++row;
        }
        return form;
    }
    // A workbook of the fixture's columns; rows holds its last row (titles in row 1).
    worksheet::WorksheetForm* CsvBook(const QString& fixture) {
        worksheet::WorksheetForm* form = NewWorkbook();
        platform::grid::Workbook& book = form->book();
        const std::vector<korvane::testing::CsvColumn> csv =
            korvane::testing::ReadCsvFixture(fixture);
        EXPECT_FALSE(csv.empty()) << fixture.toStdString();
        for (size_t c = 0; c < csv.size(); ++c) {
            book.setEntry(1, int32_t(c) + 1, csv[c].title);
            for (size_t r = 0; r < csv[c].cells.size(); ++r)
                book.setEntry(int32_t(r) + 2, int32_t(c) + 1, csv[c].cells[r]);
        }
        rows = csv.empty() ? 1 : int32_t(csv[0].cells.size()) + 1;
        return form;
    }
    void Select(int32_t first, int32_t last) {
        worksheet::selectionScript().steps.push_back(
            {{CellRange{1, first, rows, last}}, Action::Ok});
    }
    int32_t rows = 17;
    void CancelSelection() { worksheet::selectionScript().steps.push_back({{}, Action::Cancel}); }

    // Presses OK in the options dialog (with centring as asked), then runs work in the
    // results window and closes it.
    void WhenWindowsShown(bool centre, std::function<void(CoxRegressionWindow&)> work) {
        korvane::testing::WhenModalShown([centre, work](QWidget* w) {
            auto* options = qobject_cast<CoxOptionsDialog*>(w);
            ASSERT_NE(options, nullptr);
            options->Centre()->setChecked(centre);
            korvane::testing::WhenModalShown([work](QWidget* r) {
                auto* window = qobject_cast<CoxRegressionWindow*>(r);
                ASSERT_NE(window, nullptr);
                work(*window);
                window->CloseButton()->click();
            });
            options->findChild<QPushButton*>(QStringLiteral("btn_OK"))->click();
        });
    }
};

void RunChoice(CoxRegressionWindow& w, int32_t choice) {
    w.Choice(choice)->click();
    w.CalcButton()->click();
}

void ExpectHolds(const QString& text, std::initializer_list<const char*> parts) {
    for (const char* p : parts)
        EXPECT_TRUE(text.contains(QString::fromUtf8(p))) << p << "\n" << text.toStdString();
}

TEST_F(CoxRun, FromTheSurvivalMenuWithEveryAnalysis) {
    worksheet::WorksheetForm* form = Book();
    Select(1, 1);
    Select(2, 2);
    Select(3, 4);
    CancelSelection();                               // one stratum
    messages->Queue(platform::dialogs::kResultYes);  // save the baseline
    messages->Queue(platform::dialogs::kResultYes);  // save the residuals
    messages->Queue(platform::dialogs::kResultNo);   // no copy into a report
    outputChooser->answers = {"New Sheet in Book 1", "New Sheet in Book 1"};
    QString text;
    int32_t pictures = 0;
    report::TemplateChecker check;
    WhenWindowsShown(false, [&](CoxRegressionWindow& w) {
        EXPECT_EQ(w.CalcButton()->text(), QStringLiteral("&Calculate"));
        RunChoice(w, 2);
        w.Confidence()->setCurrentText(QStringLiteral("90"));
        w.CalcButton()->click();
        RunChoice(w, 3);
        RunChoice(w, 0);
        RunChoice(w, 1);
        w.Choice(4)->click();
        EXPECT_EQ(w.CalcButton()->text(), QStringLiteral("&Plot"));
        EXPECT_EQ(w.SubGroups()->itemText(0), QStringLiteral("Treated"));
        EXPECT_FALSE(w.SubGroups()->isHidden());
        w.CalcButton()->click();
        text = w.Out()->toPlainText();
        pictures = int32_t(text.count(QChar(0xFFFC)));
    });
    QAction* item =
        AnalysisItem(form, {QStringLiteral("Survival"), QStringLiteral("Cox Regression")});
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    korvane::testing::FlushEvents();
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    // R 4.x, survival 3.5-3, coxph(Surv(time, status) ~ x1 + x2, ties = "breslow"):
    // b = -0.323411, -0.509196; z = -0.420654, -1.182884; LR 1.637830 on 2 df, P 0.4409;
    // exp(coef) 0.723676, 0.600979 with 90% limits 0.204329 to 2.563055, 0.296042 to
    // 1.220016; loglik -21.435202, -20.616287.
    ExpectHolds(text,
                {"16 observations with 11 events", "chi-square = 1.63783 (df = 2) P = 0.4409",
                 "Treated\t1\t-0.323411\t-0.420654", "Score\t2\t-0.509196\t-1.182884",
                 "Treated\t0.723676\t0.204329\t2.563055", "Score\t0.600979\t0.296042\t1.220016",
                 "90% lower limit", "Treated\t-0.323411\t0.768829", "no covariates = -21.435202",
                 "all model covariates = -20.616287"});
    // Every row complete: none is said to be left out.
    EXPECT_FALSE(text.contains(QStringLiteral("left out"))) << text.toStdString();
    // survfit(f, newdata = data.frame(x1 = 0, x2 = 0), stype = 1, ctype = 1) and
    // basehaz(f, centered = FALSE): S and H at 5, 15 and 41.
    ExpectHolds(text, {"5\t0.80999\t0.203997", "15\t0.262392\t1.252956", "41\t0\t10.969905"});
    QStringList prompts;
    for (const auto& m : messages->Shown()) prompts << m.prompt;
    EXPECT_EQ(prompts, QStringList({QStringLiteral("Save survival probabilities and hazards to "
                                                   "worksheet?"),
                                    QStringLiteral("Save residuals to worksheet?"),
                                    QStringLiteral("Results not saved, copy results to report?")}));
    // Survival, hazard and log-log plots, and the two residual plots.
    EXPECT_EQ(pictures, 5);
    platform::grid::Workbook& book = form->book();
    ASSERT_EQ(book.sheetCount(), 3);
    // Each save went to a new sheet of its own.
    auto sheetHeaded = [&book](const QString& title) {
        for (int32_t s = 0; s < book.sheetCount(); ++s) {
            book.setCurrentSheet(s);
            if (book.current().textAt(1, 1) == title) return true;
        }
        return false;
    };
    ASSERT_TRUE(sheetHeaded(QStringLiteral("Survival (baseline)")));
    EXPECT_NEAR(book.current().numberAt(2, 2), 0.203997335435571, 1e-8);
    ASSERT_TRUE(sheetHeaded(QStringLiteral("Leverage")));
    EXPECT_EQ(book.current().textAt(1, 5), "Martingale residual");
    // residuals.coxph(f, "martingale") and "deviance", rows 1 and 15, to the fit's accuracy
    // of 1E-07; row 3 is censored and has no leverage.
    EXPECT_NEAR(book.current().numberAt(2, 5), 0.9367587398244978, 1e-8);
    EXPECT_NEAR(book.current().numberAt(16, 6), -1.918860791631240, 1e-8);
    EXPECT_EQ(book.current().textAt(4, 1), "*");
}

TEST_F(CoxRun, FromTheRegressionMenuWithStrata) {
    worksheet::WorksheetForm* form = Book();
    Select(1, 1);
    Select(2, 2);
    Select(3, 4);
    Select(5, 5);
    NewReport();
    form->Activate();
    messages->Queue(platform::dialogs::kResultNo);   // no save
    messages->Queue(platform::dialogs::kResultYes);  // copy, then no report chosen
    messages->Queue(platform::dialogs::kResultNo);   // no copy into a report
    QString text, cleared;
    bool keptOpen = false;
    WhenWindowsShown(true, [&](CoxRegressionWindow& w) {
        EXPECT_EQ(w.SubGroups()->count(), 1);
        EXPECT_EQ(w.SubGroups()->itemText(0), QStringLiteral("Strata"));
        RunChoice(w, 0);
        text = w.Out()->toPlainText();
        // Clear Results leaves the main report alone in the box.
        w.ClearButton()->click();
        cleared = w.Out()->toPlainText();
        // Yes with the report choice cancelled keeps the window and its results.
        w.CloseButton()->click();
        keptOpen = w.isVisible() && w.Out()->toPlainText() == cleared;
    });
    QAction* item =
        AnalysisItem(form, {QStringLiteral("Regression & Correlation"),
                            QStringLiteral("Nonparametric"), QStringLiteral("Cox Regression")});
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    korvane::testing::FlushEvents();
    // coxph(... + strata(st), ties = "breslow"): b = -0.450863, -0.334683; LR 0.461435.
    // The baseline is at the mean Score, so only the first stratum's event times are
    // checked by their order: both strata list time 15.
    ExpectHolds(text,
                {"chi-square = 0.461435 (df = 2)", "Treated\t1\t-0.450863", "Score\t2\t-0.334683"});
    EXPECT_EQ(text.count(QStringLiteral("\n15\t")), 2) << text.toStdString();
    EXPECT_EQ(cleared.count(QStringLiteral("Cox (proportional hazards) regression")), 1);
    EXPECT_FALSE(cleared.contains(QStringLiteral("baseline survival")));
    EXPECT_TRUE(keptOpen);
    EXPECT_EQ(messages->Shown().size(), 3u);
}

TEST_F(CoxRun, RowsWithAMissingPredictorAreNotCounted) {
    worksheet::WorksheetForm* form = Book();
    // Score missing for the events at times 8 and 15 (data rows 2 and 5).
    form->book().setEntry(3, 4, QString());
    form->book().setEntry(6, 4, QString());
    Select(1, 1);
    Select(2, 2);
    Select(3, 4);
    CancelSelection();
    messages->Queue(platform::dialogs::kResultNo);  // no copy into a report
    QString text;
    WhenWindowsShown(false, [&](CoxRegressionWindow& w) {
        RunChoice(w, 0);
        text = w.Out()->toPlainText();
    });
    AnalysisItem(form, {QStringLiteral("Survival"), QStringLiteral("Cox Regression")})->trigger();
    korvane::testing::FlushEvents();
    // R 4.2, survival: coxph(Surv(time, status) ~ x1 + x2, ties = "breslow") with x2[c(2, 5)]
    // NA: n = 14, 9 events, b = -0.290551, -0.516248, z = -0.345337, -1.075612, LR 1.347204.
    ExpectHolds(text,
                {"Analysis of 14 observations with 9 events",
                 "2 of the selected observations were left out", "chi-square = 1.347204 (df = 2)",
                 "Treated\t1\t-0.290551\t-0.345337", "Score\t2\t-0.516248\t-1.075612"});
}

TEST_F(CoxRun, ExcludedRowsDroppedTermsAndARefusedLevel) {
    worksheet::WorksheetForm* form = Book();
    platform::grid::Workbook& book = form->book();
    book.setEntry(6, 2, QString());  // the event at time 15 loses its status
    book.setEntry(1, 6, QStringLiteral("Site"));
    for (int32_t r = 2; r <= 17; ++r) book.setEntry(r, 6, QStringLiteral("7"));
    Select(1, 1);
    Select(2, 2);
    Select(3, 6);
    CancelSelection();
    messages->Queue(platform::dialogs::kResultOk);   // the refused level
    messages->Queue(platform::dialogs::kResultYes);  // save the baseline
    messages->Queue(platform::dialogs::kResultNo);   // no copy into a report
    outputChooser->answers = {"New Sheet in Book 1"};
    QString text;
    WhenWindowsShown(true, [&](CoxRegressionWindow& w) {
        RunChoice(w, 2);
        w.Confidence()->setCurrentText(QStringLiteral("100"));
        w.CalcButton()->click();
        RunChoice(w, 0);
        text = w.Out()->toPlainText();
    });
    AnalysisItem(form, {QStringLiteral("Survival"), QStringLiteral("Cox Regression")})->trigger();
    korvane::testing::FlushEvents();
    // R: coxph(Surv(time, status) ~ x1 + x2 + st, ties = "breslow") with status NA in row 5
    // (the constant Site is no term there): b = -0.181447, -0.504194, -0.126794, LR 1.963237
    // on 3 df. The row without status takes no part: n = 15 with 10 events, its saved cells
    // "*".
    ExpectHolds(text,
                {"15 observations with 10 events", "1 of the selected observations were left out",
                 "chi-square = 1.963237 (df = 3)", "Treated	1	-0.181447",
                 "Centre	3	-0.126794", "Site	4	*	*	*",
                 "Site	*	*	*"});
    bool refused = false;
    for (const auto& m : messages->Shown())
        refused = refused || m.prompt == QStringLiteral(
                                             "Error: invalid data input.\nThe \"Confidence (%)\" "
                                             "box holds \"100\": a confidence level is a "
                                             "percentage above 0 and below 100.");
    EXPECT_TRUE(refused);
    EXPECT_EQ(text.count(QStringLiteral("Cox regression: hazard ratios")), 1);
    book.setCurrentSheet(book.sheetCount() - 1);
    EXPECT_EQ(book.current().textAt(1, 1), "Survival (baseline)");
    EXPECT_EQ(book.current().textAt(6, 1), "*");
    EXPECT_EQ(book.current().textAt(6, 3), "*");
    EXPECT_NE(book.current().textAt(5, 1), "*");
}

TEST_F(CoxRun, CentringSkipsAMissingCell) {
    worksheet::WorksheetForm* form = Book();
    form->book().setEntry(8, 4, QStringLiteral("*"));  // Score of the censored row at 15
    Select(1, 1);
    Select(2, 2);
    Select(3, 4);
    CancelSelection();
    messages->Queue(platform::dialogs::kResultNo);  // no save
    messages->Queue(platform::dialogs::kResultNo);  // no copy into a report
    QString text;
    WhenWindowsShown(true, [&](CoxRegressionWindow& w) {
        RunChoice(w, 0);
        text = w.Out()->toPlainText();
    });
    AnalysisItem(form, {QStringLiteral("Survival"), QStringLiteral("Cox Regression")})->trigger();
    korvane::testing::FlushEvents();
    // R: coxph(Surv(time, status) ~ x1 + x2, ties = "breslow") with x2 NA in row 7: b =
    // -0.234730, -0.442983, LR 1.124341; with centring the baseline is the subject at the
    // means of the rows used (u <- !is.na(x2)), the two-valued Treated included:
    // survfit(f, newdata = data.frame(x1 = mean(x1[u]), x2 = mean(x2[u])), stype = 1,
    // ctype = 1) at 5 and 8.
    ExpectHolds(text,
                {"chi-square = 1.124341 (df = 2)", "Treated\t1\t-0.23473", "Score\t2\t-0.442983",
                 "Baseline subject: Treated = 0.466667, Score = 2.086667", "5\t0.937293\t0.062677",
                 "8\t0.873754\t0.129613"});
}

// The baseline survival says which subject it describes: the subject with every covariate 0
// without centring, the subject at the means of every covariate (two-valued ones too) with it.
// kidney (R 4.2 survival), age + sex coded 1/2: coxph(Surv(time, status) ~ age + sex, kidney,
// ties = "breslow"); survfit(f, newdata = data.frame(age = 0, sex = 0), stype = 1, ctype = 1):
// S 0.9542759958, H 0.0462655305 at 2; newdata = data.frame(age = mean(age), sex =
// mean(sex)): 0.9877056266, 0.0122286859 at 2 and 0.9614457342 at 7 (means 43.697368,
// 1.736842).
TEST_F(CoxRun, BaselineNamesItsSubjectAndCentresOnTheMeans) {
    struct Case {
        bool centre;
        std::vector<const char*> lines;
    };
    const Case cases[] = {
        {false, {"Baseline subject: age = 0, sex = 0", "2\t0.954276\t0.0462655"}},
        {true,
         {"Baseline subject: age = 43.697368, sex = 1.736842", "2\t0.987706\t0.0122287",
          "7\t0.961446\t0.0386965"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.centre);
        worksheet::WorksheetForm* form = CsvBook(QStringLiteral("survival/kidney.csv"));
        Select(1, 1);
        Select(2, 2);
        Select(3, 4);
        CancelSelection();
        messages->Queue(platform::dialogs::kResultNo);  // no save
        messages->Queue(platform::dialogs::kResultNo);  // no copy into a report
        QString text;
        report::TemplateChecker check;
        WhenWindowsShown(c.centre, [&](CoxRegressionWindow& w) {
            RunChoice(w, 0);
            text = w.Out()->toPlainText();
        });
        AnalysisItem(form, {QStringLiteral("Survival"), QStringLiteral("Cox Regression")})
            ->trigger();
        korvane::testing::FlushEvents();
        EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
        for (const char* line : c.lines)
            EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n"
                                                                << text.toStdString();
    }
}

// A calendar year as a covariate, in years and in seconds (31557600 to the year), at the
// loosest accuracy the window offers the user: the coefficient of a term in large units settles
// as that of the same term in years. R 4.2 survival, i = 1..31: year = 1989 + i, time = 40 - i
// + (7 i) %% 13, event i %% 4 != 0: coxph(Surv(time, event) ~ year, ties = "breslow") b
// 0.3187391374 (z 4.66701791, LR 40.92549786); ~ I(year * 31557600): b 1.010023377e-08.
TEST_F(CoxRun, CalendarYearsInAnyUnits) {
    struct Case {
        const char* name;
        double factor;
        std::vector<const char*> lines;
    };
    const Case cases[] = {
        {"years",
         1,
         {"chi-square = 40.925498 (df = 1)", "Year\t1\t0.318739\t4.667018",
          "Baseline subject: Year = 2005"}},
        {"seconds",
         31557600,
         {"chi-square = 40.925498 (df = 1)", "Year\t1\t1.01002E-08\t4.667018",
          "Baseline subject: Year = 63272988000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        worksheet::WorksheetForm* form = NewWorkbook();
        platform::grid::Workbook& book = form->book();
        book.setEntry(1, 1, QStringLiteral("Time"));
        book.setEntry(1, 2, QStringLiteral("Event"));
        book.setEntry(1, 3, QStringLiteral("Year"));
        for (int32_t i = 1; i <= 31; ++i) {
            book.setEntry(i + 1, 1, QString::number(40 - i + (7 * i) % 13));
            book.setEntry(i + 1, 2, QString::number(i % 4 != 0 ? 1 : 0));
            book.setEntry(i + 1, 3, QString::number((1989 + i) * c.factor, 'g', 17));
        }
        rows = 32;
        Select(1, 1);
        Select(2, 2);
        Select(3, 3);
        CancelSelection();
        messages->Queue(platform::dialogs::kResultNo);  // no save
        messages->Queue(platform::dialogs::kResultNo);  // no copy into a report
        QString text;
        korvane::testing::WhenModalShown([&](QWidget* w) {
            auto* options = qobject_cast<CoxOptionsDialog*>(w);
            ASSERT_NE(options, nullptr);
            options->Centre()->setChecked(true);
            options->Accuracy()->setText(QStringLiteral("0.001"));
            korvane::testing::WhenModalShown([&](QWidget* r) {
                auto* window = qobject_cast<CoxRegressionWindow*>(r);
                ASSERT_NE(window, nullptr);
                RunChoice(*window, 0);
                text = window->Out()->toPlainText();
                window->CloseButton()->click();
            });
            options->findChild<QPushButton*>(QStringLiteral("btn_OK"))->click();
        });
        AnalysisItem(form, {QStringLiteral("Survival"), QStringLiteral("Cox Regression")})
            ->trigger();
        korvane::testing::FlushEvents();
        for (const char* line : c.lines)
            EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n"
                                                                << text.toStdString();
    }
}

// MASS::Melanoma codes status 1 died of melanoma, 2 alive, 3 other death: the 2s and 3s are
// read as numbers of events (R 4.2: coxph(Surv(time, status > 0) ~ sex + age, Melanoma,
// weights = status, ties = "breslow"): b = 0.10120738, 0.02594941), and the report says so,
// with the 134 + 14 rows concerned.
TEST_F(CoxRun, EventCodesAboveOneAreNoted) {
    worksheet::WorksheetForm* form = CsvBook(QStringLiteral("survival/melanoma.csv"));
    Select(1, 1);
    Select(2, 2);
    Select(3, 4);
    CancelSelection();
    messages->Queue(platform::dialogs::kResultNo);  // no copy into a report
    QString text;
    report::TemplateChecker check;
    WhenWindowsShown(false, [&](CoxRegressionWindow& w) { text = w.Out()->toPlainText(); });
    AnalysisItem(form, {QStringLiteral("Survival"), QStringLiteral("Cox Regression")})->trigger();
    korvane::testing::FlushEvents();
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    ExpectHolds(text, {"205 observations with 367 events",
                       "Note: the event column \"status\" holds values other than 0 and 1 (148 "
                       "rows): values above 1 are read as numbers of events.",
                       "sex\t1\t0.101207", "age\t2\t0.025949"});
}

TEST_F(CoxRun, EarlyEndsAndTheirMessages) {
    // Each run ends before the results window, with its message or none.
    struct Case {
        const char* what;
        std::vector<const char*> times;
        bool cancelPredictors;
        bool cancelOptions;
        const char* message;  // the last message shown, or "" for none
    } cases[] = {
        {"a shift of 4 for times 0, 2 and -3, cancelled",
         {"0", "2", "-3", "5"},
         false,
         false,
         "Times must be >0: 4 will be added to all of your times."},
        {"no predictors", {"1", "2", "3", "4"}, true, false, ""},
        {"options cancelled", {"1", "2", "3", "4"}, false, true, ""},
        {"one observation used", {"1", "*", "*", "*"}, false, false, "Error in calculation (2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        worksheet::WorksheetForm* form = NewWorkbook();
        platform::grid::Workbook& book = form->book();
        for (int32_t r = 0; r < 4; ++r) {
            book.setEntry(r + 2, 1, QString::fromLatin1(c.times[size_t(r)]));
            book.setEntry(r + 2, 2, QStringLiteral("1"));
            book.setEntry(r + 2, 3, QString::number(r % 2));
        }
        book.setEntry(1, 1, QStringLiteral("T"));
        book.setEntry(1, 2, QStringLiteral("E"));
        book.setEntry(1, 3, QStringLiteral("X"));
        auto& steps = worksheet::selectionScript().steps;
        steps.clear();
        for (int32_t col = 1; col <= 3; ++col)
            steps.push_back({{CellRange{1, col, 5, col}},
                             col == 3 && c.cancelPredictors ? Action::Cancel : Action::Ok});
        CancelSelection();
        const size_t before = messages->Shown().size();
        messages->Queue(platform::dialogs::kResultCancel);
        bool optionsShown = false;
        if (!c.cancelPredictors && QString::fromLatin1(c.times[0]) != QStringLiteral("0"))
            korvane::testing::WhenModalShown([&](QWidget* w) {
                auto* options = qobject_cast<CoxOptionsDialog*>(w);
                ASSERT_NE(options, nullptr);
                optionsShown = true;
                options
                    ->findChild<QPushButton*>(c.cancelOptions ? QStringLiteral("btn_cancel")
                                                              : QStringLiteral("btn_OK"))
                    ->click();
            });
        RunCoxRegression(140605);
        korvane::testing::FlushEvents();
        const auto& shown = messages->Shown();
        if (*c.message) {
            ASSERT_GT(shown.size(), before);
            EXPECT_EQ(shown.back().prompt, QString::fromLatin1(c.message));
            EXPECT_EQ(shown.back().caption, QStringLiteral("Cox Regression"));
        } else {
            EXPECT_EQ(shown.size(), before);
        }
        EXPECT_EQ(optionsShown, !c.cancelPredictors && c.times[0][0] != '0');
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST(CoxOptions, FieldsAndTheirReading) {
    korvane::testing::EnsureApp();
    struct Case {
        const char* accuracy;
        const char* ratio;
        double tolerance, splitting;
    } cases[] = {
        {"0.0000001", "1000", 1e-7, 1000}, {"0.0000001", "No Split", 1e-7, -1},
        {"1e-5", "NO SPLIT", 1e-5, -1},    {"abc", "500", 0, 500},
        {"0.001", "xyz", 1e-3, 0},
    };
    for (const Case& c : cases) {
        CoxOptionsDialog d;
        EXPECT_EQ(d.Accuracy()->text(), QStringLiteral("0.0000001"));
        EXPECT_EQ(d.Strata()->currentText(), QStringLiteral("1000"));
        EXPECT_EQ(d.Strata()->itemText(1), QStringLiteral("no split"));
        EXPECT_TRUE(d.Centre()->isChecked());
        d.Accuracy()->setText(QString::fromLatin1(c.accuracy));
        d.Strata()->setCurrentText(QString::fromLatin1(c.ratio));
        EXPECT_DOUBLE_EQ(d.Tolerance(), c.tolerance) << c.accuracy;
        EXPECT_DOUBLE_EQ(d.SplittingRatio(), c.splitting) << c.ratio;
    }
}

TEST(CoxOptions, CommaDecimalSymbol) {
    korvane::testing::EnsureApp();
    namespace rt = platform::runtime;
    {
        rt::ScopedLocaleProvider comma(rt::CommaDecimalSymbols());
        rt::RefreshDecimalSymbol();
        CoxOptionsDialog d;
        d.show();
        EXPECT_EQ(d.Accuracy()->text(), QStringLiteral("0,0000001"));
        EXPECT_DOUBLE_EQ(d.Tolerance(), 1e-7);
        d.hide();
    }
    rt::RefreshDecimalSymbol();
}

TEST(CoxTemplates, FilesAreWellFormed) {
    for (const char* name : {"coxreg.rtf", "cox_det.rtf", "cox_dev.rtf", "cox_s.rtf"}) {
        const QStringList problems = report::TemplateFileProblems(
            QStringLiteral(KORVANE_TEST_SOURCE_DIR "/templates/") + QString::fromLatin1(name));
        EXPECT_TRUE(problems.isEmpty()) << name << problems.join(u'\n').toStdString();
    }
}

// 2000 rows and a covariate in the hundred thousands whose b is 2.1e-07: the hazard ratio and
// its limits print apart (they printed "1 1 1" beside a P of 0.05), the lower limit not as a
// whole number. R 4.2, survival:
//   i <- 0:1999; u <- (i * 7919) %% 1000; j <- ((i * 6841) %% 800) - 400
//   x <- j * 1000; time <- (u + 1) * (20000 - j); status <- as.integer(i %% 5 != 0)
//   f <- coxph(Surv(time, status) ~ x, ties = "breslow")
//   exp(c(coef(f), confint(f))): 1.00000021434618 1.00000000061790 1.00000042807451
TEST_F(CoxRun, HazardRatioNearOnePrintsApartFromItsLimits) {
    worksheet::WorksheetForm* form = NewWorkbook();
    platform::grid::Workbook& book = form->book();
    const char* titles[] = {"Time", "Status", "X"};
    for (int32_t c = 0; c < 3; ++c) book.setEntry(1, c + 1, QString::fromLatin1(titles[c]));
    for (int32_t i = 0; i < 2000; ++i) {
        const int32_t u = (i * 7919) % 1000, j = (i * 6841) % 800 - 400;
        book.setEntry(i + 2, 1, QString::number((u + 1) * (20000 - j)));
        book.setEntry(i + 2, 2, QString::number(i % 5 != 0 ? 1 : 0));
        book.setEntry(i + 2, 3, QString::number(j * 1000));
    }
    rows = 2001;
    Select(1, 1);
    Select(2, 2);
    Select(3, 3);
    CancelSelection();
    messages->Queue(platform::dialogs::kResultNo);  // no copy into a report
    QString text;
    WhenWindowsShown(false, [&](CoxRegressionWindow& w) {
        RunChoice(w, 2);
        text = w.Out()->toPlainText();
    });
    AnalysisItem(form, {QStringLiteral("Survival"), QStringLiteral("Cox Regression")})->trigger();
    korvane::testing::FlushEvents();
    // b 2.14346156e-07, z 1.96563033 in R.
    ExpectHolds(text, {"X\t1\t2.14346E-07\t1.96563", "X\t1.0000002\t1.000000001\t1.0000004"});
}

}  // namespace
}  // namespace korvane::analyses::cox
