// log_rank_window.cpp: the log-rank and Wilcoxon command's front end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/survival/log_rank_window.h"

#include <QLabel>
#include <QRadioButton>
#include <cmath>

#include "analyses/frame/analysis_frame.h"
#include "analyses/survival/event_count_note.h"
#include "analyses/survival/kaplan_meier_window.h"
#include "analyses/survival/log_rank_computation.h"
#include "launch/confidence_options.h"
#include "launch/option_form.h"
#include "numeric/numlib_routines.h"
#include "numeric/p_value_text.h"
#include "numeric/tail_areas.h"
#include "platform/dialogs/input_box.h"
#include "platform/dialogs/message_box.h"
#include "platform/runtime/vb_conversions.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/selection_checks.h"
#include "worksheet/selection_step.h"
#include "worksheet/worksheet_fetch.h"

namespace korvane::analyses::survival {

namespace {

namespace dlg = platform::dialogs;
using report::FillTemplateField;
using report::FormatStatDefault;

// Numbers the distinct non-missing codes in order of first appearance; each code becomes its
// number, missing ones stay missing. Returns the codes (used from 1).
std::vector<double> NumberCodes(std::vector<double>& c, int32_t n) {
    // Slot 0 is a filler so that a code's index is its number. Codes 7, 3, 7 become 1, 2, 1 and
    // the list returned is 0, 7, 3.
    std::vector<double> codes(1, 0);
    for (int32_t i = 1; i <= n; ++i) {
        double& v = c[size_t(i)];
        if (v == MissingValue) continue;
        size_t at = 1;
        while (at < codes.size() && codes[at] != v) ++at;
        // A failed search stops at the size of the list, which is just the index the pushed code
        // receives.
        if (at == codes.size()) codes.push_back(v);
        v = double(at);
    }
    return codes;
}

// The group as the report names it: "title = label".
QString GroupName(const LogRankSelection& sel, size_t g) {
    // A negative code is raised to 0 first, as converting it to an unsigned type directly is
    // undefined. A code past the end of the labels gives an empty label.
    const size_t code = size_t(std::max(0.0, sel.GroupCodes[g]));
    const QString label = code < sel.GroupLabels.size() ? sel.GroupLabels[code] : QString();
    return sel.GroupTitle + QStringLiteral(" = ") + label;
}

// Both ends are included, and a tab follows every value, the last one too.
QString Tabbed(const std::vector<double>& values, size_t from, size_t to) {
    QString s;
    for (size_t i = from; i <= to; ++i) s += FormatStatDefault(values[i]) + u'\t';
    return s;
}

// "P = *" for a statistic that could not be computed.
QString ChiP(double chi, double df) {
    return numeric::FormatPValue(chi == MissingValue ? MissingValue
                                                     : numeric::ChiSquareTailP(chi, df));
}

// Fills the template strictly in its own order, because field names such as chi, p, pc and trend
// recur with different values. A repeating block gets one RepeatTemplateBlock per row and a
// DropTemplateBlock after the last; an optional block gets either an emit or a drop. A new branch
// must keep that pairing, or later values would land in the wrong block.
void FillSection(const LogRankSection& sec, const LogRankSelection& sel, int32_t weighting) {
    const int32_t k = sel.GroupCount;
    const size_t K = size_t(k);
    // Listed in the order of WilcoxonWeighting, whose values start at 1, hence the clamp to 1..3
    // and the subtraction.
    static const char* const kWeightNames[] = {"Peto-Prentice", "Gehan-Breslow", "Tarone-Ware"};
    const QString title =
        sec.wilcoxon ? QStringLiteral("Generalised Wilcoxon (") +
                           QString::fromLatin1(kWeightNames[std::clamp(weighting, 1, 3) - 1]) + u')'
                     : QStringLiteral("Log-rank (Peto)");
    report::RepeatTemplateBlock();
    FillTemplateField(QStringLiteral("title"), title);
    FillTemplateField(
        QStringLiteral("strata"),
        sel.StratumCount > 0
            ? QStringLiteral(" * [STRATUM %1 of %2: ").arg(sec.stratum).arg(sel.StratumCount) +
                  report::RtfEscape(sel.StratumNames[size_t(sec.stratum)]) + u']'
            : QString());
    // The Wilcoxon section has no table of observed and expected events: no heading either.
    if (sec.wilcoxon)
        report::DropTemplateBlock();
    else
        report::EmitTemplateBlock();
    // Group rows exist only for the log-rank test, since groupEvents and ratio are left empty in a
    // Wilcoxon section and indexing them would run out of bounds. The drop after the loop is made
    // in both cases.
    if (!sec.wilcoxon) {
        for (size_t g = 1; g <= K; ++g) {
            report::RepeatTemplateBlock();
            FillTemplateField(QStringLiteral("grp"), QString::number(g) + QStringLiteral(" (") +
                                                         report::RtfEscape(GroupName(sel, g)) +
                                                         u')');
            FillTemplateField(QStringLiteral("obs"), QString::number(sec.groupEvents[g]));
            FillTemplateField(QStringLiteral("ext"), FormatStatDefault(sec.expected[g]));
            FillTemplateField(QStringLiteral("rel"), FormatStatDefault(sec.ratio[g]));
        }
    }
    report::DropTemplateBlock();
    FillTemplateField(QStringLiteral("rank"), Tabbed(sec.statistic, 1, K));
    for (size_t g = 1; g <= K; ++g) {
        report::RepeatTemplateBlock();
        std::vector<double> row(K + 1);
        // Reads down a column instead of along a row, which gives the same numbers because the
        // variance matrix is symmetric.
        for (size_t h = 1; h <= K; ++h) row[h] = sec.variance[h][g];
        FillTemplateField(QStringLiteral("mat"), Tabbed(row, 1, K));
    }
    report::DropTemplateBlock();
    FillTemplateField(QStringLiteral("chi"), FormatStatDefault(sec.chiSquare));
    FillTemplateField(QStringLiteral("df"), QString::number(k - 1));
    // Three outcomes: a P value when chi-square exists, a note when it is missing because the
    // stratum had no events, and an empty text when it is missing although there were events, as
    // with a singular variance.
    QString p;
    if (sec.chiSquare != MissingValue)
        p = ChiP(sec.chiSquare, k - 1);
    else if (sec.events == 0)
        p = kNoEventsNote;
    FillTemplateField(QStringLiteral("p"), p);
    if (k >= 3) {
        report::EmitTemplateBlock();
        FillTemplateField(QStringLiteral("trend"), FormatStatDefault(sec.trend));
        FillTemplateField(QStringLiteral("p"), ChiP(sec.trend, 1));
    } else {
        report::DropTemplateBlock();
    }
    // Set only in the last stratum of a stratified run, for both tests; the pooled vectors are
    // empty in the other sections.
    if (sec.pooled) {
        report::EmitTemplateBlock();
        FillTemplateField(QStringLiteral("test"), title);
        for (size_t g = 1; g <= K; ++g) {
            report::RepeatTemplateBlock();
            FillTemplateField(QStringLiteral("grp"), QString::number(g));
            // The totals are event counts held as doubles, so no decimals are shown.
            FillTemplateField(QStringLiteral("res"), QString::number(sec.observedTotal[g], 'f', 0));
            FillTemplateField(QStringLiteral("sum"), FormatStatDefault(sec.expectedTotal[g]));
            FillTemplateField(QStringLiteral("tot"), FormatStatDefault(sec.pooledRatio[g]));
        }
        report::DropTemplateBlock();
        FillTemplateField(QStringLiteral("chi"), FormatStatDefault(sec.pooledChiSquare));
        FillTemplateField(QStringLiteral("df"), QString::number(k - 1));
        FillTemplateField(QStringLiteral("p"), ChiP(sec.pooledChiSquare, k - 1));
        if (k >= 3) {
            report::EmitTemplateBlock();
            FillTemplateField(QStringLiteral("trend"), FormatStatDefault(sec.pooledTrend));
            FillTemplateField(QStringLiteral("p"), ChiP(sec.pooledTrend, 1));
        } else {
            report::DropTemplateBlock();
        }
    } else {
        report::DropTemplateBlock();
    }
    // True for one section of the whole report: the log-rank test of the last or only stratum.
    if (sec.hazards) {
        report::EmitTemplateBlock();
        // The level is kept as a fraction, so 0.95 is shown as 95.
        const QString pc = report::FormatStat(sel.Confidence * 100, 2);
        FillTemplateField(QStringLiteral("pc"), pc);
        for (const HazardRatioPair& p : sec.pairs) {
            report::RepeatTemplateBlock();
            FillTemplateField(QStringLiteral("vs"),
                              QStringLiteral("Group %1 vs. Group %2").arg(p.g).arg(p.h));
            const report::IntervalTexts ratio =
                report::FormatStatIntervalDefault(p.ratio, p.lower, p.upper);
            FillTemplateField(QStringLiteral("haz"), ratio.estimate);
            FillTemplateField(QStringLiteral("from"), ratio.lower);
            FillTemplateField(QStringLiteral("to"), ratio.upper);
        }
        report::DropTemplateBlock();
        if (sec.exactBlock) {
            report::EmitTemplateBlock();
            const numeric::ExactConditionalOutputs& x = sec.exactResults;
            // If the exact computation failed, each of its numbers is replaced by the missing
            // value, so no partial result reaches the report.
            auto v = [&](double value) { return sec.exactOk ? value : MissingValue; };
            // One text of the estimate told apart from the exact and the mid-P limits.
            const report::IntervalsTexts exact = report::FormatStatIntervalsDefault(
                v(x.Estimate),
                {{v(x.ExactLower), v(x.ExactUpper)}, {v(x.MidPLower), v(x.MidPUpper)}});
            FillTemplateField(QStringLiteral("hr"), exact.estimate);
            FillTemplateField(QStringLiteral("pc"), pc);
            FillTemplateField(QStringLiteral("llf"), exact.limits[0].first);
            FillTemplateField(QStringLiteral("ulf"), exact.limits[0].second);
            FillTemplateField(QStringLiteral("p1f"), numeric::FormatPValue(v(x.ExactOneSidedP)));
            FillTemplateField(QStringLiteral("p2f"), numeric::FormatPValue(v(x.ExactTwoSidedP)));
            // The level is filled a second time, now for the mid-P limits.
            FillTemplateField(QStringLiteral("pc"), pc);
            FillTemplateField(QStringLiteral("llm"), exact.limits[1].first);
            FillTemplateField(QStringLiteral("ulm"), exact.limits[1].second);
            FillTemplateField(QStringLiteral("p1m"), numeric::FormatPValue(v(x.MidPOneSidedP)));
            FillTemplateField(QStringLiteral("p2m"), numeric::FormatPValue(v(x.MidPTwoSidedP)));
        } else {
            report::DropTemplateBlock();
        }
    } else {
        report::DropTemplateBlock();
    }
}

}  // namespace

// Asks in turn for the confidence level, groups, times, events and strata, rebuilds the data, then
// asks for trend scores. Cancelled is set at the start and cleared only on the last line, so every
// early return counts as a cancel. Each selection is read from column 0 of the shared analysis
// data, so whatever is needed later must be copied out before the next one.
void SelectLogRankData(LogRankSelection& sel) {
    sel.Cancelled = true;
    const std::optional<double> conf = launch::AskConfidenceLevel();
    if (!conf || *conf <= 0) return;
    sel.Confidence = *conf;
    // Two-sided: half of the remainder goes to each tail, so 0.95 gives p = 0.975 and a quantile
    // near 1.96.
    double p = 1 - (1 - sel.Confidence) / 2;
    int32_t fault = 0;
    sel.NormalQuantile = numeric::lib::GAUINV(&p, &fault);
    worksheet::AnalysisData& d = worksheet::analysisData();

    worksheet::CollapseSelectionToActiveCell();
    if (!worksheet::FetchWorksheetData(4, 1, 1, QStringLiteral("select data for GROUP IDENTIFIER"),
                                       false))
        return;
    // Copied now because the next selection puts its own record in the same place.
    sel.GroupLabels = d.ColumnRecords[0].CategoryLabels;
    const int32_t n = d.ColumnRecords[0].N;
    sel.GroupTitle = d.ColumnRecords[0].Title;
    // Copies n + 1 entries: the data start at index 1 and slot 0 is carried along unused.
    std::vector<double> c(d.DataMatrix[0].begin(), d.DataMatrix[0].begin() + n + 1);

    worksheet::CollapseSelectionToActiveCell();
    // The row count of the group column is passed on because rows are matched by position, and the
    // copy after the check reads n rows from the new column.
    if (!worksheet::CheckEqualColumns(n, 2, 1, 1, QStringLiteral("select data for TIMES"), false))
        return;
    const std::vector<double> t(d.DataMatrix[0].begin(), d.DataMatrix[0].begin() + n + 1);
    worksheet::CollapseSelectionToActiveCell();
    if (!worksheet::CheckEqualColumns(
            n, 2, 1, 1, QStringLiteral("select data for DEATHS/EVENTS or CENSORED{0}"), false))
        return;
    // An event value above 1 is later expanded into that many rows, so it has to be a whole
    // number.
    if (!worksheet::CheckWholeCounts(QStringLiteral("event value"),
                                     QStringLiteral("Log-rank and Wilcoxon")))
        return;
    const std::vector<double> e(d.DataMatrix[0].begin(), d.DataMatrix[0].begin() + n + 1);
    sel.EventTitle = d.ColumnRecords[0].Title;

    worksheet::CollapseSelectionToActiveCell();
    // Stays all zeros when no strata are chosen; with StratumCount 0 the computation does not look
    // at this column.
    std::vector<double> st(size_t(n) + 1, 0.0);
    sel.StratumCount = 0;
    // The one selection whose refusal does not end the command: it means an unstratified analysis.
    if (worksheet::CheckEqualColumns(
            n, 4, 1, 1, QStringLiteral("select data for STRATA (Cancel for non-stratified)"),
            false)) {
        const worksheet::ColumnRecord& rec = d.ColumnRecords[0];
        std::copy(d.DataMatrix[0].begin(), d.DataMatrix[0].begin() + n + 1, st.begin());
        // Rewrites st in place to the numbers 1..S that ComputeLogRankTests matches against.
        // Strata keep their order of first appearance; they are not sorted by value as the groups
        // are.
        const std::vector<double> codes = NumberCodes(st, n);
        // Less one for the filler in slot 0.
        sel.StratumCount = int32_t(codes.size()) - 1;
        sel.StratumNames.assign(codes.size(), QString());
        for (size_t s = 1; s < codes.size(); ++s) {
            const size_t code = size_t(codes[s]);
            sel.StratumNames[s] =
                rec.Title + u'=' +
                (code < rec.CategoryLabels.size() ? rec.CategoryLabels[code] : "");
        }
    }

    // Has to come after all the selections: it overwrites the shared data they were read from,
    // including the column record that rec refers to above. It also sets GroupCount, which the
    // rest of this method needs.
    if (!RebuildLogRankData(sel, c, t, e, st, n)) return;
    const int32_t k = sel.GroupCount;
    // With fewer than two groups there is nothing to compare, and the command ends as if
    // cancelled.
    if (k < 2) return;
    // Asked after the rebuild because only then do the group numbers have their final order, and a
    // score belongs to a number. Two groups need no scores, as the trend is computed only from
    // three up.
    if (k >= 3) {
        sel.TrendScores.assign(size_t(k) + 1, 0.0);
        services::ClearBusyCursor();
        const int32_t answer = dlg::ShowCenteredMessage(
            QStringLiteral("Use 1, 2, 3... etc. for group scores in trend test?"),
            dlg::kStyleYesNoCancelQuestionHelp, QStringLiteral("Log-rank and Wilcoxon"));
        if (answer == dlg::kResultYes) {
            for (int32_t g = 1; g <= k; ++g) sel.TrendScores[size_t(g)] = g;
        } else if (answer == dlg::kResultNo) {
            for (int32_t g = 1; g <= k; ++g) {
                const QString a =
                    dlg::AskValue(QStringLiteral("Score/weight for group %1 (%2)")
                                      .arg(QString::number(g), GroupName(sel, size_t(g))),
                                  QString::number(g), QStringLiteral("Log rank & Wilcoxon"));
                // Cancelling one score abandons the whole command, not just that group.
                if (a.compare(dlg::kCancelAnswer, Qt::CaseInsensitive) == 0) return;
                // Text that does not read as a number becomes a score of 0.
                sel.TrendScores[size_t(g)] = platform::runtime::CDbl(a).value_or(0);
            }
        } else {
            return;
        }
    }
    sel.Cancelled = false;
}

// Goes over the rows twice: first to add up how many rows the expanded data will have, then to
// write them. An event value of 3 in one row becomes three rows of the same group, time and
// stratum with event 1. The arguments must be copies, not references into the shared matrix,
// because that matrix is replaced halfway. On a false return the shared data are still untouched,
// but c has already been renumbered.
bool RebuildLogRankData(LogRankSelection& sel, std::vector<double>& c, const std::vector<double>& t,
                        const std::vector<double>& e, const std::vector<double>& st, int32_t n) {
    worksheet::AnalysisData& d = worksheet::analysisData();
    sel.GroupCodes = NumberCodes(c, n);
    // Runs before c is copied into the matrix, so the rows, GroupCodes and the trend scores all
    // use the same numbering.
    OrderGroupsByValue(sel.GroupCodes, sel.GroupLabels, c);
    const int32_t k = int32_t(sel.GroupCodes.size()) - 1;
    sel.MultipleEventRows = CountMultipleEventRows(e, 1, size_t(n));
    int64_t rows = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const double v = e[size_t(i)];
        // Checked before conversion: a huge count must neither wrap nor exhaust memory.
        rows +=
            (v != MissingValue && v > 1)
                ? (v > double(kMaxExpandedRows) ? kMaxExpandedRows + 1 : int64_t(std::nearbyint(v)))
                : 1;
        // Tested after each row, so the sum stops growing soon after the limit is passed and no
        // oversized matrix is allocated.
        if (rows > kMaxExpandedRows) {
            services::ClearBusyCursor();
            dlg::ShowCenteredMessage(kTooManyEventRows, dlg::kStyleOkExclamation,
                                     QStringLiteral("Log-rank and Wilcoxon"));
            return false;
        }
    }
    // Column order is group, time, event, stratum; WriteLogRankReport picks the columns by these
    // positions. The extra row is the unused slot 0.
    d.DataMatrix.assign(4, std::vector<double>(size_t(rows) + 1, 0.0));
    int32_t r = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const double v = e[size_t(i)];
        // Must follow the same rule as the counting loop, or the rows written would not fit the
        // size allocated.
        const int64_t q = (v != MissingValue && v > 1) ? int64_t(std::nearbyint(v)) : 1;
        for (int64_t j = 0; j < q; ++j) {
            ++r;
            d.DataMatrix[0][size_t(r)] = c[size_t(i)];
            d.DataMatrix[1][size_t(r)] = t[size_t(i)];
            // Expanded rows are single events. Values that were not expanded pass through, so 0
            // stays censored and a missing value stays missing, to be skipped by
            // ComputeLogRankTests.
            d.DataMatrix[2][size_t(r)] = q > 1 ? 1.0 : v;
            d.DataMatrix[3][size_t(r)] = st[size_t(i)];
        }
    }
    sel.RowCount = r;
    // The old records described the user's selected columns, so they are replaced by blank ones
    // carrying the new row count.
    d.ColumnRecords.assign(4, worksheet::ColumnRecord{});
    for (worksheet::ColumnRecord& rec : d.ColumnRecords) rec.N = r;
    sel.GroupCount = k;
    return true;
}

