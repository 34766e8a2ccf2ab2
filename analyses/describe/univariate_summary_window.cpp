// univariate_summary_window.cpp: the "Univariate Summary" and "Weighted Univariate Summary"
// commands. SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/describe/univariate_summary_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <exception>

#include "analyses/describe/univariate_summary_report.h"
#include "analyses/describe/univariate_summary_sheet_window.h"
#include "analyses/frame/analysis_frame.h"
#include "launch/confidence_options.h"
#include "launch/input_parsing.h"
#include "launch/option_form.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/runtime/missing_value.h"
#include "report/report_output.h"
#include "report/report_table.h"
#include "report/report_template.h"
#include "reporteditor/rich_text_editor.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/grouped_selection.h"
#include "worksheet/selection_checks.h"
#include "worksheet/selection_step.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_fetch.h"
#include "worksheet/worksheet_host.h"

namespace korvane::analyses::describe {

using platform::runtime::MissingValue;
namespace dlg = platform::dialogs;
namespace ws = worksheet;

namespace {

// Runs the unweighted and weighted univariate summaries from data selection to report and
// worksheet. RunUnivariateDescriptives selects the data, copies it into a UnivariateRun, obtains
// weights if needed, asks for the level and the results, computes, fills the template and finally
// offers the worksheet. The copy must precede the weight selection, because both use the same
// shared analysis data. The dialog helpers work on one shared option form: prepare it, run it,
// then read it. Choices persist between runs in the module state, and a fault noted on the way is
// shown when the run finishes.
constexpr int32_t kFetchRowsInPlace = 2;
constexpr int32_t kMaxColumns = 200;
constexpr int32_t kStyleOkExclamationHelp = 16432;

// 0 stands for no centile and is shown as an empty field.
QString CentileText(int32_t centile) { return centile == 0 ? QString() : QString::number(centile); }

// The selection of the data: columns, or groups of one column by identifier (with weights for
// the weighted variant), asked again while the user switches between the two.
bool SelectData(UnivariateRun& run) {
    ws::WorksheetState& state = ws::worksheetState();
    bool ok = false;
    do {
        // Cleared on each pass, so the loop repeats only for a switch made during this selection.
        state.GroupingModeSwitched = false;
        // A pass given up by switching modes may have left weight details behind. They are cleared
        // because the caller takes an empty weight title as the sign that weights must still be
        // selected.
        run.input.weightTitle.clear();
        run.input.normaliser = MissingValue;
        // Asked again on each pass, so that a switch between columns and groups takes effect.
        if (ws::worksheetHost().UseGroupID()) {
            if (run.variant == 2)
                ok = ws::SelectWeightedGroupedData(kFetchRowsInPlace, 1, kMaxColumns, 0, QString(),
                                                   run.weights, run.input.weightTitle,
                                                   run.input.normaliser);
            else
                ok = ws::SelectGroupedData(kFetchRowsInPlace, 1, kMaxColumns, 0, QString());
        } else {
            ok = ws::FetchWorksheetData(kFetchRowsInPlace, 1, kMaxColumns,
                                        QStringLiteral("Select data to describe"), true);
        }
    } while (state.GroupingModeSwitched);
    return ok;
}

// Takes the routine's own copies of the selected columns.
void CopySelection(UnivariateRun& run) {
    // Own copies are needed because selecting the weights fills this same analysis data again, and
    // the worksheet step may recompute from the values later.
    const ws::AnalysisData& d = ws::analysisData();
    const size_t columns = d.ColumnRecords.size();
    run.data.assign(columns, {});
    run.input.rowCounts.assign(columns, 0);
    run.input.titles.assign(columns, QString());
    for (size_t k = 0; k < columns; ++k) {
        const ws::ColumnRecord& rec = d.ColumnRecords[k];
        const int32_t n = rec.N;
        std::vector<double>& out = run.data[k];
        // Rows start at 1, so N = 3 gives 4 elements with index 0 as filler. Rows the matrix does
        // not hold stay MissingValue, and an N of 0 or less leaves just the filler.
        out.assign(size_t(n > 0 ? n : 0) + 1, MissingValue);
        out[0] = 0;
        if (k < d.DataMatrix.size())
            for (int32_t r = 1; r <= n && size_t(r) < d.DataMatrix[k].size(); ++r)
                out[size_t(r)] = d.DataMatrix[k][size_t(r)];
        run.input.rowCounts[k] = n;
        run.input.titles[k] = rec.Title;
    }
}

// Negative is kept apart from Cancelled because it needs a message of its own, while a cancelled
// selection ends quietly.
enum class WeightOutcome { Ok, Cancelled, Negative };

// The weight column of the weighted summary without identifiers: as long as the longest data
// column, one weight per row for every data column.
WeightOutcome SelectWeights(UnivariateRun& run, int32_t maxRows) {
    ws::CollapseSelectionToActiveCell();
    if (!ws::CheckEqualColumns(maxRows, kFetchRowsInPlace, 1, 1, QStringLiteral("Select weights"),
                               true))
        return WeightOutcome::Cancelled;
    const ws::AnalysisData& d = ws::analysisData();
    // A selection that delivered nothing is treated like a cancelled one.
    if (d.ColumnRecords.empty() || d.DataMatrix.empty()) return WeightOutcome::Cancelled;
    run.input.weightTitle = d.ColumnRecords[0].Title;
    const int32_t n = d.ColumnRecords[0].N;
    const std::vector<double>& w = d.DataMatrix[0];
    if (FirstNegativeWeight(w, n) > 0) return WeightOutcome::Negative;
    // The single weight column is repeated for every data column, because the computation expects
    // weights in the data's layout. The length covers the longer of the two: n = 8 with maxRows =
    // 10 gives 11 elements, with rows 9 and 10 left as MissingValue.
    run.weights.assign(run.data.size(),
                       std::vector<double>(size_t(std::max(n, maxRows)) + 1, MissingValue));
    for (auto& column : run.weights) {
        column[0] = 0;
        for (int32_t r = 1; r <= n && size_t(r) < w.size(); ++r) column[size_t(r)] = w[size_t(r)];
    }
    return WeightOutcome::Ok;
}

void ShowNegativeWeights(int32_t helpContext) {
    dlg::ClearBusyCursor();
    dlg::ShowCenteredMessage(QStringLiteral("Weights must not be negative"),
                             kStyleOkExclamationHelp, kDescriptiveTitle, std::nullopt, helpContext);
}

// The end of every path: the pending failure once, the analysis data freed (which clears the
// failure), the focus back.
void FinishRun() {
    // The description has to be read before the release below, which would wipe it.
    if (AnalysisFaultPending())
        dlg::ShowCenteredMessage(
            QStringLiteral("Error: ") + ws::pendingAnalysisFault().Description(),
            dlg::kStyleOkExclamation);
    ws::ReleaseAnalysisData();
    services::FocusCurrentDocument();
}

}  // namespace

// Row counts, titles, level and normaliser must already be in input. The pointers are set anew on
// each call and refer to this object's own members, so a copied run must call Compute before its
// input is used. A second call replaces the earlier summaries.
void UnivariateRun::Compute(double centileA, double centileB, int32_t centileType) {
    input.data = &data;
    input.weighted = variant == 2;
    input.weights = variant == 2 ? &weights : nullptr;
    input.centileA = centileA;
    input.centileB = centileB;
    input.centileType = centileType;
    summaries = ComputeUnivariateSummaries(input);
}

void PrepareResultsDialog(const QString& labelA, const QString& labelB,
                          const UnivariateChoices* choices) {
    launch::OptForm& form = launch::TheOptForm();
    form.Label(0)->setText(labelA);
    form.Label(1)->setText(labelB);
    // Centile a is offered from 1 up to 20 and centile b from 99 down to 80.
    launch::FillNumberList(form.Sel(0), 1, 20, 1, QString(), 4, true);
    launch::FillNumberList(form.Sel(1), 99, 80, -1, QString(), 4, true);
    // With null choices the check boxes and centile fields are not touched here. Remembered
    // centiles are set after the lists are filled, so that the filling cannot replace them.
    if (choices) {
        for (int i = 0; i < kDescriptiveItems; ++i)
            form.Chk(i)->setChecked(choices->Ticked[size_t(i)] != 0);
        form.Sel(0)->setEditText(CentileText(choices->CentileA));
        form.Sel(1)->setEditText(CentileText(choices->CentileB));
    }
    // Any value but 2, including the initial 0, selects type 1, so one of the two buttons is
    // always set.
    if (describeState().UnivariateCentileType == 2)
        form.Opt(21)->setChecked(true);
    else
        form.Opt(20)->setChecked(true);
}

// Reads the shared form, so it must run before another dialog reuses it. Remembered stays false in
// the result; the caller sets it once the choice counts.
UnivariateChoices ReadResultsDialog() {
    const launch::OptForm& form = launch::TheOptForm();
    UnivariateChoices c;
    for (int i = 0; i < kDescriptiveItems; ++i)
        c.Ticked[size_t(i)] = form.Chk(i)->isChecked() ? 1 : 0;
    c.CentileA = launch::ParseLongInput(form.Sel(0)->currentText());
    c.CentileB = launch::ParseLongInput(form.Sel(1)->currentText());
    return c;
}

int32_t ReadCentileType(int32_t variant) {
    // The weighted dialog offers no centile type: its reading is type 1.
    return variant == 1 && launch::TheOptForm().Opt(21)->isChecked() ? 2 : 1;
}

void RunUnivariateDescriptives(int32_t helpContext, int32_t variant) {
    UnivariateRun run;
    run.helpContext = helpContext;
    // Any variant other than 2 runs as the unweighted summary, so later tests need to handle only
    // 1 and 2.
    run.variant = variant == 2 ? 2 : 1;
    DescribeModuleState& state = describeState();
    try {
        dlg::SetBusyCursor();
        if (!SelectData(run)) return FinishRun();
        CopySelection(run);
        // Groups selected by identifier bring their weights and title along; an empty title means
        // the weights have to be selected now.
        if (run.variant == 2 && run.input.weightTitle.isEmpty()) {
            const WeightOutcome w = SelectWeights(run, ws::analysisData().Bounds.DataMaxRows);
            if (w == WeightOutcome::Cancelled) return FinishRun();
            if (w == WeightOutcome::Negative) {
                ShowNegativeWeights(helpContext);
                ws::ReleaseAnalysisData();
                return;
            }
        }
        // A cancelled prompt does not end the run: it becomes level 0, which the captions show as
        // 95%.
        const double level = launch::AskConfidenceLevel().value_or(0.0);
        run.input.level = level;

        PrepareResultsDialog(
            QStringLiteral("User defined centile a"), QStringLiteral("User defined centile b"),
            state.UnivariateReportChoices.Remembered ? &state.UnivariateReportChoices : nullptr);
        if (!launch::RunOptionsDialog(UnivariateItemList(level, run.variant == 1),
                                      QStringLiteral("Select the results to include")))
            return FinishRun();
        dlg::SetBusyCursor();
        UnivariateChoices chosen = ReadResultsDialog();
        chosen.Remembered = true;
        // Stored only after the dialog was confirmed, so cancelling keeps the earlier choices. The
        // worksheet step later compares its centiles with these.
        state.UnivariateReportChoices = chosen;
        state.UnivariateCentileType = ReadCentileType(run.variant);
        run.Compute(chosen.CentileA, chosen.CentileB, state.UnivariateCentileType);

        // Loaded before BeginCalculation, so leaving here needs no matching EndCalculation.
        if (!report::LoadReportTemplate(kDescribeTemplate)) return FinishRun();
        services::BeginCalculation();
        // Without a report window the table is skipped, but the calculation is still ended and the
        // worksheet still offered.
        if (report::ChooseReportWindow()) {
            WriteDescriptiveReport(run.summaries, chosen.Ticked, level,
                                   run.variant == 2 ? run.input.weightTitle : QString());
            if (reporteditor::RichTextEditor* out = report::OutputReportEditor()) {
                out->setProperty("HelpContextID", helpContext);
                // The filled template reaches the report only through this call; without an output
                // editor nothing is written there.
                report::FlushReportText(out);
            }
        }
        services::EndCalculation();
        // A single summary is not offered for the worksheet. The offer comes after the report
        // because it may recompute run.summaries with other centiles.
        if (run.summaries.size() > 1) OfferDescriptiveWorksheet(run);
    } catch (const std::exception& e) {
        // The exception is turned into a pending fault, so FinishRun below can show it and still
        // free the analysis data.
        NoteAnalysisFault(QString::fromLocal8Bit(e.what()));
        services::EndCalculation();
    }
    FinishRun();
}

}  // namespace korvane::analyses::describe
