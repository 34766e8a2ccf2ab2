// signed_rank_window.cpp: the signed ranks test's front end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/nonparametric/signed_rank_window.h"

#include <algorithm>

#include "analyses/frame/analysis_frame.h"
#include "analyses/nonparametric/rank_interval_computation.h"
#include "analyses/nonparametric/rank_test_computation.h"
#include "analyses/nonparametric/sample_data_window.h"
#include "launch/confidence_options.h"
#include "numeric/p_value_text.h"
#include "platform/dialogs/message_box.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "services/busy_state.h"
#include "worksheet/grouped_selection.h"
#include "worksheet/selection_checks.h"

namespace korvane::analyses::nonparametric {

namespace {

using report::FillTemplateField;
using report::FormatStatDefault;

// Runs the Wilcoxon signed ranks test from the confidence question to the filled report. One run
// object, captured by reference in the frame's callbacks, carries the confidence level, the paired
// values and the test result from step to step. The report step relies on the earlier ones: the
// level must be set and the test must have ended without a fault. The confidence interval is
// worked out only while the report is being filled, since it can be slow and can be cancelled.
struct SignedRankRun {
    double confidence = 0;
    std::vector<double> x, y;
    SignedRankTest test;
};

// A single column is taken as ready-made differences: zeros of the same length stand in for the
// second sample, so x - y gives the column back and the later steps need no special case.
void Pairs(SignedRankRun& run) {
    if (SelectedColumns() >= 2) {
        CompletePairs(run.x, run.y);
    } else {
        run.x = ColumnValues(0);
        run.y.assign(run.x.size(), 0.0);
    }
}

void FillSignedRankReport(const SignedRankRun& run) {
    const SignedRankTest& t = run.test;
    FillTemplateField(QStringLiteral("sample_1"), ColumnTitle(0));
    FillTemplateField(QStringLiteral("sample_2"), SelectedColumns() >= 2
                                                      ? ColumnTitle(1)
                                                      : QStringLiteral("(N/A * differences used)"));
    FillTemplateField(QStringLiteral("non_0"), QString::number(t.nz));
    // The two statistics differ in value as well as in label. For differences 3, -1, 2 the ranks
    // are 3, 1, 2, so the sum for positive differences is 5 and the signed sum is 4.
    FillTemplateField(QStringLiteral("sum"),
                      (t.exact ? QStringLiteral("Sum of ranks for positive differences = ")
                               : QStringLiteral("Sum of signed ranks for all differences = ")) +
                          FormatStatDefault(t.statistic));
    // The exact distribution is that of untied ranks; the normal variance allows for ties.
    const bool ties = t.T != 0;
    FillTemplateField(
        QStringLiteral("stats"),
        t.exact ? QStringLiteral("Exact probability") +
                      (ties ? QStringLiteral(" (NOT adjusted for ties)") : QString()) + u':'
                : QStringLiteral("Normalised statistic ") +
                      (ties ? QStringLiteral(" (adjusted for ties)") : QString()) +
                      QStringLiteral("= ") + FormatStatDefault(t.z));
    FillTemplateField(QStringLiteral("p_l"), numeric::FormatPValue(t.PL));
    FillTemplateField(QStringLiteral("p_u"), numeric::FormatPValue(t.PU));
    FillTemplateField(QStringLiteral("p_2"), numeric::FormatPValue(t.P2));
    // Up to three non-zero differences give P values but no interval. The two block calls stand in
    // the opposite order to those of the interval path, so the order must be kept in both places.
    if (t.nz <= 3) {
        report::EmitTemplateBlock();
        report::DropTemplateBlock();
        return;
    }
    report::DropTemplateBlock();
    report::EmitTemplateBlock();
    // The count takes t.n, zero differences included, because the interval below is built from all
    // the differences. More than three non-zero ones also mean at least 4 pairs, the smallest
    // number the exact table covers.
    const SignedRankCount c = FindSignedRankCriticalCount(t.n, run.confidence);
    // -99 is a marker that is assigned, not calculated, so the exact comparison holds. An exact
    // count reports the level reached; otherwise the level asked for is shown as approximate.
    if (c.achieved != -99) {
        FillTemplateField(QStringLiteral("pc"),
                          report::FormatStat(c.achieved * 100, 1) +
                              QStringLiteral("% confidence interval for difference between "
                                             "population medians:"));
        FillTemplateField(QStringLiteral("k"), QStringLiteral("K = ") + QString::number(c.K));
    } else {
        FillTemplateField(QStringLiteral("pc"), QStringLiteral("Approximate ") +
                                                    report::FormatStat(run.confidence * 100, 1) +
                                                    QStringLiteral("% confidence interval"));
        FillTemplateField(QStringLiteral("k"),
                          QStringLiteral("for difference between population medians:"));
    }
    std::vector<double> d(run.x.size());
    // Same direction as in the test, first minus second, so a positive shift agrees with a large
    // sum of positive ranks.
    for (size_t i = 0; i < d.size(); ++i) d[i] = run.x[i] - run.y[i];
    services::ShowProgress(QStringLiteral("Calculating Confidence Interval"));
    services::ClearBusyCursor();
    const ShiftInterval s = EstimateSignedRankInterval(d, c.K, ShellProgress());
    // After a cancel the progress window is already closed, so this is done for a finished
    // calculation only.
    if (!s.cancelled) services::ShowProgress(QString());
    const QString star = QStringLiteral("*");
    const report::IntervalTexts shift =
        s.cancelled ? report::IntervalTexts{star, star, star}
                    : report::FormatStatIntervalDefault(s.estimate, s.lower, s.upper);
    FillTemplateField(QStringLiteral("from"), shift.lower);
    FillTemplateField(QStringLiteral("to"), shift.upper);
    FillTemplateField(QStringLiteral("med_diff"), shift.estimate);
}

}  // namespace

void RunWilcoxonSignedRanks(int32_t helpContext) {
    SignedRankRun run;
    bool asked = false;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("wilco.rtf");
    frame.helpContext = helpContext;
    frame.beforeSelection = [&] {
        // No answer becomes 0, which counts as not asked and makes this step return false.
        run.confidence = launch::AskConfidenceLevel().value_or(0);
        asked = run.confidence > 0;
        return asked;
    };
    frame.selection.groupingChoice = true;
    frame.selection.select = [](bool byGroups) {
        if (byGroups) return worksheet::SelectGroupedData(2, 1, 2, 1, QString());
        return worksheet::CheckEqualColumns(
            0, 2, 1, 2, QStringLiteral("Select 2 matched columns (or 1 of differences)"), true);
    };
    frame.afterSelection = [&] {
        Pairs(run);
        if (run.x.size() < 2) return false;
        run.test = ComputeSignedRankStatistics(run.x, run.y);
        // The fault arises when no non-zero difference is left to rank; stopping here keeps the
        // report from being filled with P values that were never computed.
        if (run.test.fault != 0) {
            services::ClearBusyCursor();
            platform::dialogs::ShowCenteredMessage(
                QStringLiteral("Every difference is zero: the signed ranks test needs at least "
                               "one pair whose values differ."),
                platform::dialogs::kStyleOkExclamation, QStringLiteral("Wilcoxon"), std::nullopt,
                helpContext);
            return false;
        }
        return true;
    };
    frame.compute = [&] {
        FillSignedRankReport(run);
        return true;
    };
    RunAnalysisFrame(frame);
    // Depends on the confidence answer alone, so it also happens when the selection or the test
    // stopped the run.
    if (asked) services::FocusCurrentDocument();
}

}  // namespace korvane::analyses::nonparametric
