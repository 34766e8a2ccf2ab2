// sample_size_report.cpp: the sample-size methods of the calculator.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/design/sample_size_report.h"

#include <QLabel>
#include <QLineEdit>

#include "analyses/design/formula_window.h"
#include "analyses/design/sample_size_computation.h"
#include "launch/standard_messages.h"
#include "platform/dialogs/message_box.h"
#include "platform/help/help_service.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/runtime/number_format.h"
#include "report/report_numbers.h"
#include "report/report_output.h"
#include "report/report_template.h"
#include "services/busy_state.h"

namespace korvane::analyses::design {

namespace {

namespace dlg = platform::dialogs;
using report::FillTemplateField;

// Runs nine sample-size designs for a formula window: each routine reads boxes and percentage
// lists into an input struct, calls the matching compute function and fills a template that must
// already be loaded. Fields and optional blocks are filled in the template's order, so the
// sequence of calls in each routine mirrors the template text. Success ends in Finish, which
// appends the fragment to the form's output box; a refused or failed run closes the report text
// without flushing it. The two t tests share one routine and the two independent-proportion
// designs another, told apart by a flag.
const QString kTooBig = QStringLiteral("(err: number too big)");
constexpr int32_t kExclamationHelp = dlg::kExclamation | dlg::kHelpButton;

// Computed sizes go through Plain, while the power and alpha levels go through Stat, so the two
// kinds of number can follow different formatting rules.
QString Plain(double x) { return platform::runtime::FormatGeneral(x); }
QString Stat(double x) { return report::FormatStatDefault(x); }

// The busy pointer is cleared before the box opens, so callers may show a message in the middle of
// a calculation. The box is owned by the form and carries the help context current at the time of
// the call.
void Show(FormulaWindow& form, const QString& prompt, int32_t style) {
    services::ClearBusyCursor();
    dlg::ShowCenteredMessage(prompt, style, form.windowTitle(), std::nullopt,
                             platform::help::CurrentHelpContext(), &form);
}

// The general refusal, for input where no single box can be named. Closing without a flush keeps
// the partly filled template out of the result box.
void Refuse() {
    launch::ShowInvalidInputError();
    report::CloseReportText();
}

// Translates a refusal's box number into the quoted caption the user sees: 10 and 11 are the first
// and second percentage lists, and other numbers index the value boxes directly. The label is used
// without a check, so the number must be one the form has. simplified() trims the caption and
// folds line breaks and runs of spaces into single spaces.
QString BoxName(const FormulaWindow& form, int32_t box) {
    const QLabel* label = box == kPowerList   ? form.PcLabel(0)
                          : box == kAlphaList ? form.PcLabel(1)
                                              : form.Label(box);
    return QLatin1Char('"') + label->text().simplified() + QLatin1Char('"');
}

// Each text completes the sentence "the box X ...", so it starts with a verb and has no full stop.
// SameAsOther and BothZero name two boxes and are worded by Refuse; they fall to the empty default
// here, as does None.
QString RuleText(SizeRule rule) {
    switch (rule) {
        case SizeRule::AboveZero:
            return QStringLiteral("must hold a number above 0");
        case SizeRule::ZeroOrMore:
            return QStringLiteral("must hold a number of 0 or more");
        case SizeRule::Fraction:
            return QStringLiteral("must hold a number above 0 and below 1");
        case SizeRule::Correlation:
            return QStringLiteral("must hold a number above -1 and below 1");
        case SizeRule::NullCorrelation:
            return QStringLiteral("must hold a number of 0 or more and below 1");
        case SizeRule::Percentage:
            return QStringLiteral("must hold a percentage from 0 to 100");
        case SizeRule::Level:
            return QStringLiteral("must hold a percentage above 0 and below 100");
        case SizeRule::ControlsPerCase:
            return QStringLiteral("must hold a number from 1 to 1000");
        case SizeRule::RatioOtherThanOne:
            return QStringLiteral("must hold a ratio other than 1");
        case SizeRule::ExposureCorrelation:
            return QStringLiteral(
                "must hold a correlation that the probability of exposure and the odds ratio "
                "allow");
        case SizeRule::NonZero:
            return QStringLiteral("must hold a number other than 0");
        case SizeRule::RateBelowOne:
            return QStringLiteral(
                "must hold a relative risk that keeps the experimental rate below 1");
        default:
            return {};
    }
}

// Input a design cannot take is refused naming the box and what it must hold; input refused
// as a whole keeps the general message.
void Refuse(FormulaWindow& form, const SizeRefusal& why) {
    // A refusal left at its defaults, box -1 and rule None, lands here and gets the general
    // message. The call picks the overload without arguments, so it does not recurse.
    if (why.rule == SizeRule::None || why.box < 0) return Refuse();
    const QString box = BoxName(form, why.box);
    QString text;
    // The two-box rules need sentences of their own. SameAsOther names the other box first,
    // BothZero names it second. The arguments are passed in one arg() call, which substitutes them
    // together, so a percent sign followed by a digit in a caption is not taken for a placeholder.
    if (why.rule == SizeRule::SameAsOther)
        text = QStringLiteral("Error: the boxes %1 and %2 both give %3: they must differ.")
                   .arg(BoxName(form, why.other), box, Plain(why.value));
    else if (why.rule == SizeRule::BothZero)
        text = QStringLiteral("Error: the boxes %1 and %2 are both 0: one of them must be above 0.")
                   .arg(box, BoxName(form, why.other));
    else
        text = QStringLiteral("Error: the box %1 %2.").arg(box, RuleText(why.rule));
    Show(form, text, kExclamationHelp);
    report::CloseReportText();
}

// The text must be closed before it is flushed to the form's output box. Routines call this only
// once every field and block has been dealt with.
void Finish(FormulaWindow& form) {
    report::CloseReportText();
    report::FlushReportText(form.Out());
}

// The replacement levels go back into their lists.
void ShowLevels(FormulaWindow& form, const PowerAlpha& l) {
    // The lists show percentages while the levels are fractions, so 0.8 goes back as 80 and 0.05
    // as 5. These texts must be kept equal to the replacements DefaultPowerAlpha makes.
    if (l.powerReplaced) form.SetListText(0, QStringLiteral("80"));
    if (l.alphaReplaced) form.SetListText(1, QStringLiteral("5"));
}

// The report states the levels after any replacement, and as fractions: an alpha of 5 % is passed
// on as 0.05.
void FillLevels(const PowerAlpha& l) {
    FillTemplateField(QStringLiteral("alpha"), Stat(l.alpha));
    FillTemplateField(QStringLiteral("power"), Stat(l.power));
}

// The note, or its block dropped; a failed count has no power range to state.
void PowerNote(const PowerRangeNote& note, double cases, bool finite, bool nested) {
    // Dropping one block is enough in both layouts, since with nested set the outer block takes
    // the inner one with it.
    if (!note.written || !finite) {
        report::DropTemplateBlock();
        return;
    }
    // A nested note sits inside an outer block, which has to be opened first; WritePowerRangeNote
    // then opens the inner one itself.
    if (nested) report::EmitTemplateBlock();
    WritePowerRangeNote(note.noLess, note.noGreater, cases);
}

void CalculateSizeT(FormulaWindow& form, bool unpaired) {
    TTestSizeInput in;
    in.unpaired = unpaired;
    in.difference = form.Number(0);
    in.sd = form.Number(1);
    // Only the unpaired form has its third box read; the paired design passes a neutral ratio of
    // 1.
    in.ratio = unpaired ? form.Number(2) : 1;
    in.power = form.Percent(0);
    in.alpha = form.Percent(1);
    const TTestSizeResult r = ComputeTTestSize(in);
    ShowLevels(form, r.levels);
    // The corrected ratio is shown before the fault check, so the form displays it even if another
    // box is then refused.
    if (unpaired && r.ratioReplaced) form.SetBoxText(2, QStringLiteral("1"));
    // Invalid input is tested first because it alone carries a box to name; the other faults get
    // the general calculation error.
    if (r.fault == kSizeInvalidInput) return Refuse(form, r.refusal);
    if (r.fault != 0) {
        // A size the search did not find is no size to report.
        report::CloseReportText();
        launch::ShowCalculationError();
        return;
    }
    FillTemplateField(QStringLiteral("tt"), unpaired ? QStringLiteral("an unpaired two sample")
                                                     : QStringLiteral("a paired or single sample"));
    FillLevels(r.levels);
    FillTemplateField(QStringLiteral("mean"), unpaired ? QStringLiteral("between means")
                                                       : QStringLiteral("of mean from zero"));
    FillTemplateField(QStringLiteral("delta"), Stat(in.difference));
    FillTemplateField(QStringLiteral("sd"), Stat(in.sd));
    // Blocks are taken by position, so both branches must consume the same number of them: one
    // here and two after the size. Skipping a drop would shift every later block.
    if (unpaired) {
        report::EmitTemplateBlock();
        FillTemplateField(QStringLiteral("con_per"), Plain(r.ratio));
    } else {
        report::DropTemplateBlock();
    }
    FillTemplateField(QStringLiteral("size"), Plain(r.size));
    // Two alternative blocks follow the size, the paired wording first and the unpaired second;
    // one is kept and the other dropped.
    if (unpaired) {
        report::DropTemplateBlock();
        report::EmitTemplateBlock();
        FillTemplateField(QStringLiteral("con_tot"), Plain(r.controls));
    } else {
        report::EmitTemplateBlock();
        report::DropTemplateBlock();
    }
    FillTemplateField(QStringLiteral("df"), Plain(r.df));
    PowerNote(r.note, r.size, true, false);
    Finish(form);
    services::ClearBusyCursor();
    // The warning comes after Finish, so the lower value it speaks of is already in the result
    // box.
    if (!r.displayable)
        Show(form,
             QStringLiteral("Estimate of sample size is greater than Korvane can display: a very "
                            "large but lower value is given"),
             kExclamationHelp);
}

void CalculateSizeIndependent(FormulaWindow& form, bool caseControl) {
    IndependentProportionsInput in;
    in.caseControl = caseControl;
    in.power = form.Percent(0);
    in.alpha = form.Percent(1);
    in.p0 = form.Number(0);
    in.second = form.Number(1);
    in.secondIsRatio = form.SecondOption();
    in.m = form.Number(2);
    const IndependentProportionsResult r = ComputeIndependentProportionsSize(in);
    ShowLevels(form, r.levels);
    if (r.fault != 0) return Refuse(form, r.refusal);
    // Both rates come from the result, not the boxes, because the second box may hold a ratio,
    // from which the compute step derives p1.
    FillTemplateField(QStringLiteral("pc"), Stat(r.p0));
    FillTemplateField(QStringLiteral("ps"), Stat(r.p1));
    FillTemplateField(QStringLiteral("cpc"), Plain(r.m));
    FillLevels(r.levels);
    const double counts[] = {r.cases, r.controls, r.correctedCases, r.correctedControls};
    // The field names repeat, so order alone separates the pairs: the first case and controls take
    // the uncorrected counts, the second the continuity-corrected ones.
    const char* names[] = {"case", "controls", "case", "controls"};
    for (int i = 0; i < 4; ++i)
        FillTemplateField(QString::fromLatin1(names[i]), r.sizeFinite ? Plain(counts[i]) : kTooBig);
    // The note quotes the uncorrected number of cases.
    PowerNote(r.note, r.cases, r.sizeFinite, true);
    Finish(form);
}

}  // namespace

void WritePowerRangeNote(double noLess, double noGreater, double cases) {
    report::EmitTemplateBlock();
    FillTemplateField(QStringLiteral("cases"), Plain(cases));
    // The two limits are formatted in one call that returns both texts.
    const auto [lower, upper] = report::FormatStatLimitsDefault(noLess, noGreater);
    FillTemplateField(QStringLiteral("no_less"), lower);
    FillTemplateField(QStringLiteral("no_greater"), upper);
}

void CalculateSizePairedT(FormulaWindow& form) { CalculateSizeT(form, false); }
void CalculateSizeUnpairedT(FormulaWindow& form) { CalculateSizeT(form, true); }
void CalculateSizeIndependentCaseControl(FormulaWindow& form) {
    CalculateSizeIndependent(form, true);
}
void CalculateSizeIndependentCohort(FormulaWindow& form) { CalculateSizeIndependent(form, false); }

void CalculateSizeMatchedCaseControl(FormulaWindow& form) {
    MatchedCaseControlInput in;
    in.power = form.Percent(0);
    in.alpha = form.Percent(1);
    in.phi = form.Number(0);
    in.p0 = form.Number(1);
    in.psi = form.Number(2);
    in.M = form.Number(3);
    const MatchedCaseControlResult r = ComputeMatchedCaseControlSize(in);
    ShowLevels(form, r.levels);
    FillTemplateField(QStringLiteral("corr"), Stat(in.phi));
    FillTemplateField(QStringLiteral("pc"), Stat(in.p0));
    FillTemplateField(QStringLiteral("odds"), Stat(in.psi));
    FillTemplateField(QStringLiteral("cpc"), Stat(in.M));
    FillLevels(r.levels);
    if (r.lowPower)
        report::EmitTemplateBlock();
    else
        report::DropTemplateBlock();
    // By now fields and a block have been filled, but Refuse never flushes, so none of it reaches
    // the result box.
    if (r.fault != 0) return Refuse(form, r.refusal);
    // A successful run discards this block to bring the template to the size field; without the
    // drop, the choice on M below would act on the wrong block.
    report::DropTemplateBlock();
    FillTemplateField(QStringLiteral("size"), Plain(r.size));
    // With M = 1 there is no extra matching to describe, so the block goes; with M = 4 it reports
    // 4 controls and the reduction.
    if (in.M > 1) {
        report::EmitTemplateBlock();
        FillTemplateField(QStringLiteral("controls"), Plain(in.M));
        FillTemplateField(QStringLiteral("reduction"), Plain(r.reduction));
    } else {
        report::DropTemplateBlock();
    }
    PowerNote(r.note, r.size, true, false);
    Finish(form);
}

void CalculateSizePairedCohort(FormulaWindow& form) {
    PairedCohortInput in;
    in.power = form.Percent(0);
    in.alpha = form.Percent(1);
    in.p0 = form.Number(0);
    in.second = form.Number(1);
    in.secondIsRatio = form.SecondOption();
    in.r = form.Number(2);
    const PairedCohortResult r = ComputePairedCohortSize(in);
    ShowLevels(form, r.levels);
    if (r.fault == kSizeInvalidInput) return Refuse(form, r.refusal);
    FillTemplateField(QStringLiteral("pc"), Stat(r.p0));
    FillTemplateField(QStringLiteral("ps"), Stat(r.p1));
    FillTemplateField(QStringLiteral("r"), Stat(in.r));
    FillLevels(r.levels);
    // This fault has no box refusal but a message of its own, and it returns before Finish, so
    // nothing is appended.
    if (r.fault == kSizeCorrelationTooHigh) {
        Show(form, QStringLiteral("Calculation not possible, try a smaller value for correlation."),
             kExclamationHelp);
        report::CloseReportText();
        return;
    }
    FillTemplateField(QStringLiteral("size"), r.sizeFinite ? Plain(r.size) : kTooBig);
    PowerNote(r.note, r.size, r.sizeFinite, false);
    Finish(form);
}

void CalculateSizePopulationSurvey(FormulaWindow& form) {
    SurveyInput in;
    in.population = form.Number(0);
    in.ratePercent = form.Number(1);
    in.deviationPercent = form.Number(2);
    // The first percentage list holds the confidence level here, not a power.
    in.confidence = form.Percent(0);
    const SurveyResult r = ComputeSurveySize(in);
    if (r.fault != 0) return Refuse(form, r.refusal);
    FillTemplateField(QStringLiteral("estimate"), Stat(in.population));
    FillTemplateField(QStringLiteral("rate"), Stat(in.ratePercent));
    FillTemplateField(QStringLiteral("deviation"), Stat(in.deviationPercent));
    // Uses the result's confidence, which may be the default, and turns the fraction back into a
    // percentage: 0.95 is shown as 95.
    FillTemplateField(QStringLiteral("level"), Stat(100 * r.confidence));
    FillTemplateField(QStringLiteral("size"), Plain(r.size));
    Finish(form);
}

void CalculateSizeSurvivalTimes(FormulaWindow& form) {
    SurvivalInput in;
    in.power = form.Percent(0);
    in.alpha = form.Percent(1);
    in.controlMedian = form.Number(0);
    in.second = form.Number(1);
    in.secondIsHazardRatio = form.SecondOption();
    in.accrual = form.Number(2);
    in.followUp = form.Number(3);
    in.m = form.Number(4);
    const SurvivalResult r = ComputeSurvivalSize(in);
    if (r.fault != 0) return Refuse(form, r.refusal);
    // Replacements are written back only once the input is accepted, unlike the levels in the
    // other designs.
    if (r.accrualReplaced) form.SetBoxText(2, Plain(r.accrual));
    if (r.mReplaced) form.SetBoxText(4, QStringLiteral("1"));
    FillTemplateField(QStringLiteral("ct"), Stat(in.controlMedian));
    // The field hr takes the ratio of medians and hzr the ratio of hazards. Under exponential
    // survival they are inverses: medians of 20 (experimental) and 10 (control) give 2 and 0.5.
    FillTemplateField(QStringLiteral("hr"), Stat(r.medianRatio));
    FillTemplateField(QStringLiteral("hzr"), Stat(r.hazardRatio));
    FillTemplateField(QStringLiteral("at"), Stat(r.accrual));
    FillTemplateField(QStringLiteral("fut"), Stat(in.followUp));
    // SurvivalResult carries no levels, so the fractions read from the form are reported directly.
    FillTemplateField(QStringLiteral("alpha"), Stat(in.alpha));
    FillTemplateField(QStringLiteral("power"), Stat(in.power));
    FillTemplateField(QStringLiteral("size"), r.sizeFinite ? Plain(r.size) : kTooBig);
    FillTemplateField(QStringLiteral("controls"), r.sizeFinite ? Plain(r.controls) : kTooBig);
    PowerNote(r.note, r.size, r.sizeFinite, true);
    Finish(form);
}

void CalculateSizeCorrelation(FormulaWindow& form) {
    services::SetBusyCursor();
    CorrelationInput in;
    in.power = form.Percent(0);
    in.alpha = form.Percent(1);
    in.r0 = form.Number(0);
    in.r1 = form.Number(1);
    const CorrelationResult r = ComputeCorrelationSize(in);
    ShowLevels(form, r.levels);
    // Cleared before the fault checks, so that neither error message appears under a busy pointer.
    services::ClearBusyCursor();
    if (r.fault == kSizeInvalidInput) return Refuse(form, r.refusal);
    if (r.fault != 0) {
        report::CloseReportText();
        launch::ShowCalculationError();
        return;
    }
    FillLevels(r.levels);
    FillTemplateField(QStringLiteral("r0"), Stat(in.r0));
    FillTemplateField(QStringLiteral("r1"), Stat(in.r1));
    FillTemplateField(QStringLiteral("size"), Plain(r.size));
    Finish(form);
    services::ClearBusyCursor();
}

}  // namespace korvane::analyses::design
