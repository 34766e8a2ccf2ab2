// regression_launch_window.cpp: the front ends of simple, polynomial and multiple regression.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/regression/regression_launch_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <algorithm>
#include <tuple>

#include "analyses/regression/linear_model_computation.h"
#include "analyses/regression/regression_window.h"
#include "launch/calculator_launchers.h"
#include "launch/categorical_check.h"
#include "launch/option_form.h"
#include "platform/dialogs/message_box.h"
#include "services/busy_state.h"
#include "services/window_placement.h"
#include "worksheet/analysis_data.h"
#include "worksheet/grouped_selection.h"
#include "worksheet/selection_checks.h"
#include "worksheet/selection_step.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_fetch.h"
#include "worksheet/worksheet_host.h"

namespace korvane::analyses::regression {

namespace {

using worksheet::analysisData;
using worksheet::ColumnRecord;

// MissingValue itself counts as missing, as does anything at or beyond it in either direction. A
// NaN fails both comparisons and is missing too.
bool Present(double v) { return v < MissingValue && v > -MissingValue; }

// Rows 1..N of fetched column 0, element 0 unused.
std::vector<double> FetchedColumn(size_t c = 0) {
    const auto& d = analysisData();
    std::vector<double> out(1, 0.0);
    // A column that was not fetched gives only the unused element 0, so callers compare a row with
    // the size or resize the result before they index it.
    if (c >= d.DataMatrix.size() || c >= d.ColumnRecords.size()) return out;
    const int32_t n = d.ColumnRecords[c].N;
    // The result has N + 1 elements even when the matrix column is shorter; the rows it lacks are
    // filled as missing.
    for (int32_t r = 1; r <= n; ++r)
        out.push_back(size_t(r) < d.DataMatrix[c].size() ? d.DataMatrix[c][size_t(r)]
                                                         : MissingValue);
    return out;
}

// One column from a fresh selection; the fetched data is released when the user cancels.
bool FetchSingleColumn(const QString& prompt) {
    worksheet::CollapseSelectionToActiveCell();
    // On success the data stays in the shared analysis data, and the caller copies it before the
    // next selection.
    if (worksheet::FetchWorksheetData(2, 1, 1, prompt, false)) return true;
    worksheet::ReleaseAnalysisData();
    return false;
}

// Fewer rows than the model has parameters plus one leave no residual degree of freedom.
bool EnoughRows(int32_t have, int32_t need, const QString& what, const QString& caption) {
    // have counts complete rows and need is the smallest count accepted: 3 of 3 passes, 2 of 3 is
    // refused. A refusal also releases the data, so the caller only has to return.
    if (have >= need) return true;
    services::ClearBusyCursor();
    platform::dialogs::ShowCenteredMessage(
        TooFewRowsText(need, have, what),
        platform::dialogs::kStyleOkExclamation | platform::dialogs::kHelpButton, caption);
    worksheet::ReleaseAnalysisData();
    return false;
}

void ShowWindow(const QString& mode, int32_t helpContext, std::vector<int32_t> pairRows,
                bool intercept) {
    // The window is deleted here after it closes, unless it has already gone, in which case the
    // QPointer is null. The fetched data is left to the caller, who releases it once this returns.
    QPointer<RegressionWindow> w = new RegressionWindow;
    services::RestoreFormPlacement(w.data(), false);
    w->setProperty("Tag", mode);
    w->SetHelpContextID(helpContext);
    // Mode, row numbers and intercept are set before the window is shown, as this call returns
    // only after it has closed.
    w->PairRows() = std::move(pairRows);
    w->FitIntercept() = intercept;
    QApplication::processEvents();
    try {
        if (!w.isNull()) launch::ShowFormModal(w.data(), nullptr);
    } catch (...) {
    }
    if (!w.isNull()) delete w.data();
}

// Outcome then predictor; the complete pairs packed from row 1, sorted by x for Poly.
void LaunchPairs(const QString& mode, int32_t helpContext, bool sortByX, const QString& caption) {
    if (!FetchSingleColumn(QStringLiteral("Select data for OUTCOME (Y axis)"))) return;
    const std::vector<double> y = FetchedColumn();
    const ColumnRecord yRecord = analysisData().ColumnRecords.at(0);
    if (!FetchSingleColumn(QStringLiteral("Select data for PREDICTOR (x axis)"))) return;
    const std::vector<double> x = FetchedColumn();
    const ColumnRecord xRecord = analysisData().ColumnRecords.at(0);
    // Rows run over the predictor's length. An outcome column that is shorter reads as missing
    // there, and outcome rows beyond it are not used.
    const int32_t xN = xRecord.N;
    // Each entry holds x, y and the worksheet row, so the row number moves with its pair through
    // the sort.
    std::vector<std::tuple<double, double, int32_t>> pairs;
    for (int32_t r = 1; r <= xN; ++r) {
        const double yv = size_t(r) < y.size() ? y[size_t(r)] : MissingValue;
        if (Present(yv) && Present(x[size_t(r)])) pairs.emplace_back(x[size_t(r)], yv, r);
    }
    // A line through the pairs needs one pair more than its two parameters.
    if (!EnoughRows(int32_t(pairs.size()), 3, QStringLiteral("complete pairs of values"), caption))
        return;
    // Orders by x, then by y, and the stable sort keeps full ties in row order. Pairs (2, 5), (1,
    // 9), (2, 3) from rows 1 to 3 come out as rows 2, 3, 1.
    if (sortByX)
        std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
            return std::get<0>(a) != std::get<0>(b) ? std::get<0>(a) < std::get<0>(b)
                                                    : std::get<1>(a) < std::get<1>(b);
        });
    auto& d = analysisData();
    // Column 0 is the outcome and column 1 the predictor. Both keep the predictor's full length,
    // with zeros after the last packed pair.
    d.DataMatrix.assign(2, std::vector<double>(size_t(std::max(xN, 0)) + 1, 0.0));
    std::vector<int32_t> rows;
    for (size_t i = 0; i < pairs.size(); ++i) {
        d.DataMatrix[1][i + 1] = std::get<0>(pairs[i]);
        d.DataMatrix[0][i + 1] = std::get<1>(pairs[i]);
        // Maps a packed row back to its source: when only rows 1 and 3 are complete, packed row 2
        // has rows[1] = 3.
        rows.push_back(std::get<2>(pairs[i]));
    }
    d.ColumnRecords = {yRecord, xRecord};
    // The outcome's N becomes the number of packed pairs. The zeros after them are not data, so
    // this count marks where reading must stop.
    d.ColumnRecords[0].N = int32_t(pairs.size());
    ShowWindow(mode, helpContext, std::move(rows), true);
    worksheet::ReleaseAnalysisData();
}

}  // namespace

