// agreement_window.cpp: the continuous-agreement analysis's front end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/anova/agreement_window.h"

#include <QStringList>
#include <cmath>
#include <optional>
#include <vector>

#include "analyses/anova/agreement_computation.h"
#include "analyses/frame/analysis_frame.h"
#include "graphics/axis_scaling.h"
#include "graphics/graph_drawing.h"
#include "graphics/graph_state.h"
#include "graphics/xy_scatter_plot.h"
#include "launch/confidence_options.h"
#include "numeric/kendall_tau_text.h"
#include "platform/help/help_service.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/number_format.h"
#include "platform/sortlib/array_sort.h"
#include "report/report_numbers.h"
#include "report/report_output.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"
#include "worksheet/analysis_data.h"
#include "worksheet/grouped_selection.h"
#include "worksheet/selection_checks.h"

namespace korvane::analyses::anova {

namespace {

constexpr double kMissing = platform::runtime::MissingValue;

// From index 1, as the scatter takes them.
std::vector<double> FromOne(const std::vector<double>& v) {
    // Element 0 is padding, so {4, 7} becomes {0, 4, 7}; callers pass the point count without it.
    std::vector<double> out{0.0};
    out.insert(out.end(), v.begin(), v.end());
    return out;
}

// Writes the data range into the shared axis scale, so it runs before the drawing call. The seeds
// work only while MissingValue is larger than any plotted value; with no value present the range
// stays inverted.
void YLimits(const std::vector<double>& y) {
    graphics::AxisScale& s = graphics::Scale();
    s.YDataMin = kMissing;
    s.YDataMax = -kMissing;
    for (double v : y)
        if (v != kMissing) {
            s.YDataMin = std::min(s.YDataMin, v);
            s.YDataMax = std::max(s.YDataMax, v);
        }
}

// Draws one plot into a metafile, which is closed before the canvas size is read and the picture
// inserted. If it cannot be opened the plot is left out; a null report draws but inserts nothing.
void Scatter(QWidget* report, const std::vector<double>& x, const std::vector<double>& y,
             const QString& xTitle, const QString& yTitle, const QString& title,
             const std::function<void()>& more) {
    if (!graphics::OpenCloseGraphMetafile(true)) return;
    YLimits(y);
    graphics::DrawXYScatter(FromOne(x), FromOne(y), int32_t(x.size()), xTitle, yTitle, title, false,
                            -1);
    if (more) more();
    graphics::OpenCloseGraphMetafile(false);
    const graphics::GraphState& g = graphics::Graph();
    if (report) report::InsertGraphInReport(report, false, g.CanvasWidth, g.CanvasHeight);
}

// A horizontal line across the plot area at v.
void Level(double v) {
    const graphics::GraphState& g = graphics::Graph();
    const graphics::AxisScale& s = graphics::Scale();
    const double range = s.YScaleEnd - s.YScaleStart;
    // A flat scale would divide by 0 and a missing level has no position, so neither draws a line.
    if (range == 0 || v == kMissing) return;
    // y0 is where the value 0 falls, even outside the plot. With a scale of 10 to 20, PlotBottom
    // 500 and PlotHeight -400, y0 is 900 and v = 15 lands at 900 - 600 = 300, halfway between the
    // ends.
    const double y0 = std::nearbyint(g.PlotBottom - (s.YScaleStart / range) * g.PlotHeight);
    const auto y = int32_t(std::nearbyint(y0 + (v / range) * g.PlotHeight));
    graphics::MoveToPoint(g.PlotLeft, y);
    graphics::LineToPoint(g.PlotLeft + g.PlotWidth, y);
}

// The agreement plot repeats the steps of Scatter by hand because its y range has to be widened
// between YLimits and the drawing. If its metafile cannot be opened, the Q-Q plot after it is
// skipped too.
void DrawAgreementPlots(QWidget* report, const AgreementResult& r) {
    Scatter(report, r.means, r.sds, QStringLiteral("subject mean"),
            QStringLiteral("subject standard deviation"), QStringLiteral("Repeatability Plot"), {});
    const bool two = r.K == 2;
    if (!graphics::OpenCloseGraphMetafile(true)) return;
    YLimits(r.largest);
    graphics::AxisScale& s = graphics::Scale();
    // The limits can lie outside every observed difference: a lower limit of -3 under a smallest
    // difference of -2 takes YDataMin down to -3, which keeps its line within the plotted range.
    if (two) {
        if (r.lower != kMissing && r.lower < s.YDataMin) s.YDataMin = r.lower;
        if (r.upper != kMissing && r.upper > s.YDataMax) s.YDataMax = r.upper;
    }
    graphics::DrawXYScatter(
        FromOne(r.means), FromOne(r.largest), r.c, QStringLiteral("mean"),
        two ? QStringLiteral("difference") : QStringLiteral("maximum difference"),
        two ? QStringLiteral("Agreement Plot (") + report::FormatStat(100 * (1 - r.alpha), 2) +
                  QStringLiteral("% limits of agreement)")
            : QStringLiteral("Agreement Plot"),
        false, -1);
    graphics::SelectSolidPen(2, graphics::GetGreenColour());
    // With two columns each subject has one pair, so this is the plain mean difference. With
    // three, each largest difference was divided by its 3 pairs before averaging.
    Level(r.meanScaled);
    if (two) {
        graphics::SelectSolidPen(1, graphics::GetBlackColour());
        Level(r.upper);
        Level(r.lower);
    }
    graphics::OpenCloseGraphMetafile(false);
    const graphics::GraphState& g = graphics::Graph();
    if (report) report::InsertGraphInReport(report, false, g.CanvasWidth, g.CanvasHeight);

    // The quantiles rise with the index, so the sums are sorted to pair with them. The sort runs
    // over 1 to c, hence the padding, which is erased before plotting. For c = 3 the quantiles are
    // those at 0.01, 0.50 and 0.99.
    std::vector<double> sorted = FromOne(r.absoluteSums);
    platform::sortlib::DxSortArray(sorted, 1, r.c);
    sorted.erase(sorted.begin());
    Scatter(report, AgreementQuantiles(r.c, r.K), sorted,
            QStringLiteral("chi-square (") + platform::runtime::FormatGeneral(r.K - 1) + u')',
            QStringLiteral("Sum(|x-mean(x)|)"), QStringLiteral("Q-Q Plot"), {});
}

bool SelectMeasurements(bool byGroups) {
    if (byGroups) return worksheet::SelectGroupedData(2, 2, 200, -1, QString());
    return worksheet::CheckEqualColumns(0, 2, 2, 200, QStringLiteral("Select DATA"), true);
}

}  // namespace

// The callbacks share the local results by reference: afterSelection sets them, compute writes
// them into the report and afterFlush plots them. They depend on that order and must finish before
// this function returns.
void RunContinuousAgreement() {
    const std::optional<double> conf = launch::AskConfidenceLevel();
    if (!conf || *conf <= 0) return;
    AgreementResult r;
    QString tau = QStringLiteral("na"), p = QStringLiteral("na");
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("agree.rtf");
    frame.helpContext = platform::help::CurrentHelpContext();
    frame.selection.groupingChoice = true;
    frame.selection.select = SelectMeasurements;
    frame.afterSelection = [&] {
        const worksheet::AnalysisData& d = worksheet::analysisData();
        std::vector<GroupCells> columns;
        const int32_t n = d.ColumnRecords.empty() ? 0 : d.ColumnRecords[0].N;
        for (int32_t j = 0; j <= d.Bounds.DataLastColumn && size_t(j) < d.DataMatrix.size(); ++j) {
            GroupCells cells;
            // DataMatrix counts rows from 1, the cells from 0. Rows missing from a column, up to
            // the length of the first, become kMissing, which makes those subjects incomplete.
            for (int32_t i = 1; i <= n; ++i)
                cells.push_back(size_t(i) < d.DataMatrix[size_t(j)].size()
                                    ? d.DataMatrix[size_t(j)][size_t(i)]
                                    : kMissing);
            columns.push_back(std::move(cells));
        }
        r = ComputeAgreement(columns, *conf);
        // Tau shows whether a subject's spread goes with its mean, which a single withinSd cannot
        // express. With two complete subjects or fewer both texts stay "na".
        if (r.c > 2) {
            numeric::ReportNumberFormats formats;
            formats.FormatStatDefault = [](double x) { return report::FormatStatDefault(x); };
            formats.FormatStat = [](double x, int32_t k) { return report::FormatStat(x, k); };
            numeric::ComputeKendallTauText(r.sds, r.means, r.c, tau, p, formats);
        }
        return true;
    };
    frame.compute = [&] {
        const worksheet::AnalysisData& d = worksheet::analysisData();
        QStringList titles;
        for (int32_t j = 0; j < r.K && size_t(j) < d.ColumnRecords.size(); ++j)
            titles << report::RtfEscape(d.ColumnRecords[size_t(j)].Title);
        auto field = [](const char* name, const QString& value) {
            report::FillTemplateField(QString::fromLatin1(name), value);
        };
        field("tlist", titles.join(QStringLiteral(", ")));
        if (r.K == 2) {
            report::EmitTemplateBlock();
            // The name pc is filled twice, here with the level of the limits (alpha 0.05 gives 95)
            // and later with 1 - conf, so the order of the calls matters.
            field("pc", report::FormatStat(100 * (1 - r.alpha), 2));
            const auto [from, to] = report::FormatStatLimitsDefault(r.lower, r.upper);
            field("from", from);
            field("to", to);
        } else {
            report::DropTemplateBlock();
        }
        field("icc", report::FormatStatDefault(r.icc));
        field("wssd", report::FormatStatDefault(r.withinSd));
        field("tau", tau);
        field("p2", p);
        field("pc", report::FormatStat(1 - *conf, 3));
        field("rep", report::FormatStatDefault(r.repeatability));
        return true;
    };
    frame.afterFlush = [&](QWidget* report) { DrawAgreementPlots(report, r); };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::anova
