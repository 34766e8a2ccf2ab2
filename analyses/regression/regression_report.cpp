// regression_report.cpp: the base analyses and options of the least-squares modes.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/regression/regression_report.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "analyses/regression/best_subset_computation.h"
#include "analyses/regression/design_condition.h"
#include "analyses/regression/influence_computation.h"
#include "analyses/regression/linearised_computation.h"
#include "analyses/regression/polynomial_computation.h"
#include "analyses/regression/regression_arithmetic.h"
#include "analyses/regression/regression_window.h"
#include "launch/confidence_options.h"
#include "numeric/p_value_text.h"
#include "numeric/tail_areas.h"
#include "platform/dialogs/message_box.h"
#include "platform/grid/workbook.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/runtime/input_parsing.h"
#include "platform/runtime/number_format.h"
#include "report/report_numbers.h"
#include "report/report_output.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/cell_access.h"
#include "worksheet/result_columns.h"
#include "worksheet/workbook_table.h"

namespace korvane::analyses::regression {

namespace dlg = platform::dialogs;
using report::FillTemplateField;
using report::FormatStat;

namespace {

// Four formatters keep the kinds of number apart: Stat for computed values, Whole for counts,
// Typed for echoing what the user entered, and PText for probabilities.
QString Stat(double x) { return report::FormatStatDefault(x); }
QString Whole(int32_t n) { return QString::number(n); }
QString Typed(double x) { return platform::runtime::FormatGeneral(x); }
QString PText(double p) { return numeric::FormatPValue(p); }

// The "from" and "to" fields of an interval, with the digits that tell its limits apart.
void FillFromTo(double lower, double upper) {
    // Both limits are formatted in one call because the digits needed depend on the pair. Several
    // reports fill these two names more than once, so the order of the calls decides which
    // interval lands in which place.
    const auto [from, to] = report::FormatStatLimitsDefault(lower, upper);
    FillTemplateField(QStringLiteral("from"), from);
    FillTemplateField(QStringLiteral("to"), to);
}

// Returns the column's title already escaped for RTF, so callers must not escape it again; a
// column that does not exist gives an empty title. In the modes fitting Y on X, entry 0 is the Y
// column and entry 1 is the X column.
QString Title(size_t entry) {
    const auto& records = worksheet::analysisData().ColumnRecords;
    return entry < records.size() ? report::RtfEscape(records[entry].Title) : QString();
}

// The row count of the first column stands for both columns of the pairs. With no columns loaded
// it is 0, and the loops from 1 to n then do nothing.
int32_t PairCount() {
    const auto& records = worksheet::analysisData().ColumnRecords;
    return records.empty() ? 0 : records[0].N;
}

// Returns the number parsed from the first value box, not its text.
double ValueText(RegressionWindow& w) {
    return platform::runtime::ParseNumberInput(w.Value(0)->text());
}

// The fitted linear model, or null when it could not be fitted (the user is told).
const LinearModelFit* FittedModel(RegressionWindow& w) {
    // The pointer refers to the model held by the window, so it is good only until w.Model() is
    // assigned again. A model with a nonzero FitFault is still kept there, which is why a null
    // test alone is not enough.
    const LinearModelFit* fit = w.ModelAs<LinearModelFit>();
    if (fit != nullptr && fit->FitFault == 0) return fit;
    dlg::ShowCenteredMessage(QStringLiteral("The model could not be fitted."),
                             dlg::kStyleOkExclamation, w.windowTitle(), std::nullopt, std::nullopt,
                             &w);
    return nullptr;
}

// The typed confidence level in percent. A level outside (0, 100) would give limits that mean
// nothing: refused, the user is told.
std::optional<double> ConfidencePercent(RegressionWindow& w) {
    // The test is written as what to accept, so a NaN fails both comparisons and is refused too.
    // The result stays in percent; callers divide by 100 where a fraction is wanted.
    const double percent = platform::runtime::ParseNumberInput(w.Conf()->currentText());
    if (percent > 0 && percent < 100) return percent;
    dlg::ShowCenteredMessage(launch::kConfidenceRangeError, dlg::kStyleOkExclamation,
                             w.windowTitle(), std::nullopt, std::nullopt, &w);
    return std::nullopt;
}

// One "pc% from .. to .." line of limits.
void FillLimits(const QString& pc, double lower, double upper) {
    FillTemplateField(QStringLiteral("pc"), pc);
    FillFromTo(lower, upper);
}

// The sum-of-squares rows shared by the analysis of variance tables.
template <typename Table>
void FillAnovaSums(const Table& a, const QString& regressionDf, double regressionMS) {
    // The regression degrees of freedom and mean square are passed in because the two kinds of
    // table hold them differently: for a simple line they are fixed by its one slope, while the
    // linear model table carries both as its own fields.
    FillTemplateField(QStringLiteral("reg_sum"), Stat(a.regressionSS));
    FillTemplateField(QStringLiteral("reg_df"), regressionDf);
    FillTemplateField(QStringLiteral("reg_mean"), Stat(regressionMS));
    FillTemplateField(QStringLiteral("res_sum"), Stat(a.residualSS));
    FillTemplateField(QStringLiteral("res_df"), Whole(a.residualDf));
    FillTemplateField(QStringLiteral("res_mean"), Stat(a.residualMS));
    FillTemplateField(QStringLiteral("tot_sum"), Stat(a.totalSS));
    FillTemplateField(QStringLiteral("tot_df"), Whole(a.totalDf));
}

// Called after values have been written to a sheet, so that its window record shows unsaved
// changes. When the current index has no record, nothing is marked.
void MarkCurrentWorkbookChanged() {
    worksheet::WorkbookTable& books = worksheet::workbookTable();
    if (worksheet::WindowRecord* record = books.record(books.CurrentWindowIndex))
        record->Changed = true;
}

// The last worksheet row the saved values reach: at least n, and every source row.
int32_t LastSourceRow(int32_t n, const std::vector<int32_t>& sourceRows) {
    // With n = 3 and source rows 2, 5 and 9 the result is 9, so the saved columns reach down to
    // the last pair. With no source rows known it is n, which fits the callers' fallback of
    // putting value i on row i.
    int32_t last = n;
    for (int32_t r : sourceRows) last = std::max(last, r);
    return last;
}

}  // namespace

// A true result leaves the busy cursor on and a template open, so the caller must end with Finish,
// or else close the report text and clear the cursor itself. On false the cursor is already
// cleared and the caller can simply return.
bool Begin(const char* file) {
    services::SetBusyCursor();
    if (report::LoadReportTemplate(QString::fromLatin1(file))) return true;
    services::ClearBusyCursor();
    return false;
}

// The text has to be closed before it is flushed to the window's result box. ReportModelMatrices
// makes the same first two calls itself between its two templates, where the busy cursor must stay
// on.
void Finish(RegressionWindow& w) {
    report::CloseReportText();
    report::FlushReportText(w.Out());
    services::ClearBusyCursor();
}

// Asks for the confidence level, fits the line to the worksheet pairs, reports it and stores the
// fit in the window. The later options of this mode, such as the analysis of variance and the
// interpolations, read that stored fit instead of fitting again.
void RunSimpleRegression(RegressionWindow& w) {
    SimpleRegressionFit fit;
    // The new fit starts from the line and the values of the previous run. If the prompt is
    // cancelled or the template does not load, these are what goes back into the window.
    if (auto* kept = w.ModelAs<SimpleRegressionFit>()) {
        fit.LineSlope = kept->LineSlope;
        fit.LineIntercept = kept->LineIntercept;
        fit.XValues = kept->XValues;
        fit.YValues = kept->YValues;
        fit.Centred = kept->Centred;
        fit.ShiftX = kept->ShiftX;
        fit.ShiftY = kept->ShiftY;
        fit.MeanX = kept->MeanX;
        fit.MeanY = kept->MeanY;
    }
    const std::optional<double> confidence = launch::AskConfidenceLevel();
    // Both exits go through this, so the window's model is replaced even after a cancelled prompt;
    // the sums and alpha are then zero beside the line carried over. The fit is captured by
    // reference, so what is stored is its state at the time of the call.
    auto keep = [&](const SimpleRegressionSums& s, double alpha) {
        fit.Alpha = alpha;
        fit.SumX = s.sumX;
        fit.SumSquaresX = s.sxx;
        fit.TotalSumOfSquares = s.syy;
        fit.RegressionSumOfSquares = s.regressionSS;
        fit.ResidualSumOfSquares = s.residualSS;
        fit.ResidualMeanSquare = s.residualMS;
        w.Model() = fit;
    };
    if (!confidence || !Begin("simple.rtf")) {
        keep(SimpleRegressionSums{}, 0);
        return;
    }
    const auto& data = worksheet::analysisData();
    const int32_t n = PairCount();
    fit.XValues.assign(size_t(n), 0.0);
    fit.YValues.assign(size_t(n), 0.0);
    for (int32_t i = 1; i <= n; ++i) {
        // DataMatrix column 0 holds Y and column 1 holds X, with rows counted from 1; the fit's
        // own vectors count from 0. Worksheet entry 1 therefore becomes element 0.
        fit.XValues[size_t(i - 1)] = data.DataMatrix[1][size_t(i)];
        fit.YValues[size_t(i - 1)] = data.DataMatrix[0][size_t(i)];
    }
    // Sets the slope and intercept inside fit and returns the sums, so the equation fields below
    // must come after this call.
    const SimpleRegressionSums s = ComputeSimpleRegression(fit);
    double t = 0, alpha = 0;
    // Two degrees of freedom go to the slope and the intercept: 10 pairs leave 8. The level is a
    // fraction here, and t and alpha are both outputs.
    numeric::QuantileForConfidence(n - 2, t, *confidence, alpha);
    FillTemplateField(QStringLiteral("eq_y"),
                      Title(0) + QStringLiteral(" = ") + Stat(fit.LineSlope));
    // A negative intercept brings its own minus sign, so just a space goes before it. An intercept
    // of 3 is printed after the X title as "+ 3", one of -3 as "-3".
    FillTemplateField(QStringLiteral("eq_x"),
                      Title(1) +
                          (fit.LineIntercept >= 0 ? QStringLiteral(" + ") : QStringLiteral(" ")) +
                          Stat(fit.LineIntercept));
    // The template holds three blocks in a fixed order: the ordinary results, the perfect fit and
    // the X without spread. Each branch has to emit or drop them in that order, because a decision
    // left out would be applied to the wrong block.
    if (s.noSpreadX) {
        // No line and no correlation exist: nothing is tested and nothing concluded.
        report::DropTemplateBlock();
        report::DropTemplateBlock();
        report::EmitTemplateBlock();
        FillTemplateField(QStringLiteral("x"), Title(1));
    } else if (!s.perfectFit) {
        report::EmitTemplateBlock();
        const SlopeInterval b = ComputeSlopeInterval(fit, s, t);
        FillTemplateField(QStringLiteral("slope_err"), Stat(b.standardError));
        FillTemplateField(QStringLiteral("pc"), FormatStat(100 * (1 - alpha), 2));
        FillFromTo(b.lower, b.upper);
        FillTemplateField(QStringLiteral("r"), Stat(s.r));
        // MissingValue is an ordinary number used as a code, so squaring it would print a
        // meaningless figure. It is passed through unchanged instead.
        FillTemplateField(QStringLiteral("r2"),
                          Stat(s.r == MissingValue ? MissingValue : s.r * s.r));
        // The correlation test sits in a block nested in the ordinary results, and it needs its
        // own decision before the two outer blocks are dropped. With three pairs it is left out,
        // while the slope interval and r above it stay in the report.
        if (n >= 4) {
            report::EmitTemplateBlock();
            const CorrelationTest c = TestCorrelation(s.r, n, alpha, s.unexplained);
            FillTemplateField(QStringLiteral("pc"), FormatStat(100 * (1 - alpha), 1));
            FillFromTo(c.lower, c.upper);
            FillTemplateField(QStringLiteral("df"), Whole(c.df));
            FillTemplateField(QStringLiteral("tdf"), Stat(c.t));
            FillTemplateField(QStringLiteral("p"), PText(c.P));
            report::FillPowerField(c.power, alpha);
            // The wording turns at P = 0.05 whatever confidence level was asked for. A P of
            // exactly 0.05 gets the wording without "not".
            FillTemplateField(QStringLiteral("sig"),
                              QStringLiteral("Correlation coefficient is ") +
                                  (c.P > 0.05 ? QStringLiteral("not ") : QString()) +
                                  QStringLiteral("significantly different from zero"));
        } else {
            report::DropTemplateBlock();
        }
        report::DropTemplateBlock();
        report::DropTemplateBlock();
    } else {
        // A perfect fit has no residual scatter to base an interval or a test on, so the ordinary
        // block goes and r is the one statistic filled in.
        report::DropTemplateBlock();
        report::EmitTemplateBlock();
        FillTemplateField(QStringLiteral("r"), Stat(s.r));
        report::DropTemplateBlock();
    }
    Finish(w);
    // Stored last, once fit holds the new line and alpha is known; ReportSimpleRegressionAnova and
    // the interpolations depend on it.
    keep(s, alpha);
}

// Works from the fit that RunSimpleRegression stored and takes the number of pairs from its X
// values. With no such fit in the window it does nothing and gives no message.
void ReportSimpleRegressionAnova(RegressionWindow& w) {
    const SimpleRegressionFit* fit = w.ModelAs<SimpleRegressionFit>();
    if (fit == nullptr || !Begin("simanal.rtf")) return;
    const SimpleAnovaTable a = SimpleRegressionAnova(*fit, int32_t(fit->XValues.size()));
    // One slope means one regression degree of freedom, so the mean square is the sum of squares
    // divided by 1 and the same figure serves for both.
    FillAnovaSums(a, QStringLiteral("1"), a.regressionSS);
    FillTemplateField(QStringLiteral("f"), Stat(a.F));
    FillTemplateField(QStringLiteral("p"), PText(a.P));
    // The field named r receives r squared in this template.
    FillTemplateField(QStringLiteral("r"), Stat(a.rSquared));
    FillTemplateField(QStringLiteral("mse"), Stat(a.rootMse));
    Finish(w);
}

namespace {

// The typed value of column `given` and the line's value of column `other` there.
void ReportInterpolation(RegressionWindow& w, size_t given, size_t other,
                         double (*interpolate)(const SimpleRegressionFit&, double),
                         bool lineBreak) {
    // The given and other arguments pick the titles from the column records, and the function
    // pointer must match that direction, or the labels and the value would disagree.
    const SimpleRegressionFit* fit = w.ModelAs<SimpleRegressionFit>();
    if (fit == nullptr || !Begin("interp.rtf")) return;
    const double v = ValueText(w);
    FillTemplateField(QStringLiteral("v1"), Title(given) + QStringLiteral(" = ") + Typed(v));
    FillTemplateField(QStringLiteral("v2"),
                      Title(other) + QStringLiteral(" = ") + Stat(interpolate(*fit, v)));
    if (lineBreak) report::AppendReportLineBreak();
    Finish(w);
}

}  // namespace

// Record 1 is X and record 0 is Y: X is given and the line is read at that point. The last
// argument adds a line break after the result.
void InterpolateXToY(RegressionWindow& w) { ReportInterpolation(w, 1, 0, InterpolateY, true); }

// The same steps with the columns exchanged: Y is given and the fitted line is solved for X.
void InterpolateYToX(RegressionWindow& w) { ReportInterpolation(w, 0, 1, InterpolateX, false); }

// Stores alpha and its critical t in the kept fit. ReportMeanYConfidence prints its percentage
// from that alpha, so a new level has to be read here before that report. On false the fit keeps
// its earlier values.
bool ReadRegressionConfidence(RegressionWindow& w) {
    SimpleRegressionFit* fit = w.ModelAs<SimpleRegressionFit>();
    if (fit == nullptr) return false;
    const std::optional<double> percent = ConfidencePercent(w);
    if (!percent) return false;
    double t = 0, alpha = 0;
    // The box holds a percentage and this call takes a fraction, so 95 is passed as 0.95. The
    // degrees of freedom are the pairs less the two parameters of the line.
    numeric::QuantileForConfidence(PairCount() - 2, t, *percent / 100, alpha);
    // Writes the parsed number back into the box, so the user sees the level that was in fact
    // used.
    w.Conf()->setEditText(Typed(*percent));
    fit->Alpha = alpha;
    fit->CiCriticalT = t;
    return true;
}

void ReportMeanYConfidence(RegressionWindow& w) {
    const SimpleRegressionFit* fit = w.ModelAs<SimpleRegressionFit>();
    if (fit == nullptr || !Begin("cimeany.rtf")) return;
    const double x0 = ValueText(w);
    const MeanYConfidence m = ComputeMeanYConfidence(*fit, PairCount(), x0);
    // The percentage is recovered from the stored alpha, so an alpha of 0.05 is shown as 95.
    const QString pc = FormatStat(100 * (1 - fit->Alpha), 1);
    FillTemplateField(QStringLiteral("var_x"), Title(1) + QStringLiteral(" = ") + Typed(x0));
    FillTemplateField(QStringLiteral("var_y"), Title(0) + QStringLiteral(" = ") + Stat(m.fitted));
    // This field takes the standard error of the fitted mean, under the Y title.
    FillTemplateField(QStringLiteral("ci_y"), Title(0) + QStringLiteral(" = ") + Stat(m.meanSe));
    // The limits of the mean come first and those of a single new Y second. Both pairs go into
    // fields with the same names, so exchanging the two calls would print each interval under the
    // other's heading.
    FillLimits(pc, m.meanLower, m.meanUpper);
    FillTemplateField(QStringLiteral("s_pred"), Stat(m.predictionSe));
    FillLimits(pc, m.predictionLower, m.predictionUpper);
    Finish(w);
}

// Adds three columns to the sheet: the fitted Y and the upper and lower confidence limits of the
// mean at each X of the data. The window's model is not changed.
void SaveRegressionAndCi(RegressionWindow& w) {
    const SimpleRegressionFit* fit = w.ModelAs<SimpleRegressionFit>();
    if (fit == nullptr) return;
    services::SetBusyCursor();
    const int32_t n = PairCount();
    // Each value goes beside the worksheet row its pair came from; rows left out get "*".
    const std::vector<int32_t>& rows = w.PairRows();
    const int32_t lastRow = LastSourceRow(n, rows);
    // On the way in this is the number of columns wanted; on return it is the column just before
    // the free block, hence c + 1 to c + 3 below.
    int32_t c = 3;
    if (!worksheet::PrepareResultColumns(c, lastRow)) {
        services::ClearBusyCursor();
        return;
    }
    platform::grid::Workbook* book = worksheet::CurrentWorkbookModel();
    if (book == nullptr) {
        services::ClearBusyCursor();
        return;
    }
    // The title is taken raw, without the RTF escaping of Title(), because it goes into a
    // worksheet cell.
    const QString y = worksheet::analysisData().ColumnRecords[0].Title;
    book->setEntry(1, c + 1, QStringLiteral("Reg~") + y);
    book->setEntry(1, c + 2, QStringLiteral("UCI~") + y);
    book->setEntry(1, c + 3, QStringLiteral("LCI~") + y);
    // The whole block is first set to missing and the pairs are then written over it. Doing it the
    // other way round would wipe the results.
    for (int32_t r = 1; r <= lastRow; ++r)
        for (int32_t k = 1; k <= 3; ++k)
            worksheet::WriteCellValue(*book, r + 1, c + k, MissingValue);
    const auto& data = worksheet::analysisData();
    for (int32_t i = 1; i <= n; ++i) {
        const double x = data.DataMatrix[1][size_t(i)];
        const MeanYConfidence m = ComputeMeanYConfidence(*fit, n, x);
        // Row 1 of the sheet holds the headings, so a pair from source row 5 is written to sheet
        // row 6. If the source rows are unknown, pair i is taken to come from row i.
        const int32_t row = size_t(i - 1) < rows.size() ? rows[size_t(i - 1)] : i;
        worksheet::WriteCellValue(*book, row + 1, c + 1, m.fitted);
        worksheet::WriteCellValue(*book, row + 1, c + 2, m.meanUpper);
        worksheet::WriteCellValue(*book, row + 1, c + 3, m.meanLower);
    }
    book->fitColumnWidths(platform::grid::CellRange{1, c + 1, lastRow + 1, c + 3});
    MarkCurrentWorkbookChanged();
    services::ClearBusyCursor();
}

namespace {

// Writes the coefficient report for multiple and polynomial models alike. It does not go through
// FittedModel, because a failed fit is reported here in the result box, with its note, rather than
// in a message.
void ReportLinearModel(RegressionWindow& w, bool polynomial) {
    const LinearModelFit* fit = w.ModelAs<LinearModelFit>();
    if (fit == nullptr || !Begin(polynomial ? "poly.rtf" : "multi.rtf")) return;
    QString warning = fit->ModelNote;
    if (fit->FitFault == 0) {
        // The note on lost digits is asked for only when a fit exists; it is joined to any note
        // the model already carries with a space between them.
        const QString lost = LostDigitsNote(*fit);
        if (!lost.isEmpty())
            warning += (warning.isEmpty() ? QString() : QStringLiteral(" ")) + lost;
    }
    // A failed fit opens the warning block even when its note is empty.
    if (!warning.isEmpty() || fit->FitFault != 0) {
        report::EmitTemplateBlock();
        FillTemplateField(QStringLiteral("warn"), report::RtfEscape(warning));
    } else {
        report::DropTemplateBlock();
    }
    // Without coefficients the rest of the template is one block to be dropped. The report is
    // still finished, so that the warning reaches the user.
    if (fit->FitFault != 0) {
        report::DropTemplateBlock();
        Finish(w);
        return;
    }
    report::EmitTemplateBlock();
    const std::vector<CoefficientRow> rows = CoefficientTable(*fit);
    // Each pass adds one copy of the row block, and the drop after the loop removes the pattern
    // itself. This pairing recurs throughout the reports; without the closing drop, the next block
    // call would still act on this block.
    for (const CoefficientRow& r : rows) {
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("label"), report::RtfEscape(r.label));
        FillTemplateField(QStringLiteral("b"), Whole(r.number));
        FillTemplateField(QStringLiteral("val_b"), Stat(r.b));
        // The intercept has no partial correlation, so its field is filled with empty text rather
        // than left out.
        FillTemplateField(QStringLiteral("rp"),
                          r.intercept ? QString() : QStringLiteral("r = ") + Stat(r.partialR));
        FillTemplateField(QStringLiteral("t"), Stat(r.t));
        FillTemplateField(QStringLiteral("p"), PText(r.P));
    }
    report::DropTemplateBlock();
    QString y = fit->Titles.empty() ? QString() : fit->Titles[0];
    // The second title names the weights. When it equals the Y title, ignoring case, the fit is
    // unweighted and nothing is added.
    if (fit->Titles.size() > 1 && fit->Titles[1].compare(y, Qt::CaseInsensitive) != 0)
        y += QStringLiteral(" (weighted by ") + fit->Titles[1] + u')';
    FillTemplateField(QStringLiteral("y"), report::RtfEscape(y));
    for (const CoefficientRow& r : rows) {
        report::RepeatTemplateBlock();
        const bool first = &r == &rows.front();
        // Negative terms bring their own minus sign and the first term gets no plus. Coefficients
        // 1.5, 2 and -3 give "1.5 +2 x1 -3 x2". The first row is recognised by its address, which
        // works because the loop takes the rows by reference.
        QString term = r.b >= 0 && !first ? QStringLiteral(" +") : QStringLiteral(" ");
        term += Stat(r.b);
        if (!r.intercept) term += u' ' + report::RtfEscape(r.label);
        FillTemplateField(QStringLiteral("z"), term);
    }
    report::DropTemplateBlock();
    Finish(w);
}

// Prints the analysis of variance for multiple and polynomial models. The level is asked for
// before the template is opened, so the prompt does not appear under the busy cursor, and just for
// models whose table can show an interval for r.
void ReportLinearModelAnova(RegressionWindow& w, bool hasIntercept) {
    const LinearModelFit* fit = FittedModel(w);
    if (fit == nullptr) return;
    double confidence = 0;
    if (AnovaHasCorrelationInterval(*fit, hasIntercept)) {
        // A cancelled prompt drops the interval, not the table.
        const std::optional<double> level = launch::AskConfidenceLevel();
        confidence = level ? *level : 0;
    }
    if (!Begin("glranova.rtf")) return;
    // The 0.95 merely gives the computation a valid level when none was chosen. Limits made with
    // it are not printed, because the test below asks for a confidence above 0.
    LinearAnovaTable a = LinearModelAnova(*fit, hasIntercept, confidence > 0 ? confidence : 0.95);
    FillAnovaSums(a, Whole(a.regressionDf), a.regressionMS);
    FillTemplateField(QStringLiteral("mse"), Stat(a.rootMse));
    FillTemplateField(QStringLiteral("f"), Stat(a.F));
    FillTemplateField(QStringLiteral("p"), PText(a.P));
    QString r = Stat(a.r);
    if (a.oneSlope && confidence > 0) {
        // r and its limits on one line: one unit, told apart.
        const report::IntervalTexts t = report::FormatStatIntervalDefault(a.r, a.rLower, a.rUpper);
        r = t.estimate + QStringLiteral("  [") + FormatStat(100 * confidence, 1) +
            QStringLiteral("%CI = ") + t.lower + QStringLiteral(" to ") + t.upper + u']';
    }
    FillTemplateField(QStringLiteral("r"), r);
    // Shown in percent, so 0.85 is printed as 85%.
    FillTemplateField(QStringLiteral("r2"), Stat(Mul(100, a.rSquared)) + u'%');
    FillTemplateField(QStringLiteral("ra2"), Stat(Mul(100, a.adjustedRSquared)) + u'%');
    FillTemplateField(QStringLiteral("dw"), Stat(a.durbinWatson));
    Finish(w);
}

}  // namespace

