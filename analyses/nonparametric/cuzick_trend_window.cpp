// cuzick_trend_window.cpp: Cuzick's trend test's front end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/nonparametric/cuzick_trend_window.h"

#include "analyses/frame/analysis_frame.h"
#include "analyses/nonparametric/cuzick_trend_computation.h"
#include "analyses/nonparametric/sample_data_window.h"
#include "launch/input_parsing.h"
#include "numeric/p_value_text.h"
#include "platform/dialogs/input_box.h"
#include "platform/dialogs/message_box.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"

namespace korvane::analyses::nonparametric {

// Takes each selected column as one group, lets the user replace the default scores, and reports
// ComputeCuzickTrend's result in cuzick.rtf. The order of the columns is the order of the trend,
// and it fixes the default scores 1, 2, 3 and so on. All the work sits in the frame's compute
// step, so the score questions come after the data are selected and before the first field is
// filled. The fields vart, z, p_1 and p_2 are used again in the block for ties, so the calls must
// keep their sequence.
void RunCuzickTrendTest(int32_t helpContext) {
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("cuzick.rtf");
    frame.helpContext = helpContext;
    frame.selection = GroupingSelection(2, 2, 200, QStringLiteral("Select data for trend test"));
    frame.compute = [helpContext] {
        using report::FillTemplateField;
        using report::FormatStatDefault;
        namespace dlg = platform::dialogs;
        const int32_t k = SelectedColumns();
        std::vector<std::vector<double>> groups;
        for (int32_t i = 0; i < k; ++i) groups.push_back(ColumnValues(i));
        std::vector<double> scores(static_cast<size_t>(k));
        for (int32_t i = 0; i < k; ++i) scores[size_t(i)] = i + 1;
        // The busy cursor is cleared while the user is being questioned and set again just before
        // the computation.
        services::ClearBusyCursor();
        const int32_t answer = dlg::ShowCenteredMessage(
            QStringLiteral("Specify group scores?"), 16676, QStringLiteral("Cuzick's trend test"),
            std::nullopt, helpContext);
        if (answer == dlg::kResultYes) {
            for (int32_t i = 0; i < k; ++i) {
                const QString title = worksheet::analysisData().ColumnRecords[size_t(i)].Title;
                const QString typed =
                    dlg::AskValue(QStringLiteral("Enter SCORE for GROUP:") +
                                      QString::number(i + 1) + QStringLiteral(" (") + title + u')',
                                  QString::number(i + 1), QString());
                // Cancel and an entry read as missing both score the group 0, not its position,
                // and the loop goes on to the next group. The group's values still take part in
                // the ranking.
                const double v = typed == dlg::kCancelAnswer ? 0 : launch::ParseNumberInput(typed);
                scores[size_t(i)] = v == worksheet::MissingValue ? 0 : v;
            }
        }
        services::SetBusyCursor();
        const CuzickTrend c = ComputeCuzickTrend(groups, scores);
        FillTemplateField(QStringLiteral("groups"), QString::number(k));
        FillTemplateField(QStringLiteral("obs"), QString::number(c.N));
        for (int32_t i = 0; i < k; ++i) {
            report::RepeatTemplateBlock();
            FillTemplateField(QStringLiteral("order"),
                              ColumnTitle(i) + (i + 1 < k ? QStringLiteral(", ") : QString()));
        }
        report::DropTemplateBlock();
        FillTemplateField(QStringLiteral("ez"), FormatStatDefault(c.EZ));
        FillTemplateField(QStringLiteral("varz"), FormatStatDefault(c.VZ));
        FillTemplateField(QStringLiteral("t"), FormatStatDefault(c.T));
        FillTemplateField(QStringLiteral("et"), FormatStatDefault(c.ET));
        FillTemplateField(QStringLiteral("vart"), FormatStatDefault(c.VT));
        FillTemplateField(QStringLiteral("z"), FormatStatDefault(c.z));
        FillTemplateField(QStringLiteral("p_1"), numeric::FormatPValue(c.p1));
        FillTemplateField(QStringLiteral("p_2"), numeric::FormatPValue(c.p2));
        // The corrected figures are printed only when there are ties. Without them the correction
        // factor is 1 and the block would repeat the figures above.
        if (c.tieSum != 0) {
            report::EmitTemplateBlock();
            FillTemplateField(QStringLiteral("vart"), FormatStatDefault(c.VTc));
            FillTemplateField(QStringLiteral("z"), FormatStatDefault(c.zc));
            FillTemplateField(QStringLiteral("p_1"), numeric::FormatPValue(c.p1c));
            FillTemplateField(QStringLiteral("p_2"), numeric::FormatPValue(c.p2c));
        } else {
            report::DropTemplateBlock();
        }
        // The last block appears for fewer than 10 observations in all groups together: 9 emits
        // it, 10 drops it. Both optional blocks are either emitted or dropped on every path, so
        // neither is left undecided in the template.
        if (c.N < 10)
            report::EmitTemplateBlock();
        else
            report::DropTemplateBlock();
        return true;
    };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::nonparametric
