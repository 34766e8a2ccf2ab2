// grouped_covariance_window.cpp: the grouped covariance analysis's front end and its plot.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/glm/grouped_covariance_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <vector>

#include "analyses/frame/analysis_frame.h"
#include "analyses/glm/grouped_covariance_computation.h"
#include "graphics/axis_scaling.h"
#include "graphics/graph_drawing.h"
#include "graphics/graph_state.h"
#include "graphics/grouped_regression_plot.h"
#include "launch/confidence_options.h"
#include "launch/option_form.h"
#include "numeric/p_value_text.h"
#include "platform/dialogs/input_box.h"
#include "platform/runtime/input_parsing.h"
#include "platform/runtime/number_format.h"
#include "report/report_numbers.h"
#include "report/report_output.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"
#include "worksheet/analysis_data.h"
#include "worksheet/selection_step.h"
#include "worksheet/worksheet_fetch.h"
#include "worksheet/xy_selection.h"

namespace korvane::analyses::glm {

namespace {

using platform::runtime::MissingValue;

// Takes two or more x-y series from the worksheet, fits and compares their lines through
// ComputeGroupedCovariance, and puts the figures into a report and a plot. One CovarianceRun
// carries the state of a run. A selection routine fills its series, titles, replicate flag and
// confidence, then AskBaseline settles the baseline, which needs the series already in place. The
// computation then writes the result that the report and the plot read. Series are numbered from 1
// in labels and pairs but stored from 0, so conversions between the two recur throughout.
struct CovarianceRun {
    std::vector<CovarianceSeries> series;
    bool useReplicates = false;
    double confidence = 0.95;
    double baseline = MissingValue;
    QString xTitle;
    GroupedCovarianceResult result;
};

// Reads all series in one selection. The fetched arrays are indexed from 1 while run.series starts
// at 0, so series i lands at i - 1. Returning false gives up the selection, even when the series
// have already been read.
bool SelectByIdentifier(CovarianceRun& run) {
    worksheet::SeriesXYData xy;
    if (!worksheet::SelectSeriesXYData(xy)) return false;
    run.series.clear();
    for (int32_t i = 1; i <= xy.seriesCount; ++i) {
        CovarianceSeries s;
        s.title = size_t(i) < xy.series.size() ? xy.series[size_t(i)].Title : QString();
        // A series number beyond the fetched records still yields an entry, with a blank title and
        // no points, so later series keep their numbers.
        const int32_t n = size_t(i) < xy.series.size() ? xy.series[size_t(i)].N : 0;
        for (int32_t p = 1; p <= n; ++p) {
            s.x.push_back(xy.x[size_t(i)][size_t(p)]);
            const std::vector<double>& reps = xy.y[size_t(i)][size_t(p)];
            // Entry 0 of reps is filler, so copying starts at entry 1 and takes the smaller of
            // replicateCount and what is there: with replicateCount 3 and reps of size 3, two
            // values are copied. reps must hold at least the filler, because size() - 1 is
            // unsigned.
            s.y.emplace_back(
                reps.begin() + 1,
                reps.begin() + 1 + std::min<size_t>(size_t(xy.replicateCount), reps.size() - 1));
        }
        run.series.push_back(std::move(s));
    }
    run.xTitle = xy.xTitle;
    run.useReplicates = xy.replicateCount >= 2;
    // No answer becomes 0 and ends the selection; the negated test also turns away NaN. The level
    // is stored undivided, as the fraction the computation takes, whereas SelectByColumn converts
    // from a percentage.
    const double conf = launch::AskConfidenceLevel().value_or(0);
    if (!(conf > 0)) return false;
    run.confidence = conf;
    return true;
}

// Series by column. The predictors and single outcomes are read with their empty cells kept
// in place and paired by worksheet row, so that an incomplete pair is left out and a value
// never pairs with another row's.
bool SelectByColumn(CovarianceRun& run) {
    // d refers to the shared fetch area, which the outcome fetches below fill again. Whatever is
    // needed from the predictor columns has to be copied out first.
    worksheet::AnalysisData& d = worksheet::analysisData();
    if (!worksheet::FetchWorksheetData(
            2, 2, 200, QStringLiteral("Select data for PREDICTOR (x axis) SERIES"), true))
        return false;
    // DataLastColumn counts from 0, so the number of predictor series is one more.
    const int32_t k = d.Bounds.DataLastColumn + 1;
    run.series.assign(size_t(k), CovarianceSeries{});
    std::vector<int32_t> firstRow(size_t(k), 0);
    run.xTitle.clear();
    for (int32_t i = 0; i < k; ++i) {
        const worksheet::ColumnRecord& rec = d.ColumnRecords[size_t(i)];
        CovarianceSeries& s = run.series[size_t(i)];
        s.title = rec.Title;
        s.x.assign(d.DataMatrix[size_t(i)].begin() + 1,
                   d.DataMatrix[size_t(i)].begin() + 1 + rec.N);
        // The worksheet row of the first x value is kept because this column's record is gone by
        // the time outcomes are paired by row.
        firstRow[size_t(i)] = rec.FirstRow;
        run.xTitle += rec.Title + u' ';
    }
    run.xTitle = run.xTitle.left(70);

    // The form is shared, so its controls are set before the dialog runs and read straight after
    // it. The replicates box starts unticked on each run.
    launch::OptForm& form = launch::TheOptForm();
    form.Chk(0)->setChecked(false);
    form.Label(1)->setText(QString());
    form.Label(0)->setText(QStringLiteral("Confidence (%)"));
    launch::FillConfidenceList(form.Sel(0));
    if (!launch::RunOptionsDialog(QStringLiteral("Use Y replicates"),
                                  QStringLiteral("Grouped linear covariance")))
        return false;
    run.useReplicates = form.Chk(0)->isChecked();
    // The list shows percentages and the computation takes a fraction: 95 becomes 0.95.
    run.confidence = platform::runtime::ParseNumberInput(form.Sel(0)->currentText()) / 100;

    for (int32_t i = 0; i < k; ++i) {
        CovarianceSeries& s = run.series[size_t(i)];
        // n counts the empty x cells too, since they were kept in place. In replicate mode a
        // column is therefore needed for an empty x as well; the computation later drops that
        // point together with its outcomes.
        const int32_t n = int32_t(s.x.size());
        worksheet::CollapseSelectionToActiveCell();
        s.y.assign(size_t(n), {});
        if (run.useReplicates) {
            // One column per x value, in the order of the x values; replicates need no pairing.
            if (!worksheet::FetchWorksheetData(
                    1, n, n,
                    QStringLiteral("Select Data for OUTCOME (Y axis) REPLICATES for x SERIES ") +
                        QString::number(i + 1) + QStringLiteral(" LEVELS"),
                    false))
                return false;
            for (int32_t p = 0; p < n; ++p) {
                // Each column brings its own count, so x values may have unequal numbers of
                // replicates.
                const int32_t m = d.ColumnRecords[size_t(p)].N;
                s.y[size_t(p)].assign(d.DataMatrix[size_t(p)].begin() + 1,
                                      d.DataMatrix[size_t(p)].begin() + 1 + m);
            }
        } else {
            if (!worksheet::FetchWorksheetData(
                    2, 1, 1,
                    QStringLiteral("Select Data for OUTCOME (Y) for PREDICTOR ") +
                        QString::number(i + 1) + QStringLiteral(" {") + s.title.left(20) +
                        QStringLiteral("}"),
                    false))
                return false;
            const worksheet::ColumnRecord& rec = d.ColumnRecords[0];
            for (int32_t p = 0; p < n; ++p) {
                // Turns the worksheet row of x value p into an index from 1 in the outcome column.
                // With x starting at row 3 and outcomes at row 5, p = 0 gives -1, which is outside
                // the column and so missing, while p = 2 gives 1, the first outcome.
                const int32_t at = firstRow[size_t(i)] + p - rec.FirstRow + 1;
                const double v =
                    at >= 1 && at <= rec.N ? d.DataMatrix[0][size_t(at)] : MissingValue;
                s.y[size_t(p)] = {v};
            }
        }
    }
    return true;
}

// Must follow the selection, as the proposed value is computed from run.series. Returns false only
// when the dialog is cancelled, which is recognised by its answer text.
bool AskBaseline(CovarianceRun& run) {
    const double mean = CovarianceBaselineMean(run.series);
    const QString proposed = platform::runtime::FormatGeneral(mean);
    const QString answer = platform::dialogs::AskValue(
        QStringLiteral("Enter basline mean for predictors (default is the overall mean of "
                       "predictor values)"),
        proposed, QStringLiteral("Covariance Analysis"));
    if (answer.compare(platform::dialogs::kCancelAnswer, Qt::CaseInsensitive) == 0) return false;
    // The default kept is the mean itself: its 15 digits round a mean beside a large offset
    // (1E12 + 10.125 reads 1000000000010.13).
    const double typed =
        answer == proposed ? MissingValue : platform::runtime::ParseDoubleOrMissing(answer);
    // MissingValue makes the computation take the overall mean at full precision; the value
    // actually used comes back in result.baseline.
    run.baseline = typed;
    return true;
}

// i is a series number from 1 to the number of series, as SlopePair and AdjustedMeanPair hold it.
QString Label(const CovarianceRun& run, int32_t i) {
    return QString::number(i) + QStringLiteral(" (") + run.series[size_t(i) - 1].title +
           QStringLiteral(")");
}

// Field names such as p, bet_ssq and bet_df are filled several times with different figures, so
// the order of the calls ties each figure to its place in the template. Moving one call can shift
// values into another table.
void FillCovarianceReport(const CovarianceRun& run) {
    using report::FillTemplateField;
    using report::FormatStatDefault;
    const GroupedCovarianceResult& r = run.result;
    auto fill = [](const char* name, double v) {
        FillTemplateField(QString::fromLatin1(name), FormatStatDefault(v));
    };
    auto whole = [](const char* name, double v) {
        FillTemplateField(QString::fromLatin1(name), QString::number(int64_t(v)));
    };
    auto pValue = [](double p) {
        FillTemplateField(QStringLiteral("p"), numeric::FormatPValue(p));
    };
    const int32_t k = r.k;
    const QString pc = report::FormatStat(100 * run.confidence, 2);

    fill("com_ssq", r.COM);
    FillTemplateField(QStringLiteral("com_df"), QStringLiteral("1"));
    // The common slope has one degree of freedom, so its mean square equals its sum of squares.
    fill("com_msq", r.COM);
    fill("com_vr", r.Fcom);
    pValue(r.Pcom);
    fill("bet_ssq", r.BET);
    whole("bet_df", k - 1);
    fill("bet_msq", r.BETms);
    fill("bet_vr", r.Fbet);
    pValue(r.Pbet);
    fill("res_ssq", r.Esep);
    whole("res_df", r.slopeDf);
    fill("res_msq", r.s2);
    fill("grp_ssq", r.Wyy);
    // The three rows above add up to this one: with k = 3 and N = 30, 1 + 2 + 24 = 27 = N - k.
    whole("grp_df", r.N - k);
    // Both flags are also true when their P value could not be formed, so the sentence then reads
    // NOT.
    FillTemplateField(QStringLiteral("com"),
                      r.commonNotSignificant ? QStringLiteral("NOT ") : QString());
    FillTemplateField(QStringLiteral("diff"),
                      r.slopesNotDifferent ? QStringLiteral("NOT ") : QString());

    // Each pair fills a fresh repeat of the template block, and the drop after the loop removes
    // the block left over. Without pairs only the drop takes place.
    for (const SlopePair& pair : r.slopePairs) {
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("lab1"), report::RtfEscape(Label(run, pair.i)));
        FillTemplateField(QStringLiteral("lab2"), report::RtfEscape(Label(run, pair.j)));
        fill("res1", pair.bi);
        fill("res2", pair.bj);
        FillTemplateField(QStringLiteral("pc"), pc);
        const report::IntervalTexts dif =
            report::FormatStatIntervalDefault(pair.difference, pair.lower, pair.upper);
        FillTemplateField(QStringLiteral("dif"), dif.estimate);
        FillTemplateField(QStringLiteral("from"), dif.lower);
        FillTemplateField(QStringLiteral("to"), dif.upper);
        fill("t", pair.t);
        pValue(pair.p);
    }
    report::DropTemplateBlock();

