// range_window.cpp: the front ends of the reference range, the Poisson confidence interval
// and the Shapiro-Wilk test: their questions, checks and template filling.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/describe/range_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <cmath>

#include "analyses/describe/column_summaries_computation.h"
#include "analyses/describe/column_summaries_window.h"
#include "analyses/describe/poisson_interval_computation.h"
#include "analyses/describe/reference_range_computation.h"
#include "analyses/describe/shapiro_wilk_computation.h"
#include "analyses/frame/analysis_frame.h"
#include "launch/confidence_options.h"
#include "launch/input_parsing.h"
#include "launch/option_form.h"
#include "numeric/p_value_text.h"
#include "platform/dialogs/input_box.h"
#include "platform/dialogs/message_box.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/number_format.h"
#include "platform/runtime/vb_conversions.h"
#include "platform/sortlib/array_sort.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"
#include "shell/services/busy_state.h"
#include "worksheet/analysis_data.h"

namespace korvane::analyses::describe {

namespace {

using platform::runtime::MissingValue;
using report::FillTemplateField;
using report::FormatStat;
using report::FormatStatDefault;

// OK and Help buttons with the exclamation icon.
constexpr int32_t kCheckMessageStyle = 16432;

const QString kReferenceRangeTitle = QStringLiteral("Reference Range");
const QString kShapiroWilkTitle = QStringLiteral("Shapiro-Wilk test");

// Column 0 of the analysis data and its row count.
const std::vector<double>& FirstColumn() { return worksheet::analysisData().DataMatrix.at(0); }
// Both accessors use at(), which throws when no column is loaded, so call them only once the
// selection has filled the analysis data.
int32_t FirstColumnRows() { return worksheet::analysisData().ColumnRecords.at(0).N; }
// The title is free text from the worksheet. Backslashes and braces in it would act as RTF control
// characters if they were not escaped.
QString ColumnTitle(std::size_t k) {
    return report::RtfEscape(worksheet::analysisData().ColumnRecords.at(k).Title);
}

QString Whole(int64_t n) { return QString::number(n); }

// ---- Reference range -----------------------------------------------------------------------

struct ReferenceRangeChoice {
    // Both levels are fractions between 0 and 1, although the form shows per cent. The fill
    // methods multiply by 100 again for printing.
    double coverage = 0.95;    // r
    double confidence = 0.95;  // c
    bool conservative = false;
};

// The options window, then the coverage check; false ends the routine (any message shown).
bool AskReferenceRangeChoice(ReferenceRangeChoice& choice) {
    // The form is shared with the Poisson question, so labels, lists and the tick box are set anew
    // before the dialog runs, and the answers are read from the same widgets afterwards.
    launch::OptForm& form = launch::TheOptForm();
    form.Label(0)->setText(QStringLiteral("Reference interval (%)"));
    launch::FillConfidenceList(form.Sel(0));
    form.Label(1)->setText(QStringLiteral("Confidence interval (%)"));
    launch::FillConfidenceList(form.Sel(1));
    form.Chk(0)->setChecked(false);
    if (!launch::RunOptionsDialog(QStringLiteral("Conservative CI"),
                                  QStringLiteral("Reference Range/Interval")))
        return false;
    choice.conservative = form.Chk(0)->isChecked();
    choice.confidence = launch::ParseNumberInput(form.Sel(1)->currentText()) / 100.0;
    // Written as a negated range test so that NaN also falls back to 0.95. An entry of 99 gives
    // 0.99, while 0, 100 or 150 gives 0.95.
    if (!(choice.confidence > 0.0 && choice.confidence < 1.0)) choice.confidence = 0.95;
    // Coverage is not corrected when out of range. An entry of 150 becomes 1.5, and
    // RunReferenceRange then refuses it through ReferenceMultiplier.
    choice.coverage = launch::ParseNumberInput(form.Sel(0)->currentText());
    if (choice.coverage > 1.0) choice.coverage /= 100.0;  // 95 and 0.95 both mean 95 %
    return true;
}

// The names pc, from and to are each used three times, so only the call order tells the values
// apart: first the reference range, then the confidence interval of its lower limit, then that of
// its upper limit. Reordering the calls would put numbers under the wrong heading.
void FillModelLimits(const ModelLimits& l, double r, double c) {
    FillTemplateField(QStringLiteral("pc"), FormatStat(r * 100.0, 2));
    FillTemplateField(QStringLiteral("from"), FormatStatDefault(l.lower));
    FillTemplateField(QStringLiteral("to"), FormatStatDefault(l.upper));
    FillTemplateField(QStringLiteral("pc"), FormatStat(c * 100.0, 2));
    FillTemplateField(QStringLiteral("from"), FormatStatDefault(l.lowerFrom));
    FillTemplateField(QStringLiteral("to"), FormatStatDefault(l.lowerTo));
    FillTemplateField(QStringLiteral("pc"), FormatStat(c * 100.0, 2));
    FillTemplateField(QStringLiteral("from"), FormatStatDefault(l.upperFrom));
    FillTemplateField(QStringLiteral("to"), FormatStatDefault(l.upperTo));
}

void FillQuantileLimit(const QuantileRangeLimit& q, double c, bool conservative) {
    const numeric::QuantileLimits& l = q.limits;
    FillTemplateField(QStringLiteral("qx"), FormatStatDefault(q.p));
    FillTemplateField(QStringLiteral("qxv"), FormatStatDefault(l.estimate));
    FillTemplateField(QStringLiteral("pc"), FormatStat(c * 100.0, 2));
    FillTemplateField(QStringLiteral("type"), conservative ? QStringLiteral("(conservative)")
                                                           : QStringLiteral("(non-conservative)"));
    // The asterisk marks a limit that was capped, and the note added to the co field below
    // explains it.
    FillTemplateField(QStringLiteral("from"), (l.lowerCapped ? QStringLiteral("* ") : QString()) +
                                                  FormatStatDefault(l.lower));
    FillTemplateField(QStringLiteral("to"), (l.upperCapped ? QStringLiteral("* ") : QString()) +
                                                FormatStatDefault(l.upper));
    // The achieved level is printed without a factor of 100, unlike c above, so it has to arrive
    // in per cent.
    QString co = FormatStatDefault(l.achieved) + QStringLiteral("%");
    if (l.lowerCapped || l.upperCapped) co += QStringLiteral("  (* limit capped at min/max)");
    FillTemplateField(QStringLiteral("co"), co);
}

void FillReferenceRange(const ReferenceRangeChoice& choice) {
    const std::vector<double>& column = FirstColumn();
    const int32_t rows = FirstColumnRows();
    // The vectors have one slot each because a single column is described, and only element 0 is
    // read back.
    std::vector<double> means(1), correctedSS(1), variances(1), sds(1), ses(1);
    std::vector<int32_t> counts(1);
    SummariseColumn(means, correctedSS, variances, sds, ses, counts);
    const ColumnMoments moments{counts[0], means[0], sds[0]};
    const ReferenceRangeResult res = ComputeReferenceRange(column, rows, moments, choice.coverage,
                                                           choice.confidence, choice.conservative);
    const double r = choice.coverage, c = choice.confidence;

    FillTemplateField(QStringLiteral("name"), ColumnTitle(0));
    FillTemplateField(QStringLiteral("mean"), FormatStatDefault(res.moments.mean));
    FillTemplateField(QStringLiteral("size"), Whole(res.moments.n));
    FillTemplateField(QStringLiteral("sd"), FormatStatDefault(res.moments.sd));
    FillModelLimits(res.normal, r, c);
    // The log-normal limits exist only if every valid value is above zero, so one 0 or negative
    // value removes this part of the report. When the block stays, it is emitted before its fields
    // are filled.
    if (res.logNormal) {
        report::EmitTemplateBlock();
        FillModelLimits(res.logLimits, r, c);
    } else {
        report::DropTemplateBlock();
    }
    // Both calls fill the same field names, so the lower quantile must come first. With a coverage
    // of 0.95 they are the 0.025 and 0.975 quantiles.
    FillQuantileLimit(res.quantileLower, c, choice.conservative);
    FillQuantileLimit(res.quantileUpper, c, choice.conservative);
}

// ---- Poisson confidence interval -----------------------------------------------------------

struct PoissonChoice {
    double c = 95.0;   // as asked, per cent
    // FillPoissonIntervals compares this with c to choose the wording: equal values print as two
    // sided, different ones as one sided.
    double cu = 95.0;  // the two-sided level computed
};

bool AskPoissonChoice(PoissonChoice& choice) {
    launch::OptForm& form = launch::TheOptForm();
    form.Label(0)->setText(QStringLiteral("Confidence (%)"));
    // Blanked because the reference range question writes its own text into this label of the
    // shared form.
    form.Label(1)->setText(QString());
    QComboBox* list = form.Sel(0);
    list->clear();
    list->addItems({QStringLiteral("80"), QStringLiteral("85"), QStringLiteral("90"),
                    QStringLiteral("95"), QStringLiteral("99")});
    list->setEditText(QStringLiteral("95"));
    list->setCurrentIndex(list->findText(QStringLiteral("95")));
    if (!launch::RunOptionsDialog(
            QStringLiteral("^Two sided|^One sided"),
            QStringLiteral("Select the type of confidence interval you want")))
        return false;
    choice.c = launch::ParseNumberInput(list->currentText());
    // Here the level stays in per cent. Entries such as 0, 100 or NaN fail the test and become 95.
    if (!(choice.c > 0.0 && choice.c < 100.0)) choice.c = 95.0;
    // The interval routine takes a two-sided level, so the one-sided choice is turned into a level
    // here and not in the calculation.
    choice.cu = PoissonLevelUsed(choice.c, form.Opt(1)->isChecked());
    return true;
}

// Writes one copy of the template block per selected column, all with the same level and wording.
void FillPoissonIntervals(const PoissonChoice& choice) {
    const worksheet::AnalysisData& data = worksheet::analysisData();
    const QString sided =
        choice.cu != choice.c ? QStringLiteral("one sided ") : QStringLiteral("two sided ");
    // The report shows the level the user asked for, rounded to one decimal, not the level used in
    // the calculation. For example 99.87 becomes 998.7, then 999, and prints as 99.9.
    const QString level = platform::runtime::FormatGeneral(std::nearbyint(choice.c * 10.0) / 10.0);
    // DataLastColumn is an index, not a count, so the loop includes it: a value of 2 covers
    // columns 0, 1 and 2.
    for (int32_t i = 0; i <= data.Bounds.DataLastColumn; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        // Stops at the shorter of the two lists, as each column needs both its data and its
        // record.
        if (k >= data.DataMatrix.size() || k >= data.ColumnRecords.size()) break;
        const PoissonColumn col = CollectPoissonColumn(data.DataMatrix[k], data.ColumnRecords[k].N);
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("ti"), ColumnTitle(k));
        QString warn;
        // Negative values take precedence when a column has both problems. Either way this is only
        // a note, and the limits are still requested below.
        if (col.negative)
            warn = QStringLiteral("(error - negative values used)");
        else if (col.fractional)
            warn = QStringLiteral("(warning - source data not integers)");
        FillTemplateField(QStringLiteral("warn"), warn);
        FillTemplateField(QStringLiteral("n"), Whole(col.m));
        PoissonLimits l = PoissonExactLimits(col.values, col.m, choice.cu);
        // After a fault all three numbers are set to missing together, so no partly computed
        // result reaches the report.
        if (l.fault != 0) l.mean = l.lower = l.upper = MissingValue;
        FillTemplateField(QStringLiteral("mean"), FormatStatDefault(l.mean));
        FillTemplateField(QStringLiteral("pc"), sided + level);
        FillTemplateField(QStringLiteral("lower"), FormatStatDefault(l.lower));
        FillTemplateField(QStringLiteral("upper"), FormatStatDefault(l.upper));
    }
    // The loop opens a copy for each column, and this removes the block that remains once no
    // column is left.
    report::DropTemplateBlock();
}

// ---- Shapiro-Wilk test ---------------------------------------------------------------------

// The censored count for k >= 20 uncensored values; false when the user cancels.
bool AskCensoredCount(int32_t k, int32_t& censored) {
    // Reset first, so that small samples and a cancelled question both leave a count of 0.
    censored = 0;
    if (k < 20) return true;
    // The upper bound leaves at least four uncensored values beyond the censored count: with k =
    // 20 the user may enter 0 to 16.
    const QString prompt =
        QStringLiteral("Enter number of censored data (0 to ") + Whole(k - 4) + QStringLiteral(")");
    for (;;) {
        const QString answer =
            platform::dialogs::AskValue(prompt, QStringLiteral("0"), kShapiroWilkTitle);
        // Cancel comes back as a special answer text, so it is tested before the answer is read as
        // a number.
        if (platform::runtime::TextEquals(answer, platform::dialogs::kCancelAnswer)) return false;
        // Text that is no whole number leaves the count as it was.
        if (const std::optional<int32_t> v = platform::runtime::CLng(answer)) censored = *v;
        // Anything outside the range beeps and asks again. With k = 20, an entry of 17 is refused
        // and stays in the count until a valid number replaces it.
        if (censored >= 0 && censored <= k - 4) return true;
        QApplication::beep();
    }
}

// The fault is tested first because p has no meaning after a failed calculation. The limits are
// strict: 0.03 gives the first verdict on normality, 0.05 and 0.07 the second, and 0.1 the last.
QString ShapiroWilkVerdict(int32_t fault, double p) {
    if (fault != 0) return QStringLiteral("Error in calculation");
    if (p < 0.05) return QStringLiteral("Sample unlikely to be from a normal distribution");
    if (p < 0.1) return QStringLiteral("Test not quite significant but do NOT assume normality");
    return QStringLiteral("No evidence of non-normality");
}

// Takes the sample by reference and sorts its values in place, so their worksheet order is lost
// afterwards.
void FillShapiroWilk(ShapiroWilkSample& sample, int32_t censored) {
    const int32_t k = sample.k;
    // A missing sum of squares is a marker value and must not go through the square root. The
    // caller has ensured k is at least 3, so the divisor is at least 2. For example ss = 16 with k
    // = 5 gives sqrt(16 / 4) = 2.
    const double sd = sample.ss == MissingValue ? MissingValue : std::sqrt(sample.ss / (k - 1));
    // The test is built on ordered values. They sit at indexes 1 to k, so slot 0 stays out of the
    // sort.
    platform::sortlib::DxSortArray(sample.values, 1, k);
    double w = 0.0, pw = 0.0;
    int32_t fault = 0;
    // The first count is the full sample including censored values, the second only the uncensored
    // ones: 30 values with 5 censored are passed as 35 and 30.
    ComputeShapiroWilk(sample.values, k + censored, k, w, pw, fault);

    FillTemplateField(QStringLiteral("sample"), ColumnTitle(0));
    FillTemplateField(QStringLiteral("uncens"), Whole(k));
    FillTemplateField(QStringLiteral("cens"), Whole(censored));
    FillTemplateField(QStringLiteral("mean"), FormatStatDefault(sample.mean));
    FillTemplateField(QStringLiteral("sd"), FormatStatDefault(sd));
    FillTemplateField(QStringLiteral("sqm"), FormatStatDefault(sample.ss));
    // The block explains a fault; without one it goes. Emitting it after a fault keeps its
    // markers out of the report.
    if (fault == 0)
        report::DropTemplateBlock();
    else
        report::EmitTemplateBlock();
    FillTemplateField(QStringLiteral("w"), FormatStatDefault(w));
    FillTemplateField(QStringLiteral("sig"), numeric::FormatPValue(pw));
    FillTemplateField(QStringLiteral("result"), ShapiroWilkVerdict(fault, pw));
}

}  // namespace

