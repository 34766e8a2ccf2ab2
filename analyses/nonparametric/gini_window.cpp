// gini_window.cpp: the Gini coefficient's front end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/nonparametric/gini_window.h"

#include <algorithm>
#include <cmath>

#include "analyses/frame/analysis_frame.h"
#include "analyses/nonparametric/inequality_computation.h"
#include "analyses/nonparametric/lorenz_plot_window.h"
#include "analyses/nonparametric/sample_data_window.h"
#include "launch/confidence_options.h"
#include "launch/input_parsing.h"
#include "numeric/generator_seed.h"
#include "numeric/numlib_routines.h"
#include "numeric/tail_areas.h"
#include "platform/dialogs/input_box.h"
#include "platform/dialogs/message_box.h"
#include "platform/runtime/missing_value.h"
#include "platform/sortlib/array_sort.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/grouped_selection.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_fetch.h"

namespace korvane::analyses::nonparametric {

// Holds the bootstrap questions and the selection step shared with the diversity command, and runs
// the Gini coefficient command itself. Selection comes first, then the confidence level, the
// number of resamples and the seeding of the generator. The computation bootstraps each column
// from that generator and fills one block of gini.rtf per column. With a single column the sorted
// sample is kept for a Lorenz curve, drawn after the report. A resample count of 0 means cancelled
// or refused, and it stops the command.
int32_t AskResampleCount(const QString& title, int32_t helpContext) {
    namespace dlg = platform::dialogs;
    const QString typed = dlg::AskValue(QStringLiteral("How many bootstrap iterations?"),
                                        QStringLiteral("2000"), title, helpContext);
    if (typed.compare(dlg::kCancelAnswer, Qt::CaseInsensitive) == 0) return 0;
    // Rounded before the tests, so 0.4 becomes 0 and is refused. The negated comparison also
    // refuses NaN, and the upper limit is tested while the value is still a double, ahead of the
    // conversion to 32 bits.
    const double v = std::nearbyint(launch::ParseNumberInput(typed));
    if (!(v >= 1)) return 0;
    if (v > kMaxResamples) {
        services::ClearBusyCursor();
        dlg::ShowCenteredMessage(QStringLiteral("Error: at most 1000000 bootstrap iterations can "
                                                "be run."),
                                 dlg::kStyleOkExclamation, title, std::nullopt, helpContext);
        return 0;
    }
    return int32_t(v);
}

// Returns true only when all outputs are set and the generator is seeded. On false some of them
// may already have been changed, so callers must not use them.
bool AskBootstrapSettings(const QString& title, int32_t helpContext, double& c, double& z,
                          int32_t& B, double* t) {
    // Cancel becomes 0, which the next test refuses together with any level not above 0.
    c = launch::AskConfidenceLevel().value_or(0);
    if (!(c > 0)) return false;
    double alpha = 0;
    numeric::QuantileForConfidence(0, z, c, alpha);
    B = AskResampleCount(title, helpContext);
    if (B < 1) return false;
    // Comes after the count is accepted because it depends on it: the default of 2000 resamples
    // passes 1999. Callers without a t interval leave the pointer null.
    if (t != nullptr) numeric::QuantileForConfidence(B - 1, *t, c, alpha);
    const int32_t seed = numeric::MakeDefaultSeed();
    numeric::lib::INITMTRND(&seed);
    return true;
}

// Fetches the data by groups or by columns, then puts the caller's questions; the result is true
// only when both succeed.
bool SelectThenAsk(bool byGroups, const std::function<bool()>& ask) {
    const bool ok =
        byGroups ? worksheet::SelectGroupedData(2, 2, 200, 0, QString())
                 : worksheet::FetchWorksheetData(2, 1, 200, QStringLiteral("Select DATA"), true);
    // After a switch of grouping mode the questions are skipped, so they are not put for a
    // selection made in the mode being left.
    if (worksheet::worksheetState().GroupingModeSwitched) return ok;
    return ask() && ok;
}

void RunGiniCoefficient(int32_t helpContext) {
    using platform::runtime::MissingValue;
    double c = 0, z = 0;
    int32_t B = 0;
    // Carries the sample from the computation to the plot, which is drawn in a separate step.
    std::vector<double> lastSample;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("gini.rtf");
    frame.helpContext = helpContext;
    frame.selection.groupingChoice = true;
    auto ask = [&] {
        return AskBootstrapSettings(QStringLiteral("Gini coefficient"), helpContext, c, z, B);
    };
    frame.selection.select = [&](bool byGroups) { return SelectThenAsk(byGroups, ask); };
    frame.compute = [&] {
        using report::FillTemplateField;
        using report::FormatStat;
        using report::FormatStatDefault;
        const auto& records = worksheet::analysisData().ColumnRecords;
        const int32_t columns = SelectedColumns();
        for (int32_t i = 0; i < columns; ++i) {
            services::ShowProgress(QStringLiteral("Bootstrapping Gini coefficient"));
            services::ClearBusyCursor();
            std::vector<double> x;
            for (double v : ColumnValues(i))
                if (v > 0) x.push_back(v);
            // The last index is inclusive, hence the size less 1, which is -1 for a column without
            // positive values.
            platform::sortlib::DxSortArray(x, 0, int32_t(x.size()) - 1);
            const GiniResult g = ComputeGini(
                x, B, c, z, [] { return numeric::lib::MTRND(); }, ShellProgress());
            services::ShowProgress(QString());
            const int32_t n = int32_t(x.size()), all = records[size_t(i)].N;
            // The factor n/(n - 1) is 1.25 for five values and takes a coefficient of 0.4 to 0.5.
            // It is undefined for a single value, so the scaled figures are then missing.
            const double scale = n > 1 ? double(n) / (n - 1) : MissingValue;
            auto scaled = [&](double v) {
                // A missing value is passed on as it is, since multiplying it would turn it into
                // an ordinary-looking number.
                return v == MissingValue || scale == MissingValue ? MissingValue : v * scale;
            };
            report::RepeatTemplateBlock();
            FillTemplateField(QStringLiteral("ti"), ColumnTitle(i));
            FillTemplateField(QStringLiteral("n"), QString::number(n));
            FillTemplateField(QStringLiteral("msg"),
                              n == all ? QString()
                                       : QStringLiteral("(note ") + QString::number(all - n) +
                                             QStringLiteral(" other observations not used)"));
            FillTemplateField(QStringLiteral("cv"), FormatStatDefault(g.CV));
            FillTemplateField(QStringLiteral("boots"), QString::number(B));
            FillTemplateField(QStringLiteral("bias"), FormatStatDefault(g.bias));
            FillTemplateField(QStringLiteral("se"), FormatStatDefault(g.se));
            const QString pc = FormatStat(c * 100, 2);
            const double limits[4] = {g.percentileLower, g.percentileUpper, g.acceleratedLower,
                                      g.acceleratedUpper};
            // The first pass prints the coefficient as computed, the second the scaled one. Both
            // fill the same field names, so their order must match the template.
            for (int pass = 0; pass < 2; ++pass) {
                auto value = [&](double v) { return pass == 0 ? v : scaled(v); };
                // The estimate with both intervals: one text told apart from every limit.
                const report::IntervalsTexts texts = report::FormatStatIntervalsDefault(
                    value(g.G),
                    {{value(limits[0]), value(limits[1])}, {value(limits[2]), value(limits[3])}});
                FillTemplateField(QStringLiteral("gini"), texts.estimate);
                // The percentile interval comes first and the accelerated one second, as in the
                // list passed above.
                for (const auto& [lower, upper] : texts.limits) {
                    FillTemplateField(QStringLiteral("pc"), pc);
                    FillTemplateField(QStringLiteral("from"), lower);
                    FillTemplateField(QStringLiteral("to"), upper);
                }
            }
            lastSample = x;
        }
        report::DropTemplateBlock();
        return true;
    };
    frame.afterFlush = [&](QWidget* report) {
        // With several columns lastSample holds just the last one, so the curve is limited to a
        // single column, where the sample and the title of record 0 belong together.
        if (SelectedColumns() == 1)
            DrawLorenzCurve(lastSample, worksheet::analysisData().ColumnRecords[0].Title, report);
    };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::nonparametric