// Rebuilds the design from the worksheet on every run, fits it, stores it in the window and
// reports it. Rows with missing data are removed first and their number is told to the user.
void RunMultipleRegression(RegressionWindow& w) {
    const auto& data = worksheet::analysisData();
    LinearModelInput in;
    in.columns = data.DataMatrix;
    for (const auto& r : data.ColumnRecords) in.titles.push_back(r.Title);
    in.rowCount = data.ColumnRecords.empty() ? 0 : data.ColumnRecords[0].N;
    // Whether a constant term is fitted is the window's setting. It decides where the predictors
    // start in the design, which PredictFromLinearModel and RunBestSubset allow for.
    in.intercept = w.FitIntercept();
    int32_t dropped = 0;
    LinearModelFit fit = PrepareLinearModelData(in, dropped);
    if (dropped > 0) {
        // The busy cursor is cleared before the message so that the user can answer it normally.
        services::ClearBusyCursor();
        dlg::ShowCenteredMessage(
            QString::number(dropped) +
                QStringLiteral(" observations dropped due to missing data.") +
                QStringLiteral(
                    "\r\nMake sure that observations with missing data are not a subgroup"),
            dlg::kStyleOkExclamation | dlg::kHelpButton, QStringLiteral("Linear Regression"),
            std::nullopt, std::nullopt, &w);
    }
    // After an applied subset the window's model is that subset, under its own titles.
    if (!w.AppliedSubset().empty()) fit = SubsetDesign(fit, w.AppliedSubset());
    FitLinearModel(fit);
    // The model must be in the window before the report is written, because ReportLinearModel
    // reads it from there. The local fit is moved from and must not be used afterwards.
    w.Model() = std::move(fit);
    ReportLinearModel(w, false);
}

