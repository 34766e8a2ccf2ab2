// column_tools_window.cpp: the one-column tools as entries of the common road.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/tools/column_tools_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <cmath>

#include "launch/option_form.h"
#include "numeric/axis_scaling.h"
#include "numeric/expression_evaluator.h"
#include "platform/dialogs/input_box.h"
#include "platform/runtime/input_parsing.h"
#include "worksheet/selection_step.h"
#include "worksheet/tools/column_transform_computation.h"
#include "worksheet/tools/rank_scores_computation.h"
#include "worksheet/tools/tool_road.h"

namespace korvane::worksheet::tools {

namespace {

// Shows the options dialog without its two lists; the chosen option button's index, or -1
// on Cancel.
int AskOption(const QString& items, const QString& caption, int buttons) {
    // The form is shared, so its two labels are blanked before each use; text set for an earlier
    // dialog would otherwise still stand above the options.
    launch::OptForm& form = launch::TheOptForm();
    form.Label(0)->setText(QString());
    form.Label(1)->setText(QString());
    if (!launch::RunOptionsDialog(items, caption)) return -1;
    // Only the first buttons - 1 options are tested, and the last is returned by default. The
    // count passed in must therefore equal the number of options in items: with 3, buttons 0 and 1
    // are looked at and anything else gives 2.
    for (int i = 0; i < buttons - 1; ++i)
        if (form.Opt(i)->isChecked()) return i;
    return buttons - 1;
}

// The divisor d of p = |x| / d: the largest count, or 1 for proportions.
bool AskProportionDivisor(ToolRun& run, const QString& caption) {
    // For counts the largest |x| becomes d, so 2, 5, 10 give p = 0.2, 0.5, 1. That top value lies
    // outside the open range 0 to 1 that logit and probit need and comes out missing, while the
    // angular transformation maps it to 90. A column of zeros gives d = 0, which Proportion turns
    // into p = 0.
    const int option = AskOption(QStringLiteral("^Descrete data|^Proportions"), caption, 2);
    if (option < 0) return false;
    run.constant = option == 0 ? LargestMagnitude(run.source.values) : 1;
    return true;
}

// The vector is taken by value and moved on, so a freshly computed column is not copied; a named
// one such as link.values is copied and stays usable by the caller.
ResultColumn Result(const QString& title, std::vector<double> values) {
    return ResultColumn{title, std::move(values)};
}

const ColumnTool& TransformTool() {
    // Built once, on the first call. The lambdas capture nothing: whatever passes from the
    // question to the computation travels in ToolRun, here as run.mode and run.constant.
    static const ColumnTool tool{
        QStringLiteral("Select data for transformation"),
        {},
        [](ToolRun& run) {
            // Cancelling means two things here. For the logarithms the prompt then gives a
            // constant of 0 and the run goes on, with values at or below 0 becoming missing; for
            // logit, probit and angular it returns false. The running sum has nothing to ask and
            // leaves run.constant alone.
            switch (TransformMode(run.mode)) {
                case TransformMode::NaturalLog:
                    run.constant = AskTransformConstant(run.source.values, QStringLiteral("ln"));
                    return true;
                case TransformMode::Log10:
                    run.constant = AskTransformConstant(run.source.values, QStringLiteral("log"));
                    return true;
                case TransformMode::Logit:
                    return AskProportionDivisor(run, QStringLiteral("Logit transformation"));
                case TransformMode::Probit:
                    return AskProportionDivisor(run, QStringLiteral("Probit transformation"));
                case TransformMode::Angular:
                    return AskProportionDivisor(run, QStringLiteral("Angular transformation"));
                case TransformMode::Cumulative:
                    return true;
            }
            return false;
        },
        [](ToolRun& run) {
            // Indexed directly by run.mode, so the order must follow TransformMode and a new mode
            // needs a prefix here as well as a wider range check in RunTransformColumns.
            static const char* const kPrefixes[] = {
                "Log(natural): ", "Log(base 10): ", "Logit: ", "Probit: ", "Angle: ", "Cumulate: "};
            const auto mode = TransformMode(run.mode);
            const bool logarithm =
                mode == TransformMode::NaturalLog || mode == TransformMode::Log10;
            // run.constant holds the shift c for the two logarithms and the divisor d for the
            // proportion modes. It is split here so that the role not in use gets its neutral
            // value, 0 or 1; the running sum reads neither.
            const double shift = logarithm ? run.constant : 0;
            const double divisor = logarithm ? 1 : run.constant;
            QString title = QString::fromLatin1(kPrefixes[run.mode]);
            // A shift of 4 on a column X gives "Log(natural): 4 + X"; with no shift the title is
            // "Log(natural): X".
            if (logarithm && shift != 0) title += GeneralNumber(shift) + QStringLiteral(" + ");
            run.results = {Result(title + run.source.title,
                                  TransformColumn(mode, run.source.values, shift, divisor))};
        }};
    return tool;
}

const ColumnTool& LadderTool() {
    static const ColumnTool tool{
        QStringLiteral("Select data for ladder of powers transforations"),
        {},
        [](ToolRun& run) {
            // Cancelling gives 0 rather than ending the run, so the rungs are then computed on the
            // raw values and those outside a rung's domain become missing.
            run.constant = AskTransformConstant(run.source.values, QStringLiteral("fn"));
            return true;
        },
        [](ToolRun& run) {
            // The order is that of the rungs from LadderOfPowers. Entry 3 is a blank placeholder
            // for the logarithm, whose title is put together separately below.
            static const char* const kPowers[] = {"^-2", "^-1", "^-0.5", "", "^0.5", "^2"};
            const QString base = run.constant == 0 ? run.source.title
                                                   : run.source.title + QStringLiteral(" + ") +
                                                         GeneralNumber(run.constant);
            const std::vector<std::vector<double>> rungs =
                LadderOfPowers(run.source.values, run.constant);
            // The rungs are appended one by one, so the list must start empty.
            run.results.clear();
            for (size_t k = 0; k < rungs.size(); ++k) {
                QString title;
                // With X and a shift of 2 the titles run "(X + 2)^-2" ... "ln(X + 2)" ... "(X +
                // 2)^2". Without a shift the brackets are dropped, as in "X^-2", but the logarithm
                // keeps its own.
                if (k == 3)
                    title = QStringLiteral("ln(") + base + u')';
                else if (run.constant == 0)
                    title = base + QString::fromLatin1(kPowers[k]);
                else
                    title = u'(' + base + u')' + QString::fromLatin1(kPowers[k]);
                run.results.push_back(Result(title, rungs[k]));
            }
        }};
    return tool;
}

const ColumnTool& RankTool() {
    static const ColumnTool tool{
        QStringLiteral("Select data for RANKING"),
        {},
        [](ToolRun& run) {
            // The button index is cast straight to TieCorrection in the computation, so the order
            // of these items must stay that of the enumeration. Cancel gives -1, which the return
            // below turns into false.
            run.choice =
                AskOption(QStringLiteral("^None|^Sum t^3 - t / 12|^Sum t * (t-1) / 2|"
                                         "^Sum t * (t-1) * (2*t+5)|^Sum t * (t-1) * (t-2)"),
                          QStringLiteral("Select tie correction"), 5);
            return run.choice >= 0;
        },
        [](ToolRun& run) {
            const RankedColumn ranks = RankColumn(run.source.values, TieCorrection(run.choice));
            QString title = QStringLiteral("Rank: ") + run.source.title;
            // Choice 0 is "None", so the tie sum goes into the title only from 1 upwards.
            if (run.choice >= 1)
                title += QStringLiteral(" [tie correction = ") + GeneralNumber(ranks.tieSum) + u']';
            run.results = {Result(title, ranks.values)};
        }};
    return tool;
}

const ColumnTool& NormalScoreTool() {
    static const ColumnTool tool{
        QStringLiteral("Select data for NORMAL SCORES"),
        [](ToolRun& run) {
            // This question does not read run.source, so it depends only on the method list. The
            // order of the items must match ScoreMethod, to which the index is cast.
            run.choice = AskOption(QStringLiteral("^van der Waerden|^Blom|^expected normal order"),
                                   QStringLiteral("Select score method"), 3);
            return run.choice >= 0;
        },
        {},
        [](ToolRun& run) {
            static const char* const kTags[] = {"vdW", "Blom", "EO"};
            const ScoredColumn scores =
                NormalScoreColumn(run.source.values, ScoreMethod(run.choice));
            // The tag follows the method reported back in scores, not run.choice, so the title
            // names what the computation says it used.
            run.results = {Result(QStringLiteral("Nml Score (") +
                                      QString::fromLatin1(kTags[int(scores.method)]) +
                                      QStringLiteral("): ") + run.source.title,
                                  scores.values)};
        }};
    return tool;
}

const ColumnTool& StandardiseTool() {
    static const ColumnTool tool{
        QStringLiteral("Select data for STANDARDIZATION"),
        [](ToolRun& run) {
            run.choice = AskOption(QStringLiteral("^subtract mean and divide by SD|"
                                                  "^divide by SD only|^subtract mean only"),
                                   QStringLiteral("Select standardization method"), 3);
            return run.choice >= 0;
        },
        {},
        [](ToolRun& run) {
            static const char* const kNames[] = {"(x-mean)/SD", "x/SD", "x-mean"};
            // Buttons count from 0 but StandardiseMethod starts at 1, hence the + 1: the second
            // button, index 1, is ScaleOnly = 2. kNames is indexed by the button itself, without
            // the + 1.
            run.results = {Result(
                QStringLiteral("Std (") + QString::fromLatin1(kNames[run.choice]) +
                    QStringLiteral("): ") + run.source.title,
                StandardiseColumn(StandardiseMethod(run.choice + 1), run.source.values).values)};
        }};
    return tool;
}

const ColumnTool& SortTool() {
    static const ColumnTool tool{
        QStringLiteral("Select data for SORTING"),
        {},
        [](ToolRun& run) {
            launch::OptForm& form = launch::TheOptForm();
            form.Label(0)->setText(QString());
            form.Label(1)->setText(QString());
            // The tick box belongs to the shared form, so it is cleared first; a tick left from an
            // earlier sort would otherwise ask for a link again.
            form.Chk(2)->setChecked(false);
            if (!launch::RunOptionsDialog(
                    QStringLiteral("^Sort ascending|^Sort descending|Link to other variable"),
                    QStringLiteral("Select sorting order")))
                return false;
            run.choice = form.Opt(0)->isChecked() ? 0 : 1;
            // An empty list is how the computation knows there is no link, so anything left in it
            // must go before the question is put.
            run.results.clear();
            if (form.Chk(2)->isChecked()) {
                CollapseSelectionToActiveCell();
                FetchedColumn link;
                // A link is accepted only when it has as many rows as the source, since the two
                // are paired row by row. If the fetch fails or the lengths differ, the sort still
                // runs, on the column's own values.
                if (FetchEqualColumn(QStringLiteral("Select data to LINK (Cancel for none)"),
                                     run.source.rows(), link) &&
                    link.rows() == run.source.rows()) {
                    // The link's values ride in a spare result until the computation.
                    run.results.push_back(Result(link.title, link.values));
                    run.firstRow = link.firstRow;
                }
            }
            return true;
        },
        [](ToolRun& run) {
            QString title = QStringLiteral("Sort: ") + run.source.title;
            std::vector<double> link;
            // A result present at this point is the link column, not output. Its title and values
            // are read out before run.results is replaced below. Sorting A by B gives the title
            // "Sort: A (on order of B)".
            if (!run.results.empty()) {
                title += QStringLiteral(" (on order of ") + run.results[0].title + u')';
                link = run.results[0].values;
            }
            run.results = {Result(title, SortedColumn(run.source.values, link, run.choice == 1))};
        }};
    return tool;
}

}  // namespace

QString TransformConstantTitle(const QString& functionName) {
    return QStringLiteral("Transformation where %1(x + c) needs x + c > 0").arg(functionName);
}

double AskTransformConstant(const std::vector<double>& values, const QString& functionName) {
    double minimum = 0, maximum = 0;
    // Returns 0 without a prompt when every valid value is above 0 or the column has none. The
    // range test keeps the starting extremes of an empty column away from the axis scaling.
    if (!NeedsTransformShift(values, minimum, maximum) || minimum > maximum) return 0;
    double low = minimum, high = maximum, start = 0, step = 0;
    numeric::AutoScaleAxis(low, high, 20, start, step);
    // The proposal is the size of the scaled axis start. With a minimum of -3 and a start of -4 it
    // is 4, and the smallest x + c is 1. If the start is -5 for a minimum of -5, the sum would be
    // 0, so the correction below makes it 5 plus the step.
    double proposed = std::fabs(start);
    // The default must lift the smallest value above 0, not onto it.
    if (proposed + minimum <= 0) proposed = -minimum + (step > 0 ? step : 1);
    const QString prompt =
        QStringLiteral("Enter constant c to make all x+c > 0 for ") + functionName +
        QStringLiteral(" (x+c), or press cancel to skip impossible ") + functionName +
        QStringLiteral("(x) values.\r\n\r\n") + QStringLiteral("Minimum x in data selected is ") +
        GeneralNumber(minimum) + QStringLiteral(".\r\nText that is not a number gives ") +
        GeneralNumber(proposed) + u'.';
    // The title names what the constant is for: the function of x + c needs x + c above 0.
    const QString answer = platform::dialogs::AskValue(prompt, GeneralNumber(proposed),
                                                       TransformConstantTitle(functionName));
    if (answer.compare(QStringLiteral("~~Cancel"), Qt::CaseInsensitive) == 0) return 0;
    const double typed = platform::runtime::ParseDoubleOrMissing(answer);
    // Text that is no number falls back to the proposal, and a minus sign is dropped, so -4 counts
    // as 4. The number is not compared with the minimum: one that is too small leaves the lowest
    // rows at or below 0, and their logarithms come out missing.
    return typed == MissingValue ? proposed : std::fabs(typed);
}

void RunTransformColumns(int16_t mode) {
    // The mode indexes the title prefixes and is cast to TransformMode, so a number outside 0 to 5
    // is turned away before the tool starts.
    if (mode < 0 || mode > 5) return;
    RunColumnTool(TransformTool(), mode);
}
void RunLadderOfPowers() { RunColumnTool(LadderTool()); }
void RunRankColumns() { RunColumnTool(RankTool()); }
void RunNormalScores() { RunColumnTool(NormalScoreTool()); }
void RunStandardizeColumns() { RunColumnTool(StandardiseTool()); }
void RunSortColumns() { RunColumnTool(SortTool()); }

}  // namespace korvane::worksheet::tools