void LaunchSimpleRegression(int32_t helpContext) {
    LaunchPairs(QStringLiteral("Simple"), helpContext, false,
                QStringLiteral("Simple Linear Regression"));
}

void LaunchPolynomialRegression(int32_t helpContext) {
    // This is the caller that asks for sorting by x; the simple and linearized analyses keep the
    // pairs in worksheet order.
    LaunchPairs(QStringLiteral("Poly"), helpContext, true, QStringLiteral("Polynomial Regression"));
}

void LaunchLinearizedEstimates(int32_t helpContext) {
    LaunchPairs(QStringLiteral("Lin"), helpContext, false, QStringLiteral("Linearized Estimates"));
}

void LaunchPrincipalComponents(int16_t useCovariance, int32_t helpContext) {
    for (;;) {
        // The grouping setting is read afresh on each pass, so a switch made during the selection
        // takes effect on the next one.
        const bool selected =
            worksheet::worksheetHost().UseGroupID()
                ? worksheet::SelectGroupedData(2, 2, 200, 0, QString())
                : worksheet::FetchWorksheetData(2, 2, 200, QStringLiteral("Select DATA"), true);
        // Switching the grouping choice asks again in the new grouping.
        if (worksheet::worksheetState().GroupingModeSwitched) {
            // The switch is looked at before the result, so it does not count as a cancel. The
            // flag must be cleared here, or a later pass would take it for a new switch.
            worksheet::worksheetState().GroupingModeSwitched = false;
            continue;
        }
        if (!selected) {
            worksheet::ReleaseAnalysisData();
            return;
        }
        break;
    }
    ShowWindow(useCovariance != 0 ? QStringLiteral("Covar") : QStringLiteral("Corral"), helpContext,
               {}, true);
    worksheet::ReleaseAnalysisData();
}

