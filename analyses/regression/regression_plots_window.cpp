// regression_plots_window.cpp: the regression window's graphs.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/regression/regression_plots_window.h"

#include <QComboBox>
#include <cmath>

#include "analyses/regression/linearised_computation.h"
#include "analyses/regression/probit_computation.h"
#include "analyses/regression/regression_arithmetic.h"
#include "analyses/regression/regression_window.h"
#include "graphics/axis_scaling.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_drawing.h"
#include "graphics/graph_state.h"
#include "graphics/normal_scores.h"
#include "graphics/series_line.h"
#include "graphics/text_metrics.h"
#include "graphics/xy_scatter_plot.h"
#include "numeric/shifted_sums.h"
#include "numeric/tail_areas.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/runtime/input_parsing.h"
#include "platform/runtime/number_format.h"
#include "report/report_numbers.h"
#include "report/report_output.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"

namespace korvane::analyses::regression {

namespace {

// The positions of value 0 are whole numbers kept in doubles: beside a scale from 1e9 they lie
// beyond int32_t.
struct PlotMapping {
    // The spans are the scale's width in data units. They are divisors in X and Y, so the mapping
    // only makes sense once an axis scale with a non-zero extent is in place.
    double XSpan = 0, YSpan = 0;
    double XOrigin = 0, YOrigin = 0;
    // Sampling step of the regression curves: half an X tick interval, so a scale with ticks 10
    // apart is sampled every 5.
    double HalfStep = 0;
    int32_t X(double x) const {
        return graphics::RoundPosition(x / XSpan * graphics::Graph().PlotWidth + XOrigin);
    }
    int32_t Y(double y) const {
        return graphics::RoundPosition(y / YSpan * graphics::Graph().PlotHeight + YOrigin);
    }
};

// Snapshot of the current scale and plot frame. It does not follow later changes, so take it after
// the scale is final. With a scale of 10 to 20, PlotLeft 100 and PlotWidth 1000, XOrigin is 100 -
// 10/10 * 1000 = -900, and x = 15 lands at 1500 - 900 = 600.
PlotMapping Mapping() {
    const graphics::AxisScale& s = graphics::Scale();
    const graphics::GraphState& g = graphics::Graph();
    PlotMapping m;
    m.XSpan = s.XScaleEnd - s.XScaleStart;
    m.YSpan = s.YScaleEnd - s.YScaleStart;
    m.XOrigin = std::nearbyint(g.PlotLeft - s.XScaleStart / m.XSpan * g.PlotWidth);
    // Vertical positions grow upwards from PlotBottom, so a larger y gives a larger position and
    // the top of the frame is PlotBottom + PlotHeight. The clipping tests in DrawCurve depend on
    // this direction.
    m.YOrigin = std::nearbyint(g.PlotBottom - s.YScaleStart / m.YSpan * g.PlotHeight);
    m.HalfStep = s.XTickStep / 2;
    return m;
}

// In the regression graphs column 0 holds Y and column 1 holds X, with the observations at indexes
// 1 to N. A column that does not exist makes at() throw.
const std::vector<double>& Column(size_t c) { return worksheet::analysisData().DataMatrix.at(c); }
// The first column's N stands for the whole set of pairs, so the other columns must hold at least
// as many rows. Without column records the count is 0 and the loops over pairs do nothing.
int32_t PairCount() {
    const auto& r = worksheet::analysisData().ColumnRecords;
    return r.empty() ? 0 : r[0].N;
}
// Falls back to an empty title when the record does not exist, so a graph can still be labelled.
QString Title(size_t entry) {
    const auto& r = worksheet::analysisData().ColumnRecords;
    return entry < r.size() ? r[entry].Title : QString();
}

// The data limits of the pairs, then the axes.
bool OpenWithDataLimits() {
    // On true the metafile stays open and the caller must finish with CloseAndInsert; on false
    // nothing was opened for it and it must not draw.
    if (!graphics::OpenCloseGraphMetafile(true)) return false;
    graphics::AxisScale& s = graphics::Scale();
    // The limits start inverted, the minimum at the large missing-value marker and the maximum at
    // its negative, so the first pair replaces both. With no pairs they stay inverted, and callers
    // that sample between them must cope with a negative range.
    s.XDataMin = s.YDataMin = MissingValue;
    s.XDataMax = s.YDataMax = -MissingValue;
    for (int32_t i = 1; i <= PairCount(); ++i) {
        const double x = Column(1)[size_t(i)], y = Column(0)[size_t(i)];
        s.XDataMin = std::min(s.XDataMin, x);
        s.XDataMax = std::max(s.XDataMax, x);
        s.YDataMin = std::min(s.YDataMin, y);
        s.YDataMax = std::max(s.YDataMax, y);
    }
    return true;
}

void DrawAxes(const QString& title) {
    int32_t mode = 3;
    graphics::DrawAxes(true, title, mode, 0);
}

// Draws the axis titles and the points, and returns the mapping so that the curves drawn
// afterwards share exactly the same positions. Call it after DrawAxes, because the mapping is read
// from the current scale.
PlotMapping DrawRegressionScatter(const QString& xTitle) {
    const PlotMapping m = Mapping();
    graphics::DrawYAxisTitle(Title(0), 1);
    graphics::DrawXAxisTitle(xTitle);
    const int32_t n = PairCount();
    // One extra element, because the points are filled from index 1 like the data columns.
    std::vector<graphics::SeriesPoint> points(size_t(n) + 1);
    for (int32_t i = 1; i <= n; ++i) {
        const double x = Column(1)[size_t(i)], y = Column(0)[size_t(i)];
        // A pair with either value missing keeps its default-constructed point, so the indexes of
        // the later pairs do not shift.
        if (IsValue(x) && IsValue(y)) points[size_t(i)] = {m.X(x), m.Y(y)};
    }
    graphics::DrawSeriesLine(points, n, 6, 0, false);
    return m;
}

// Decides which segments of a curve are drawn. Line tests only the end of a segment against the
// lower and left edges, Band tests both ends, Polynomial cuts the curve off at the lower edge, and
// PolynomialBand also tests the upper edge.
enum class Rule { Line, Band, Polynomial, PolynomialBand };

// One curve over x = from, from + step, ... while x <= to; a step that is not positive draws
// nothing, since the loop would never end.
template <class F>
void DrawCurve(double from, double to, double step, const PlotMapping& m, Rule rule, F y) {
    // Written as a negated comparison so that a NaN step is refused as well as zero and negative
    // ones.
    if (!(step > 0) || !IsValue(from) || !IsValue(to)) return;
    const graphics::GraphState& g = graphics::Graph();
    bool first = true;
    int32_t px = 0, py = 0;
    // Counted steps: summing a step such as 0.2 drifts past the end and loses the last point.
    const double last = std::floor((to - from) / step + 1e-9);
    // The 1e-9 in the count absorbs division error: 0.3 / 0.1 comes out just under 3, and floor
    // alone would give 2 and drop the end point. The counter is a double, so a very large count
    // cannot overflow an integer.
    for (double k = 0; k <= last; ++k) {
        const double x = from + k * step;
        const double v = y(x);
        // A missing value breaks the curve. Setting first makes the next usable point a move, so
        // no line bridges the gap.
        if (!IsValue(v)) {
            first = true;
            continue;
        }
        int32_t qx = m.X(x), qy = m.Y(v);
        bool line = false;
        switch (rule) {
            case Rule::Line:
                // The comparison is strict, so a segment ending exactly on the lower or left edge
                // is skipped and does not overdraw the axis. The start of the segment is not
                // looked at.
                line = qy > g.PlotBottom && qx > g.PlotLeft;
                break;
            case Rule::Band:
                line =
                    py >= g.PlotBottom && px >= g.PlotLeft && qy > g.PlotBottom && qx > g.PlotLeft;
                break;
            case Rule::Polynomial:
                // A point below the frame is lifted to the lower edge and only moved to. With
                // PlotBottom 100, positions 60 then 140 give a move to 100 and then a line up to
                // 140, while 140 then 60 draws nothing for the falling segment.
                if (qy < g.PlotBottom && qx > g.PlotLeft) {
                    qy = g.PlotBottom;
                    line = false;
                } else {
                    line = true;
                }
                break;
            case Rule::PolynomialBand: {
                // Neither end of a segment outside the frame.
                const int32_t top = g.PlotBottom + g.PlotHeight;
                line = py >= g.PlotBottom && px >= g.PlotLeft && qy >= g.PlotBottom &&
                       qx >= g.PlotLeft && py <= top && qy <= top;
                break;
            }
        }
        if (first || !line)
            graphics::MoveToPoint(qx, qy);
        else
            graphics::LineToPoint(qx, qy);
        // The position is remembered even when the segment was only a move, because the two band
        // rules judge the next segment by where this one ended.
        first = false;
        px = qx;
        py = qy;
    }
}

// Counterpart of a successful open. The metafile has to be closed before it goes into the report,
// so drawing calls for this graph must come before this one.
void CloseAndInsert(RegressionWindow& w) {
    graphics::OpenCloseGraphMetafile(false);
    const graphics::GraphState& g = graphics::Graph();
    report::InsertGraphInReport(w.Out(), false, g.CanvasWidth, g.CanvasHeight);
}

// The simple-regression graphs: bands 0 none, 1 the mean's, 2 the prediction's.
void PlotLine(RegressionWindow& w, int band) {
    // Without a simple-regression fit in the window there is nothing to plot, and returning here
    // leaves the cursor and the metafile untouched.
    const SimpleRegressionFit* fit = w.ModelAs<SimpleRegressionFit>();
    if (fit == nullptr) return;
    services::SetBusyCursor();
    if (!OpenWithDataLimits()) {
        services::ClearBusyCursor();
        return;
    }
    const int32_t n = PairCount();
    const double t = fit->CiCriticalT;
    // The line and its standard errors about the means, as the reports take them.
    auto se = [&](double x) {
        // One call supplies both errors; the band number picks the wider prediction error or that
        // of the mean.
        const MeanYConfidence c = ComputeMeanYConfidence(*fit, n, x);
        return band == 2 ? c.predictionSe : c.meanSe;
    };
    auto yhat = [&](double x) { return InterpolateY(*fit, x); };
    graphics::AxisScale& s = graphics::Scale();
    // A zero critical value would give a band of no width, and without spread in X the slope's
    // share of the error is undefined. In both cases only the line is drawn.
    const bool bands = band > 0 && t != 0 && fit->SumSquaresX > 0;
    if (bands) {
        // The whole band shows between the data limits: the Y limits widen to hold it.
        double top = -MissingValue, bottom = MissingValue;
        const double step = (s.XDataMax - s.XDataMin) / 20;
        // The positive-step test guards the loop: when all X are equal the step is 0 and x would
        // not advance.
        for (double x = s.XDataMin; step > 0 && x <= s.XDataMax; x += step) {
            const double up = Add(yhat(x), Mul(t, se(x))), low = Sub(yhat(x), Mul(t, se(x)));
            if (IsValue(up) && up > top) top = up;
            if (IsValue(low) && low < bottom) bottom = low;
        }
        // The limits must be widened before DrawAxes below, which sets up the axes from them. They
        // only grow, so the data points stay within them.
        if (top > s.YDataMax) s.YDataMax = top;
        if (bottom < s.YDataMin) s.YDataMin = bottom;
    }
    // Turns the error probability into the confidence percentage for the title: Alpha 0.05 gives
    // 95.
    const QString pc = report::FormatStat((1 - fit->Alpha) * 100, 1);
    DrawAxes(band == 0 ? QString()
             : band == 1
                 ? QStringLiteral("SE and ") + pc + QStringLiteral("% CI for regression estimate")
                 : pc + QStringLiteral("% Prediction Interval"));
    const PlotMapping m = DrawRegressionScatter(Title(1));
    graphics::SelectSolidPen(2, graphics::GetGreenColour());
    // The line runs over the whole X scale rather than just between the data limits, and so do the
    // bands below.
    DrawCurve(s.XScaleStart, s.XScaleEnd, m.HalfStep, m, Rule::Line, yhat);
    if (bands) {
        struct Limit {
            double factor;
            int32_t colour;
        };
        // Each limit is a multiple of the standard error added to the line: plus and minus t are
        // the interval's edges. The mean's graph adds plus and minus 1, the standard error itself,
        // in a second colour.
        std::vector<Limit> limits = {{t, graphics::GetBlackColour()},
                                     {-t, graphics::GetBlackColour()}};
        if (band == 1)
            limits = {{t, graphics::GetBlackColour()},
                      {1, graphics::GetMagentaColour()},
                      {-t, graphics::GetBlackColour()},
                      {-1, graphics::GetMagentaColour()}};
        for (const Limit& l : limits) {
            graphics::SelectSolidPen(1, l.colour);
            DrawCurve(s.XScaleStart, s.XScaleEnd, m.HalfStep, m, Rule::Band,
                      [&](double x) { return Add(yhat(x), Mul(l.factor, se(x))); });
        }
    }
    CloseAndInsert(w);
    services::ClearBusyCursor();
}

}  // namespace

// The three graphs differ only in the band number passed to PlotLine.
void PlotSimpleRegression(RegressionWindow& w) { PlotLine(w, 0); }
void PlotMeanConfidenceBand(RegressionWindow& w) { PlotLine(w, 1); }
void PlotPredictionBand(RegressionWindow& w) { PlotLine(w, 2); }

// Draws three graphs in a row from one fit: the curve alone, the curve with the confidence band of
// the mean, and the curve with the prediction band. A fit that reports a fault is not plotted.
void PlotPolynomialFunction(RegressionWindow& w) {
    const LinearModelFit* fit = w.ModelAs<LinearModelFit>();
    if (fit == nullptr || fit->FitFault != 0) return;
    const int32_t n = fit->RowCount, k = fit->ParameterCount;
    double t = 0, alpha = 0;
    // The degrees of freedom are rows less parameters. The confidence level comes from the
    // window's box as a percentage, so 95 is passed as 0.95; the call fills in t and alpha.
    numeric::QuantileForConfidence(
        n - k, t, platform::runtime::ParseNumberInput(w.Conf()->currentText()) / 100, alpha);
    double s2 = fit->ResidualMeanSquare();
    // Without a residual mean square the variance counts as 0, so the bands collapse onto the
    // curve instead of stopping the graph.
    if (!IsValue(s2)) s2 = 0;
    auto powers = [k](double x) {
        std::vector<double> v(static_cast<size_t>(k));
        double p = 1;
        // Powers from 0 upwards in the order of the parameters: k = 3 and x = 2 give 1, 2, 4. The
        // first entry belongs to the constant.
        for (int32_t h = 0; h < k; ++h, p *= x) v[size_t(h)] = p;
        return v;
    };
    // The curve and its bands from the centred fit: at x = 1e6 + t the raw powers cancel.
    auto yhat = [&](double x) { return fit->FittedAt(powers(x)); };
    auto half = [&](double x, int mode) {
        // InverseForm gives the variance of the fitted mean at x in units of the residual
        // variance. The prediction band adds 1 for the scatter of a single new observation, and
        // fabs keeps a tiny negative rounding result out of the square root.
        const double h = fit->InverseForm(powers(x));
        if (!IsValue(h)) return MissingValue;
        return Mul(t, Sqrt(std::fabs((mode == 2 ? h + 1 : h) * s2)));
    };
    services::SetBusyCursor();
    const QString pc = report::FormatStat((1 - alpha) * 100, 1);
    for (int mode = 0; mode <= 2; ++mode) {
        // A metafile that fails to open skips this graph only; the remaining modes are still
        // tried.
        if (!OpenWithDataLimits()) continue;
        if (mode > 0) {
            // The whole band shows between the data limits: the Y limits widen to hold it.
            graphics::AxisScale& s = graphics::Scale();
            constexpr int kSamples = 400;
            const double from = s.XDataMin, span = s.XDataMax - s.XDataMin;
            double top = -MissingValue, bottom = MissingValue;
            // 401 evenly spaced samples, since a polynomial's band can turn between the data
            // points. The span is negative when there were no pairs, and then nothing is sampled.
            for (int i = 0; span >= 0 && i <= kSamples; ++i) {
                const double x = from + span * i / kSamples;
                const double y = yhat(x), h = half(x, mode);
                // Samples with a missing curve or half-width are left out, so the marker value
                // cannot stretch the axis.
                if (!IsValue(y) || !IsValue(h)) continue;
                top = std::max(top, y + h);
                bottom = std::min(bottom, y - h);
            }
            if (IsValue(top) && top > s.YDataMax) s.YDataMax = top;
            if (IsValue(bottom) && bottom < s.YDataMin) s.YDataMin = bottom;
        }
        DrawAxes(mode == 0   ? QString()
                 : mode == 1 ? pc + QStringLiteral("% CI for the regression estimate")
                             : pc + QStringLiteral("% Prediction Interval"));
        // Design columns count from 1 and the first is the constant, so column 2 is x itself and
        // supplies the axis title.
        const PlotMapping m = DrawRegressionScatter(fit->DesignTitle(2));
        const graphics::AxisScale& s = graphics::Scale();
        graphics::SelectSolidPen(1, graphics::GetGreenColour());
        // The polynomial is drawn only between the smallest and largest observed X, unlike the
        // straight line, which runs over the full scale.
        DrawCurve(s.XDataMin, s.XDataMax, m.HalfStep, m, Rule::Polynomial, yhat);
        if (mode > 0) {
            graphics::SelectSolidPen(1, graphics::GetBlackColour());
            DrawCurve(s.XDataMin, s.XDataMax, m.HalfStep, m, Rule::PolynomialBand,
                      [&](double x) { return Sub(yhat(x), half(x, mode)); });
            DrawCurve(s.XDataMin, s.XDataMax, m.HalfStep, m, Rule::PolynomialBand,
                      [&](double x) { return Add(yhat(x), half(x, mode)); });
        }
        CloseAndInsert(w);
    }
    services::ClearBusyCursor();
}

void PlotLinearisedFunction(RegressionWindow& w) {
    // The fit is only tested for presence here; the curve itself is evaluated from the window's
    // linearised constants.
    if (w.ModelAs<SimpleRegressionFit>() == nullptr) return;
    services::SetBusyCursor();
    if (!OpenWithDataLimits()) {
        services::ClearBusyCursor();
        return;
    }
    DrawAxes(QString());
    const PlotMapping m = DrawRegressionScatter(Title(1));
    const auto& c = w.LinearisedConstants();
    const int32_t i = w.SelectedOption(QStringLiteral("Sel_Lin"));
    // A negative index means no option is selected, and the first model is used. The cast requires
    // the options to be in the order of the LinearisedModel values.
    const LinearisedModel model = LinearisedModel(i < 0 ? 0 : i);
    graphics::SelectSolidPen(1, graphics::GetBlackColour());
    const graphics::AxisScale& s = graphics::Scale();
    // The points are in the original units of X and Y, so the model is evaluated as a curve over
    // the untransformed scale.
    DrawCurve(s.XScaleStart, s.XScaleEnd, m.HalfStep, m, Rule::Line,
              [&](double x) { return EvaluateLinearised(model, c[0], c[1], x); });
    CloseAndInsert(w);
    services::ClearBusyCursor();
}

namespace {

// One residual graph: the arrays from 0-based values, used from index 1 by the scatter.
void ResidualGraph(RegressionWindow& w, const std::vector<double>& x, const std::vector<double>& y,
                   const QString& xTitle, const QString& yTitle, const QString& title, bool zero) {
    // If the metafile cannot be opened this graph is dropped, and the caller carries on with its
    // next one.
    if (!graphics::OpenCloseGraphMetafile(true)) return;
    // A dummy element at index 0 shifts the values to start at 1, while the count passed on is
    // that of the original values. Both arrays must have the same length.
    std::vector<double> xs(1, 0.0), ys(1, 0.0);
    xs.insert(xs.end(), x.begin(), x.end());
    ys.insert(ys.end(), y.begin(), y.end());
    graphics::DrawXYScatter(xs, ys, int32_t(x.size()), xTitle, yTitle, title, zero,
                            graphics::kRangeFromData);
    CloseAndInsert(w);
}

// The scores are plotted against the residuals element by element, so they have to stay in the
// order of the input. For distinct residuals the score is the normal quantile of rank / (n + 1):
// the smallest of 19 gets that of 0.05, about -1.645.
std::vector<double> NormalScoresOf(const std::vector<double>& residuals) {
    std::vector<double> s =
        graphics::ComputeNormalScores(residuals, graphics::NormalScoreMethod::VanDerWaerden).scores;
    for (double& v : s) v = Checked(v);
    return s;
}

}  // namespace

// Inserts three graphs: residuals against the fitted Y, residuals against the predictor, and the
// normal plot. Only the first two pass true for the zero argument, as they have the residuals on
// the Y axis.
void PlotSimpleRegressionResiduals(RegressionWindow& w) {
    const SimpleRegressionFit* fit = w.ModelAs<SimpleRegressionFit>();
    if (fit == nullptr) return;
    services::SetBusyCursor();
    const int32_t n = PairCount();
    std::vector<double> x(static_cast<size_t>(n)), fitted(static_cast<size_t>(n)),
        residual(static_cast<size_t>(n));
    for (int32_t i = 1; i <= n; ++i) {
        // The data columns start at index 1 and these arrays at 0; ResidualGraph puts the offset
        // back.
        x[size_t(i - 1)] = Column(1)[size_t(i)];
        fitted[size_t(i - 1)] = Add(Mul(fit->LineSlope, x[size_t(i - 1)]), fit->LineIntercept);
        residual[size_t(i - 1)] = Sub(Column(0)[size_t(i)], fitted[size_t(i - 1)]);
    }
    const QString r = QStringLiteral("Residuals (Y - y fit)");
    ResidualGraph(w, fitted, residual, QStringLiteral("Fitted ") + Title(0), r,
                  QStringLiteral("Residuals vs. Fitted Y [linear regression]"), true);
    ResidualGraph(w, x, residual, QStringLiteral("Predictor: ") + Title(1), r,
                  QStringLiteral("Residuals vs. Predictor [linear regression]"), true);
    ResidualGraph(w, residual, NormalScoresOf(residual), QStringLiteral("Residual (Y - y fit)"),
                  QStringLiteral("van der Waerden normal score"),
                  QStringLiteral("Normal Plot for Residuals [linear regression]"), false);
    services::ClearBusyCursor();
}

void PlotMultipleRegressionResiduals(RegressionWindow& w) {
    const LinearModelFit* fit = w.ModelAs<LinearModelFit>();
    if (fit == nullptr || fit->FitFault != 0) return;
    services::SetBusyCursor();
    const QString r = QStringLiteral("Residual (Y - y fit)");
    ResidualGraph(w, fit->FittedValues, fit->Residuals, QStringLiteral("Fitted Y (y fit)"), r,
                  QStringLiteral("Residuals vs. Fitted Y [linear regression]"), true);
    const size_t n = size_t(fit->RowCount);
    // The constant's column is skipped, since residuals against a constant show nothing. With an
    // intercept, column 2 is therefore numbered predictor 1 in the title.
    for (int32_t j = fit->HasIntercept ? 2 : 1; j <= fit->ParameterCount; ++j) {
        const int32_t p = fit->HasIntercept ? j - 1 : j;
        // The design is stored column by column, n rows each, so column j occupies (j - 1) * n up
        // to j * n: for n = 10 and j = 2, elements 10 to 19. The product is formed in size_t so
        // that large designs do not overflow int32_t.
        const std::vector<double> column(fit->Design.begin() + std::ptrdiff_t(size_t(j - 1) * n),
                                         fit->Design.begin() + std::ptrdiff_t(size_t(j) * n));
        ResidualGraph(
            w, column, fit->Residuals, QStringLiteral("Predictor: ") + fit->DesignTitle(j), r,
            QStringLiteral("Residuals vs. Predictor %1 [linear regression]").arg(p), true);
    }
    ResidualGraph(w, fit->Residuals, NormalScoresOf(fit->Residuals), r,
                  QStringLiteral("van der Waerden normal score"),
                  QStringLiteral("Normal Plot for Residuals (linear regression)"), false);
    services::ClearBusyCursor();
}

namespace {

// One tick of the log-dose axis: v = mantissa x 10^exponent at log10(v).
struct LogDoseTick {
    double value = 0;
    int32_t px = 0;
    int32_t mantissa = 1;
    // An empty label means no room was found for it, and the tick is then drawn shorter.
    QString label;
};

// Whole powers of ten exactly, so 3 x 10^-1 prints as 0.3.
double TimesPowerOfTen(int32_t mantissa, int32_t exponent) {
    // Dividing by a whole power rounds once, whereas 3 * 0.1 gives 0.30000000000000004 because 0.1
    // is itself rounded.
    return exponent >= 0 ? mantissa * std::pow(10.0, exponent)
                         : mantissa / std::pow(10.0, -exponent);
}

// The dose axis of a log-dose plot, in dose units at their log10 positions from the smallest
// dose (lo, a log10) to the right end of the scale (hi). Ticks go at 1 to 9 times each power
// of ten, thinned to 1, 2 and 5 times, then to the powers alone, where they would merge. Labels
// go first at the powers of ten, then at 5 and 2 times them, wherever they fit beside the labels
// already placed (a space apart); the other multiples are labelled too when that leaves fewer
// than three labels, so a range within one decade still reads.
void DrawLogDoseAxis(double lo, double hi, const PlotMapping& m) {
    graphics::GraphState& g = graphics::Graph();
    graphics::SelectGraphPen(g.SeriesStyles[10], true);
    graphics::SetTextAlignment(graphics::TextAlignment::Centre);
    graphics::SelectGraphFont(g.LabelFont);
    constexpr int32_t kTickGap = 3;
    constexpr double kSlack = 1e-12;
    std::vector<LogDoseTick> ticks;
    // A dose in double precision lies within 10^-324..10^309.
    if (std::fabs(lo) < 400 && std::fabs(hi) < 400 && m.XSpan > 0) {
        // X is a log10 here, so one decade is one unit of the scale. Below, log10(10/9) is about
        // 0.046 and log10(2) about 0.301, so a gap of 3 needs roughly 66 positions per decade for
        // the full set and 10 for 1, 2 and 5.
        const double perDecade = g.PlotWidth / m.XSpan;
        // The narrowest gap of each thinning: 9 to 10, 5 to 10 (or 1 to 2), 1 to 10.
        const bool all = perDecade * std::log10(10.0 / 9) >= kTickGap;
        const bool some = perDecade * std::log10(2.0) >= kTickGap;
        // When even the powers of ten crowd, only some are kept: at 2 positions per decade this is
        // ceil(3 / 2) = 2, so even exponents get ticks.
        const int32_t everyDecade = std::max(1, int32_t(std::ceil(kTickGap / perDecade)));
        // One decade of margin on each side; the comparison with lo and hi below discards what
        // lies outside.
        for (int32_t e = int32_t(std::floor(lo)) - 1; e <= int32_t(std::floor(hi)) + 1; ++e) {
            if (e % everyDecade != 0) continue;
            for (int32_t mant = 1; mant <= 9; ++mant) {
                if (!all && !(some && (mant == 2 || mant == 5)) && mant != 1) continue;
                const double v = TimesPowerOfTen(mant, e);
                const double lv = std::log10(v);
                // The slack keeps a tick that falls exactly on the smallest dose or the end of the
                // scale despite rounding in the logarithms.
                if (lv < lo - kSlack || lv > hi + kSlack) continue;
                ticks.push_back({v, m.X(lv), mant, QString()});
            }
        }
    }
    const graphics::TextMetricsProvider& metrics = graphics::MeasuringSurface();
    const double space = metrics.textWidth(QStringLiteral(" "));
    std::vector<std::pair<double, double>> placed;
    auto place = [&](LogDoseTick& t) {
        const QString text = platform::runtime::FormatGeneral(t.value);
        const double half = metrics.textWidth(text) / 2;
        // The label must clear every placed one by a space. With a space of 4 and a label on 90 to
        // 110, one on 110 to 130 is refused and one on 114 to 134 fits.
        for (const auto& [left, right] : placed)
            if (t.px - half < right + space && t.px + half > left - space) return;
        placed.emplace_back(t.px - half, t.px + half);
        t.label = text;
    };
    const auto isOther = [](int32_t mant) { return mant != 1 && mant != 2 && mant != 5; };
    // The order sets the priority: powers of ten take their room first, and later multiples only
    // fill what is left.
    for (const int32_t mant : {1, 5, 2})
        for (LogDoseTick& t : ticks)
            if (t.mantissa == mant) place(t);
    // For doses from 12 to 80 the first pass can offer only 50 and 20, so 30, 40, 60, 70 and 80
    // are tried as well.
    if (placed.size() < 3)
        for (LogDoseTick& t : ticks)
            if (isOther(t.mantissa)) place(t);
    int32_t lastTick = g.PlotLeft;
    for (const LogDoseTick& t : ticks) {
        graphics::MoveToPoint(t.px, g.PlotBottom);
        graphics::LineToPoint(t.px, g.PlotBottom - (t.label.isEmpty() ? 7 : 12));
        if (!t.label.isEmpty()) graphics::DrawTextAt(t.px, g.PlotBottom - 12, t.label);
        lastTick = std::max(lastTick, t.px);
    }
    // The base line comes after the ticks because it needs the rightmost one: it reaches the
    // frame's right edge, or that tick if rounding put it further out.
    graphics::MoveToPoint(g.PlotLeft, g.PlotBottom);
    graphics::LineToPoint(std::max(lastTick, g.PlotLeft + g.PlotWidth), g.PlotBottom);
}

}  // namespace

// The caller supplies q, the multiplier of the standard error for the confidence limits; the fit's
// ConfidenceFraction appears only in the title, so the two must agree.
void PlotProbitCurve(RegressionWindow& w, const ProbitFit& fit, double q) {
    services::SetBusyCursor();
    if (!graphics::OpenCloseGraphMetafile(true)) {
        services::ClearBusyCursor();
        return;
    }
    // A negative row count is raised to 0 first, since converting it to size_t would give an
    // enormous size.
    const size_t k = size_t(std::max(fit.DoseRowCount, 0));
    std::vector<double> x(k);
    // With log doses the X values are log10 of the dose. A zero dose has no logarithm and keeps
    // the value 0.
    for (size_t i = 0; i < k; ++i)
        x[i] = fit.LogDose && fit.Dose[i] != 0 ? std::log10(fit.Dose[i]) : fit.Dose[i];
    graphics::AxisScale& s = graphics::Scale();
    s.XDataMin = s.YDataMin = 3E+300;
    s.XDataMax = s.YDataMax = -3E+300;
    for (size_t i = 0; i < k; ++i) {
        if (x[i] < s.XDataMin) s.XDataMin = x[i];
        if (x[i] > s.XDataMax) s.XDataMax = x[i];
        const double p = fit.AdjustedProportion[i];
        if (p < s.YDataMin) s.YDataMin = p;
        if (p > s.YDataMax) s.YDataMax = p;
    }
    // Proportions spread over more than 0.25 get the full range from 0 to 1; a narrower set, say
    // 0.02 to 0.10, keeps its own limits so that it remains readable.
    if (s.YDataMax - s.YDataMin > 0.25) {
        s.YDataMin = 0;
        s.YDataMax = 1;
    }
    int32_t mode = fit.LogDose ? 5 : 3;
    graphics::DrawAxes(true,
                       QStringLiteral("Proportional Response with ") +
                           report::FormatStat(fit.ConfidenceFraction * 100, 1) +
                           QStringLiteral("% CI"),
                       mode, 0);
    graphics::GraphState& g = graphics::Graph();
    if (fit.LogDose) {
        // Copies go into the scale choice, so XDataMin still holds the smallest log dose when the
        // dose axis is drawn from it at the end.
        double lo = s.XDataMin, hi = s.XDataMax, start = 0, step = 0;
        int32_t intervals = 0;
        graphics::ChooseAxisScale(lo, hi, intervals, start, step);
        g.XIntervals = intervals;
        s.XTickStep = step;
        s.XScaleStart = start;
        // The mapping must be taken after this, as it reads the new scale. A start of 0 with 4
        // intervals of 0.5 ends at 2, a dose of 100.
        s.XScaleEnd = start + step * intervals;
    }
    const PlotMapping m = Mapping();
    // The columns here are laid out differently from the other graphs: 0 is the dose, and the
    // plotted proportion is column 2 over column 1.
    graphics::DrawYAxisTitle(Title(2) + QStringLiteral(" / ") + Title(1), 1);
    graphics::DrawXAxisTitle(Title(0));
    for (size_t i = 0; i < k; ++i)
        graphics::DrawPlotSymbol(m.X(x[i]), m.Y(fit.AdjustedProportion[i]), 6, 0);
    // The standard error of the linear predictor, about the fit's weighted mean of x in its
    // centred form (beside a common offset of the doses v - MeanX would cancel). Without the
    // sums the band has no width: it lies on the curve.
    auto se = [&](double v) {
        if (fit.Sxx == 0 || fit.SumWeights == 0) return 0.0;
        const double d = (v - fit.XShift) - fit.XCentred;
        // The error is smallest at the weighted mean and grows away from it. With Sxx = 4 and
        // SumWeights = 25 it is 0.2 at the mean and sqrt(1 + 0.04), about 1.02, at a distance of
        // 2.
        return std::sqrt(d * d / fit.Sxx + 1 / fit.SumWeights);
    };
    auto eta = [&](double v) { return fit.LinearPredictor(v); };
    struct Curve {
        double factor;
        int32_t colour;
    };
    // Factor 0 gives the fitted curve, and plus and minus q its confidence limits.
    for (const Curve c :
         {Curve{0, graphics::GetGreenColour()}, Curve{q, graphics::GetMagentaColour()},
          Curve{-q, graphics::GetMagentaColour()}}) {
        graphics::SelectSolidPen(2, c.colour);
        DrawCurve(s.XScaleStart, s.XScaleEnd, m.HalfStep, m, Rule::Band, [&](double v) {
            // The limits are formed on the linear predictor and only then turned into proportions,
            // so they follow the response curve instead of lying at equal distances from it.
            return Checked(ProbitResponse(fit.Model, eta(v) + c.factor * se(v)));
        });
    }
    // Without dose rows the limits still hold their starting values, so there is no smallest dose
    // to begin the axis at. The axis belongs to the same metafile and must be drawn before it is
    // closed.
    if (fit.LogDose && k > 0) DrawLogDoseAxis(s.XDataMin, s.XScaleEnd, m);
    CloseAndInsert(w);
    services::ClearBusyCursor();
}

}  // namespace korvane::analyses::regression
