// rxc_table_window.cpp: the r x c analysis's options and scores, and the worksheet command.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/tables/rxc_table_window.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <algorithm>
#include <cmath>

#include "analyses/frame/analysis_frame.h"
#include "analyses/tables/scores_window.h"
#include "launch/confidence_options.h"
#include "launch/option_form.h"
#include "launch/standard_messages.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/runtime/program_state.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/fetched_cells.h"
#include "worksheet/grouped_selection.h"
#include "worksheet/selection_checks.h"
#include "worksheet/selection_step.h"

namespace korvane::analyses::tables {

RxCOptions& rxcOptions() {
    static RxCOptions options;
    return options;
}

namespace {
[[maybe_unused]] const bool kResetRegistered =
    platform::runtime::RegisterStateReset([] { rxcOptions() = RxCOptions{}; });
}  // namespace

void AnalyseRxCTable(const ContingencyTable& table, int32_t rows, int32_t columns,
                     int16_t& cancelled, QWidget* owner, int16_t showDialog) {
    cancelled = 0;
    double conf = launch::AskConfidenceLevel().value_or(0);
    if (conf >= 1 || conf <= 0) conf = 0.95;
    std::vector<double> u(static_cast<size_t>(rows)), v(static_cast<size_t>(columns));
    for (int32_t i = 0; i < rows; ++i) u[size_t(i)] = i + 1;
    for (int32_t j = 0; j < columns; ++j) v[size_t(j)] = j + 1;
    bool smallCell = false;
    for (double x : table.cells) smallCell = smallCell || x < 10;

    RxCOptions& o = rxcOptions();
    bool exactWanted = false;
    if (showDialog == -1) {
        services::ClearBusyCursor();
        launch::OptForm& opt = launch::TheOptForm();
        opt.Label(0)->setText(QString());
        opt.Label(1)->setText(QString());
        opt.Chk(0)->setChecked(smallCell);
        if (o.Initialised) {
            opt.Chk(1)->setChecked(o.ShowPercentages);
            opt.Chk(2)->setChecked(o.ShowExpectedCounts);
            opt.Chk(3)->setChecked(o.ShowCellChiSquare);
            opt.Chk(4)->setChecked(o.ShowTrendScores);
        } else {
            opt.Chk(1)->setChecked(true);
            for (int k = 2; k <= 4; ++k) opt.Chk(k)->setChecked(false);
            o.Initialised = true;
        }
        opt.Chk(5)->setChecked(false);
        if (!launch::RunOptionsDialog(
                QStringLiteral("Try exact test|Show percentages|Show expected counts|Show cell "
                               "chi-square|Show trend scores|Specify trend scores"),
                QStringLiteral("Select options for contingency table analysis"), std::nullopt,
                owner)) {
            cancelled = -1;
            return;
        }
        o.TryExactTest = opt.Chk(0)->isChecked();
        o.ShowPercentages = opt.Chk(1)->isChecked();
        o.ShowExpectedCounts = opt.Chk(2)->isChecked();
        o.ShowCellChiSquare = opt.Chk(3)->isChecked();
        o.ShowTrendScores = opt.Chk(4)->isChecked();
        o.SpecifyTrendScores = opt.Chk(5)->isChecked();
        exactWanted = o.TryExactTest;
    } else {
        exactWanted = o.TryExactTest && smallCell;
    }
    RxCReportOptions show{o.ShowPercentages, o.ShowExpectedCounts, o.ShowCellChiSquare,
                          o.ShowTrendScores};
    if (o.SpecifyTrendScores) {
        show.scores = true;
        if (!AskTableScores(u, v, owner)) o.SpecifyTrendScores = false;
    }
    services::SetBusyCursor();
    // A large table can keep the exact test busy for hours: past a few thousand steps it shows
    // its progress with a Cancel, and it ends at a time limit; either way the report gives the
    // asymptotic tests alone and says why.
    bool progressShown = false, userCancelled = false, timedOut = false;
    QElapsedTimer clock;
    clock.start();
    qint64 lastShown = -1;
    const ExactWatch watch = [&](double fraction) {
        if (!progressShown) {
            services::ShowProgress(QStringLiteral("Fisher-Freeman-Halton exact test"));
            progressShown = true;
        }
        // The network asks often; the window is kept live a few times a second.
        const qint64 now = clock.elapsed();
        if (lastShown < 0 || now - lastShown >= 50) {
            lastShown = now;
            if (services::UpdateProgress(fraction)) {
                userCancelled = true;
                return true;
            }
        }
        timedOut = now >= kExactTimeLimitSeconds * 1000;
        return timedOut;
    };
    const RxCStatistics s = ComputeRxCStatistics(table, u, v, conf, exactWanted, watch);
    if (progressShown && !userCancelled) services::ShowProgress(QString());
    if (progressShown) services::SetBusyCursor();
    if (s.exactStopped)
        show.exactStop = userCancelled ? ExactStop::Cancelled : ExactStop::TimeLimit;
    FillRxCReport(table, s, u, v, conf, show);
}

namespace {

bool SelectCountColumns(bool byGroups) {
    // Any block of 2 to 200 columns would do: one left selected by an earlier command is
    // shown on the panel for the user to confirm, not taken unseen.
    const worksheet::ScopedSelectionConfirmation confirm;
    if (byGroups)
        return worksheet::SelectGroupedData(2, 2, 200, 0,
                                            QStringLiteral("Select COLUMN identifier"));
    return worksheet::CheckEqualColumns(
        0, 2, 2, 200, QStringLiteral("Select an area of data for chi-square analysis"), true);
}

// Every cell of the area is a count: an empty, text or negative cell (an unequal column's
// padded end included) refuses the area. The refusal's reason names the cell (or, for data by
// group identifier, the group and row), or is empty when the table is taken.
QString BuildWorksheetTable(ContingencyTable& table, bool byGroups) {
    const worksheet::AnalysisData& d = worksheet::analysisData();
    const int32_t columns = d.Bounds.DataLastColumn + 1;
    int32_t rows = 0;
    for (int32_t k = 0; k < columns; ++k) rows = std::max(rows, d.ColumnRecords[size_t(k)].N);
    table = ContingencyTable(rows, columns);
    if (rows <= 0) return QStringLiteral("The selection holds no counts.");
    double total = 0;
    for (int32_t j = 1; j <= columns; ++j) {
        const std::vector<double>& column = d.DataMatrix[size_t(j - 1)];
        for (int32_t i = 1; i <= rows; ++i) {
            const double x = size_t(i) < column.size() && i <= d.ColumnRecords[size_t(j - 1)].N
                                 ? column[size_t(i)]
                                 : worksheet::MissingValue;
            if (x == worksheet::MissingValue || x < 0 || !std::isfinite(x)) {
                const QString where =
                    byGroups ? QStringLiteral("row %1 of the group \"%2\" holds no count")
                                   .arg(i)
                                   .arg(d.ColumnRecords[size_t(j - 1)].Title)
                             : worksheet::FetchedValueHolding(worksheet::FetchedCells(j - 1, 2), i);
                return launch::ReasonSentence(
                    where, QStringLiteral("every cell of the table must be a count of 0 or more"));
            }
            table.at(i, j) = x;
            total += x;
        }
    }
    if (!(total > 0))
        return QStringLiteral("The counts of the table add up to 0: it needs a count above 0.");
    return {};
}

}  // namespace

void RunRxCTableFromWorksheet(int32_t helpContext) {
    ContingencyTable table;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("chirxc.rtf");
    frame.helpContext = helpContext;
    frame.selection.groupingChoice = true;
    bool byGroups = false;
    frame.selection.select = [&byGroups](bool groups) {
        byGroups = groups;
        return SelectCountColumns(groups);
    };
    frame.afterSelection = [&] {
        const QString fault = BuildWorksheetTable(table, byGroups);
        if (fault.isEmpty()) return true;
        launch::ShowInvalidInputError(fault);
        return false;
    };
    frame.compute = [&] {
        int16_t cancelled = 0;
        AnalyseRxCTable(table, table.rows, table.columns, cancelled,
                        platform::dialogs::MainWindow(), -1);
        return cancelled == 0;
    };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::tables