// Empties the model, so that an option chosen before a degree has been fitted finds no fit, rather
// than one left from another run.
void ActivatePolynomialRegression(RegressionWindow& w) { w.Model() = std::monostate{}; }

// Fits the polynomial of the window's current degree to the worksheet pairs. The design is built
// afresh from the data each time, so nothing of the previous degree carries over.
void RefitPolynomial(RegressionWindow& w) {
    const auto& data = worksheet::analysisData();
    const int32_t n = PairCount();
    std::vector<double> y(static_cast<size_t>(n)), x(static_cast<size_t>(n));
    for (int32_t i = 1; i <= n; ++i) {
        y[size_t(i - 1)] = data.DataMatrix[0][size_t(i)];
        x[size_t(i - 1)] = data.DataMatrix[1][size_t(i)];
    }
    LinearModelFit fit = BuildPolynomialDesign(y, x, data.ColumnRecords[0].Title,
                                               data.ColumnRecords[1].Title, w.PolynomialDegree());
    // SaveFittedValues looks up the worksheet rows in the fit, not in the window, so they have to
    // be copied here.
    fit.SourceRows = w.PairRows();
    FitLinearModel(fit);
    w.Model() = std::move(fit);
    ReportLinearModel(w, true);
}

// Here the box that other options use for the confidence level supplies the degree. The new degree
// is stored and fitted only after the number of pairs has been checked, so a refusal leaves the
// current model as it was.
void ChangePolynomialDegree(RegressionWindow& w) {
    const double typed = platform::runtime::ParseNumberInput(w.Conf()->currentText());
    // Under the usual rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
    int32_t degree = int32_t(std::nearbyint(typed));
    // Anything that rounds below 1 becomes a quadratic, and the box is changed to show it: a typed
    // 0.4 rounds to 0 and is replaced by 2.
    if (degree < 1) {
        degree = 2;
        w.Conf()->setEditText(QStringLiteral("2"));
    }
    // A curve of degree d has d + 1 parameters: one pair more leaves a residual.
    if (PairCount() < degree + 2) {
        dlg::ShowCenteredMessage(
            TooFewRowsText(degree + 2, PairCount(), QStringLiteral("complete pairs of values")),
            dlg::kStyleOkExclamation, w.windowTitle(), std::nullopt, std::nullopt, &w);
        return;
    }
    w.EnableAllPolynomialOptions();
    w.PolynomialDegree() = degree;
    RefitPolynomial(w);
}