void RunReferenceRange(int32_t helpContext) {
    // Both lambdas hold this by reference: afterSelection writes it and compute reads it, so they
    // may run only while this function is active.
    ReferenceRangeChoice choice;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("refrange.rtf");
    frame.helpContext = helpContext;
    frame.selection = ColumnSelection(2, 1, 1, QStringLiteral("Select DATA"));
    frame.busy = BusyPointer::BeforeTemplate;
    frame.afterSelection = [&choice] {
        // Counted over the valid values: missing cells inside the column do not count.
        if (CountValidValues(FirstColumn(), FirstColumnRows()) < kReferenceRangeMinValues) {
            // The pointer is restored before the message opens, so the user does not face a busy
            // cursor while it waits.
            shell::ClearBusyCursor();
            platform::dialogs::ShowCenteredMessage(QStringLiteral("Too few data for this method."),
                                                   kCheckMessageStyle, kReferenceRangeTitle);
            return false;
        }
        if (!AskReferenceRangeChoice(choice)) return false;
        // Only the success of the call matters here, as ComputeReferenceRange works out the
        // multiplier again. An entry of 100 becomes a coverage of 1.0, which leaves a tail of 0
        // with no finite multiplier, and is refused before a report is filled.
        double zr = 0.0;
        if (!ReferenceMultiplier(choice.coverage, zr)) {
            shell::ClearBusyCursor();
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

void RunPoissonConfidenceInterval(int32_t helpContext) {
    PoissonChoice choice;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("poisson.rtf");
    frame.helpContext = helpContext;
    frame.selection =
        GroupingSelection(2, 1, 200, QStringLiteral("Select data for POISSON ESTIMATES"),
                          QStringLiteral("POISSON ESTIMATES"));
    frame.busy = BusyPointer::AfterReportChoice;
    frame.afterSelection = [&choice] { return AskPoissonChoice(choice); };
    // Problems in a single column are shown in its own block and do not stop the run, so this
    // always reports success.
    frame.compute = [&choice] {
        FillPoissonIntervals(choice);
        return true;
    };
    RunAnalysisFrame(frame);
}

void RunShapiroWilkTest(int32_t helpContext) {
    // Filled in afterSelection and used again in compute, so the values that were checked are the
    // ones that get tested.
    ShapiroWilkSample sample;
    int32_t censored = 0;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("shapwilk.rtf");
    frame.helpContext = helpContext;
    frame.selection = ColumnSelection(2, 1, 1, QStringLiteral("Select UNCENSORED DATA"));
    frame.busy = BusyPointer::Never;
    frame.afterSelection = [&, helpContext] {
        sample = CollectShapiroWilkSample(FirstColumn(), FirstColumnRows());
        // The size check uses the collected sample's k, not the row count of the column. It also
        // protects the division by k - 1 in FillShapiroWilk.
        if (sample.k < 3 || sample.k > 5000) {
            shell::ClearBusyCursor();
            platform::dialogs::ShowCenteredMessage(
                QStringLiteral("Sample size must be between 3 and 5000."), kCheckMessageStyle,
                kShapiroWilkTitle, std::nullopt, helpContext);
            return false;
        }
        // Asked only after the size check, because the allowed range in the prompt depends on k.
        // Cancelling returns false and ends the routine.
        return AskCensoredCount(sample.k, censored);
    };
    frame.compute = [&] {
        FillShapiroWilk(sample, censored);
        return true;
    };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::describe
