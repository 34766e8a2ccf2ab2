// smirnov_window.cpp: the Smirnov test's front end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/nonparametric/smirnov_window.h"

#include "analyses/frame/analysis_frame.h"
#include "analyses/nonparametric/rank_test_computation.h"
#include "analyses/nonparametric/sample_data_window.h"
#include "numeric/p_value_text.h"
#include "report/report_numbers.h"
#include "report/report_template.h"

namespace korvane::analyses::nonparametric {

// Sets up an AnalysisFrame for the two-sample test and hands it to RunAnalysisFrame. The compute
// callback reads the two selected columns, gets every statistic from a single
// ComputeSmirnovStatistics call and writes the results to the template. The overall D and P go
// first, followed by one group of fields for D1 and one for D2.
void RunSmirnovTwoSample(int32_t helpContext) {
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("smirnov.rtf");
    frame.helpContext = helpContext;
    frame.selection = GroupingSelection(2, 2, 2, QStringLiteral("Select DATA"));
    frame.compute = [] {
        using report::FillTemplateField;
        using report::FormatStatDefault;
        const SmirnovTest t = ComputeSmirnovStatistics(ColumnValues(0), ColumnValues(1));
        FillTemplateField(QStringLiteral("x"), ColumnTitle(0));
        FillTemplateField(QStringLiteral("y"), ColumnTitle(1));
        FillTemplateField(QStringLiteral("d"), FormatStatDefault(t.D));
        FillTemplateField(QStringLiteral("p"), numeric::FormatPValue(t.P));
        const double D[2] = {t.D1, t.D2}, P[2] = {t.P1, t.P2};
        // The names d and p were already filled once for the overall result, so only the order of
        // the calls tells the three pairs apart: D with P, then D1 with P1, then D2 with P2.
        for (int i = 0; i < 2; ++i) {
            FillTemplateField(QStringLiteral("sample_1"), ColumnTitle(0));
            FillTemplateField(QStringLiteral("sample_2"), ColumnTitle(1));
            FillTemplateField(QStringLiteral("d"), FormatStatDefault(D[i]));
            FillTemplateField(QStringLiteral("p"), numeric::FormatPValue(P[i]));
        }
        return true;
    };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::nonparametric
