// reference_range_window.cpp: the reference-range front end: its options, the coverage check
// and the template filling.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/describe/reference_range_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <vector>

#include "analyses/describe/column_summaries_computation.h"
#include "analyses/describe/column_summaries_window.h"
#include "analyses/describe/reference_range_computation.h"
#include "analyses/frame/analysis_frame.h"
#include "launch/confidence_options.h"
#include "launch/input_parsing.h"
#include "launch/option_form.h"
#include "platform/dialogs/message_box.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "services/busy_state.h"

namespace korvane::analyses::describe {

namespace {

using report::FillTemplateField;
using report::FormatStat;
using report::FormatStatDefault;

// Writes the reference ranges of one column, normal, log-normal and by quantiles, into a report
// template after asking for coverage and confidence. RunReferenceRange gives an AnalysisFrame two
// callbacks: afterSelection counts the valid values, asks the options and tests the coverage, and
// compute fills the report. Both work on one ReferenceRangeChoice by reference, so compute depends
// on afterSelection having filled it. Field names such as pc, from and to recur in the report, so
// the order of the fill calls decides which number lands in which place.
const QString kReferenceRangeTitle = QStringLiteral("Reference Range");

// Both levels are kept as fractions and turned back into percentages only when printed.
struct ReferenceRangeChoice {
    double coverage = 0.95;    // r
    double confidence = 0.95;  // c
    bool conservative = false;
};

// The options window, then the coverage check; false ends the routine (any message shown).
bool AskReferenceRangeChoice(ReferenceRangeChoice& choice) {
    launch::OptForm& form = launch::TheOptForm();
    form.Label(0)->setText(QStringLiteral("Reference interval (%)"));
    launch::FillConfidenceList(form.Sel(0));
    form.Label(1)->setText(QStringLiteral("Confidence interval (%)"));
    launch::FillConfidenceList(form.Sel(1));
    // The form is fetched, not built here, so the box is cleared before each showing and an
    // earlier tick cannot carry over.
    form.Chk(0)->setChecked(false);
    if (!launch::RunOptionsDialog(QStringLiteral("Conservative CI"),
                                  QStringLiteral("Reference Range/Interval")))
        return false;
    choice.conservative = form.Chk(0)->isChecked();
    // A typed 90 becomes 0.9. The negated test below also catches a NaN, and a level of 0 or 100
    // falls back to 0.95 without a message.
    choice.confidence = launch::ParseNumberInput(form.Sel(1)->currentText()) / 100.0;
    if (!(choice.confidence > 0.0 && choice.confidence < 1.0)) choice.confidence = 0.95;
    // Unlike the confidence, a coverage out of range is not replaced here. Both 100 and 1 end as
    // 1.0, which ReferenceMultiplier refuses in RunReferenceRange because it takes only [0, 1).
    choice.coverage = launch::ParseNumberInput(form.Sel(0)->currentText());
    if (choice.coverage > 1.0) choice.coverage /= 100.0;  // 95 and 0.95 both mean 95 %
    return true;
}

// Fills three runs of pc, from, to: the range at coverage r, then the interval of L and the
// interval of U, both at confidence c. It serves the normal and the log-normal model alike, whose
// limits share one struct.
void FillModelLimits(const ModelLimits& l, double r, double c) {
    // The range, then the interval of each of its ends, kept apart from that end.
    const auto [lower, upper] = report::FormatStatLimitsDefault(l.lower, l.upper);
    // The limit goes in as the estimate of its own interval, but only the two interval texts are
    // used; the limit itself is printed from the pair above.
    const report::IntervalTexts lowerEnd =
        report::FormatStatIntervalDefault(l.lower, l.lowerFrom, l.lowerTo);
    const report::IntervalTexts upperEnd =
        report::FormatStatIntervalDefault(l.upper, l.upperFrom, l.upperTo);
    FillTemplateField(QStringLiteral("pc"), FormatStat(r * 100.0, 2));
    FillTemplateField(QStringLiteral("from"), lower);
    FillTemplateField(QStringLiteral("to"), upper);
    FillTemplateField(QStringLiteral("pc"), FormatStat(c * 100.0, 2));
    FillTemplateField(QStringLiteral("from"), lowerEnd.lower);
    FillTemplateField(QStringLiteral("to"), lowerEnd.upper);
    FillTemplateField(QStringLiteral("pc"), FormatStat(c * 100.0, 2));
    FillTemplateField(QStringLiteral("from"), upperEnd.lower);
    FillTemplateField(QStringLiteral("to"), upperEnd.upper);
}

// Writes one sample quantile with its interval. For r = 0.95 the two calls carry p = (1 - 0.95) /
// 2 = 0.025 and p = 0.975.
void FillQuantileLimit(const QuantileRangeLimit& q, double c, bool conservative) {
    const numeric::QuantileLimits& l = q.limits;
    FillTemplateField(QStringLiteral("qx"), FormatStatDefault(q.p));
    const report::IntervalTexts value =
        report::FormatStatIntervalDefault(l.estimate, l.lower, l.upper);
    FillTemplateField(QStringLiteral("qxv"), value.estimate);
    FillTemplateField(QStringLiteral("pc"), FormatStat(c * 100.0, 2));
    FillTemplateField(QStringLiteral("type"), conservative ? QStringLiteral("(conservative)")
                                                           : QStringLiteral("(non-conservative)"));
    // The star marks a limit that was capped at the smallest or largest value; the note added to
    // co below explains it, and appears only when at least one star does.
    FillTemplateField(QStringLiteral("from"),
                      (l.lowerCapped ? QStringLiteral("* ") : QString()) + value.lower);
    FillTemplateField(QStringLiteral("to"),
                      (l.upperCapped ? QStringLiteral("* ") : QString()) + value.upper);
    // The percent sign is added without scaling, so achieved has to arrive as a percentage, unlike
    // c, which is multiplied by 100 above.
    QString co = FormatStatDefault(l.achieved) + QStringLiteral("%");
    if (l.lowerCapped || l.upperCapped) co += QStringLiteral("  (* limit capped at min/max)");
    FillTemplateField(QStringLiteral("co"), co);
}

void FillReferenceRange(const ReferenceRangeChoice& choice) {
    const std::vector<double>& column = FirstColumn();
    const int32_t rows = FirstColumnRows();
    // The summary routine writes its results into vectors, so a single column needs vectors of
    // length one, read back at index 0.
    std::vector<double> means(1), correctedSS(1), variances(1), sds(1), ses(1);
    std::vector<int32_t> counts(1);
    SummariseColumn(means, correctedSS, variances, sds, ses, counts);
    // The initialiser follows the field order of ColumnMoments: n, mean, sd.
    const ColumnMoments moments{counts[0], means[0], sds[0]};
    const ReferenceRangeResult res = ComputeReferenceRange(column, rows, moments, choice.coverage,
                                                           choice.confidence, choice.conservative);
    const double r = choice.coverage, c = choice.confidence;

    FillTemplateField(QStringLiteral("name"), ColumnTitle(0));
    FillTemplateField(QStringLiteral("mean"), FormatStatDefault(res.moments.mean));
    FillTemplateField(QStringLiteral("size"), QString::number(res.moments.n));
    FillTemplateField(QStringLiteral("sd"), FormatStatDefault(res.moments.sd));
    FillModelLimits(res.normal, r, c);
    // Logarithms exist only for positive values, so one zero or negative value drops the whole
    // log-normal block. When the block stays, it is emitted before its nine fields are filled.
    if (res.logNormal) {
        report::EmitTemplateBlock();
        FillModelLimits(res.logLimits, r, c);
    } else {
        report::DropTemplateBlock();
    }
    // Lower before upper: both calls fill the same field names, so swapping them would swap the
    // printed quantiles.
    FillQuantileLimit(res.quantileLower, c, choice.conservative);
    FillQuantileLimit(res.quantileUpper, c, choice.conservative);
}

}  // namespace

void RunReferenceRange(int32_t helpContext) {
    // The callbacks hold a reference to this local, so they may run only while this function is
    // active.
    ReferenceRangeChoice choice;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("refrange.rtf");
    frame.helpContext = helpContext;
    frame.selection = ColumnSelection(2, 1, 1, QStringLiteral("Select DATA"));
    frame.busy = BusyPointer::BeforeTemplate;
    // The count comes first, so a column that is too short ends the routine before any option is
    // asked. Ten rows with three missing cells leave 7 values, one under the minimum of 8.
    frame.afterSelection = [&choice] {
        // Counted over the valid values: missing cells inside the column do not count.
        if (CountValidValues(FirstColumn(), FirstColumnRows()) < kReferenceRangeMinValues) {
            services::ClearBusyCursor();
            platform::dialogs::ShowCenteredMessage(QStringLiteral("Too few data for this method."),
                                                   kCheckMessageStyle, kReferenceRangeTitle);
            return false;
        }
        if (!AskReferenceRangeChoice(choice)) return false;
        // The multiplier itself is not kept; the call only shows whether this coverage has one, so
        // an impossible coverage stops here and compute is not reached with it.
        double zr = 0.0;
        if (!ReferenceMultiplier(choice.coverage, zr)) {
            services::ClearBusyCursor();
            platform::dialogs::ShowCenteredMessage(QStringLiteral("Coverage not possible."),
                                                   kCheckMessageStyle, kReferenceRangeTitle);
            return false;
        }
        return true;
    };
    frame.compute = [&choice] {
        FillReferenceRange(choice);
        return true;
    };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::describe
