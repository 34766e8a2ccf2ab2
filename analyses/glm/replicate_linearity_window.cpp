// replicate_linearity_window.cpp: the linearity test's front end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/glm/replicate_linearity_window.h"

#include <vector>

#include "analyses/frame/analysis_frame.h"
#include "analyses/glm/replicate_linearity_computation.h"
#include "numeric/p_value_text.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "worksheet/analysis_data.h"
#include "worksheet/grouped_selection.h"
#include "worksheet/selection_step.h"
#include "worksheet/worksheet_fetch.h"

namespace korvane::analyses::glm {

namespace {

// Copies one finished result into the named fields of the report template; no figure is
// recalculated here.
void FillLinearityReport(const ReplicateLinearityResult& r) {
    using report::FillTemplateField;
    using report::FormatStatDefault;
    FillTemplateField(QStringLiteral("reg_ssq"), FormatStatDefault(r.regressionSS));
    FillTemplateField(QStringLiteral("reg_df"), QStringLiteral("1"));
    // With 1 degree of freedom the mean square equals the sum of squares, so one figure fills both
    // fields.
    FillTemplateField(QStringLiteral("reg_msq"), FormatStatDefault(r.regressionSS));
    FillTemplateField(QStringLiteral("reg_vr"), FormatStatDefault(r.regressionF));
    FillTemplateField(QStringLiteral("p"), numeric::FormatPValue(r.regressionP));
    FillTemplateField(QStringLiteral("dev_ssq"), FormatStatDefault(r.deviationSS));
    FillTemplateField(QStringLiteral("dev_df"), QString::number(r.deviationDf));
    FillTemplateField(QStringLiteral("dev_msq"), FormatStatDefault(r.deviationMS));
    FillTemplateField(QStringLiteral("dev_vr"), FormatStatDefault(r.deviationF));
    // The field name p is filled twice, first for the regression and then for the deviation; only
    // the order of the two calls tells them apart.
    FillTemplateField(QStringLiteral("p"), numeric::FormatPValue(r.deviationP));
    FillTemplateField(QStringLiteral("res_ssq"), FormatStatDefault(r.residualSS));
    FillTemplateField(QStringLiteral("res_df"), QString::number(r.residualDf));
    FillTemplateField(QStringLiteral("res_msq"), FormatStatDefault(r.residualMS));
    FillTemplateField(QStringLiteral("tot_ssq"), FormatStatDefault(r.totalSS));
    FillTemplateField(QStringLiteral("tot_df"), QString::number(r.totalDf));
    // The text is NOT when P is above 0.05 or could not be formed, while lin below needs a formed
    // P of at most 0.05. With P = 0.03 in both tests, reg is empty and lin is NOT.
    FillTemplateField(QStringLiteral("reg"),
                      r.regressionNotSignificant ? QStringLiteral("NOT ") : QString());
    FillTemplateField(QStringLiteral("lin"), r.notLinear ? QStringLiteral("NOT ") : QString());
}

}  // namespace

// The callbacks capture x and k by reference, so they are valid only while this function is
// running.
void RunReplicateLinearityRegression(int32_t helpContext) {
    std::vector<double> x;
    int32_t k = 0;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("grprep.rtf");
    frame.helpContext = helpContext;
    // The predictor is asked once; a switch of the grouping mode repeats only the outcomes.
    frame.beforeSelection = [&] {
        worksheet::AnalysisData& d = worksheet::analysisData();
        worksheet::CollapseSelectionToActiveCell();
        if (!worksheet::FetchWorksheetData(
                1, 1, 1, QStringLiteral("Select data for PREDICTOR (x axis)"), false))
            return false;
        k = d.Bounds.DataMinRows;
        // Values start at index 1 of a column. They are copied because compute later reads the
        // first level's replicates from this same DataMatrix[0].
        x.assign(d.DataMatrix[0].begin() + 1, d.DataMatrix[0].begin() + 1 + k);
        worksheet::CollapseSelectionToActiveCell();
        return true;
    };
    frame.selection.groupingChoice = true;
    // k stays 0 until beforeSelection has stored the predictor's length, so both requests depend
    // on that step having run.
    frame.selection.select = [&](bool byGroups) {
        if (byGroups)
            return worksheet::SelectGroupedData(
                1, k, k, 0, QStringLiteral("OUTCOME (Y axis) REPLICATES for x LEVELS"));
        return worksheet::FetchWorksheetData(
            1, k, k, QStringLiteral("Select Data for OUTCOME (Y axis) replicates for x levels"),
            true);
    };
    frame.compute = [&] {
        const worksheet::AnalysisData& d = worksheet::analysisData();
        std::vector<std::vector<double>> y(static_cast<size_t>(k));
        // Each column has its own N, so levels may differ in replicates. With k = 4 and three
        // column records, y[3] stays empty and the computation leaves that level out.
        for (int32_t j = 0; j < k && size_t(j) < d.ColumnRecords.size(); ++j) {
            const int32_t n = d.ColumnRecords[size_t(j)].N;
            y[size_t(j)].assign(d.DataMatrix[size_t(j)].begin() + 1,
                                d.DataMatrix[size_t(j)].begin() + 1 + n);
        }
        FillLinearityReport(ComputeReplicateLinearity(x, y));
        return true;
    };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::glm
