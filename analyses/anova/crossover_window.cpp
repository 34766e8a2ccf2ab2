// crossover_window.cpp: the crossover trial analysis's front end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/anova/crossover_window.h"

#include <QString>
#include <optional>
#include <vector>

#include "analyses/anova/crossover_computation.h"
#include "analyses/frame/analysis_frame.h"
#include "launch/confidence_options.h"
#include "numeric/p_value_text.h"
#include "platform/runtime/number_format.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "worksheet/analysis_data.h"
#include "worksheet/selection_checks.h"
#include "worksheet/selection_step.h"
#include "worksheet/worksheet_fetch.h"

namespace korvane::analyses::anova {

namespace {

// Copies rows 1 to rows of the first fetched column into a zero-based vector, so worksheet row r
// lands at index r - 1. Cells past the end of the column, or a matrix with no columns, become
// MissingValue, which keeps the length at rows and lets the columns of one group be matched by
// index.
std::vector<double> FirstColumn(int32_t rows) {
    const worksheet::AnalysisData& d = worksheet::analysisData();
    std::vector<double> v;
    for (int32_t r = 1; r <= rows; ++r)
        v.push_back(!d.DataMatrix.empty() && size_t(r) < d.DataMatrix[0].size()
                        ? d.DataMatrix[0][size_t(r)]
                        : worksheet::MissingValue);
    return v;
}

// Drug, placebo and, when asked, baseline of one group; false when drug or placebo was
// cancelled. A cancelled baseline leaves the group without one.
bool SelectGroup(int32_t g, bool askBaseline, CrossoverGroup& group) {
    // The fetches all leave their column in the same shared analysis data, so each is copied into
    // group before the next prompt.
    const QString name = QStringLiteral("Select data for Group %1 ").arg(g);
    worksheet::CollapseSelectionToActiveCell();
    if (!worksheet::FetchWorksheetData(2, 1, 1, name + QStringLiteral("DRUG"), false)) return false;
    // The drug column sets the row count that the placebo and baseline columns are then checked
    // against, since one row is one subject.
    const int32_t rows = worksheet::analysisData().Bounds.DataMinRows;
    group.drug = FirstColumn(rows);
    worksheet::CollapseSelectionToActiveCell();
    if (!worksheet::CheckEqualColumns(rows, 2, 1, 1, name + QStringLiteral("PLACEBO"), false))
        return false;
    group.placebo = FirstColumn(rows);
    // Clears what an earlier selection may have left, because an empty baseline is how the
    // computation knows that the group has none.
    group.baseline.clear();
    if (askBaseline) {
        worksheet::CollapseSelectionToActiveCell();
        if (worksheet::CheckEqualColumns(rows, 2, 1, 1,
                                         name + QStringLiteral("BASELINE (cancel if none)"), false))
            group.baseline = FirstColumn(rows);
    }
    return true;
}

// Writes the figures in a fixed order. The names diff, se, t, df and p recur from test to test, so
// only the order of the calls tells the paired, treatment, period and totals figures apart.
void FillCrossoverReport(const CrossoverResult& r, double confidence) {
    auto field = [](const char* name, const QString& value) {
        report::FillTemplateField(QString::fromLatin1(name), value);
    };
    auto stat = [](double x) { return report::FormatStatDefault(x); };
    // A difference with its standard error, and its t test.
    auto difference = [&](const char* name, const CrossoverTest& c) {
        field(name, stat(c.difference));
        field("se", stat(c.se));
    };
    auto test = [&](const CrossoverTest& c) {
        field("t", stat(c.t));
        field("df", platform::runtime::FormatGeneral(c.df));
        field("p", numeric::FormatPValue(c.P));
    };
    field("grp1_p1", stat(r.group1Period1));
    field("grp1_p2", stat(r.group1Period2));
    field("grp1_diff", stat(r.group1Difference));
    field("grp2_p1", stat(r.group2Period1));
    field("grp2_p2", stat(r.group2Period2));
    field("grp2_diff", stat(r.group2Difference));
    difference("diff", r.paired);
    test(r.paired);
    difference("diff", r.treatment);
    const report::IntervalTexts effect =
        report::FormatStatIntervalDefault(r.effect, r.lower, r.upper);
    // The magnitude is half the treatment difference printed just before it: a difference of 6
    // gives 3, with limits on that halved scale.
    field("mag", effect.estimate);
    // The level is held as a fraction, so 0.95 prints as 95.
    field("pc", stat(confidence * 100));
    field("from", effect.lower);
    field("to", effect.upper);
    test(r.treatment);
    difference("diff", r.period);
    test(r.period);
    difference("sum", r.totals);
    test(r.totals);
}

}  // namespace

// Asks for the confidence level first, then hands selection and computation to the frame as
// callbacks. These hold references to conf and both groups, so they must not run after this
// function returns.
void RunCrossover(int32_t helpContext) {
    const std::optional<double> conf = launch::AskConfidenceLevel();
    // A cancelled prompt or a level of zero or less ends the run before any column is asked for.
    if (!conf || *conf <= 0) {
        worksheet::ReleaseAnalysisData();
        return;
    }
    CrossoverGroup group1, group2;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("xover.rtf");
    frame.helpContext = helpContext;
    frame.selection.select = [&](bool) {
        if (!SelectGroup(1, true, group1)) return false;
        // Group 2 is asked for a baseline only when group 1 has one.
        if (!SelectGroup(2, !group1.baseline.empty(), group2)) return false;
        worksheet::CollapseSelectionToActiveCell();
        return true;
    };
    frame.compute = [&] {
        // A baseline cancels out of the period difference but not out of the total: drug 10,
        // placebo 7 and baseline 2 in group 1 give 8 - 5 = 3 and 8 + 5 = 13, against 3 and 17
        // without it.
        FillCrossoverReport(ComputeCrossover(group1, group2, *conf), *conf);
        return true;
    };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::anova
