// rxc_table_window.h: the r x c table analysis that three commands share (the worksheet
// area, Crosstabs and the counts calculator's r by c screen), and the worksheet command.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "analyses/tables/rxc_statistics_computation.h"

class QWidget;

namespace korvane::analyses::tables {

// The options last confirmed in the r x c options window; all False at program start, never
// saved.
struct RxCOptions {
    bool Initialised = false;
    bool ShowPercentages = false;
    bool ShowExpectedCounts = false;
    bool ShowCellChiSquare = false;
    bool ShowTrendScores = false;
    bool TryExactTest = false;
    bool SpecifyTrendScores = false;
};
RxCOptions& rxcOptions();

// Analyses one table into "chirxc.rtf", which the caller has loaded (LoadReportTemplate) after
// choosing its output. The caller then calls CloseReportText and, when cancelled is 0,
// FlushReportText into its output; an error still pending (AnalysisFaultPending) it reports
// with ShowCalculationError. The counts calculator calls it with its own window as owner and
// showDialog -1; it returns with the busy pointer set, which the caller clears.
//   table: rows x columns counts (column-major), grand total above 0 (the caller checks);
//   cancelled: -1 when the options window was cancelled (nothing was filled), else 0;
//   owner: the window the Scores window is centred over;
//   showDialog: -1 asks for the options, any other value reuses rxcOptions() (the exact
//   test then only when a count is below 10).
void AnalyseRxCTable(const ContingencyTable& table, int32_t rows, int32_t columns,
                     int16_t& cancelled, QWidget* owner, int16_t showDialog);

// How long the exact test may run before the asymptotic tests stand alone.
inline constexpr int kExactTimeLimitSeconds = 60;

// Why an exact test that was tried gave no P value.
enum class ExactStop { None, Cancelled, TimeLimit };

// What the report shows besides the counts (the options of one call).
struct RxCReportOptions {
    bool percentages = false, expected = false, cellChi = false, scores = false;
    ExactStop exactStop = ExactStop::None;
};
// Fills "chirxc.rtf" in template order from computed statistics.
void FillRxCReport(const ContingencyTable& table, const RxCStatistics& s,
                   const std::vector<double>& u, const std::vector<double>& v, double conf,
                   const RxCReportOptions& show);

// Analysis > Chi-Square Tests > r by c > Worksheet Data: a block of count columns (or one
// column grouped by an identifier) as an r x c table.
void RunRxCTableFromWorksheet(int32_t helpContext);

}  // namespace korvane::analyses::tables