void ReportMultipleAnova(RegressionWindow& w) {
    const LinearModelFit* fit = w.ModelAs<LinearModelFit>();
    // With no model the second argument does not matter: ReportLinearModelAnova finds the fault
    // itself and tells the user.
    ReportLinearModelAnova(w, fit == nullptr || fit->HasIntercept);
}

// The polynomial's first parameter is its intercept, so the flag is fixed here.
void ReportPolynomialAnova(RegressionWindow& w) { ReportLinearModelAnova(w, true); }

// Reports each coefficient with its standard error and limits, then the variance inflation
// factors. The level comes from the box in the window and is checked before the template is
// opened.
void ReportParameterDetail(RegressionWindow& w) {
    const LinearModelFit* fit = FittedModel(w);
    if (fit == nullptr) return;
    const std::optional<double> percent = ConfidencePercent(w);
    if (!percent) return;
    if (!Begin("pardet.rtf")) return;
    const ParameterDetail d = ComputeParameterDetail(*fit, *percent / 100);
    FillTemplateField(QStringLiteral("pc"), FormatStat(100 * (1 - d.alpha), 2));
    for (const ParameterLimitRow& r : d.limits) {
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("label"), report::RtfEscape(r.label));
        // The estimate and its limits are formatted together, so that enough digits are shown to
        // tell the three apart.
        const report::IntervalTexts coef = report::FormatStatIntervalDefault(r.b, r.lower, r.upper);
        FillTemplateField(QStringLiteral("coef"), coef.estimate);
        FillTemplateField(QStringLiteral("err"), Stat(r.se));
        FillTemplateField(QStringLiteral("from"), coef.lower);
        FillTemplateField(QStringLiteral("to"), coef.upper);
    }
    report::DropTemplateBlock();
    // A VIF is a diagnostic: the decimals setting's significant digits, no more than it holds.
    // Taken from the inverse of the centred cross products in long double arithmetic, it is
    // known to about its own size times that arithmetic's rounding (VIF 4.85e10: 8 digits).
    auto inflation = [](double v, double shown) {
        // A factor that is zero, negative, infinite or NaN has no usable logarithm, so it takes
        // the default format.
        if (!(v > 0) || !std::isfinite(v)) return Stat(shown);
        // With an 80-bit long double, epsilon is about 1.08e-19: a VIF of 4.85e10 gives a product
        // of 5.3e-9, whose negative logarithm is 8.28, hence 8 digits. Where long double is no
        // wider than double, epsilon is 2.2e-16 and the same VIF keeps 4.
        const double held = -std::log10(v * double(std::numeric_limits<long double>::epsilon()));
        // A VIF of 5 would hold 18 digits, so the decimals setting is what limits it. The clamp
        // needs that setting to be at least 1, since its upper bound may not lie below its lower
        // one.
        const int32_t digits = std::clamp(int32_t(std::floor(held)), 1, report::DecimalPlaces());
        return report::FormatSignificant(shown, digits);
    };
    // The block of factors is dropped, and words take the place of the mean so that its field is
    // still filled.
    if (!d.inflationComputed) {
        report::DropTemplateBlock();
        FillTemplateField(QStringLiteral("meanv"), QStringLiteral("not calculated"));
    } else {
        for (const InflationRow& r : d.inflation) {
            report::RepeatTemplateBlock();
            FillTemplateField(QStringLiteral("label"), report::RtfEscape(r.label));
            FillTemplateField(QStringLiteral("vif"), inflation(r.vif, r.vif));
            FillTemplateField(QStringLiteral("x"), r.vif > 20 ? QStringLiteral("*") : QString());
            // The reciprocal has the same relative precision as the factor, so its digits are
            // counted from the VIF and not from the small number shown. The mark above 20
            // corresponds to a reciprocal below 0.05.
            FillTemplateField(QStringLiteral("rvif"), inflation(r.vif, Div(1, r.vif)));
        }
        report::DropTemplateBlock();
        FillTemplateField(QStringLiteral("meanv"), inflation(d.meanInflation, d.meanInflation));
    }
    Finish(w);
}

namespace {

// The size of the statistic counts, not its sign: with a cut-off of 2.5 a studentised residual of
// -3.1 is flagged. A value equal to the cut-off is not.
QString Flag(double statistic, double cut) {
    // A missing statistic compares as its code, so it is flagged unless the cut-off is missing.
    return IsValue(cut) && std::fabs(statistic) > cut ? QStringLiteral("*") : QString();
}

}  // namespace