// Buttons 0 to 2 map to weightings 1 to 3, matching WilcoxonWeighting; with none of them checked
// the result is 1, Peto-Prentice.
int32_t SelectedWilcoxonWeighting() {
    launch::OptForm& form = launch::TheOptForm();
    // Only the three buttons of this dialog count: one left set by another dialog does not.
    for (int i = 0; i < 3; ++i)
        if (form.Opt(i)->isChecked()) return i + 1;
    return 1;
}

// The callbacks share sel and weighting by reference: the selection fills sel, the options dialog
// sets weighting, and the computation reads both. The two variables are locals, so the frame may
// use the callbacks only while this method runs.
void RunLogRankTests(int32_t helpContext) {
    LogRankSelection sel;
    int32_t weighting = 1;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("logrank.rtf");
    frame.helpContext = helpContext;
    frame.selection.select = [&](bool) {
        SelectLogRankData(sel);
        return !sel.Cancelled;
    };
    frame.afterSelection = [&] {
        launch::OptForm& form = launch::TheOptForm();
        // The option form is shared between dialogs, so its labels are emptied before use.
        form.Label(0)->setText(QString());
        form.Label(1)->setText(QString());
        // The choices must stay in the order of the enum and of kWeightNames, since the button's
        // position becomes the weighting number.
        if (!launch::RunOptionsDialog(QStringLiteral("^Peto-Prentice|^Gehan-Breslow|^Tarone-Ware"),
                                      QStringLiteral("Select weighting method for Wilcoxon")))
            return false;
        weighting = SelectedWilcoxonWeighting();
        return true;
    };
    frame.compute = [&] {
        WriteLogRankReport(sel, weighting);
        return true;
    };
    RunAnalysisFrame(frame);
}

