// frequency_analysis_window.cpp: the frequency analysis's front end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/describe/frequency_analysis_window.h"

#include "analyses/describe/frequency_analysis_computation.h"
#include "analyses/frame/analysis_frame.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"
#include "worksheet/analysis_data.h"

namespace korvane::analyses::describe {

namespace {

// Runs the frequency analysis by filling an AnalysisFrame and handing it over, with
// FillFrequencyReport as its compute step. That step reads the shared analysis data, has
// ComputeFrequencyTable build and sort one table per column, and writes each into nested template
// blocks: an outer one per column and an inner one per category.
const QString kNotApplicable = QStringLiteral("na");

bool FillFrequencyReport() {
    const worksheet::AnalysisData& data = worksheet::analysisData();
    for (int32_t i = 0; i <= data.Bounds.DataLastColumn && size_t(i) < data.ColumnRecords.size();
         ++i) {
        // Built from the record's category counts, not from its cells. Counts of 3 and 1 beside 2
        // missing give 75 and 25 per cent, as the missing ones stay out of the divisor.
        const FrequencyTable table = ComputeFrequencyTable(data.ColumnRecords[size_t(i)]);
        report::RepeatTemplateBlock();
        // Titles and labels are user text, and a backslash or brace in them would otherwise be
        // read as RTF markup.
        report::FillTemplateField(QStringLiteral("ti"), report::RtfEscape(table.title));
        report::FillTemplateField(QStringLiteral("n"), QString::number(table.n));
        for (const FrequencyRow& row : table.rows) {
            report::RepeatTemplateBlock();
            report::FillTemplateField(QStringLiteral("x"), report::RtfEscape(row.label));
            report::FillTemplateField(QStringLiteral("fx"), QString::number(row.count));
            // The missing row's figures were never computed and are still 0, which would read as a
            // real result.
            if (row.missing) {
                report::FillTemplateField(QStringLiteral("%"), kNotApplicable);
                report::FillTemplateField(QStringLiteral("cm"), kNotApplicable);
                report::FillTemplateField(QStringLiteral("%2"), kNotApplicable);
            } else {
                report::FillTemplateField(QStringLiteral("%"),
                                          report::FormatStatDefault(row.percent));
                report::FillTemplateField(QStringLiteral("cm"), QString::number(row.cumulative));
                report::FillTemplateField(QStringLiteral("%2"),
                                          report::FormatStatDefault(row.cumulativePercent));
            }
        }
        // Ends the inner level before the next column repeats the outer one; the drop after the
        // loop ends the outer level.
        report::DropTemplateBlock();
    }
    report::DropTemplateBlock();
    return true;
}

}  // namespace

void RunFrequencyAnalysis(int32_t helpContext) {
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("freq.rtf");
    frame.helpContext = helpContext;
    frame.busy = BusyPointer::AfterReportChoice;
    frame.selection =
        GroupingSelection(4, 1, 200, QStringLiteral("Select data for FREQUENCY ANALYSIS"),
                          QStringLiteral("FREQUENCY ANALYSIS"));
    frame.selection.groupFetchMode = 2;
    frame.selection.tabulateGroups = true;
    frame.compute = FillFrequencyReport;
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::describe