    fill("bet_yy", r.Byy);
    fill("bet_xy", r.Bxy);
    fill("bet_xx", r.Bxx);
    whole("bet_df", k - 1);
    fill("with_yy", r.Vyy);
    fill("with_xy", r.Vxy);
    fill("with_xx", r.Vxx);
    // This table counts x values, not observations: with k = 3 and NP = 12, the rows have 2, 9 and
    // 11 degrees of freedom.
    whole("with_df", r.NP - k);
    fill("tot_yy", r.Tyy);
    fill("tot_xy", r.Txy);
    fill("tot_xx", r.Txx);
    whole("tot_df", r.NP - 1);

    // The same field names now take the figures adjusted for x. The common slope costs one degree
    // of freedom within and in total: with k = 3 and NP = 12, 2 + 8 = 10.
    fill("bet_ssq", r.EB);
    whole("bet_df", k - 1);
    fill("bet_msq", r.EBms);
    fill("bet_vr", r.Fadj);
    fill("with_ssq", r.EW);
    whole("with_df", r.adjustedDf);
    fill("with_msq", r.s2w);
    fill("tot_ssq", r.ET);
    whole("tot_df", r.NP - 2);
    pValue(r.Padj);
    // Taken from the result, because run.baseline is MissingValue when the default was accepted.
    fill("x_mean", r.baseline);