void LaunchMultipleRegression(int32_t helpContext) {
    launch::OptForm& form = launch::TheOptForm();
    // The options form is shared with other analyses, so labels and ticks left from an earlier use
    // are reset before it is shown.
    form.Label(0)->setText(QString());
    form.Label(1)->setText(QString());
    form.Chk(0)->setChecked(true);
    form.Chk(1)->setChecked(false);
    if (!launch::RunOptionsDialog(QStringLiteral("Calculate intercept|Use weights"),
                                  QStringLiteral("Multiple Linear Regression Options"),
                                  helpContext)) {
        worksheet::ReleaseAnalysisData();
        return;
    }
    const bool intercept = launch::TheOptForm().Chk(0)->isChecked();
    const bool useWeights = launch::TheOptForm().Chk(1)->isChecked();
    if (!FetchSingleColumn(QStringLiteral("Select data for OUTCOME (Y axis)"))) return;
    const std::vector<double> y = FetchedColumn();
    ColumnRecord yRecord = analysisData().ColumnRecords.at(0);
    // The outcome's length m sets the row count for the whole model; weights and predictors are
    // brought to m + 1 elements.
    const int32_t m = yRecord.N;
    std::vector<double> weights(size_t(m) + 1, 1.0);
    ColumnRecord wRecord;
    bool weighted = false;
    worksheet::CollapseSelectionToActiveCell();
    // The weights are asked for only when the option is ticked. Cancelling here does not end the
    // launch: the weights stay 1 and the regression goes on unweighted.
    if (useWeights &&
        worksheet::CheckEqualColumns(
            m, 2, 1, 1, QStringLiteral("Select data for WEIGHTS (Cancel for unweighted)"), false)) {
        weights = FetchedColumn();
        weights.resize(size_t(m) + 1, MissingValue);
        wRecord = analysisData().ColumnRecords.at(0);
        weighted = true;
    }
    worksheet::CollapseSelectionToActiveCell();
    if (!worksheet::CheckEqualColumns(m, 2, 1, 200, QStringLiteral("Select data for PREDICTORS"),
                                      true)) {
        worksheet::ReleaseAnalysisData();
        return;
    }
    // last is the index of the last predictor counted from 0, so there are last + 1 of them.
    const int32_t last = analysisData().Bounds.DataLastColumn;
    std::vector<std::vector<double>> predictors;
    std::vector<ColumnRecord> records;
    for (int32_t c = 0; c <= last; ++c) {
        std::vector<double> col = FetchedColumn(size_t(c));
        col.resize(size_t(m) + 1, MissingValue);
        predictors.push_back(std::move(col));
        records.push_back(analysisData().ColumnRecords.at(size_t(c)));
    }
    // The categorical check reports through proceed, and false ends the launch.
    bool proceed = true;
    launch::CheckCategoricalPredictors(predictors, records, 0, last, m, proceed);
    if (!proceed) {
        worksheet::ReleaseAnalysisData();
        return;
    }
    // A row counts as complete when outcome, weight and every predictor are present. The count
    // serves only the size check: incomplete rows stay in place, unlike the pairs, which are
    // packed.
    int32_t complete = 0;
    for (int32_t r = 1; r <= m; ++r) {
        bool present = Present(y.size() > size_t(r) ? y[size_t(r)] : MissingValue) &&
                       Present(weights[size_t(r)]);
        for (const auto& col : predictors) present = present && Present(col[size_t(r)]);
        if (present) ++complete;
    }
    // Three predictors with an intercept make 4 parameters, so at least 5 complete rows are
    // needed; without the intercept 4 are enough.
    const int32_t parameters = last + 1 + (intercept ? 1 : 0);
    if (!EnoughRows(complete, parameters + 1, QStringLiteral("complete rows"),
                    QStringLiteral("Multiple Linear Regression")))
        return;
    if (yRecord.Title.isEmpty()) yRecord.Title = QStringLiteral("Y");
    // Follows the default title, so that in the unweighted case the copied record carries the
    // title "Y" as well.
    if (!weighted) wRecord = yRecord;
    auto& d = analysisData();
    std::vector<double> yColumn = y;
    yColumn.resize(size_t(m) + 1, MissingValue);
    // The window gets the outcome in column 0, the weights in column 1 and the predictors from
    // column 2. The weights column is there even without weighting, so predictor c is always at c
    // + 2.
    d.DataMatrix = {yColumn, weights};
    d.ColumnRecords = {yRecord, wRecord};
    for (int32_t c = 0; c <= last; ++c) {
        d.DataMatrix.push_back(predictors[size_t(c)]);
        ColumnRecord r = records[size_t(c)];
        // Untitled predictors are numbered by position, counting titled ones too: if only the
        // second of three lacks a title, it becomes X2.
        if (r.Title.isEmpty()) r.Title = QStringLiteral("X") + QString::number(c + 1);
        d.ColumnRecords.push_back(r);
    }
    ShowWindow(QStringLiteral("Multi"), helpContext, {}, intercept);
    worksheet::ReleaseAnalysisData();
}

}  // namespace korvane::analyses::regression