// Reports three tables of case statistics, row by row, then the cut-offs used to flag them. Each
// table has a check box that also saves its columns to the worksheet.
void ReportInfluentialData(RegressionWindow& w) {
    const LinearModelFit* fit = FittedModel(w);
    if (fit == nullptr) return;
    if (!Begin("residm.rtf")) return;
    const bool groups[3] = {w.Check1(0)->isChecked(), w.Check1(1)->isChecked(),
                            w.Check1(2)->isChecked()};
    // These widths must match the lists given to save below: three columns, three columns and two.
    int32_t count = (groups[0] ? 3 : 0) + (groups[1] ? 3 : 0) + (groups[2] ? 2 : 0);
    const auto& records = worksheet::analysisData().ColumnRecords;
    // The sheet row that holds the headings, just above the data. Data starting in row 2 give 1;
    // data starting in row 1 give 0, which means there is no such row and the headings go into the
    // column headers.
    const int32_t r0 = records.empty() ? 0 : std::max(records[0].FirstRow - 1, 0);
    // Each saved value goes beside the worksheet row it came from; rows left out get "*".
    const int32_t lastRow = LastSourceRow(fit->RowCount, fit->SourceRows);
    bool saving = false;
    int32_t c = count;
    // The row argument leaves out the first sheet row used, as in the other save options, where a
    // heading row plus lastRow values pass lastRow. Without a heading row it is therefore one
    // less.
    if (count > 0) saving = worksheet::PrepareResultColumns(c, lastRow - 1 + (r0 > 0 ? 1 : 0));
    const std::optional<double> level = launch::AskConfidenceLevel();
    // This call takes alpha, not the confidence: 0.95 is passed as 0.05. A cancelled prompt passes
    // 1, and the report still goes on.
    const InfluenceStatistics s = ComputeInfluence(*fit, 1 - (level ? *level : 0));
    const int32_t n = fit->RowCount;
    // A null book is what turns saving off: save tests it first and returns, so the calls below
    // need no check of their own.
    platform::grid::Workbook* book = saving ? worksheet::CurrentWorkbookModel() : nullptr;
    // Writes one group of columns and moves c past it, so the next group lands to its right. With
    // the first and third groups checked, 5 columns are reserved: c + 1 to c + 3, then the next
    // two. The two lists must have the same length and order.
    auto save = [&](std::initializer_list<const char*> headings,
                    std::initializer_list<const std::vector<double>*> values) {
        if (book == nullptr) return;
        int32_t k = 0;
        for (const char* h : headings) {
            ++k;
            if (r0 > 0)
                book->setEntry(r0, c + k, QString::fromLatin1(h));
            else
                book->setColumnHeading(c + k, QString::fromLatin1(h));
            for (int32_t r = 1; r <= lastRow; ++r)
                worksheet::WriteCellValue(*book, r0 + r, c + k, MissingValue);
        }
        k = 0;
        for (const std::vector<double>* v : values) {
            ++k;
            for (int32_t i = 0; i < n; ++i) {
                const int32_t row =
                    size_t(i) < fit->SourceRows.size() ? fit->SourceRows[size_t(i)] : i + 1;
                worksheet::WriteCellValue(*book, r0 + row, c + k, (*v)[size_t(i)]);
            }
        }
        book->fitColumnWidths(platform::grid::CellRange{1, c + 1, r0 + lastRow, c + k});
        MarkCurrentWorkbookChanged();
        c += k;
    };
    for (int32_t i = 0; i < n; ++i) {
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("index"), Whole(i + 1));
        FillTemplateField(QStringLiteral("y"), Stat(fit->Response[size_t(i)]));
        FillTemplateField(QStringLiteral("fit_y"), Stat(fit->FittedValues[size_t(i)]));
        FillTemplateField(QStringLiteral("std_err"), Stat(s.fittedSd[size_t(i)]));
        FillTemplateField(QStringLiteral("res"), Stat(fit->Residuals[size_t(i)]));
    }
    report::DropTemplateBlock();
    if (groups[0])
        save({"Y Fit", "SD Y Fit", "Residual"}, {&fit->FittedValues, &s.fittedSd, &fit->Residuals});
    for (int32_t i = 0; i < n; ++i) {
        const size_t j = size_t(i);
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("index"), Whole(i + 1));
        // The field for the flag is itself named "*" and comes before each statistic. It is filled
        // several times in a row, so every flag has to stay directly ahead of its own value.
        FillTemplateField(QStringLiteral("*"), Flag(s.studentised[j], s.studentisedCut));
        FillTemplateField(QStringLiteral("stu"), Stat(s.studentised[j]));
        FillTemplateField(QStringLiteral("*"), Flag(s.leverage[j], s.leverageCut));
        FillTemplateField(QStringLiteral("hi"), Stat(s.leverage[j]));
        FillTemplateField(QStringLiteral("*"), Flag(s.cook[j], s.cookCut));
        FillTemplateField(QStringLiteral("cook"), Stat(s.cook[j]));
    }
    report::DropTemplateBlock();
    if (groups[1])
        save({"Studentised Residual", "Leverage", "Cook's Distance"},
             {&s.studentised, &s.leverage, &s.cook});
    for (int32_t i = 0; i < n; ++i) {
        const size_t j = size_t(i);
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("index"), Whole(i + 1));
        FillTemplateField(QStringLiteral("*"), Flag(s.jackknife[j], s.jackknifeCut));
        FillTemplateField(QStringLiteral("jack"), Stat(s.jackknife[j]));
        FillTemplateField(QStringLiteral("*"), Flag(s.dfit[j], s.dfitCut));
        FillTemplateField(QStringLiteral("dfit"), Stat(s.dfit[j]));
    }
    report::DropTemplateBlock();
    if (groups[2]) save({"Jackknife Residual", "DFIT"}, {&s.jackknife, &s.dfit});
    FillTemplateField(QStringLiteral("zhi"), Stat(s.leverageCut));
    FillTemplateField(QStringLiteral("zcook"), Stat(s.cookCut));
    FillTemplateField(QStringLiteral("zstu"), Stat(s.studentisedCut));
    FillTemplateField(QStringLiteral("zjack"), Stat(s.jackknifeCut));
    FillTemplateField(QStringLiteral("zdfit"), Stat(s.dfitCut));
    Finish(w);
}

namespace {

// With nothing selected the first model is used. The option's index is cast straight to the
// enumeration, so the options must be listed in the enumeration's order.
LinearisedModel SelectedLinearisedModel(RegressionWindow& w) {
    const int32_t i = w.SelectedOption(QStringLiteral("Sel_Lin"));
    return LinearisedModel(i < 0 ? 0 : i);
}

}  // namespace

// Fits the chosen curve through its straight-line form. The line goes into the window as its
// model, and the two constants of the curve are kept beside it for InterpolateLinearisedFunction.
void RunLinearisedRegression(RegressionWindow& w) {
    if (!Begin("linised.rtf")) return;
    const auto& data = worksheet::analysisData();
    const int32_t n = PairCount();
    std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    for (int32_t i = 1; i <= n; ++i) {
        x[size_t(i - 1)] = data.DataMatrix[1][size_t(i)];
        y[size_t(i - 1)] = data.DataMatrix[0][size_t(i)];
    }
    const LinearisedModel model = SelectedLinearisedModel(w);
    LinearisedFit f = FitLinearised(model, x, y);
    // FitLinearised returns the sums apart from the line. They are copied into it so that the
    // stored model has the same fields filled as one made by RunSimpleRegression.
    f.line.SumX = f.sums.sumX;
    f.line.SumSquaresX = f.sums.sxx;
    f.line.TotalSumOfSquares = f.sums.syy;
    f.line.RegressionSumOfSquares = f.sums.regressionSS;
    f.line.ResidualSumOfSquares = f.sums.residualSS;
    f.line.ResidualMeanSquare = f.sums.residualMS;
    w.LinearisedConstants() = {f.a, f.b};
    FillTemplateField(QStringLiteral("model"), LinearisedModelText(model));
    FillTemplateField(QStringLiteral("lab_y"), Title(0));
    FillTemplateField(QStringLiteral("lab_x"), Title(1));
    FillTemplateField(QStringLiteral("a"), Stat(f.a));
    FillTemplateField(QStringLiteral("b"), Stat(f.b));
    FillTemplateField(QStringLiteral("r"), Stat(f.sums.r));
    FillTemplateField(QStringLiteral("r2"), Stat(Mul(f.sums.r, f.sums.r)));
    FillTemplateField(QStringLiteral("ste"), Stat(f.sums.residualSD));
    // Pairs outside the model's domain are not fitted as 0: the report counts them.
    if (f.leftOut > 0) {
        report::EmitTemplateBlock();
        FillTemplateField(QStringLiteral("out"), Whole(f.leftOut));
    } else {
        report::DropTemplateBlock();
    }
    // The line is moved into the window here, after the last field that reads f.
    w.Model() = std::move(f.line);
    Finish(w);
}

void InterpolateLinearisedFunction(RegressionWindow& w) {
    if (w.ModelAs<SimpleRegressionFit>() == nullptr || !Begin("interlin.rtf")) return;
    const double x = ValueText(w);
    const auto& c = w.LinearisedConstants();
    FillTemplateField(QStringLiteral("lab_x"), Title(1));
    FillTemplateField(QStringLiteral("res"), Stat(x));
    FillTemplateField(QStringLiteral("lab_y"), Title(0));
    // The constants come from the last run but the formula from the option selected now, so the
    // two must belong together: after a change of option the regression has to be run again. This
    // is the second field named res; the first took X.
    FillTemplateField(QStringLiteral("res"),
                      Stat(EvaluateLinearised(SelectedLinearisedModel(w), c[0], c[1], x)));
    Finish(w);
}