    for (int32_t i = 0; i < k; ++i) {
        report::RepeatTemplateBlock();
        fill("y", r.adjustedMean[size_t(i)]);
        fill("res", r.adjustedSE[size_t(i)]);
    }
    report::DropTemplateBlock();
    fill("slope", r.commonSlope);
    // An optional block, kept only when the slopes test as different (P_bet at most 0.05) and
    // dropped otherwise, including when that test could not be formed.
    if (r.slopesNotDifferent)
        report::DropTemplateBlock();
    else
        report::EmitTemplateBlock();

    for (const AdjustedMeanPair& pair : r.meanPairs) {
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("lab1"), report::RtfEscape(Label(run, pair.i)));
        FillTemplateField(QStringLiteral("lab2"), report::RtfEscape(Label(run, pair.j)));
        const report::IntervalTexts sep =
            report::FormatStatIntervalDefault(pair.difference, pair.lower, pair.upper);
        FillTemplateField(QStringLiteral("sep"), sep.estimate);
        FillTemplateField(QStringLiteral("pc"), pc);
        FillTemplateField(QStringLiteral("from"), sep.lower);
        FillTemplateField(QStringLiteral("to"), sep.upper);
        fill("t", pair.t);
        // The same for all pairs, since the t tests share the within-series residual NP - k - 1.
        whole("df", r.adjustedDf);
        pValue(pair.p);
    }
    report::DropTemplateBlock();
}

