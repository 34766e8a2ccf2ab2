// variance_ratio_window.cpp: the variance-ratio test's front end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/describe/variance_ratio_window.h"

#include <vector>

#include "analyses/describe/column_summaries_computation.h"
#include "analyses/describe/column_summaries_window.h"
#include "analyses/describe/variance_ratio_computation.h"
#include "analyses/frame/analysis_frame.h"
#include "numeric/p_value_text.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"
#include "worksheet/analysis_data.h"

namespace korvane::analyses::describe {

namespace {

// Fills the variance-ratio report from the two selected samples. RunVarianceRatioTest hands an
// AnalysisFrame to RunAnalysisFrame with the template name, the data selection and
// FillVarianceReport as its compute callback. The callback has SummariseColumn produce the
// variances and counts, passes them to ComputeVarianceRatio, and writes the result into named
// template fields.
bool FillVarianceReport() {
    std::vector<double> means(2), correctedSS(2), variances(2), sds(2), ses(2);
    std::vector<int32_t> counts(2);
    SummariseColumn(means, correctedSS, variances, sds, ses, counts);
    const VarianceRatioResult r =
        ComputeVarianceRatio(variances[0], counts[0], variances[1], counts[1]);
    const auto& records = worksheet::analysisData().ColumnRecords;
    // A sample without a column record gets an empty title instead of an index past the end of the
    // records.
    auto title = [&](int32_t i) {
        return size_t(i) < records.size() ? report::RtfEscape(records[size_t(i)].Title) : QString();
    };
    // The report lists the numerator first, whatever the selection order. With variances 4 and 9,
    // order is {1, 0}: sample 1 fills title_0, df_0 and var_0, and F is 9 / 4 = 2.25.
    const int32_t order[2] = {r.numerator, r.denominator};
    for (int k = 0; k < 2; ++k) {
        const int32_t i = order[k];
        const QString suffix = QString::number(k);
        report::FillTemplateField(QStringLiteral("title_") + suffix, title(i));
        // Taken from the integer count, not from the double in the result, so it prints as a whole
        // number.
        report::FillTemplateField(QStringLiteral("df_") + suffix,
                                  QString::number(counts[size_t(i)] - 1));
        report::FillTemplateField(QStringLiteral("var_") + suffix,
                                  report::FormatStatDefault(variances[size_t(i)]));
    }
    report::FillTemplateField(QStringLiteral("f"), report::FormatStatDefault(r.F));
    report::FillTemplateField(QStringLiteral("p_1"), numeric::FormatPValue(r.pOneSided));
    report::FillTemplateField(QStringLiteral("p_2"), numeric::FormatPValue(r.pTwoSided));
    return true;
}

}  // namespace

void RunVarianceRatioTest(int32_t helpContext) {
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("variance.rtf");
    frame.helpContext = helpContext;
    frame.selection = GroupingSelection(2, 2, 2, QStringLiteral("Select DATA"));
    frame.compute = FillVarianceReport;
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::describe
