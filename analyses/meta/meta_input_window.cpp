// meta_input_window.cpp: the shared selections of the meta-analyses.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/meta/meta_input_window.h"

#include "launch/confidence_options.h"
#include "launch/standard_messages.h"
#include "numeric/numlib_routines.h"
#include "platform/grid/workbook.h"
#include "platform/runtime/missing_value.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/fetched_cells.h"
#include "worksheet/selection_checks.h"
#include "worksheet/selection_step.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_fetch.h"
#include "worksheet/worksheet_form.h"

namespace korvane::analyses::meta {

using platform::runtime::MissingValue;

// Asks the user for what a meta-analysis needs and checks it before anything is computed.
// SelectMetaStratumData runs the whole sequence: confidence level, four count columns paired by
// row, the stratum table, a check for studies without subjects, and last the labels.
// SelectRowPairedColumns also stores where each column was read in the list behind PairedCells,
// and the refusal messages use that record to name the study and cell at fault. The record covers
// only the latest selection, so a message must be built before the next one starts.
void AskMetaConfidence(double& conf, double& z) {
    const std::optional<double> level = launch::AskConfidenceLevel();
    conf = level && *level > 0 ? *level : 0.95;
    // Upper tail point of a two-sided interval: conf 0.95 gives p = 0.975, and its normal deviate
    // is about 1.96.
    double p = 1 - (1 - conf) / 2;
    int32_t fault = 0;
    z = numeric::lib::GAUINV(&p, &fault);
}

namespace {
// One list shared by every selection, with one entry per column in prompt order;
// SelectRowPairedColumns empties it at its start.
std::vector<worksheet::FetchedColumnCells>& PairedCells() {
    static std::vector<worksheet::FetchedColumnCells> cells;
    return cells;
}
}  // namespace

QString PairedValueHolding(size_t column, size_t study) {
    const std::vector<worksheet::FetchedColumnCells>& cells = PairedCells();
    // Studies count from 1 here while columns count from 0. A column with no stored cells still
    // gets a text, made from its position alone.
    const QString cell = column < cells.size()
                             ? worksheet::FetchedValueHolding(cells[column], int32_t(study))
                             : QStringLiteral("its value %1").arg(column + 1);
    return QStringLiteral("Study %1: %2").arg(study).arg(cell);
}

bool SelectRowPairedColumns(const QStringList& prompts, std::vector<std::vector<double>>& columns,
                            int32_t requiredRows) {
    columns.clear();
    PairedCells().clear();
    worksheet::AnalysisData& d = worksheet::analysisData();
    // While k is 0 or less, the first column is fetched freely and sets the length; from then on,
    // or from the start with requiredRows, CheckEqualColumns is given k.
    int32_t k = requiredRows;
    for (const QString& prompt : prompts) {
        worksheet::CollapseSelectionToActiveCell();
        // Mode 2 keeps every row down to the last value, blanks as missing.
        const bool ok = k > 0 ? worksheet::CheckEqualColumns(k, 2, 1, 1, prompt, false)
                              : worksheet::FetchWorksheetData(2, 1, 1, prompt, false);
        if (!ok) return false;
        const int32_t n = d.ColumnRecords[0].N;
        // Stored before the values are checked, so that a refusal below can name a cell of the
        // column just read, which is always the last entry.
        PairedCells().push_back(worksheet::FetchedCells(0, 2));
        // This reference points into the shared list and holds only until the next push_back, so
        // it must not outlive this pass of the loop.
        const worksheet::FetchedColumnCells& cells = PairedCells().back();
        std::vector<double> values;
        // Fetched rows count from 1, and values from 0: row 1 becomes values[0]. As no row is
        // skipped, the same index means the same study in every column.
        for (int32_t r = 1; r <= n; ++r) {
            const double v = d.DataMatrix[0][size_t(r)];
            // A study without this value is named, not dropped: every later study would pair
            // with the wrong row, and a study left out without a word changes the pooled figure.
            if (v == MissingValue) {
                launch::ShowInvalidInputError(
                    PairedValueHolding(PairedCells().size() - 1, size_t(r)) +
                    QStringLiteral(": each study needs a number in every selected column; type "
                                   "it, or select the studies without this one."));
                return false;
            }
            values.push_back(v);
        }
        if (values.empty()) {
            launch::ShowInvalidInputError(
                QStringLiteral("The column %1 holds no study: select a column of numbers.")
                    .arg(worksheet::ColumnLetters(cells.column)));
            return false;
        }
        // Set once, by the first column, when no row count was required. The comparison that
        // follows then holds trivially for that column and binds the later ones.
        if (k <= 0) k = n;
        if (n != k) {
            launch::ShowInvalidInputError(
                QStringLiteral("The column %1 holds %2 studies where the first holds %3: each "
                               "selected column needs one row per study.")
                    .arg(worksheet::ColumnLetters(cells.column))
                    .arg(n)
                    .arg(k));
            return false;
        }
        columns.push_back(std::move(values));
    }
    return true;
}

std::vector<QString> SelectStratumLabels(int32_t k, bool& selected, const QString& prompt) {
    worksheet::CollapseSelectionToActiveCell();
    std::vector<int32_t> cols, firstRows, rowCounts;
    int32_t count = 0, maxRows = 0;
    selected = worksheet::SelectDataDialog(cols, firstRows, rowCounts, count, maxRows, 1, 1, prompt,
                                           false);
    // An accepted dialog that returns no column is treated like Cancel. The empty cell list
    // matches neither k nor k + 1, so the default labels come back.
    if (!selected || cols.empty()) {
        selected = false;
        return StratumLabelsFromCells({}, k);
    }
    std::vector<QString> cells;
    worksheet::WorksheetForm* form = worksheet::workbookTable().currentWorkbook();
    if (form) {
        const platform::grid::Workbook& book = form->book();
        // Only the first selected column is read. Blank cells are kept as empty texts, since
        // dropping one would shift the later labels onto other studies.
        for (int32_t r = firstRows[0]; r < firstRows[0] + rowCounts[0]; ++r)
            cells.push_back(book.cellType(r, cols[0]) == 0 ? QString()
                                                           : book.formattedText(r, cols[0]));
    }
    return StratumLabelsFromCells(cells, k);
}

namespace {

// The first count of the four columns (treated total, treated events, control total, control
// events) that no study can hold, named by its study and cell.
QString StratumCountsFault(const std::vector<std::vector<double>>& c) {
    // Goes study by study, treated arm before control: g is 0 or 2, the column of totals, and g +
    // 1 holds the events. The tests are those of BuildStratumTable, so a table refused there for a
    // count finds its message here. A total of 10 with 12 events passes the first two tests and
    // fails the third, which names both cells.
    for (size_t i = 0; i < c[0].size(); ++i)
        for (size_t g : {size_t(0), size_t(2)}) {
            const double total = c[g][i], events = c[g + 1][i];
            const QString arm = g == 0 ? QStringLiteral("treated") : QStringLiteral("control");
            if (!(total >= 0))
                return PairedValueHolding(g, i + 1) +
                       QStringLiteral(": a number of %1 subjects must be 0 or more.").arg(arm);
            if (!(events >= 0))
                return PairedValueHolding(g + 1, i + 1) +
                       QStringLiteral(
                           ": a number of %1 subjects with the outcome must be 0 or "
                           "more.")
                           .arg(arm);
            if (!(total >= events))
                return PairedValueHolding(g + 1, i + 1) + QStringLiteral(" where ") +
                       worksheet::FetchedValueHolding(PairedCells()[g], int32_t(i + 1)) +
                       QStringLiteral(
                           ": the %1 subjects with the outcome can be no more than "
                           "the %1 subjects.")
                           .arg(arm);
        }
    return {};
}

// The first study with no subjects in either group: it has no estimate to pool.
QString EmptyStudyFault(const std::vector<std::vector<double>>& c) {
    // A study with subjects in one group only passes; 0 in both is named by its two total cells.
    // An empty result means that no study is at fault.
    for (size_t i = 0; i < c[0].size(); ++i)
        if (!(c[0][i] > 0) && !(c[2][i] > 0))
            return PairedValueHolding(0, i + 1) + QStringLiteral(" and ") +
                   worksheet::FetchedValueHolding(PairedCells()[2], int32_t(i + 1)) +
                   QStringLiteral(": a study needs subjects in the treated or the control group.");
    return {};
}

}  // namespace

// On False, out may already hold the confidence level, k and part of the table, so callers must
// use it only after True.
bool SelectMetaStratumData(StratumSelection& out) {
    AskMetaConfidence(out.conf, out.z);
    std::vector<std::vector<double>> c;
    // The prompt order fixes the meaning of c: c[0] and c[1] are treated totals and events, c[2]
    // and c[3] the control ones. StratumCountsFault and EmptyStudyFault rely on the same order.
    if (!SelectRowPairedColumns(
            {QStringLiteral("Select TOTAL numbers of subjects in EXPERIMENTAL/TREATED groups"),
             QStringLiteral("Select numbers of EXPERIMENTAL/TREATED subjects with DISEASE/OUTCOME"),
             QStringLiteral("Select TOTAL numbers of subjects in CONTROL groups"),
             QStringLiteral("Select numbers of CONTROL subjects with DISEASE/OUTCOME")},
            c))
        return false;
    out.k = int32_t(c[0].size());
    // The counts are refused before the labels are asked.
    if (!BuildStratumTable(c[0], c[1], c[2], c[3], out.table)) {
        launch::ShowInvalidInputError(StratumCountsFault(c));
        return false;
    }
    // BuildStratumTable accepts a row of four zeros, so empty studies need this check of their
    // own.
    if (const QString empty = EmptyStudyFault(c); !empty.isEmpty()) {
        launch::ShowInvalidInputError(empty);
        return false;
    }
    // Cancelling the label prompt does not stop the analysis; it only leaves labelsSelected False
    // and the default labels in place.
    out.labels = SelectStratumLabels(out.k, out.labelsSelected);
    return true;
}

}  // namespace korvane::analyses::meta