// Plots the points the computation kept, not the raw series, so that the picture shows the data
// the lines were fitted to. If the metafile cannot be opened, the report stays without a graph.
void DrawCovariancePlot(const CovarianceRun& run, QWidget* report) {
    const GroupedCovarianceResult& r = run.result;
    if (!graphics::OpenCloseGraphMetafile(true)) return;
    graphics::AxisScale& s = graphics::Scale();
    // The limits start reversed so that the first value replaces both. This relies on MissingValue
    // being larger than any value plotted.
    s.XDataMin = s.YDataMin = MissingValue;
    s.XDataMax = s.YDataMax = -MissingValue;
    // Every index from 1, as the drawing routine takes them.
    const int32_t k = r.k;
    // Each level, series, point and replicate, gets a filler at index 0, and real entries are
    // appended after it.
    std::vector<std::vector<double>> x(size_t(k) + 1, std::vector<double>(1, 0.0));
    std::vector<std::vector<std::vector<double>>> y(size_t(k) + 1,
                                                    std::vector<std::vector<double>>(1));
    std::vector<int32_t> nObs(size_t(k) + 1, 0);
    std::vector<std::vector<int32_t>> nReps(size_t(k) + 1, std::vector<int32_t>(1, 0));
    std::vector<double> slopes(size_t(k) + 1, 0.0), intercepts(size_t(k) + 1, 0.0);
    // The empty first label keeps label i beside series i.
    QStringList labels{QString()};
    for (int32_t i = 1; i <= k; ++i) {
        const size_t g = size_t(i) - 1;
        nObs[size_t(i)] = r.points[g];
        for (size_t p = 0; p < r.keptX[g].size(); ++p) {
            const double xv = r.keptX[g][p];
            x[size_t(i)].push_back(xv);
            std::vector<double> reps(1, 0.0);
            for (double v : r.keptY[g][p]) {
                reps.push_back(v);
                s.YDataMin = std::min(s.YDataMin, v);
                s.YDataMax = std::max(s.YDataMax, v);
            }
            y[size_t(i)].push_back(std::move(reps));
            nReps[size_t(i)].push_back(r.replicates[g][p]);
            s.XDataMin = std::min(s.XDataMin, xv);
            s.XDataMax = std::max(s.XDataMax, xv);
        }
        // A series without a slope (all its x equal) keeps a line of no length at its mean.
        if (r.slope[g] != MissingValue) {
            slopes[size_t(i)] = r.slope[g];
            intercepts[size_t(i)] = r.intercept[g];
        } else if (r.meanY[g] != MissingValue) {
            intercepts[size_t(i)] = r.meanY[g];
        }
        labels << Label(run, i);
    }
    graphics::DrawGroupedRegressionLines(
        x, y, k, nObs, nReps, slopes, intercepts, run.xTitle,
        run.useReplicates ? QStringLiteral("Y Replicates") : QStringLiteral("Y"),
        QStringLiteral("Grouped Linear Regression"), labels);
    // Closes the metafile opened at the top, before the finished graph is inserted into the
    // report.
    graphics::OpenCloseGraphMetafile(false);
    const graphics::GraphState& gs = graphics::Graph();
    report::InsertGraphInReport(report, false, gs.CanvasWidth, gs.CanvasHeight);
}

}  // namespace

// The callbacks hold run by reference, so they may be called only while this function is active.
// They also depend on each other's results: selection, baseline, computation, then the plot once
// the report exists.
void RunGroupedCovarianceAnalysis(int32_t helpContext) {
    CovarianceRun run;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("grpcov.rtf");
    frame.helpContext = helpContext;
    frame.selection.groupingChoice = true;
    frame.selection.select = [&](bool byGroups) {
        worksheet::CollapseSelectionToActiveCell();
        return byGroups ? SelectByIdentifier(run) : SelectByColumn(run);
    };
    frame.afterSelection = [&] { return AskBaseline(run); };
    frame.compute = [&] {
        run.result = ComputeGroupedCovariance(run.series, run.confidence, run.baseline);
        FillCovarianceReport(run);
        // Degenerate data do not stop the report: figures that could not be formed are
        // MissingValue and the others are still shown.
        return true;
    };
    frame.afterFlush = [&](QWidget* report) { DrawCovariancePlot(run, report); };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::glm
