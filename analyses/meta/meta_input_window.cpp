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
#include "worksheet/selection_checks.h"
#include "worksheet/selection_step.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_fetch.h"
#include "worksheet/worksheet_form.h"

namespace korvane::analyses::meta {

using platform::runtime::MissingValue;

void AskMetaConfidence(double& conf, double& z) {
    const std::optional<double> level = launch::AskConfidenceLevel();
    conf = level && *level > 0 ? *level : 0.95;
    double p = 1 - (1 - conf) / 2;
    int32_t fault = 0;
    z = numeric::lib::GAUINV(&p, &fault);
}

bool SelectRowPairedColumns(const QStringList& prompts, std::vector<std::vector<double>>& columns,
                            int32_t requiredRows) {
    columns.clear();
    worksheet::AnalysisData& d = worksheet::analysisData();
    int32_t k = requiredRows;
    for (const QString& prompt : prompts) {
        worksheet::CollapseSelectionToActiveCell();
        // Mode 2 keeps every row down to the last value, blanks as missing.
        const bool ok = k > 0 ? worksheet::CheckEqualColumns(k, 2, 1, 1, prompt, false)
                              : worksheet::FetchWorksheetData(2, 1, 1, prompt, false);
        if (!ok) return false;
        const int32_t n = d.ColumnRecords[0].N;
        std::vector<double> values;
        for (int32_t r = 1; r <= n; ++r) {
            const double v = d.DataMatrix[0][size_t(r)];
            if (v == MissingValue) {
                launch::ShowInvalidInputError();
                return false;
            }
            values.push_back(v);
        }
        if (values.empty()) {
            launch::ShowInvalidInputError();
            return false;
        }
        if (k <= 0) k = n;
        if (n != k) {
            launch::ShowInvalidInputError();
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
    if (!selected || cols.empty()) {
        selected = false;
        return StratumLabelsFromCells({}, k);
    }
    std::vector<QString> cells;
    worksheet::WorksheetForm* form = worksheet::workbookTable().currentWorkbook();
    if (form) {
        const platform::grid::Workbook& book = form->book();
        for (int32_t r = firstRows[0]; r < firstRows[0] + rowCounts[0]; ++r)
            cells.push_back(book.cellType(r, cols[0]) == 0 ? QString()
                                                           : book.formattedText(r, cols[0]));
    }
    return StratumLabelsFromCells(cells, k);
}

bool SelectMetaStratumData(StratumSelection& out) {
    AskMetaConfidence(out.conf, out.z);
    std::vector<std::vector<double>> c;
    if (!SelectRowPairedColumns(
            {QStringLiteral("Select TOTAL numbers of subjects in EXPERIMENTAL/TREATED groups"),
             QStringLiteral("Select numbers of EXPERIMENTAL/TREATED subjects with DISEASE/OUTCOME"),
             QStringLiteral("Select TOTAL numbers of subjects in CONTROL groups"),
             QStringLiteral("Select numbers of CONTROL subjects with DISEASE/OUTCOME")},
            c))
        return false;
    out.k = int32_t(c[0].size());
    out.labels = SelectStratumLabels(out.k, out.labelsSelected);
    if (!BuildStratumTable(c[0], c[1], c[2], c[3], out.table)) {
        launch::ShowInvalidInputError();
        return false;
    }
    return true;
}

}  // namespace korvane::analyses::meta
