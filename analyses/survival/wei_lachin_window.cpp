// wei_lachin_window.cpp: the Wei-Lachin command's front end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/survival/wei_lachin_window.h"

#include <cmath>

#include "analyses/frame/analysis_frame.h"
#include "analyses/survival/wei_lachin_computation.h"
#include "launch/standard_messages.h"
#include "numeric/p_value_text.h"
#include "platform/dialogs/input_box.h"
#include "platform/dialogs/message_box.h"
#include "platform/runtime/vb_conversions.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/categorical_fetch.h"
#include "worksheet/selection_checks.h"
#include "worksheet/selection_step.h"
#include "worksheet/worksheet_fetch.h"

namespace korvane::analyses::survival {

namespace {

namespace dlg = platform::dialogs;
using report::FillTemplateField;
using report::FormatStatDefault;

// Gathers the Wei-Lachin input from the worksheet and prints the Gehan and log-rank results
// through a report template. RunWeiLachin gives the analysis frame two callbacks that share one
// WeiLachinInput: the selection fills it and the computation reads it. SelectWeiLachinData takes
// the groups first, because their row count is the length every later column is checked against,
// then the number of repeats, then times and censorship repeat by repeat. Refuse clears the busy
// cursor before it shows why an entry was turned down. FillWeiLachinSection runs once per test,
// and its field calls follow the order of the template.
void Refuse(const QString& text, int32_t helpContext) {
    services::ClearBusyCursor();
    dlg::ShowCenteredMessage(text, dlg::kExclamation | dlg::kHelpButton,
                             QStringLiteral("Wei-Lachin"), std::nullopt, helpContext);
}

// Returns true only when `in` is completely filled. A false return can leave it partly written, so
// nothing may be computed from it then. Subjects and repeats count from 1, which is why the
// vectors get one extra element.
bool SelectWeiLachinData(WeiLachinInput& in, int32_t helpContext) {
    worksheet::AnalysisData& d = worksheet::analysisData();
    worksheet::CollapseSelectionToActiveCell();
    if (!worksheet::FetchWorksheetData(4, 1, 1, QStringLiteral("Select data for GROUP IDENTIFIER"),
                                       false))
        return false;
    const worksheet::ColumnRecord& rec = d.ColumnRecords[0];
    bool missing = false;
    for (int32_t c = 1; c <= rec.CategoryCount; ++c)
        if (size_t(c) < rec.CategoryLabels.size() &&
            rec.CategoryLabels[size_t(c)].compare(worksheet::kMissingCategoryLabel,
                                                  Qt::CaseInsensitive) == 0)
            missing = true;
    // Missing cells can form a category of their own, so a column with one real group and some
    // gaps could also count two. The label test above catches that case.
    if (rec.CategoryCount != 2 || missing) {
        Refuse(QStringLiteral("Group identifier must contain two groups and no missing data."),
               helpContext);
        return false;
    }
    // Copied out because the later fetches put their columns into the same analysis data, where
    // `rec` points.
    const int32_t n = rec.N;
    in.n = n;
    in.group.assign(size_t(n) + 1, 0);
    in.groupSize[1] = in.groupSize[2] = 0;
    // Group 1 is the group of the first subject, not the one with the lower code: codes 2, 1, 2
    // become groups 1, 2, 1.
    const double first = d.DataMatrix[0][1];
    for (int32_t k = 1; k <= n; ++k) {
        in.group[size_t(k)] = d.DataMatrix[0][size_t(k)] == first ? 1 : 2;
        ++in.groupSize[in.group[size_t(k)]];
    }
    const QString answer =
        dlg::AskValue(QStringLiteral("Number of repeat times"), QStringLiteral("1"),
                      QStringLiteral("Wei-Lachin survial analysis"));
    // Cancel is turned into 0, so it takes the silent exit for m < 1 below instead of raising a
    // message.
    const double typed = answer.compare(dlg::kCancelAnswer, Qt::CaseInsensitive) == 0
                             ? 0
                             : platform::runtime::Val(answer);
    // Checked before the conversion, so that a huge count neither wraps nor exhausts memory.
    if (!(typed < kMaxWeiLachinRepeats + 0.5)) {
        Refuse(kTooManyRepeats, helpContext);
        return false;
    }
    // Halves round to the even neighbour in the default rounding mode, so 2.5 gives 2 and 3.5
    // gives 4. The check above lets through values under 128.5, which round to 128 at most.
    const int32_t m = int32_t(std::nearbyint(typed));
    if (m < 1) {
        services::ClearBusyCursor();
        return false;
    }
    in.m = m;
    in.times.assign(size_t(m) + 1, std::vector<double>(size_t(n) + 1, MissingValue));
    in.events.assign(size_t(m) + 1, std::vector<int32_t>(size_t(n) + 1, 0));
    // Starting from MissingValue means a missing time can never pass the `t < smallest` test. If
    // no smaller time turns up, the value stays MissingValue, and the code after the loop tests
    // for that.
    double smallest = MissingValue;
    for (int32_t r = 1; r <= m; ++r) {
        worksheet::CollapseSelectionToActiveCell();
        if (!worksheet::CheckEqualColumns(
                n, 2, 1, 1, QStringLiteral("Select data for TIMES (repeat %1)").arg(r), false)) {
            services::ClearBusyCursor();
            return false;
        }
        for (int32_t k = 1; k <= n; ++k) {
            const double t = d.DataMatrix[0][size_t(k)];
            in.times[size_t(r)][size_t(k)] = t;
            if (t < smallest) smallest = t;
        }
        worksheet::CollapseSelectionToActiveCell();
        if (!worksheet::CheckEqualColumns(
                n, 2, 1, 1, QStringLiteral("Select data for CENSORSHIP (repeat %1)").arg(r),
                false)) {
            services::ClearBusyCursor();
            return false;
        }
        for (int32_t k = 1; k <= n; ++k) {
            const double e = d.DataMatrix[0][size_t(k)];
            // A missing censorship value is accepted and counts as censored (0); only other
            // values, such as 2, end the selection.
            if (e == 0 || e == 1 || e == MissingValue) {
                in.events[size_t(r)][size_t(k)] = e == 1 ? 1 : 0;
            } else {
                Refuse(QStringLiteral("Censorship value must be 0 or 1 only."), helpContext);
                return false;
            }
        }
    }
    // A missing time becomes a censoring before every event time of its repeat.
    double s = smallest;
    // One substitute serves all repeats, because `smallest` was taken over all of them. A smallest
    // time of 3 gives 2. A smallest time of 0 gives 0 while no event lies at 0, and -1 as soon as
    // one does.
    if (smallest != MissingValue) {
        if (smallest != 0) {
            s = smallest - 1;
        } else {
            s = 0;
            for (int32_t r = 1; r <= m; ++r)
                for (int32_t k = 1; k <= n; ++k)
                    if (in.events[size_t(r)][size_t(k)] == 1 && in.times[size_t(r)][size_t(k)] == 0)
                        s = -1;
        }
    }
    for (int32_t r = 1; r <= m; ++r)
        for (int32_t k = 1; k <= n; ++k)
            if (in.times[size_t(r)][size_t(k)] == MissingValue) {
                in.times[size_t(r)][size_t(k)] = s;
                // The event flag is cleared even if the sheet marked this subject as an event,
                // since an event without a time cannot be placed.
                in.events[size_t(r)][size_t(k)] = 0;
            }
    return true;
}

// Builds row t of a packed lower triangle, whose first element sits at t(t-1)/2 + 1. Row 3
// therefore reads positions 4, 5 and 6. Each number is followed by a tab, the last one too.
QString MatrixRow(const std::vector<double>& packed, int32_t t) {
    QString s;
    for (int32_t j = 1; j <= t; ++j)
        s += FormatStatDefault(packed[size_t(t * (t - 1) / 2 + j)]) + u'\t';
    return s;
}

void FillWeiLachinSection(const WeiLachinInput& in, const WeiLachinResult& r, bool gehan) {
    FillTemplateField(QStringLiteral("title"),
                      gehan ? QStringLiteral("Univariate Generalised Wilcoxon (Gehan)")
                            : QStringLiteral("Univariate Log-Rank"));
    FillTemplateField(QStringLiteral("tot"), QString::number(in.n));
    FillTemplateField(QStringLiteral("grp_1"), QString::number(in.groupSize[1]));
    FillTemplateField(QStringLiteral("grp_2"), QString::number(in.groupSize[2]));
    for (int32_t i = 1; i <= in.m; ++i) {
        const WeiLachinRow& row = r.rows[size_t(i)];
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("time"), QString::number(i));
        FillTemplateField(QStringLiteral("fail_1"), QString::number(row.D1));
        FillTemplateField(QStringLiteral("fail_2"), QString::number(row.D2));
        FillTemplateField(QStringLiteral("t"), FormatStatDefault(row.T));
        // The test is on T itself: a statistic of exactly 0 prints stars for variance, chi-square
        // and p, whatever the computation stored in them.
        const bool zero = row.T == 0;
        FillTemplateField(QStringLiteral("var"),
                          zero ? QStringLiteral("*") : FormatStatDefault(row.var));
        FillTemplateField(QStringLiteral("chi"),
                          zero ? QStringLiteral("*") : FormatStatDefault(row.chi));
        FillTemplateField(QStringLiteral("p"),
                          zero ? QStringLiteral("*") : numeric::FormatPValue(row.p));
    }
    report::DropTemplateBlock();
    FillTemplateField(QStringLiteral("title"),
                      gehan ? QStringLiteral("Multivariate Generalised Wilcoxon (Gehan)")
                            : QStringLiteral("Multivariate Log-Rank"));
    // The covariance matrix is printed before its inverse, each as a triangle whose row t has t
    // numbers.
    for (const std::vector<double>* packed : {&r.V, &r.Vinv}) {
        for (int32_t t = 1; t <= in.m; ++t) {
            report::RepeatTemplateBlock();
            FillTemplateField(QStringLiteral("mat"), MatrixRow(*packed, t));
        }
        report::DropTemplateBlock();
    }
    FillTemplateField(QStringLiteral("rep"), QString::number(in.m));
    FillTemplateField(QStringLiteral("stat"), FormatStatDefault(r.X2));
    FillTemplateField(QStringLiteral("p"), numeric::FormatPValue(r.pX2));
    FillTemplateField(QStringLiteral("z"), FormatStatDefault(r.z));
    FillTemplateField(QStringLiteral("p_1"), numeric::FormatPValue(r.p1));
    FillTemplateField(QStringLiteral("p_2"), numeric::FormatPValue(r.p2));
}

}  // namespace

void RunWeiLachin(int32_t helpContext) {
    WeiLachinInput in;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("wei.rtf");
    frame.helpContext = helpContext;
    frame.selection.select = [&](bool) { return SelectWeiLachinData(in, helpContext); };
    frame.compute = [&] {
        const WeiLachinResult gehan = ComputeWeiLachinTests(in, kWeiLachinGehan);
        WeiLachinResult logRank;
        // The log-rank run is skipped after a Gehan fault; logRank then keeps its default fault of
        // 0, so the next test has to look at both results. Both tests are finished before anything
        // is filled in, so a fault in either leaves no half-written section.
        if (gehan.fault == 0) logRank = ComputeWeiLachinTests(in, kWeiLachinLogRank);
        if (gehan.fault != 0 || logRank.fault != 0) {
            launch::ShowCalculationError();
            return false;
        }
        report::RepeatTemplateBlock();
        FillWeiLachinSection(in, gehan, true);
        report::EmitTemplateBlock();
        FillWeiLachinSection(in, logRank, false);
        return true;
    };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::survival
