// probit_window.cpp: probit and logit analysis in the regression window.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/regression/probit_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <cmath>
#include <optional>

#include "analyses/regression/probit_computation.h"
#include "analyses/regression/regression_arithmetic.h"
#include "analyses/regression/regression_plots_window.h"
#include "analyses/regression/regression_report.h"
#include "analyses/regression/regression_window.h"
#include "launch/calculator_launchers.h"
#include "launch/confidence_options.h"
#include "launch/option_form.h"
#include "numeric/numlib_routines.h"
#include "numeric/p_value_text.h"
#include "platform/dialogs/input_box.h"
#include "platform/dialogs/message_box.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/runtime/input_parsing.h"
#include "platform/runtime/number_format.h"
#include "report/report_numbers.h"
#include "report/report_output.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"
#include "services/busy_state.h"
#include "services/window_placement.h"
#include "worksheet/analysis_data.h"
#include "worksheet/selection_checks.h"
#include "worksheet/selection_step.h"
#include "worksheet/worksheet_fetch.h"
#include "worksheet/worksheet_host.h"

namespace korvane::analyses::regression {

namespace dlg = platform::dialogs;
using report::FillTemplateField;
using worksheet::analysisData;

namespace {

QString Stat(double x) { return report::FormatStatDefault(x); }
void Fill(const char* field, const QString& value) {
    FillTemplateField(QString::fromLatin1(field), value);
}

// With no fetched record the title is empty. Otherwise the title is escaped for RTF, since it goes
// into the report as text and a brace or backslash in it would be read as markup.
QString DoseTitle() {
    const auto& records = analysisData().ColumnRecords;
    return records.empty() ? QString() : report::RtfEscape(records[0].Title);
}

// Rounds to a whole number in the current rounding mode, which by default takes halves to the even
// neighbour: 2.5 gives 2 and 3.5 gives 4.
double Whole(const QString& answer) {
    return std::nearbyint(platform::runtime::ParseNumberInput(answer));
}

// Covers the fit's codes and the limits' codes in one switch, because RunProbitAnalysis passes
// both kinds through ShowProbitFault. A code without a case gives an empty text, so a new fault
// constant needs its case here.
QString FaultMessage(int32_t code) {
    switch (code) {
        case kProbitRespondersAboveSubjects:
            return QStringLiteral("Responders > Subjects");
        case kProbitTooFewDoses:
            return QStringLiteral("Dose levels < 2");
        case kProbitNegativeDose:
            return QStringLiteral("Negative dose level");
        case kProbitDosesNotPositive:
            return QStringLiteral("> 1 Dose level <= 0");
        case kProbitTooFewAfterControls:
            return QStringLiteral("Too few dose levels after adjusting for controls");
        case kProbitZeroWeights:
            return QStringLiteral("Too many dose levels with zero weights");
        // Both faults of the limits share one message.
        case kProbitLimitsNegative:
        case kProbitSlopeInsignificant:
            return QStringLiteral("Slope insignificant, can not calculate confidence limits");
        case kProbitNotConverged:
            return QStringLiteral("Convergent solution not reached within 300 cycles");
        default:
            return QString();
    }
}

// True when there was a fault to show.
bool ShowProbitFault(RegressionWindow& w, int32_t code) {
    // Code 0 means no fault, so a caller can test the result and return at once when it is true.
    if (code == 0) return false;
    // The busy cursor goes before the message, which waits for the user.
    services::ClearBusyCursor();
    dlg::ShowCenteredMessage(FaultMessage(code), dlg::kStyleOkExclamation | dlg::kHelpButton,
                             QStringLiteral("Fault in Probit Analysis"), std::nullopt, std::nullopt,
                             &w);
    return true;
}

// The questions of a run: model, usable rows, control group, options and the centile.
ProbitInput AskProbitControls(RegressionWindow& w) {
    ProbitInput in;
    const QGroupBox* frame = w.Frame(QStringLiteral("Sel_Probit"));
    const QString model = frame ? frame->property("Tag").toString() : QString();
    // Only the tag "Probit", in any letter case, selects the probit model. Any other tag, or a
    // missing frame, selects logit.
    in.Model = model.compare(QLatin1String("Probit"), Qt::CaseInsensitive) == 0
                   ? ProbitModel::Probit
                   : ProbitModel::Logit;
    const auto& d = analysisData();
    const int32_t n = d.ColumnRecords.empty() ? 0 : d.ColumnRecords[0].N;
    // Reads a cell of the fetched matrix, column from 0 and row from 1. A cell outside the matrix
    // reads as missing, so a short column makes its row unusable instead of reading past the end.
    auto cell = [&d](size_t c, int32_t r) {
        return c < d.DataMatrix.size() && size_t(r) < d.DataMatrix[c].size()
                   ? d.DataMatrix[c][size_t(r)]
                   : MissingValue;
    };
    // Columns 0, 1 and 2 are dose, subjects and responders, in the order LaunchProbitAnalysis
    // stores them. A row missing one of the three is left out.
    for (int32_t r = 1; r <= n; ++r) {
        const double dose = cell(0, r), subjects = cell(1, r), responders = cell(2, r);
        if (!IsValue(dose) || !IsValue(subjects) || !IsValue(responders)) continue;
        // The first usable row at dose 0 becomes the control group and is not fitted as a dose. A
        // later zero dose goes into Rows: doses 0, 0, 5 give one control group and the rows 0 and
        // 5.
        if (dose == 0 && !in.ControlGiven) {
            in.ControlGiven = true;
            in.ControlSubjects = int32_t(std::nearbyint(subjects));
            in.ControlResponders = int32_t(std::nearbyint(responders));
            continue;
        }
        in.Rows.push_back({dose, subjects, responders});
    }
    // The user is asked for controls only when the data had no row at dose 0. Cancel or 0 subjects
    // leaves ControlGiven false, and the second question is then not asked.
    if (!in.ControlGiven) {
        const QString title = QStringLiteral("Probit analysis");
        const QString subjects =
            dlg::AskValue(QStringLiteral("How many control subjects do you have?"),
                          QStringLiteral("0"), title, std::nullopt, &w);
        if (subjects.compare(dlg::kCancelAnswer, Qt::CaseInsensitive) != 0 &&
            Whole(subjects) != 0) {
            in.ControlGiven = true;
            in.ControlSubjects = int32_t(Whole(subjects));
            in.ControlResponders =
                int32_t(Whole(dlg::AskValue(QStringLiteral("How many control subjects responded?"),
                                            QStringLiteral("0"), title, std::nullopt, &w)));
        }
    }
    // These choices were made in the options dialog that LaunchProbitAnalysis showed before the
    // window opened, so the shared form must still hold them when the analysis runs.
    launch::OptForm& form = launch::TheOptForm();
    in.LogDose = form.Chk(0)->isChecked();
    // The list gives a percentage and the fit takes a fraction: 95 becomes 0.95.
    in.Confidence = platform::runtime::ParseNumberInput(form.Sel(0)->currentText()) / 100;
    const QString prompt = QStringLiteral(
        "Two values are calculated for the independent variable (Dose, Stimulus etc)\r\n\r\n"
        "The first gives 50% proportional response (ED50, LD50 etc) and the other X%.\r\n\r\n"
        "Enter the other centile (X) (0 to 100)");
    double x = platform::runtime::ParseNumberInput(dlg::AskValue(
        prompt, QStringLiteral("90"), QStringLiteral("Probit Analysis"), std::nullopt, &w));
    // The centile must lie strictly between 0 and 100, as the model reaches neither end at a
    // finite predictor. Anything else becomes 90; writing the lower test as !(x > 0) also catches
    // a NaN.
    if (x >= 100 || !(x > 0)) x = 90;
    in.Centile = x;
    return in;
}

// The kept fit when the base analysis reached one; otherwise the user is told.
const ProbitFit* FittedProbit(RegressionWindow& w) {
    // The kept model may be absent, or present from a run that failed. Fitted tells the second
    // case, so the plot, interpolation and further statistics go through this check before they
    // read a figure.
    const ProbitFit* fit = w.ModelAs<ProbitFit>();
    if (fit != nullptr && fit->Fitted) return fit;
    dlg::ShowCenteredMessage(
        QStringLiteral("The probit model could not be fitted: there are no results to use."),
        dlg::kStyleOkExclamation, w.windowTitle(), std::nullopt, std::nullopt, &w);
    return nullptr;
}

// One fetched column, rows 1..n, element 0 unused.
std::vector<double> FetchedColumn(int32_t n) {
    const auto& d = analysisData();
    // Starts with every row missing, so rows beyond the fetched data stay missing. The max keeps
    // the size at 1 or more when n is negative.
    std::vector<double> out(size_t(std::max(n, 0)) + 1, MissingValue);
    out[0] = 0;
    if (d.DataMatrix.empty()) return out;
    for (int32_t r = 1; r <= n && size_t(r) < d.DataMatrix[0].size(); ++r)
        out[size_t(r)] = d.DataMatrix[0][size_t(r)];
    return out;
}

}  // namespace

void RunProbitAnalysis(RegressionWindow& w) {
    if (!Begin("probit.rtf")) {
        // When the report cannot begin, the kept fit is replaced by one that holds only the model,
        // the dose scale and the dose rows. Its Fitted flag stays false, so the options refuse it
        // until a later run succeeds.
        ProbitFit empty;
        if (const ProbitFit* kept = w.ModelAs<ProbitFit>()) {
            empty.Model = kept->Model;
            empty.LogDose = kept->LogDose;
            empty.DoseRowCount = kept->DoseRowCount;
            empty.Dose = kept->Dose;
            empty.Subjects = kept->Subjects;
            empty.Responders = kept->Responders;
            empty.AdjustedProportion = kept->AdjustedProportion;
        }
        w.Model() = empty;
        return;
    }
    const ProbitInput in = AskProbitControls(w);
    ProbitFit fit = FitProbitAnalysis(in);
    // The fit is kept before the fault checks. A failed run thus replaces an earlier good fit, and
    // the options cannot go on reading results that no longer match the data.
    w.Model() = fit;
    Fill("title", fit.Model == ProbitModel::Probit ? QStringLiteral("probit sigmoid curve")
                                                   : QStringLiteral("logit sigmoid curve"));
    if (ShowProbitFault(w, fit.FitFault)) return;
    Fill("a", Stat(fit.Intercept));
    Fill("b", Stat(fit.Slope));
    // Intercept and slope are filled by now, since they stand without limits. Everything below
    // depends on the limits having been computed.
    if (ShowProbitFault(w, fit.LimitsFault)) return;
    const bool het = fit.Heterogeneous();
    const QString hetText =
        het ? QStringLiteral("(Heterogeneity)") : QStringLiteral("(No Heterogeneity)");
    const QString df = QString::number(fit.HeterogeneityDf);
    // Both passes fill the fields het, from and to, so the order of the list matters: the 50% dose
    // first, then the further centile.
    for (const ProbitDose* dose : {&fit.Ed50, &fit.EdCentile}) {
        // Estimate and limits are formatted together as one interval. With heterogeneity P below
        // 0.05 the limits that allow for heterogeneity are used, otherwise the plain ones.
        const report::IntervalTexts doseTexts = report::FormatStatIntervalDefault(
            dose->Dose, het ? dose->LowerHet : dose->Lower, het ? dose->UpperHet : dose->Upper);
        // The address tells which pass this is. Only the further dose also prints its centile, as
        // the other is fixed at 50%.
        if (dose == &fit.Ed50) {
            Fill("mxd", doseTexts.estimate);
        } else {
            Fill("centile", Stat(fit.Centile));
            Fill("dose", doseTexts.estimate);
        }
        Fill("het", hetText);
        Fill("from", doseTexts.lower);
        Fill("to", doseTexts.upper);
    }
    Fill("dev", Stat(fit.ChiSquare));
    Fill("df", df);
    Fill("p", numeric::FormatPValue(fit.HeterogeneityP));
    Fill("t", Stat(fit.SlopeT));
    // Without heterogeneity the slope's t is referred to the normal distribution, which is t
    // on infinite degrees of freedom.
    Fill("df", het ? df : QStringLiteral("infinity"));
    Fill("p", numeric::FormatPValue(fit.SlopeP));
    // The block stays in the report only for a slope that is not significant: a P of 0.08 keeps
    // it, while 0.05 itself drops it.
    if (fit.SlopeP > 0.05)
        report::EmitTemplateBlock();
    else
        report::DropTemplateBlock();
    Finish(w);
}

void PlotProbit(RegressionWindow& w) {
    const ProbitFit* fit = FittedProbit(w);
    if (fit == nullptr) return;
    const double c = fit->ConfidenceFraction;
    // q is the quantile the plot gets for its confidence level: from t on the heterogeneity
    // degrees of freedom when heterogeneity is significant, otherwise from the normal
    // distribution. The two routines take different areas: at c = 0.95 the first gets 0.025 and
    // the second 0.975.
    double q = 0;
    if (fit->HeterogeneityP < 0.05) {
        double p = (1 - c) / 2, df = fit->HeterogeneityDf;
        q = numeric::lib::TFROMP(&p, &df);
    } else {
        double p = (1 + c) / 2;
        int32_t fault = 0;
        q = numeric::lib::GAUINV(&p, &fault);
    }
    PlotProbitCurve(w, *fit, q);
}

void InterpolateProbit(RegressionWindow& w) {
    const ProbitFit* fit = FittedProbit(w);
    if (fit == nullptr) return;
    const double value = platform::runtime::ParseNumberInput(w.Value(0)->text());
    const double C = fit->NaturalRate;
    // Option 0 goes from a dose to the response, the other choice from a response back to the
    // dose.
    if (w.Opt(0)->isChecked()) {
        // The value is tested before Begin, so a negative dose ends the call without starting a
        // report.
        if (value < 0 || !Begin("intprobx.rtf")) return;
        const double x = ProbitAbscissa(*fit, value);
        const double P = ProbitResponse(fit->Model, fit->LinearPredictor(x));
        Fill("x_lab", DoseTitle());
        Fill("x", Stat(x));
        Fill("resp", Stat(P));
        if (C > 0) {
            // The natural rate C acts first and the model on the remaining 1 - C: with C = 0.1 and
            // P = 0.5 the response is 0.1 + 0.9 * 0.5 = 0.55.
            Fill("mort",
                 QStringLiteral("Incorporating natural mortality, proportional response = ") +
                     platform::runtime::FormatGeneral(C + (1 - C) * P));
            report::AppendReportLineBreak();
        } else {
            Fill("mort", QString());
        }
    } else {
        // Both ends are excluded because the predictor is defined only for a proportion inside (0,
        // 1). The negated form also turns away a NaN.
        if (!(value > 0 && value < 1) || !Begin("intproby.rtf")) return;
        Fill("resp", Stat(value));
        Fill("mort", C > 0 ? QStringLiteral("Not considering natural mortality.") : QString());
        // Inverts the fit in two steps, from proportion to linear predictor and from there to x.
        // With log doses x is a log10, so the power brings back the dose: x = 2 gives 100.
        double m = fit->AbscissaAt(ProbitPredictor(fit->Model, value));
        if (fit->LogDose) m = std::pow(10.0, m);
        Fill("x_lab", DoseTitle());
        Fill("x", Stat(m));
    }
    Finish(w);
}

void ReportProbitFurtherStatistics(RegressionWindow& w) {
    const ProbitFit* fit = FittedProbit(w);
    if (fit == nullptr || !Begin("probmore.rtf")) return;
    Fill("itr", QString::number(fit->Iterations));
    Fill("sxx", Stat(fit->Sxx));
    Fill("sxy", Stat(fit->Sxy));
    Fill("syy", Stat(fit->Syy));
    Fill("var_b", Stat(fit->SlopeVariance));
    const bool het = fit->Heterogeneous();
    const QString hetText =
        het ? QStringLiteral("with heterogeneity") : QStringLiteral("without heterogeneity");
    Fill("het", hetText);
    Fill("seb", Stat(het ? fit->SlopeSeHet : fit->SlopeSe));
    // The block on the natural rate depends on the control rate, not on the fitted natural rate it
    // prints. Inside it the fields het and seb are filled a second time, now for that rate.
    if (fit->ControlRate != 0) {
        report::EmitTemplateBlock();
        Fill("c", Stat(fit->NaturalRate));
        Fill("het", hetText);
        Fill("seb", Stat(het ? fit->NaturalRateSeHet : fit->NaturalRateSe));
    } else {
        report::DropTemplateBlock();
    }
    // The rows the fit used, in its dose order.
    const std::vector<ProbitExpectedRow> rows = ProbitExpectedResponders(*fit);
    for (size_t i = 0; i < rows.size(); ++i) {
        // Each pass repeats the row block before filling it, and the drop after the loop removes
        // the copy left over. With no rows the drop alone removes the block.
        report::RepeatTemplateBlock();
        Fill("obs", QString::number(i + 1));
        // The dose as the worksheet gives it, not its logarithm: the row is the user's.
        Fill("dose", Stat(rows[i].Dose));
        Fill("sub", Stat(rows[i].Subjects));
        Fill("res", Stat(rows[i].Responders));
        Fill("exp", Stat(rows[i].Expected));
        // Observed minus expected: 8 responders where 7.2 were expected give 0.8, and a negative
        // figure means fewer responded than the model predicts.
        Fill("dev", Stat(rows[i].Responders - rows[i].Expected));
    }
    report::DropTemplateBlock();
    Finish(w);
}

// Collects doses, subjects and responders in three selections, then the options, and only then
// opens the window, which is modal. Each way out after the first selection releases the fetched
// data, and a new early return must do the same.
void LaunchProbitAnalysis(int16_t model, int32_t helpContext) {
    auto& d = analysisData();
    worksheet::CollapseSelectionToActiveCell();
    if (!worksheet::FetchWorksheetData(2, 1, 1, QStringLiteral("Select data for DOSE levels"),
                                       false)) {
        worksheet::ReleaseAnalysisData();
        return;
    }
    const int32_t n = d.ColumnRecords.at(0).N;
    // Each selection delivers its data as column 0 of the shared analysis data, so a column is
    // copied out before the next one is asked for.
    std::vector<std::vector<double>> columns = {FetchedColumn(n)};
    std::vector<worksheet::ColumnRecord> records = {d.ColumnRecords.at(0)};
    for (const char* prompt : {"Select data for for SUBJECTS at each dose level",
                               "Select data for RESPONDERS at each dose level"}) {
        worksheet::CollapseSelectionToActiveCell();
        // Subjects and responders are checked against the dose column's n, since the three columns
        // are read row by row as one table.
        if (!worksheet::CheckEqualColumns(n, 2, 1, 1, QString::fromLatin1(prompt), false)) {
            worksheet::ReleaseAnalysisData();
            return;
        }
        columns.push_back(FetchedColumn(n));
        records.push_back(d.ColumnRecords.at(0));
    }
    launch::OptForm& form = launch::TheOptForm();
    form.Label(0)->setText(QStringLiteral("Confidence (%)"));
    launch::FillConfidenceList(form.Sel(0));
    if (!launch::RunOptionsDialog(QStringLiteral("Calc log10 of doses"),
                                  QStringLiteral("Select probit options"))) {
        worksheet::ReleaseAnalysisData();
        return;
    }
    // Puts the three copies back as columns 0 to 2 with their records. This has to come before the
    // window opens, because its analysis reads them from the shared data.
    d.DataMatrix = columns;
    d.ColumnRecords = records;
    // A QPointer turns null when the window is destroyed elsewhere, for instance while events are
    // processed. It is therefore tested before the window is shown and again before it is deleted.
    QPointer<RegressionWindow> w = new RegressionWindow;
    services::RestoreFormPlacement(w.data(), false);
    // Two tags are set: the one on the frame names the model and is read by AskProbitControls, the
    // one on the window is "Probit" for both models.
    w->Frame(QStringLiteral("Sel_Probit"))
        ->setProperty("Tag", model == 0 ? QStringLiteral("Probit") : QStringLiteral("Logit"));
    w->setProperty("Tag", QStringLiteral("Probit"));
    w->SetHelpContextID(helpContext);
    QApplication::processEvents();
    // An exception from the modal window stops here, so that the window is still deleted and the
    // data released.
    try {
        if (!w.isNull()) launch::ShowFormModal(w.data(), worksheet::worksheetHost().MainWindow());
    } catch (...) {
    }
    if (!w.isNull()) delete w.data();
    worksheet::ReleaseAnalysisData();
}

}  // namespace korvane::analyses::regression