namespace {

const QString kNoComponents = QStringLiteral("The principal components could not be computed.");

// The kept components, or null after a failed decomposition (the user is told).
const PrincipalComponentsResult* Components(RegressionWindow& w) {
    // A failed decomposition is kept in the window too, so the fault has to be tested as well as
    // the type. The pointer is good until the model is replaced.
    const PrincipalComponentsResult* r = w.ModelAs<PrincipalComponentsResult>();
    if (r != nullptr && r->fault == 0) return r;
    dlg::ShowCenteredMessage(kNoComponents, dlg::kStyleOkExclamation,
                             QStringLiteral("Principal components"), std::nullopt, std::nullopt,
                             &w);
    return nullptr;
}

// A heading for each of the n components.
void FillComponentHeadings(int32_t n) {
    for (int32_t k = 1; k <= n; ++k) {
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("pc"), Whole(k));
    }
    report::DropTemplateBlock();
}

// Rows 1..rows, each under its label in labelField, of value(i, j) for columns j = 1..columns.
void FillValueRows(int32_t rows, int32_t columns, const QString& labelField, auto label,
                   auto value) {
    // The label and value arguments are callables, so one pair of loops serves coefficients,
    // scores and matrices. The cell block is nested in the row block: the inner drop closes the
    // cells of one row and has to come before the next row is repeated.
    for (int32_t i = 1; i <= rows; ++i) {
        report::RepeatTemplateBlock();
        FillTemplateField(labelField, label(i));
        for (int32_t j = 1; j <= columns; ++j) {
            report::RepeatTemplateBlock();
            FillTemplateField(QStringLiteral("res"), Stat(value(i, j)));
        }
        report::DropTemplateBlock();
    }
    report::DropTemplateBlock();
}

QString ComponentTitle(const PrincipalComponentsResult& r, int32_t i) {
    // The result's titles are indexed from 1, like its components, whereas the list handed to
    // PreparePrincipalComponents is filled from 0.
    return report::RtfEscape(r.titles[size_t(i)]);
}

}  // namespace

// Decomposes the correlation or covariance matrix of the columns, offers to reverse variables that
// run the other way, and lists the eigenvalues. The result is stored for the coefficient, score,
// matrix and alpha reports.
void RunPrincipalComponents(RegressionWindow& w) {
    if (!Begin("princ.rtf")) return;
    const auto& data = worksheet::analysisData();
    std::vector<QString> titles;
    for (const auto& rec : data.ColumnRecords) titles.push_back(rec.Title);
    // 1 selects the correlation matrix and 2 the covariance matrix. The same number later decides
    // which matrix ReportCorrelationMatrix prints.
    const int32_t irv = w.Tag().compare(QLatin1String("Covar"), Qt::CaseInsensitive) == 0 ? 2 : 1;
    const int32_t rows = data.ColumnRecords.empty() ? 0 : data.ColumnRecords[0].N;
    // The data may hold more columns than there are column records; the surplus has no title and
    // is cut off.
    std::vector<std::vector<double>> columns(
        data.DataMatrix.begin(),
        data.DataMatrix.begin() + std::ptrdiff_t(std::min(data.DataMatrix.size(), titles.size())));
    PrincipalComponentsResult r = PreparePrincipalComponents(columns, titles, rows, irv);
    // The first decomposition serves to find variables that may be reversed, which is why it comes
    // before the question to the user.
    DecomposePrincipalComponents(r);
    QString note;
    if (r.fault == 0) {
        const std::vector<bool> flags = ReversedVariables(r);
        if (std::find(flags.begin(), flags.end(), true) != flags.end()) {
            services::ClearBusyCursor();
            const int32_t answer = dlg::ShowCenteredMessage(
                QStringLiteral("Do you want Korvane to correct for possible scale reversal?"),
                dlg::kYesNo | dlg::kQuestion | dlg::kHelpButton,
                QStringLiteral("Principal components"), std::nullopt, std::nullopt, &w);
            if (answer == dlg::kResultYes) note = ReverseVariables(r, flags);
            services::SetBusyCursor();
        }
        // Reversing changes the data under the eigenvectors, so they have to be computed again
        // before anything is reported. This pass also runs when nothing was reversed.
        DecomposePrincipalComponents(r);
    }
    // The template is already open at this point, so it is closed and the cursor cleared by hand.
    // The failed result is stored as well, so that the later options report the failure instead of
    // using an older result.
    if (r.fault != 0) {
        report::CloseReportText();
        services::ClearBusyCursor();
        w.Model() = std::move(r);
        dlg::ShowCenteredMessage(kNoComponents, dlg::kStyleOkExclamation,
                                 QStringLiteral("Principal components"), std::nullopt, std::nullopt,
                                 &w);
        return;
    }
    FillTemplateField(QStringLiteral("type"),
                      irv == 1 ? QStringLiteral("correlation") : QStringLiteral("covariance"));
    if (!note.isEmpty()) {
        report::EmitTemplateBlock();
        FillTemplateField(QStringLiteral("warn"), report::RtfEscape(note));
    } else {
        report::DropTemplateBlock();
    }
    double total = 0;
    for (int32_t k = 1; k <= r.N; ++k) total += r.eigenvalues[size_t(k)];
    double running = 0;
    // Eigenvalues are indexed from 1. Values 3, 0.75 and 0.25 total 4, so the proportions are 75,
    // 18.75 and 6.25 percent and the running figures 75, 93.75 and 100.
    for (int32_t k = 1; k <= r.N; ++k) {
        running += r.eigenvalues[size_t(k)];
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("comp"), FormatStat(k, 0));
        FillTemplateField(QStringLiteral("eigen"), Stat(r.eigenvalues[size_t(k)]));
        FillTemplateField(QStringLiteral("prop"),
                          FormatStat(Div(100 * r.eigenvalues[size_t(k)], total), 2));
        FillTemplateField(QStringLiteral("cum"), FormatStat(Div(100 * running, total), 2));
    }
    report::DropTemplateBlock();
    w.Model() = std::move(r);
    Finish(w);
}

void ReportComponentCoefficients(RegressionWindow& w) {
    const PrincipalComponentsResult* r = Components(w);
    if (r == nullptr || !Begin("prcoeff.rtf")) return;
    FillComponentHeadings(r->N);
    FillValueRows(
        r->N, r->N, QStringLiteral("lab"), [r](int32_t i) { return ComponentTitle(*r, i); },
        [r](int32_t i, int32_t j) { return r->v(i, j); });
    Finish(w);
}

void ReportComponentScores(RegressionWindow& w) {
    const PrincipalComponentsResult* r = Components(w);
    if (r == nullptr || !Begin("prscores.rtf")) return;
    FillComponentHeadings(r->N);
    // Here the rows are the observations, labelled by number, so there are nx of them rather than
    // N.
    FillValueRows(r->nx, r->N, QStringLiteral("row"), Whole,
                  [r](int32_t i, int32_t k) { return ComponentScore(*r, i, k); });
    Finish(w);
}

void ReportCorrelationMatrix(RegressionWindow& w) {
    const PrincipalComponentsResult* r = Components(w);
    if (r == nullptr || !Begin("prmatrix.rtf")) return;
    FillTemplateField(QStringLiteral("type"), r->irv == 1 ? QStringLiteral("Correlation")
                                                          : QStringLiteral("Variance-Covariance"));
    for (int32_t j = 1; j <= r->N; ++j) {
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("lab"), ComponentTitle(*r, j));
    }
    report::DropTemplateBlock();
    FillValueRows(
        r->N, r->N, QStringLiteral("lab"), [r](int32_t i) { return ComponentTitle(*r, i); },
        [r](int32_t i, int32_t j) { return r->irv == 1 ? r->XR(i, j) : r->xc(i, j); });
    Finish(w);
}

void ReportCronbachAlpha(RegressionWindow& w) {
    const PrincipalComponentsResult* r = Components(w);
    if (r == nullptr) return;
    const std::optional<double> level = launch::AskConfidenceLevel();
    // A cancelled prompt, or a level outside 0 to 1, falls back to 95%, so the report is still
    // produced.
    const double c = level && *level > 0 && *level < 1 ? *level : 0.95;
    if (!Begin("cronbach.rtf")) return;
    const CronbachAlphaResult a = ComputeCronbachAlpha(*r, c);
    // "*" is the table's mark of an item the scale is better without, so a value that cannot
    // be formed (one item left) is named in words rather than printed as the missing "*".
    auto orUndefined = [](double v) { return IsValue(v) ? Stat(v) : QStringLiteral("undefined"); };
    auto items = [&](const std::vector<double>& deleted, double all) {
        // Entry m belongs to item m and entry 0 is not read. If alpha is 0.80 and rises to 0.82
        // without an item, that item is marked and its change is 0.02.
        for (int32_t m = 1; m <= r->N; ++m) {
            const double d = deleted[size_t(m)];
            report::RepeatTemplateBlock();
            FillTemplateField(QStringLiteral("lab"), ComponentTitle(*r, m));
            FillTemplateField(QStringLiteral("a"), orUndefined(d));
            // Marked: the scale is more consistent without the item.
            FillTemplateField(QStringLiteral("x"),
                              IsValue(d) && d > all ? QStringLiteral("*") : QString());
            FillTemplateField(QStringLiteral("a-t"), IsValue(d) && IsValue(all)
                                                         ? Stat(Sub(d, all))
                                                         : QStringLiteral("undefined"));
        }
        report::DropTemplateBlock();
    };
    // The fields t, pc and cl occur again for the standardised alpha, so these calls have to keep
    // their order: the raw alpha with its items first, then the standardised one, whose value is
    // filled once more ahead of its own items.
    FillTemplateField(QStringLiteral("t"), Stat(a.alpha));
    FillTemplateField(QStringLiteral("pc"), FormatStat(100 * c, 1));
    FillTemplateField(QStringLiteral("cl"), Stat(a.alphaLower));
    items(a.deleted, a.alpha);
    FillTemplateField(QStringLiteral("t"), Stat(a.standardised));
    FillTemplateField(QStringLiteral("pc"), FormatStat(100 * c, 1));
    FillTemplateField(QStringLiteral("cl"), Stat(a.standardisedLower));
    FillTemplateField(QStringLiteral("t"), Stat(a.standardised));
    items(a.standardisedDeleted, a.standardised);
    Finish(w);
}

