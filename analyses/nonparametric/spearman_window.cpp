// spearman_window.cpp: Spearman's rank correlation's front end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/nonparametric/spearman_window.h"

#include "analyses/frame/analysis_frame.h"
#include "analyses/nonparametric/rank_correlation_computation.h"
#include "analyses/nonparametric/sample_data_window.h"
#include "launch/confidence_options.h"
#include "numeric/p_value_text.h"
#include "report/report_numbers.h"
#include "report/report_template.h"

namespace korvane::analyses::nonparametric {

// Asks for a confidence level, lets the user pick a pair of columns, computes the rank correlation
// and writes it to the template. The steps are callbacks that share confidence and s by reference,
// so they have to run before this function returns. Statistics are computed once in
// afterSelection; compute only turns them into text.
void RunSpearmanCorrelation(int32_t helpContext) {
    double confidence = 0;
    SpearmanStatistics s;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("spearman.rtf");
    frame.helpContext = helpContext;
    frame.beforeSelection = [&] {
        // A prompt without an answer gives 0, and returning false for it ends the analysis before
        // any selection.
        confidence = launch::AskConfidenceLevel().value_or(0);
        return confidence > 0;
    };
    frame.selection.groupingChoice = true;
    frame.selection.select = SelectCorrelationPair;
    frame.afterSelection = [&] {
        std::vector<double> x, y;
        CompletePairs(x, y);
        // Counted after incomplete pairs are dropped, so long columns with few complete rows also
        // stop here.
        if (x.size() < 2) return false;
        s = ComputeSpearmanStatistics(x, y, confidence);
        return true;
    };
    frame.compute = [&] {
        using report::FillTemplateField;
        using report::FormatStatDefault;
        FillTemplateField(QStringLiteral("sample_1"), ColumnTitle(0));
        FillTemplateField(QStringLiteral("sample_2"), ColumnTitle(1));
        FillTemplateField(QStringLiteral("obs"), QString::number(s.n));
        FillTemplateField(QStringLiteral("rho"), FormatStatDefault(s.rho));
        // The template holds alternative blocks in pairs: Emit then Drop keeps the first, Drop
        // then Emit the second. A perfect correlation takes the first and gets no interval.
        if (s.perfect) {
            report::EmitTemplateBlock();
            report::DropTemplateBlock();
        } else {
            report::DropTemplateBlock();
            report::EmitTemplateBlock();
            FillTemplateField(QStringLiteral("pc"), QString::number(confidence * 100));
            const report::IntervalTexts limits =
                report::FormatStatIntervalDefault(s.rho, s.lower, s.upper);
            FillTemplateField(QStringLiteral("from"), limits.lower);
            FillTemplateField(QStringLiteral("to"), limits.upper);
        }
        if (s.n <= 3) {
            report::EmitTemplateBlock();
            report::DropTemplateBlock();
            return true;
        }
        // The second block for n above 3 holds a further pair inside it: one without P values and
        // one with them. This is why Drop and Emit follow again below.
        report::DropTemplateBlock();
        report::EmitTemplateBlock();
        if (!s.pValues) {
            report::EmitTemplateBlock();
            report::DropTemplateBlock();
            return true;
        }
        report::DropTemplateBlock();
        report::EmitTemplateBlock();
        FillTemplateField(QStringLiteral("p_u"), numeric::FormatPValue(s.PU));
        FillTemplateField(QStringLiteral("p_l"), numeric::FormatPValue(s.PL));
        FillTemplateField(QStringLiteral("p_2"), numeric::FormatPValue(s.P2));
        return true;
    };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::nonparametric
