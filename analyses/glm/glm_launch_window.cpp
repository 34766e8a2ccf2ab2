// glm_launch_window.cpp: the logistic and Poisson front ends.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/glm/glm_launch_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "analyses/glm/glm_report.h"
#include "analyses/regression/regression_window.h"
#include "launch/calculator_launchers.h"
#include "launch/categorical_check.h"
#include "numeric/huge_pages.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/window_centering.h"
#include "platform/help/help_service.h"
#include "platform/runtime/input_parsing.h"
#include "platform/runtime/regional_symbols.h"
#include "services/busy_state.h"
#include "services/window_placement.h"
#include "worksheet/analysis_data.h"
#include "worksheet/selection_checks.h"
#include "worksheet/selection_step.h"
#include "worksheet/worksheet_fetch.h"

namespace korvane::analyses::glm {

namespace dlg = platform::dialogs;
using platform::runtime::MissingValue;
using worksheet::analysisData;
using worksheet::ColumnRecord;

// Asks for the options of a logistic or Poisson run, collects the worksheet columns and hands them
// to a modal regression window. One options form serves both launchers, which change its title and
// the two radio captions; the answers go into the auxiliary matrix, where row 1 holds the
// intercept choice, row 2 the precision, row 3 the weights choice and, for Poisson, row 4 the
// exposure choice. Each fetched column is moved out of the shared analysis data before the next
// selection is made. HandOver later puts the kept rows back there for the window. Once the options
// have been asked for, each way out of a launcher passes through EndRun.
LogisticOptionsForm::LogisticOptionsForm() {
    setObjectName(QStringLiteral("logistic"));
    setWindowTitle(QStringLiteral("Logistic Regression Options"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    setFixedSize(520, 200);
    auto* frame = new QGroupBox(QStringLiteral("Response Data"), this);
    frame->setGeometry(8, 8, 504, 72);
    grouped_ = new QRadioButton(
        QStringLiteral("Grouped (i.e. r out of n responed with covariates in row i)"), frame);
    grouped_->setObjectName(QStringLiteral("Response_0"));
    grouped_->setGeometry(10, 20, 490, 22);
    individual_ = new QRadioButton(QStringLiteral("Individual (i.e. 0 [not responded]  or 1 "
                                                  "[responded] for individual i in row i)"),
                                   frame);
    individual_->setObjectName(QStringLiteral("Response_1"));
    individual_->setGeometry(10, 44, 490, 22);
    individual_->setChecked(true);
    auto* label = new QLabel(QStringLiteral("Precision of estimates:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setGeometry(10, 92, 150, 22);
    accuracy_ = new QLineEdit(QStringLiteral("0.0000001"), this);
    accuracy_->setObjectName(QStringLiteral("accuracy"));
    accuracy_->setGeometry(165, 92, 110, 22);
    intercept_ = new QCheckBox(QStringLiteral("Calculate Intercept"), this);
    intercept_->setObjectName(QStringLiteral("Intercept"));
    intercept_->setGeometry(300, 92, 200, 22);
    intercept_->setChecked(true);
    weights_ = new QCheckBox(QStringLiteral("Use weights for responses"), this);
    weights_->setObjectName(QStringLiteral("weights"));
    weights_->setGeometry(300, 118, 200, 22);
    auto button = [this](const char* caption, const char* name, int left) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(left, 160, 90, 28);
        return b;
    };
    QPushButton* ok = button("&OK", "btn_OK", 230);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { Close(QStringLiteral("OK")); });
    connect(button("&Cancel", "btn_cancel", 326), &QPushButton::clicked, this,
            [this] { Close(QStringLiteral("Cancel")); });
    connect(button("&Help", "btn_help", 422), &QPushButton::clicked, this,
            [this] { platform::help::ShowHelpForWindow(this, helpContext_); });
}

// The tag is set before the dialog closes because the launcher decides by the tag, not by the
// dialog's result code.
void LogisticOptionsForm::Close(const QString& tag) {
    tag_ = tag;
    if (tag == QLatin1String("OK"))
        accept();
    else
        reject();
}

void LogisticOptionsForm::showEvent(QShowEvent* event) {
    // The form is reused, so an OK from an earlier run must be wiped. Escape closes the dialog
    // without going through Close and then reads as a cancel.
    tag_ = QStringLiteral("Cancel");
    const QString symbol = platform::runtime::DecimalSymbol();
    // The default text is written with a point. Where the decimal symbol is a comma, 0.0000001
    // becomes 0,0000001 before the user sees it; a later showing finds no point left and changes
    // nothing.
    if (symbol != QLatin1String("."))
        accuracy_->setText(accuracy_->text().replace(u'.', symbol, Qt::CaseInsensitive));
    QDialog::showEvent(event);
}

void LogisticOptionsForm::paintEvent(QPaintEvent* event) {
    // The cursor is cleared at each repaint, so a busy state set while the form was being prepared
    // does not outlast its appearance.
    services::ClearBusyCursor();
    QDialog::paintEvent(event);
}

LogisticOptionsForm& TheLogisticOptionsForm() {
    // One form lives across runs, so the user's last choices and precision come back next time.
    // The guarded pointer turns null if the form is destroyed elsewhere, and a new one with the
    // default settings is then made.
    static QPointer<LogisticOptionsForm> form;
    if (form.isNull()) form = new LogisticOptionsForm;
    return *form;
}

namespace {

// Missing is one exact marker value, so the comparison has no tolerance.
bool Present(double v) { return v != MissingValue; }

// Rows 1..n of fetched column c (index 0 unused), MissingValue past its end. The column is
// taken over where the fetch left it, which no later step reads: at a million rows a copy of
// each column costs as much as a pass of the fit.
std::vector<double> Fetched(size_t c, int32_t n) {
    auto& d = analysisData();
    std::vector<double> out;
    if (c < d.DataMatrix.size()) out = std::move(d.DataMatrix[c]);
    // Size n + 1 because rows count from 1. A column of 8 values with n = 10 gets MissingValue in
    // rows 9 and 10, a longer one is cut, and a negative n leaves index 0 alone.
    out.resize(size_t(std::max(n, 0)) + 1, MissingValue);
    out[0] = 0;
    return out;
}

// A column past the end gives a default record. Unlike the values, the record is copied, so it can
// still be read after Fetched has taken the column.
ColumnRecord RecordOf(size_t c) {
    const auto& recs = analysisData().ColumnRecords;
    return c < recs.size() ? recs[c] : ColumnRecord{};
}

// The options form for one run; false when it was cancelled.
bool AskOptions(int32_t helpContext, const QString& title, const char* first, const char* second,
                int32_t rows, bool& firstChosen) {
    // The matrix is sized before anything is asked, and rows must cover the highest row the
    // launcher writes: 3 for logistic, 4 for Poisson with its exposure choice.
    SizeAuxiliaryMatrix(rows);
    services::ClearBusyCursor();
    LogisticOptionsForm& form = TheLogisticOptionsForm();
    form.SetHelpContextID(helpContext);
    dlg::CenterFormOnParent(&form, nullptr);
    form.setWindowTitle(title);
    // The captions are set on each run because the other launcher may have left its own on the
    // shared form.
    form.Response(0)->setText(QString::fromLatin1(first));
    form.Response(1)->setText(QString::fromLatin1(second));
    QApplication::processEvents();
    launch::ShowFormModal(&form, nullptr);
    // An empty tag counts as a cancel too.
    if (form.Tag().compare(QLatin1String("Cancel"), Qt::CaseInsensitive) == 0 ||
        form.Tag().isEmpty())
        return false;
    auto& aux = AuxiliaryMatrix();
    double precision = platform::runtime::ParseNumberInput(form.Accuracy()->text());
    // The precision is capped at 0.01: an entry of 0.5 runs as 0.01, while 0.0001 is kept as
    // typed.
    if (precision > 0.01) precision = 0.01;
    aux[2][1] = precision;
    firstChosen = form.Response(0)->isChecked();
    aux[1][1] = form.Intercept()->isChecked() ? 1 : 0;
    aux[3][1] = form.Weights()->isChecked() ? 1 : 0;
    return true;
}

void EndRun() {
    SizeAuxiliaryMatrix(0);
    worksheet::ReleaseAnalysisData();
}

void ShowRegressionWindow(const QString& mode, int32_t helpContext) {
    // The guarded pointer turns null if the window is destroyed while it is open, so the delete at
    // the end cannot happen twice.
    QPointer<regression::RegressionWindow> w = new regression::RegressionWindow;
    services::RestoreFormPlacement(w.data(), false);
    // The mode tells the window which regression to run, so it is set before the window is shown.
    w->setProperty("Tag", mode);
    w->SetHelpContextID(helpContext);
    QApplication::processEvents();
    // An exception leaving the window stops here, so the window is still deleted and the launcher
    // goes on to release its data.
    try {
        if (!w.isNull()) launch::ShowFormModal(w.data(), nullptr);
    } catch (...) {
    }
    if (!w.isNull()) delete w.data();
}

// The predictor columns, 1 to 200 of n rows; false when the selection was not made.
bool FetchPredictors(int32_t n, std::vector<std::vector<double>>& x,
                     std::vector<ColumnRecord>& records) {
    worksheet::CollapseSelectionToActiveCell();
    // The predictors must match the n rows of the columns already fetched.
    if (!worksheet::CheckEqualColumns(n, 2, 1, 200, QStringLiteral("Select data for PREDICTORS"),
                                      true))
        return false;
    // The last column is an index from 0 and is included: three predictors give 2.
    const int32_t last = analysisData().Bounds.DataLastColumn;
    for (int32_t c = 0; c <= last; ++c) {
        x.push_back(Fetched(size_t(c), n));
        records.push_back(RecordOf(size_t(c)));
    }
    bool proceed = true;
    // The categorical check answers through proceed, which stays true unless the check changes it.
    launch::CheckCategoricalPredictors(x, records, 0, last, n, proceed);
    return proceed;
}

void TooFewObservations(const QString& title) {
    services::ClearBusyCursor();
    dlg::ShowCenteredMessage(QStringLiteral("You must have more observations than parameters"),
                             dlg::kStyleOkExclamation | dlg::kHelpButton, title);
}

// Lays the kept rows out for the window: total, response, weight, predictors, row number. The
// fetched columns become the window's.
void HandOver(std::vector<std::vector<double>>& base, const std::vector<ColumnRecord>& kept,
              std::vector<std::vector<double>>& x, const std::vector<ColumnRecord>& xRecords,
              const std::vector<int32_t>& rows, int32_t allRows) {
    // The count is taken first because x is moved away two lines below.
    const int32_t p = int32_t(x.size());
    auto& d = analysisData();
    // For a Poisson run the first two slots hold events and exposure instead of total and
    // response. Both base and x are given up here, so the launcher must not read them afterwards.
    d.DataMatrix = GlmWindowColumns(std::move(base), std::move(x), rows, allRows);
    d.ColumnRecords.assign(size_t(p) + 4, ColumnRecord{});
    for (size_t c = 0; c < 3; ++c) d.ColumnRecords[c] = kept[c];
    for (int32_t c = 0; c < p; ++c) d.ColumnRecords[size_t(c) + 3] = xRecords[size_t(c)];
    // The row count becomes that of the kept rows, not of the worksheet. The row-number column
    // lies outside this loop and outside the last-column bound: two predictors fill columns 3 and
    // 4, the bound is 4, and the row numbers sit in column 5.
    for (int32_t c = 0; c <= p + 2; ++c) d.ColumnRecords[size_t(c)].N = int32_t(rows.size());
    d.Bounds.DataLastColumn = p + 2;
}

}  // namespace

void LaunchLogisticRegression(int32_t helpContext) {
    const QString title = QStringLiteral("Logistic Regression");
    bool grouped = false;
    if (!AskOptions(helpContext, QStringLiteral("Logistic regression options"),
                    "Grouped (i.e. r out of n responed with covariates in row i)",
                    "Individual (i.e. 0 [not responded]  or 1 [responded] for individual i in "
                    "row i)",
                    3, grouped)) {
        EndRun();
        return;
    }
    auto& aux = AuxiliaryMatrix();
    worksheet::CollapseSelectionToActiveCell();
    std::vector<std::vector<double>> base(3);
    std::vector<ColumnRecord> kept(3);
    int32_t n = 0;
    double subjects = 0;
    if (!grouped) {
        // No earlier column fixes a length, so 0 is passed and n is read from the response itself.
        if (!worksheet::CheckEqualColumns(0, 2, 1, 1,
                                          QStringLiteral("Select data for the RESPONSE"), false)) {
            EndRun();
            return;
        }
        n = RecordOf(0).N;
        base[1] = Fetched(0, n);
        // A value above 1 suggests grouped counts and ends the run with advice to choose that
        // option. Missing values are passed over here.
        for (int32_t r = 1; r <= n; ++r)
            if (Present(base[1][size_t(r)]) && base[1][size_t(r)] > 1) {
                services::ClearBusyCursor();
                dlg::ShowCenteredMessage(
                    QStringLiteral("Response data must be either 0 (not responded) or 1 "
                                   "(responded), if you want to use grouped response data then "
                                   "please select this option at the start"),
                    dlg::kStyleOkExclamation | dlg::kHelpButton, title);
                EndRun();
                return;
            }
        subjects = n;
        // In individual data each row is one trial, so the total is 1 throughout.
        numeric::AssignOnHugePages(base[0], size_t(n) + 1, 1.0);
        kept[0] = RecordOf(0);
    } else {
        if (!worksheet::FetchWorksheetData(2, 1, 1, QStringLiteral("Select data for TOTAL number"),
                                           false)) {
            EndRun();
            return;
        }
        n = RecordOf(0).N;
        base[0] = Fetched(0, n);
        // Grouped data count subjects, not rows: totals of 10, 12 and 8 give 30. Missing totals
        // add nothing, and each total is rounded to a whole number first.
        for (int32_t r = 1; r <= n; ++r)
            if (Present(base[0][size_t(r)])) subjects += std::nearbyint(base[0][size_t(r)]);
        kept[0] = RecordOf(0);
        worksheet::CollapseSelectionToActiveCell();
        if (!worksheet::CheckEqualColumns(n, 2, 1, 1,
                                          QStringLiteral("Select data for the RESPONSE"), false)) {
            EndRun();
            return;
        }
        base[1] = Fetched(0, n);
        kept[1] = RecordOf(0);
    }
    // Weights of 1 stand in unless a weights column is selected below.
    numeric::AssignOnHugePages(base[2], size_t(n) + 1, 1.0);
    if (aux[3][1] == 1) {
        worksheet::CollapseSelectionToActiveCell();
        if (worksheet::CheckEqualColumns(
                n, 2, 1, 1, QStringLiteral("Select data for PRIOR WEIGHTS (Cancel for none)"),
                false)) {
            base[2] = Fetched(0, n);
            kept[2] = RecordOf(0);
        } else {
            // Going without a weights column does not end a logistic run: the option is switched
            // off, so the window does not treat the ones as chosen weights.
            aux[3][1] = 0;
        }
    }
    std::vector<std::vector<double>> x;
    std::vector<ColumnRecord> xRecords;
    if (!FetchPredictors(n, x, xRecords)) {
        EndRun();
        return;
    }
    const int32_t p = int32_t(x.size());
    // One parameter is added for the intercept whether or not it was asked for. Four predictors
    // need at least 6 subjects, since 5 >= 5 is refused. The test comes before rows are merged, so
    // it sees the full number of subjects.
    if (p + 1 >= subjects) {
        TooFewObservations(title);
        EndRun();
        return;
    }
    // A row with a missing weight is kept, for the window to count as incomplete.
    const std::vector<int32_t> rows = MergeCovariatePatterns(base[0], base[1], base[2], x, n);
    HandOver(base, kept, x, xRecords, rows, n);
    services::SetBusyCursor();
    // The window reads the shared data while it is open, so EndRun may only follow once this modal
    // call has returned.
    ShowRegressionWindow(QStringLiteral("Logistic"), helpContext);
    EndRun();
}

void LaunchPoissonRegression(int32_t helpContext) {
    bool eventsOnly = false;
    if (!AskOptions(helpContext, QStringLiteral("Poisson regression options"),
                    "Counts of events only", "Counts of events and exposure (person-time)", 4,
                    eventsOnly)) {
        EndRun();
        return;
    }
    auto& aux = AuxiliaryMatrix();
    // The two radio buttons exclude each other, so the second one being checked means that an
    // exposure column is to be asked for.
    const bool exposure = TheLogisticOptionsForm().Response(1)->isChecked();
    aux[4][1] = exposure ? 1 : 0;
    const bool weighted = aux[3][1] == 1;
    worksheet::CollapseSelectionToActiveCell();
    if (!worksheet::FetchWorksheetData(
            2, 1, 1, QStringLiteral("Select data for RESPONSE/number of EVENTS"), false)) {
        EndRun();
        return;
    }
    const int32_t n = RecordOf(0).N;
    std::vector<std::vector<double>> base(3);
    std::vector<ColumnRecord> kept(3);
    base[0] = Fetched(0, n);
    kept[0] = RecordOf(0);
    // Zeros keep the exposure and weight slots at full length when those columns are not asked
    // for. The exposure and weighted flags, not these values, say whether a slot is in use.
    numeric::AssignOnHugePages(base[1], size_t(n) + 1, 0.0);
    numeric::AssignOnHugePages(base[2], size_t(n) + 1, 0.0);
    if (exposure) {
        worksheet::CollapseSelectionToActiveCell();
        if (!worksheet::CheckEqualColumns(
                n, 2, 1, 1, QStringLiteral("Select data for EXPOSURE (person-time)"), false)) {
            EndRun();
            return;
        }
        base[1] = Fetched(0, n);
        kept[1] = RecordOf(0);
    }
    if (weighted) {
        worksheet::CollapseSelectionToActiveCell();
        // Unlike the logistic launcher, this one ends the run when the weights are asked for but
        // not selected.
        if (!worksheet::CheckEqualColumns(n, 2, 1, 1,
                                          QStringLiteral("Select data for PRIOR WEIGHTS"), false)) {
            EndRun();
            return;
        }
        base[2] = Fetched(0, n);
        kept[2] = RecordOf(0);
    }
    std::vector<std::vector<double>> x;
    std::vector<ColumnRecord> xRecords;
    if (!FetchPredictors(n, x, xRecords)) {
        EndRun();
        return;
    }
    const int32_t p = int32_t(x.size());
    // Here the rows themselves are counted, before incomplete ones are left out: three predictors
    // need at least 5 rows.
    if (p + 1 >= n) {
        TooFewObservations(QStringLiteral("Poisson regression"));
        EndRun();
        return;
    }
    // The list of kept rows goes on to HandOver together with the original count n, because the
    // columns still have their full length at this point.
    const std::vector<int32_t> rows = CompletePoissonRows(base, x, exposure, weighted, n);
    HandOver(base, kept, x, xRecords, rows, n);
    services::SetBusyCursor();
    ShowRegressionWindow(QStringLiteral("Poisson"), helpContext);
    EndRun();
}

}  // namespace korvane::analyses::glm
