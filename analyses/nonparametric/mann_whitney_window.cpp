// mann_whitney_window.cpp: the Mann-Whitney test's front end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/nonparametric/mann_whitney_window.h"

#include "analyses/frame/analysis_frame.h"
#include "analyses/nonparametric/rank_interval_computation.h"
#include "analyses/nonparametric/rank_test_computation.h"
#include "analyses/nonparametric/sample_data_window.h"
#include "launch/confidence_options.h"
#include "numeric/p_value_text.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "services/busy_state.h"

namespace korvane::analyses::nonparametric {

namespace {

using report::FillTemplateField;
using report::FormatStatDefault;

// Reports a two-sample rank test with an interval for the shift between the samples. The
// confidence level is asked for before the data are selected, and a local variable captured by
// reference carries it to the compute callback. Fields are filled in stages: a test fault leaves
// just the sample descriptions, and small samples stop after the P values. Otherwise the critical
// count found for the level decides which ordered differences become the limits.
void FillMannWhitneyReport(double confidence) {
    const std::vector<double> x = ColumnValues(0), y = ColumnValues(1);
    const MannWhitneyTest t = ComputeMannWhitneyTest(x, y);
    FillTemplateField(QStringLiteral("sample_1"), ColumnTitle(0));
    FillTemplateField(QStringLiteral("obs_1"), QString::number(t.n1));
    FillTemplateField(QStringLiteral("median_1"), FormatStatDefault(t.median1));
    FillTemplateField(QStringLiteral("ranksum"), FormatStatDefault(t.R1));
    FillTemplateField(QStringLiteral("sample_2"), ColumnTitle(1));
    FillTemplateField(QStringLiteral("obs_2"), QString::number(t.n2));
    FillTemplateField(QStringLiteral("median_2"), FormatStatDefault(t.median2));
    if (t.fault != 0) return;
    FillTemplateField(QStringLiteral("u"), FormatStatDefault(t.U));
    FillTemplateField(QStringLiteral("u_prime"), FormatStatDefault(t.Uprime));
    const QString ties = t.T > 0 ? QStringLiteral(" (adjusted for ties)") : QString();
    FillTemplateField(
        QStringLiteral("stats"),
        t.exact ? QStringLiteral("Exact probability") + ties + u':'
                : QStringLiteral("Normalised statistic = ") + FormatStatDefault(t.z) + ties);
    FillTemplateField(QStringLiteral("p_l"), numeric::FormatPValue(t.PL));
    FillTemplateField(QStringLiteral("p_u"), numeric::FormatPValue(t.PU));
    FillTemplateField(QStringLiteral("p_2"), numeric::FormatPValue(t.P2));
    // No interval is worked out when either sample has fewer than four values. The two template
    // calls run in the opposite order on the full path below, so their order matters.
    if (t.n1 < 4 || t.n2 < 4) {
        report::EmitTemplateBlock();
        report::DropTemplateBlock();
        return;
    }
    report::DropTemplateBlock();
    report::EmitTemplateBlock();
    const MannWhitneyCount c = FindMannWhitneyCriticalCount(t.n2, t.n1, confidence);
    // achievedTail is the probability in one tail, so 0.02 is reported as (1 - 0.04) * 100 = 96,
    // which can differ from the level asked for.
    FillTemplateField(QStringLiteral("pc"), report::FormatStat((1 - 2 * c.achievedTail) * 100, 1));
    FillTemplateField(
        QStringLiteral("k"),
        QString::number(c.K) + (c.approximate ? QStringLiteral(" (approx) ") : QString()));
    services::ShowProgress(QStringLiteral("Calculating Confidence Interval"));
    services::ClearBusyCursor();
    // The search runs over every difference x - y. Samples of 5 and 6 give 30 of them: the
    // estimate is the mean of the 15th and 16th, and K = 4 takes the 4th and 27th as limits.
    const ShiftInterval s = EstimateMannWhitneyInterval(x, y, c.K, ShellProgress());
    if (!s.cancelled) services::ShowProgress(QString());
    const QString star = QStringLiteral("*");
    // Cancelling the search does not void the report: the test results stay and the three interval
    // fields show stars.
    const report::IntervalTexts shift =
        s.cancelled ? report::IntervalTexts{star, star, star}
                    : report::FormatStatIntervalDefault(s.estimate, s.lower, s.upper);
    FillTemplateField(QStringLiteral("median"), shift.estimate);
    FillTemplateField(QStringLiteral("from"), shift.lower);
    FillTemplateField(QStringLiteral("to"), shift.upper);
}

}  // namespace

void RunMannWhitney(int32_t helpContext) {
    double confidence = 0;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("mannwhit.rtf");
    frame.helpContext = helpContext;
    frame.beforeSelection = [&] {
        // No answer becomes 0, which the return below turns into false, so a level of zero never
        // counts as a choice.
        confidence = launch::AskConfidenceLevel().value_or(0);
        return confidence > 0;
    };
    frame.selection = GroupingSelection(2, 2, 2, QStringLiteral("Select DATA"));
    frame.compute = [&] {
        FillMannWhitneyReport(confidence);
        return true;
    };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::nonparametric
