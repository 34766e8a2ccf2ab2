// normal_plot.cpp: the normal plot command.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/normal_plot.h"

#include <QLabel>
#include <QRadioButton>
#include <algorithm>
#include <vector>

#include "graphics/graph_command_frame.h"
#include "graphics/normal_scores.h"
#include "graphics/xy_scatter_plot.h"
#include "launch/option_form.h"
#include "platform/dialogs/input_box.h"
#include "worksheet/analysis_data.h"
#include "worksheet/worksheet_fetch.h"

namespace korvane::graphics {

// Plots one column of data against its normal scores. The callbacks given to RunGraphCommand share
// two locals: the score method picked before the selection and the title asked for afterwards,
// both read when drawing.
bool PlotNormalScores() {
    NormalScoreMethod method = NormalScoreMethod::VanDerWaerden;
    QString title;
    GraphCommand c;
    c.messageTitle = QStringLiteral("Normal Plot");
    c.beforeSelection = [&] {
        launch::OptForm& form = launch::TheOptForm();
        form.Label(0)->setText(QString());
        form.Label(1)->setText(QString());
        // The option form is shared, so choices left by an earlier dialog are cleared before the
        // first method is preselected.
        for (int i = 0; i < 6; ++i) form.Opt(i)->setChecked(false);
        form.Opt(0)->setChecked(true);
        if (!launch::RunOptionsDialog(
                QStringLiteral("^van der Waerden|^Blom|^expected normal order"),
                QStringLiteral("Select score method")))
            return false;
        method = form.Opt(0)->isChecked()   ? NormalScoreMethod::VanDerWaerden
                 : form.Opt(1)->isChecked() ? NormalScoreMethod::Blom
                                            : NormalScoreMethod::ExpectedOrder;
        return true;
    };
    c.select = [](bool) {
        return worksheet::FetchWorksheetData(1, 1, 1, QStringLiteral("Select data for normal plot"),
                                             false);
    };
    c.options = [&] {
        title = platform::dialogs::AskValue(
            QStringLiteral("Normal plot title"),
            QStringLiteral("Normal plot from ") + ActiveWorkbookCaption(),
            QStringLiteral("Normal Plot"));
        // Cancelling the title question returns false here, as cancelling the method dialog does
        // above.
        return !IsCancelAnswer(title);
    };
    c.draw = [&] {
        const worksheet::AnalysisData& d = worksheet::analysisData();
        if (d.DataMatrix.empty() || d.ColumnRecords.empty()) return;
        const std::vector<double>& col = d.DataMatrix[0];
        // Slot 0 of the column holds no value, so a vector of 11 gives at most 10, even if N says
        // 12.
        const int32_t n = std::min<int32_t>(d.ColumnRecords[0].N, int32_t(col.size()) - 1);
        const std::vector<double> values(col.begin() + 1, col.begin() + 1 + std::max(n, 0));
        const NormalScores s = ComputeNormalScores(values, method);
        // The scatter plot gets its arrays in the same layout, with values from index 1, so each
        // starts with a filler 0. Without it every point would shift by one.
        std::vector<double> x = {0}, y = {0};
        x.insert(x.end(), values.begin(), values.end());
        y.insert(y.end(), s.scores.begin(), s.scores.end());
        // The axis title follows the method reported in the result rather than the one requested,
        // so the label matches the scores drawn.
        DrawXYScatter(x, y, n, d.ColumnRecords[0].Title, NormalScoreAxisTitle(s.method), title,
                      false, kRangeFromData);
    };
    return RunGraphCommand(c);
}

}  // namespace korvane::graphics