// Works on the shared matrix as RebuildLogRankData left it, with sel describing the same rows and
// groups, so no other selection may come in between.
void WriteLogRankReport(const LogRankSelection& sel, int32_t weighting) {
    const worksheet::AnalysisData& d = worksheet::analysisData();
    LogRankInput in;
    // Pointers, not copies: the matrix must not be replaced until ComputeLogRankTests has
    // returned.
    in.group = &d.DataMatrix[0];
    in.time = &d.DataMatrix[1];
    in.event = &d.DataMatrix[2];
    in.stratum = &d.DataMatrix[3];
    in.rowCount = sel.RowCount;
    in.groupCount = sel.GroupCount;
    in.stratumCount = sel.StratumCount;
    in.trendScores = sel.TrendScores;
    in.z = sel.NormalQuantile;
    in.confidence = sel.Confidence;
    in.weighting = weighting;
    // Tells the reader that some event values were counts above 1 and were expanded into several
    // rows.
    if (sel.MultipleEventRows > 0) {
        report::EmitTemplateBlock();
        FillTemplateField(QStringLiteral("note"), report::RtfEscape(MultipleEventsNote(
                                                      sel.EventTitle, sel.MultipleEventRows)));
    } else {
        report::DropTemplateBlock();
    }
    for (const LogRankSection& sec : ComputeLogRankTests(in)) FillSection(sec, sel, weighting);
    // Closes the section block that FillSection repeats at the start of each call.
    report::DropTemplateBlock();
}

}  // namespace korvane::analyses::survival