namespace {

// Copies one worksheet column into a vector counted from 0. Column 0 is Y and column 1 is X, as in
// RefitPolynomial.
std::vector<double> PairColumn(size_t c) {
    const auto& data = worksheet::analysisData();
    const int32_t n = PairCount();
    std::vector<double> v(static_cast<size_t>(std::max(n, 0)));
    for (int32_t i = 1; i <= n; ++i) v[size_t(i - 1)] = data.DataMatrix[c][size_t(i)];
    return v;
}

}  // namespace

void PredictFromPolynomial(RegressionWindow& w) {
    const LinearModelFit* fit = FittedModel(w);
    if (fit == nullptr) return;
    const std::optional<double> percent = ConfidencePercent(w);
    if (!percent) return;
    if (!Begin("pinterp.rtf")) return;
    // The typed number is the X at which the curve is read. The result holds one contribution for
    // each parameter, listed first, and then the fitted Y with both intervals.
    const PolynomialPrediction p = PredictPolynomial(*fit, ValueText(w), *percent / 100);
    // Parameters are counted from 1, with the intercept as the first, while the terms vector
    // starts at 0, hence h - 1.
    for (int32_t h = 1; h <= fit->ParameterCount; ++h) {
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("lab"), h == 1 ? QStringLiteral("Intercept")
                                                        : report::RtfEscape(fit->DesignTitle(h)));
        FillTemplateField(QStringLiteral("res"), Stat(p.terms[size_t(h - 1)]));
    }
    report::DropTemplateBlock();
    FillTemplateField(QStringLiteral("y_lab"), report::RtfEscape(fit->Titles[0]));
    FillTemplateField(QStringLiteral("y_res"), Stat(p.fitted));
    const QString pc = FormatStat((1 - p.alpha) * 100, 1);
    FillLimits(pc, p.meanLower, p.meanUpper);
    FillLimits(pc, p.predictionLower, p.predictionUpper);
    Finish(w);
}

// Finds an X at which the fitted curve takes the typed Y. The X values of the data are passed
// along, and a Y outside the fitted range is refused with the range in the message.
void BackInterpolatePolynomial(RegressionWindow& w) {
    const LinearModelFit* fit = FittedModel(w);
    if (fit == nullptr) return;
    services::SetBusyCursor();
    const BackInterpolation b =
        regression::BackInterpolatePolynomial(*fit, PairColumn(1), ValueText(w));
    const QString title = QStringLiteral("Polynomial Interpolation");
    // Tested before Begin, so no template has been opened and the cursor is the one thing to
    // restore.
    if (!b.inRange) {
        services::ClearBusyCursor();
        dlg::ShowCenteredMessage(
            QStringLiteral("Y must lie within the fitted curve (") + Stat(b.minFitted) +
                QStringLiteral(" to ") + Stat(b.maxFitted) + u')',
            dlg::kStyleOkExclamation | dlg::kHelpButton, title, std::nullopt, std::nullopt, &w);
        return;
    }
    if (!Begin("backint.rtf")) return;
    FillTemplateField(QStringLiteral("y"), Stat(b.y));
    FillTemplateField(QStringLiteral("x"), Stat(b.x));
    services::ClearBusyCursor();
    // A failed calculation is told in a message, and the report is finished either way.
    if (b.failed)
        dlg::ShowCenteredMessage(QStringLiteral("Error in calculation"), dlg::kStyleOkExclamation,
                                 title, std::nullopt, std::nullopt, &w);
    Finish(w);
}

void ReportAreaUnderCurve(RegressionWindow& w) {
    const LinearModelFit* fit = FittedModel(w);
    if (fit == nullptr || !Begin("poly_auc.rtf")) return;
    const std::vector<double> x = PairColumn(1), y = PairColumn(0);
    double area = 0;
    // The curve is integrated from the X of the first pair to that of the last, in worksheet
    // order. This covers the whole range of X when the data are sorted by it. The empty test comes
    // first because front() and back() need an element.
    const bool converged = !x.empty() && PolynomialArea(*fit, x.front(), x.back(), area);
    FillTemplateField(QStringLiteral("poly_auc"), converged ? Stat(area) : QStringLiteral("error"));
    // This second area joins the observed points and does not use the fit, so it is printed even
    // when the integration gives "error".
    FillTemplateField(QStringLiteral("trap_auc"), Stat(IntegrateDataByTrapezoids(x, y)));
    Finish(w);
}

// Predicts Y from predictor values that the user edits in a list, one line for each predictor in
// the order of the design.
void PredictFromLinearModel(RegressionWindow& w) {
    const LinearModelFit* fit = FittedModel(w);
    if (fit == nullptr) return;
    const std::optional<double> percent = ConfidencePercent(w);
    if (!percent) return;
    if (!Begin("interpmr.rtf")) return;
    const int32_t ic = fit->HasIntercept ? 1 : 0;
    // The terms start as 1 so that the intercept, which has no line in the list, keeps the
    // constant 1 of its design column. The other entries are overwritten below.
    std::vector<double> terms(static_cast<size_t>(fit->ParameterCount), 1.0);
    bool defaults = true;
    for (int32_t h = ic; h < fit->ParameterCount; ++h) {
        const int32_t line = h - ic;
        QListWidgetItem* item = w.List2()->item(line);
        const QString text = item ? item->text() : QString();
        // The last equals sign is sought because a title may contain one itself: "a=b = 12" gives
        // 12. Text without any is parsed whole.
        const qsizetype eq = text.lastIndexOf(u'=');
        const double v = platform::runtime::ParseNumberInput(eq < 0 ? text : text.mid(eq + 1));
        terms[size_t(h)] = v;
        const auto& d = w.PredictionDefaults();
        // The comparison is exact, so one edited value is enough to take the "least squares mean"
        // label off the prediction.
        defaults = defaults && size_t(line) < d.size() && d[size_t(line)] == v;
    }
    const PolynomialPrediction p = PredictAtTerms(*fit, terms, *percent / 100);
    // The count changes here from positions starting at 0 to parameter numbers starting at 1, so
    // with an intercept the first one listed is parameter 2, read from terms[1].
    for (int32_t h = ic + 1; h <= fit->ParameterCount; ++h) {
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("x"), report::RtfEscape(fit->DesignTitle(h)) +
                                                   QStringLiteral(" = ") +
                                                   Stat(terms[size_t(h - 1)]));
    }
    report::DropTemplateBlock();
    FillTemplateField(QStringLiteral("y"),
                      report::RtfEscape(fit->Titles[0]) + QStringLiteral(" = ") + Stat(p.fitted) +
                          (defaults ? QStringLiteral("  (least squares mean)") : QString()));
    const QString pc = FormatStat((1 - p.alpha) * 100, 1);
    FillLimits(pc, p.meanLower, p.meanUpper);
    FillLimits(pc, p.predictionLower, p.predictionUpper);
    Finish(w);
}

namespace {

// Rows of at most four values, for the matrix reports.
void FillMatrix(const char* file, const LinearModelFit& fit, double factor) {
    // Loads its own template without Begin, because ReportModelMatrices handles the busy cursor
    // for both matrices. A factor of 1 prints the inverse cross products as they are, and the
    // residual mean square turns them into variances and covariances.
    if (!report::LoadReportTemplate(QString::fromLatin1(file))) return;
    const int32_t k = fit.ParameterCount;
    for (int32_t i = 1; i <= k; ++i) {
        QString text;
        for (int32_t j = 1; j <= k; ++j) {
            text += Stat(Mul(factor,
                             fit.InverseCrossProducts[size_t(j - 1) + size_t(i - 1) * size_t(k)])) +
                    u'\t';
            // With 6 parameters a matrix row is split into 4 and 2 values. The j < k test matters
            // when k is a multiple of 4: the last four are then left to the code after the loop,
            // which would otherwise add an empty line.
            if (j % 4 == 0 && j < k) {
                report::RepeatTemplateBlock();
                FillTemplateField(QStringLiteral("x"), text);
                text.clear();
            }
        }
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("x"), text);
    }
    report::DropTemplateBlock();
}

}  // namespace

