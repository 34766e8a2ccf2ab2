// kendall_window.cpp: Kendall's rank correlation's front end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/nonparametric/kendall_window.h"

#include <cmath>

#include "analyses/frame/analysis_frame.h"
#include "analyses/nonparametric/rank_correlation_computation.h"
#include "analyses/nonparametric/sample_data_window.h"
#include "launch/confidence_options.h"
#include "launch/standard_messages.h"
#include "numeric/numlib_routines.h"
#include "numeric/p_value_text.h"
#include "platform/runtime/missing_value.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "services/busy_state.h"

namespace korvane::analyses::nonparametric {

namespace {

using report::FillTemplateField;
using report::FormatStatDefault;

// Formats results already computed and calculates only gamma and the standard error of S. Some
// field names are filled more than once with different values, so the order of the fills and of
// the block calls is part of the contract with the template and must not be rearranged.
void FillKendallReport(const KendallStatistics& k, double confidence) {
    using numeric::FormatPValue;
    FillTemplateField(QStringLiteral("sample_1"), ColumnTitle(0));
    FillTemplateField(QStringLiteral("sample_2"), ColumnTitle(1));
    FillTemplateField(QStringLiteral("obs"), QString::number(k.n));
    FillTemplateField(QStringLiteral("con"), CountText(k.concordant));
    FillTemplateField(QStringLiteral("dis"), CountText(k.discordant));
    FillTemplateField(QStringLiteral("tie"), CountText(k.T1x + k.T1y));
    FillTemplateField(QStringLiteral("s"), CountText(k.S));
    FillTemplateField(QStringLiteral("ses"), FormatStatDefault(std::sqrt(k.varS)));
    // Gamma leaves tied pairs out of its divisor: 7 concordant and 3 discordant pairs give 4 / 10
    // = 0.4. With neither kind of pair it is reported as missing, not divided by 0.
    const double cd = k.concordant + k.discordant;
    FillTemplateField(QStringLiteral("gam"),
                      FormatStatDefault(cd > 0 ? (k.concordant - k.discordant) / cd
                                               : platform::runtime::MissingValue));
    FillTemplateField(QStringLiteral("tb"),
                      k.ties() ? QStringLiteral("tau b") : QStringLiteral("tau"));
    const report::IntervalTexts tau = report::FormatStatIntervalDefault(k.tau, k.lower, k.upper);
    FillTemplateField(QStringLiteral("tau"), tau.estimate);
    FillTemplateField(QStringLiteral("pc"), report::FormatStat(confidence * 100, 1));
    FillTemplateField(QStringLiteral("ll"), tau.lower);
    FillTemplateField(QStringLiteral("ul"), tau.upper);
    FillTemplateField(QStringLiteral("adj"),
                      k.ties() ? QStringLiteral(" (adjusted for ties)") : QString());
    // The block is kept for up to 10 pairs and dropped from 11 on; either way one block is
    // consumed, which keeps the later calls in step.
    if (k.n <= 10)
        report::EmitTemplateBlock();
    else
        report::DropTemplateBlock();
    FillTemplateField(QStringLiteral("kz"), FormatStatDefault(k.z1));
    FillTemplateField(QStringLiteral("p_u"), FormatPValue(k.PU1));
    FillTemplateField(QStringLiteral("p_l"), FormatPValue(k.PL1));
    FillTemplateField(QStringLiteral("p_2"), FormatPValue(k.P2_1));
    // Second use of the same four names, now with the second deviate and its P values.
    FillTemplateField(QStringLiteral("kz"), FormatStatDefault(k.z2));
    FillTemplateField(QStringLiteral("p_u"), FormatPValue(k.PU2));
    FillTemplateField(QStringLiteral("p_l"), FormatPValue(k.PL2));
    FillTemplateField(QStringLiteral("p_2"), FormatPValue(k.P2_2));
    FillTemplateField(QStringLiteral("adj"),
                      k.ties() ? QStringLiteral(" (NOT adjusted for ties)") : QString());
    // One block is dropped and the next emitted whatever the data, before the third set of P
    // values, which has no deviate of its own.
    report::DropTemplateBlock();
    report::EmitTemplateBlock();
    FillTemplateField(QStringLiteral("p_u"), FormatPValue(k.PU3));
    FillTemplateField(QStringLiteral("p_l"), FormatPValue(k.PL3));
    FillTemplateField(QStringLiteral("p_2"), FormatPValue(k.P2_3));
}

}  // namespace

// Returns the statistics whatever the outcome, so the caller must test the fault before using
// them.
KendallStatistics ComputeKendallWithProgress(double z, const std::vector<double>& x,
                                             const std::vector<double>& y) {
    services::ShowProgress(QStringLiteral("Calculating Kendall"));
    const KendallStatistics k = ComputeKendallStatistics(z, x, y, ShellProgress());
    // Runs before the error message, so the progress text is cleared by the time the message
    // appears; after a cancel this call is skipped.
    if (k.fault != KendallStatistics::kCancelled) services::ShowProgress(QString());
    if (k.fault == KendallStatistics::kAllTied) launch::ShowCalculationError();
    return k;
}

// The calculation happens in the step after selection and the report step only prints it. Both
// lambdas hold references to the confidence and the statistics declared here, so they must not be
// called after this function returns.
void RunKendallCorrelation(int32_t helpContext) {
    double confidence = 0.95;
    KendallStatistics k;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("kendall.rtf");
    frame.helpContext = helpContext;
    frame.selection.groupingChoice = true;
    frame.selection.select = SelectCorrelationPair;
    frame.afterSelection = [&] {
        // A refused question does not end the run: it becomes 0 and then falls back to 0.95. The
        // negated test catches a NaN as well.
        confidence = launch::AskConfidenceLevel().value_or(0);
        if (!(confidence > 0)) confidence = 0.95;
        // Two-sided level to upper-tail point: 0.95 gives p = 0.975 and z of about 1.96.
        const double p = 1 - (1 - confidence) / 2;
        int32_t fault = 0;
        const double z = numeric::lib::GAUINV(&p, &fault);
        std::vector<double> x, y;
        CompletePairs(x, y);
        k = ComputeKendallWithProgress(z, x, y);
        // A cancelled or all-tied calculation returns false here, so the frame learns that there
        // is nothing to report.
        return k.fault == 0;
    };
    frame.compute = [&] {
        FillKendallReport(k, confidence);
        return true;
    };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::nonparametric