void ReportModelMatrices(RegressionWindow& w) {
    const LinearModelFit* fit = FittedModel(w);
    if (fit == nullptr) return;
    services::SetBusyCursor();
    const int32_t k = fit->ParameterCount;
    const double s2 = fit->ResidualMeanSquare();
    const int32_t answer = dlg::ShowCenteredMessage(
        QStringLiteral("Save matrices to a workbook as well as report?"),
        dlg::kYesNo | dlg::kQuestion | dlg::kDefaultButton2 | dlg::kHelpButton,
        QStringLiteral("Linear Regression"), std::nullopt, std::nullopt, &w);
    // Room for two square matrices with an empty column between them. With k = 3 the first takes c
    // + 1 to c + 3, c + 4 stays blank and the second takes c + 5 to c + 7.
    int32_t c = 2 * k + 1;
    if (answer == dlg::kResultYes && worksheet::PrepareResultColumns(c, k)) {
        if (platform::grid::Workbook* book = worksheet::CurrentWorkbookModel()) {
            for (int32_t i = 1; i <= k; ++i) {
                book->setEntry(1, c + i, QStringLiteral("XXi %1").arg(i));
                book->setEntry(1, c + k + 1 + i, QStringLiteral("Var-CoVar %1").arg(i));
                for (int32_t j = 1; j <= k; ++j) {
                    const double v =
                        fit->InverseCrossProducts[size_t(j - 1) + size_t(i - 1) * size_t(k)];
                    worksheet::WriteCellValue(*book, j + 1, c + i, v);
                    worksheet::WriteCellValue(*book, j + 1, c + k + 1 + i, Mul(s2, v));
                }
            }
            book->fitColumnWidths(platform::grid::CellRange{1, c + 1, k + 1, c + 2 * k + 1});
            MarkCurrentWorkbookChanged();
        }
    }
    FillMatrix("xxi.rtf", *fit, 1);
    // The first matrix has to be closed and flushed before the second template is loaded; Finish
    // then does the same for the second.
    report::CloseReportText();
    report::FlushReportText(w.Out());
    FillMatrix("covarmx.rtf", *fit, s2);
    Finish(w);
}

// Saves the fitted Y, its standard error and the half-widths of the confidence and prediction
// intervals, for the model now in the window.
void SaveFittedValues(RegressionWindow& w) {
    const LinearModelFit* fit = FittedModel(w);
    if (fit == nullptr) return;
    const int32_t n = fit->RowCount, k = fit->ParameterCount;
    // Each value goes beside the worksheet row its pair came from; rows left out get "*".
    const int32_t lastRow = LastSourceRow(n, fit->SourceRows);
    int32_t c = 4;
    // This is done before the busy cursor is set, so both early returns leave nothing to restore.
    if (!worksheet::PrepareResultColumns(c, lastRow)) return;
    platform::grid::Workbook* book = worksheet::CurrentWorkbookModel();
    if (book == nullptr) return;
    services::SetBusyCursor();
    const double s2 = fit->ResidualMeanSquare();
    double t = 0, alpha = 0;
    // The degrees of freedom are those of the residuals: rows less parameters, the intercept
    // included.
    numeric::QuantileForConfidence(
        n - k, t, platform::runtime::ParseNumberInput(w.Conf()->currentText()) / 100, alpha);
    const QString pc = FormatStat((1 - alpha) * 100, 1);
    book->setEntry(1, c + 1, QStringLiteral("Fitted Y"));
    book->setEntry(1, c + 2, QStringLiteral("SE of Y fit"));
    book->setEntry(1, c + 3, pc + QStringLiteral("% Conf Limit"));
    book->setEntry(1, c + 4, pc + QStringLiteral("% Pred Limit"));
    for (int32_t r = 1; r <= lastRow; ++r)
        for (int32_t j = 1; j <= 4; ++j)
            worksheet::WriteCellValue(*book, r + 1, c + j, MissingValue);
    const std::vector<double> forms = fit->RowInverseForms();
    for (int32_t i = 0; i < n; ++i) {
        const double h = forms[size_t(i)];
        const int32_t row = size_t(i) < fit->SourceRows.size() ? fit->SourceRows[size_t(i)] : i + 1;
        const double se = Sqrt(Mul(s2, h));
        worksheet::WriteCellValue(*book, row + 1, c + 1, fit->FittedValues[size_t(i)]);
        worksheet::WriteCellValue(*book, row + 1, c + 2, se);
        // The last two columns hold t times a standard error: a distance to add to and subtract
        // from the fitted Y, not the limits themselves.
        worksheet::WriteCellValue(*book, row + 1, c + 3, Mul(t, se));
        // The added 1 is the variance of the new observation itself. With a mean square of 4 and h
        // = 0.25 the mean has a standard error of 1, while a single value has the root of 5, about
        // 2.24.
        worksheet::WriteCellValue(*book, row + 1, c + 4, Mul(t, Sqrt(Mul(s2, h + 1))));
    }
    book->fitColumnWidths(platform::grid::CellRange{1, c + 1, lastRow + 1, c + 4});
    MarkCurrentWorkbookChanged();
    services::ClearBusyCursor();
}

// Searches for the best subset of the model's terms, keeping those selected in the list, and
// reports it. If the user agrees, the subset then becomes the window's model.
void RunBestSubset(RegressionWindow& w) {
    const LinearModelFit* fit = FittedModel(w);
    if (fit == nullptr || !Begin("subset.rtf")) return;
    const int32_t c = fit->HasIntercept ? 1 : 0;
    std::vector<int32_t> forced;
    // List items count from 0 and design columns from 1, with the intercept first when there is
    // one. Item 0 is therefore column 2 with an intercept and column 1 without.
    for (int i = 0; i < w.List1()->count(); ++i)
        if (w.List1()->item(i)->isSelected()) forced.push_back(i + c + 1);
    if (c == 1) forced.push_back(1);
    const QString title = QStringLiteral("Linear Regression");
    // Cleared before the button is shown, so that a stop from an earlier search does not end this
    // one at once.
    w.StopRequested() = false;
    w.Stp()->show();
    int64_t polls = 0;
    const BestSubset best = FindBestSubset(*fit, forced, w.Opt(0)->isChecked(), [&w, &polls] {
        // Lets the Stop button through now and then without slowing the search.
        if (++polls % 16 == 0) QApplication::processEvents();
        return w.StopRequested();
    });
    w.Stp()->hide();
    // The template opened by Begin is still open, so it is closed and the cursor cleared before
    // the message. The window's model is not changed.
    if (best.fault != 0) {
        report::CloseReportText();
        services::ClearBusyCursor();
        const QString prompt =
            best.fault == kSubsetTooManyTerms
                ? QStringLiteral(
                      "Error: the best sub-set search takes at most %1 terms that are not forced.")
                      .arg(kMaxFreeSubsetTerms)
            : best.fault == kSubsetStopped ? QStringLiteral("Best sub-set search stopped.")
                                           : QStringLiteral("The model could not be fitted.");
        dlg::ShowCenteredMessage(prompt, dlg::kStyleOkExclamation, title, std::nullopt,
                                 std::nullopt, &w);
        return;
    }
    // Skips the intercept, which is forced in and stands first in the list of columns.
    for (size_t q = size_t(c); q < best.columns.size(); ++q) {
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("label"),
                          report::RtfEscape(fit->DesignTitle(best.columns[q])));
    }
    report::DropTemplateBlock();
    FillTemplateField(QStringLiteral("f"), Stat(best.F));
    FillTemplateField(QStringLiteral("r2"), Stat(best.rSquared));
    FillTemplateField(QStringLiteral("cp"), Stat(best.Cp));
    Finish(w);
    if (best.columns.empty()) return;
    const int32_t answer = dlg::ShowCenteredMessage(
        QStringLiteral("Apply subset to regression analysis?"),
        dlg::kYesNo | dlg::kQuestion | dlg::kHelpButton, title, std::nullopt, std::nullopt, &w);
    if (answer != dlg::kResultYes) return;
    services::SetBusyCursor();
    // The subset is built as a separate model first, because fit points into the window's current
    // one. Once that is replaced below, fit must not be used again.
    LinearModelFit subset = SubsetDesign(*fit, best.columns);
    FitLinearModel(subset);
    // RunMultipleRegression applies these numbers to the full design it rebuilds, whereas
    // best.columns counts within the model just searched, which may already be a subset. The
    // sources recorded in the subset are therefore kept.
    w.AppliedSubset() = subset.DesignSources;
    w.Model() = std::move(subset);
    ReportLinearModel(w, false);
    w.ClickOption(QStringLiteral("Sel_Multi"), 2);
    services::ClearBusyCursor();
}

}  // namespace korvane::analyses::regression
