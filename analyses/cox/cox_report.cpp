// cox_report.cpp: the reports and further analyses of the Cox results window.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/cox/cox_report.h"

#include <QStringList>
#include <cmath>

#include "analyses/cox/cox_baseline_computation.h"
#include "analyses/cox/cox_plots_window.h"
#include "analyses/survival/event_count_note.h"
#include "launch/input_parsing.h"
#include "launch/numeric_services.h"
#include "launch/standard_messages.h"
#include "numeric/p_value_text.h"
#include "numeric/tail_areas.h"
#include "platform/dialogs/message_box.h"
#include "platform/grid/workbook.h"
#include "platform/runtime/number_format.h"
#include "platform/sortlib/record_sort.h"
#include "report/report_numbers.h"
#include "report/report_output.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"
#include "services/busy_state.h"
#include "worksheet/cell_access.h"
#include "worksheet/result_columns.h"

namespace korvane::analyses::cox {

namespace {

namespace dlg = platform::dialogs;
namespace sl = platform::sortlib;
using report::FillTemplateField;
using report::FormatStatDefault;

// Turns a fitted Cox model into report text, plots and worksheet columns. The three report writers
// load a template, fill its fields from the top down and flush the text to the target widget. The
// baseline and residual analyses build one set of records from the model, let EstimateCoxBaseline
// fill them in, then use them for a table or plots and, if the user agreed beforehand, for new
// worksheet columns. The model is only read, and records must be back in observation order before
// they are saved.
constexpr int32_t kSaveQuestionStyle = 16676;  // Yes/No, question, No default, Help
const QString kCaption = QStringLiteral("Cox Regression");
// Stands in a report cell where a term was not estimated and so has no figure to show.
const QString kStar = QStringLiteral("*");

QString General(double v) { return platform::runtime::FormatGeneral(v); }

// Twice the gain in log likelihood over the model without covariates. With -120 for the null model
// and -115 for the fit it is -2 * (-120 + 115) = 10.
double LikelihoodRatio(const CoxModelState& model) {
    return -2 * (model.nullLogLikelihood - model.logLikelihood);
}

// Expects a loaded template whose next fields are x2, df and p; the main report and the model
// report share it. The degrees of freedom count only the terms that were estimated, not all m.
void FillLikelihoodRatio(const CoxModelState& model) {
    const double x2 = LikelihoodRatio(model);
    FillTemplateField(QStringLiteral("x2"), FormatStatDefault(x2));
    FillTemplateField(QStringLiteral("df"), General(model.estimatedTerms));
    // The absolute value keeps the tail area defined if rounding leaves a tiny negative statistic;
    // the printed x2 keeps its sign.
    FillTemplateField(QStringLiteral("p"), numeric::FormatPValue(numeric::ChiSquareTailP(
                                               std::fabs(x2), model.estimatedTerms)));
}

// On entry columns holds how many columns are wanted, 3 or 6 here; afterwards the callers use it
// as the base position for SaveColumns. False means the user declined or the columns could not be
// prepared, and nothing may then be written.
bool AskToSave(const QString& prompt, int32_t rows, int32_t& columns) {
    services::ClearBusyCursor();
    if (dlg::ShowCenteredMessage(prompt, kSaveQuestionStyle, kCaption) != dlg::kResultYes)
        return false;
    return worksheet::PrepareResultColumns(columns, rows);
}

// The base is the column just before the first one written, and row 1 takes the titles. With base
// 4 and three titles, the output fills columns 5 to 7 and the first value of each lands in row 2.
// Titles and values must be in the same order.
void SaveColumns(int32_t base, const QStringList& titles,
                 const std::vector<std::vector<double>>& values) {
    platform::grid::Workbook* book = worksheet::CurrentWorkbookModel();
    if (!book) return;
    for (int32_t c = 0; c < titles.size(); ++c) book->setEntry(1, base + 1 + c, titles[c]);
    for (size_t c = 0; c < values.size(); ++c)
        for (size_t i = 0; i < values[c].size(); ++i)
            worksheet::WriteCellValue(*book, int32_t(i) + 2, base + 1 + int32_t(c), values[c][i]);
    // Widths are fitted last, when both titles and values are in place.
    book->fitColumnWidths(platform::grid::CellRange{1, base + 1, book->current().lastRow(),
                                                    base + int32_t(titles.size())});
}

// Sorts in place so that record i again belongs to observation i. Saving relies on this, since
// values are written by position alone.
void BackToObservationOrder(std::vector<CoxBaselineRecord>& records) {
    sl::DxSortArrayMulti(records, 0, int32_t(records.size()) - 1,
                         sl::Ascending(&CoxBaselineRecord::ObservationNumber));
}

}  // namespace

QString BaselineSubjectText(const CoxModelState& model) {
    QStringList parts;
    for (int32_t k = 0; k < model.m && size_t(k) < model.terms.size(); ++k) {
        // A vector shorter than the list of terms counts as 0 for the missing entries, so a model
        // without centres or baseline values still gives a text.
        const auto at = [&](const std::vector<double>& v) {
            return size_t(k) < v.size() ? v[size_t(k)] : 0.0;
        };
        // The baseline value is relative to the centre, so the two are added to get back to
        // worksheet units: a centre of 43.7 and a baseline of -3.7 print as 40.
        parts << model.terms[size_t(k)].title + QStringLiteral(" = ") +
                     FormatStatDefault(at(model.centres) + at(model.baseline));
    }
    return parts.join(QStringLiteral(", "));
}

// Template blocks are dealt with in the order they stand, so each optional block is either emitted
// or dropped before the next field is filled. The model's per-term vectors must hold at least m
// entries, because they are indexed without a check.
void WriteCoxMainReport(QWidget* target, const CoxModelState& model) {
    if (!report::LoadReportTemplate(QStringLiteral("coxreg.rtf"))) return;
    // The rows the fit used; those it left out are counted apart.
    FillTemplateField(QStringLiteral("n"), General(model.analysed));
    FillTemplateField(QStringLiteral("d"), General(model.d));
    if (model.multipleEventRows > 0) {
        report::EmitTemplateBlock();
        FillTemplateField(QStringLiteral("note"), report::RtfEscape(survival::MultipleEventsNote(
                                                      model.eventTitle, model.multipleEventRows)));
    } else {
        report::DropTemplateBlock();
    }
    // Shown only if rows were left out: with n = 100 and 96 analysed, the field reads 4.
    if (model.n > model.analysed) {
        report::EmitTemplateBlock();
        FillTemplateField(QStringLiteral("out"), General(model.n - model.analysed));
    } else {
        report::DropTemplateBlock();
    }
    FillLikelihoodRatio(model);
    for (int32_t j = 0; j < model.m; ++j) {
        // A term that was not estimated keeps its row and its number, with stars for the figures,
        // so the numbering follows the order of the model's terms.
        const bool kept = model.estimated[size_t(j)];
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("lab"), report::RtfEscape(model.terms[size_t(j)].title));
        FillTemplateField(QStringLiteral("i"), General(j + 1));
        FillTemplateField(QStringLiteral("b"),
                          kept ? FormatStatDefault(model.b[size_t(j)]) : kStar);
        FillTemplateField(QStringLiteral("z"),
                          kept ? FormatStatDefault(model.z[size_t(j)]) : kStar);
        FillTemplateField(QStringLiteral("p"),
                          kept ? numeric::NormalTwoSidedPText(model.z[size_t(j)]) : kStar);
    }
    // Removes the pattern block left after the last repeat; with no terms it leaves no rows at
    // all.
    report::DropTemplateBlock();
    report::CloseReportText();
    report::FlushReportText(target);
}

void WriteCoxHazardRatioReport(QWidget* target, const CoxModelState& model,
                               const QString& confidenceText) {
    const double level = launch::ParseNumberInput(confidenceText);
    // Written as a negated range test so that a NaN, which fails every comparison, is refused as
    // well. The limits 0 and 100 themselves are refused too.
    if (!(level > 0 && level < 100)) {
        dlg::ShowCenteredMessage(
            launch::InvalidInputText(launch::ReasonSentence(
                launch::BoxHolding(QStringLiteral("\"Confidence (%)\""), confidenceText),
                QStringLiteral("a confidence level is a percentage above 0 and below 100"))),
            dlg::kStyleOkExclamation, kCaption);
        return;
    }
    const double c = level / 100;
    double zc = 0, alpha = 0;
    // Fills zc, the multiplier of the standard error, from the level as a fraction: 95 is passed
    // as 0.95.
    numeric::QuantileForConfidence(0, zc, c, alpha);
    if (!report::LoadReportTemplate(QStringLiteral("cox_det.rtf"))) return;
    FillTemplateField(QStringLiteral("pc"), report::FormatStat(100 * c, 2));
    FillTemplateField(QStringLiteral("pc2"), report::FormatStat(100 * c, 2));
    for (int32_t j = 0; j < model.m; ++j) {
        const bool kept = model.estimated[size_t(j)];
        const double b = model.b[size_t(j)], se = model.se[size_t(j)];
        report::IntervalTexts ratio{kStar, kStar, kStar};
        // The limits are formed on the coefficient scale and then exponentiated, so they are not
        // symmetric about the ratio. With b = 0.7, se = 0.2 and zc = 1.96, the ratio is about 2.01
        // with limits of about 1.36 and 2.98.
        if (kept)
            ratio = report::FormatStatIntervalDefault(launch::ExpOrMissing(b),
                                                      launch::ExpOrMissing(b - zc * se),
                                                      launch::ExpOrMissing(b + zc * se));
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("par"), report::RtfEscape(model.terms[size_t(j)].title));
        FillTemplateField(QStringLiteral("ec"), ratio.estimate);
        FillTemplateField(QStringLiteral("ell"), ratio.lower);
        FillTemplateField(QStringLiteral("eul"), ratio.upper);
    }
    report::DropTemplateBlock();
    // A second pass for the template's second repeating block, which can be reached only after the
    // first has been dropped.
    for (int32_t j = 0; j < model.m; ++j) {
        const bool kept = model.estimated[size_t(j)];
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("par"), report::RtfEscape(model.terms[size_t(j)].title));
        FillTemplateField(QStringLiteral("coef"),
                          kept ? FormatStatDefault(model.b[size_t(j)]) : kStar);
        FillTemplateField(QStringLiteral("se"),
                          kept ? FormatStatDefault(model.se[size_t(j)]) : kStar);
    }
    report::DropTemplateBlock();
    report::CloseReportText();
    report::FlushReportText(target);
}

void WriteCoxModelReport(QWidget* target, const CoxModelState& model) {
    if (!report::LoadReportTemplate(QStringLiteral("cox_dev.rtf"))) return;
    FillTemplateField(QStringLiteral("ll0"), FormatStatDefault(model.nullLogLikelihood));
    FillTemplateField(QStringLiteral("ll"), FormatStatDefault(model.logLikelihood));
    FillLikelihoodRatio(model);
    report::CloseReportText();
    report::FlushReportText(target);
}

// The save question comes before the calculation and is never asked in plot mode. Declining it
// still gives the table, and a template that fails to load does not stop the saving.
void ComputeCoxBaselineSurvival(QWidget* target, const CoxModelState& model, bool plotMode,
                                const QString& subGroupText, bool ticks, bool markers) {
    bool save = false;
    int32_t base = 3;
    if (!plotMode)
        save = AskToSave(QStringLiteral("Save survival probabilities and hazards to worksheet?"),
                         model.n, base);
    services::SetBusyCursor();
    std::vector<CoxBaselineRecord> records = MakeBaselineRecords(model);
    // Works on the records in place; the returned number of strata is needed only for the plots.
    const int32_t strata = EstimateCoxBaseline(records);
    if (!plotMode && report::LoadReportTemplate(QStringLiteral("cox_s.rtf"))) {
        FillTemplateField(QStringLiteral("subj"), report::RtfEscape(BaselineSubjectText(model)));
        // The table is taken from the records as the estimation left them, before they are sorted
        // back for plotting or saving.
        for (const CoxBaselineRow& row : BaselineTableRows(records)) {
            report::RepeatTemplateBlock();
            FillTemplateField(QStringLiteral("time"), FormatStatDefault(row.time));
            FillTemplateField(QStringLiteral("sur"), FormatStatDefault(row.survival));
            FillTemplateField(QStringLiteral("haz"), FormatStatDefault(row.hazard));
            FillTemplateField(QStringLiteral("hr"), FormatStatDefault(row.hazardRatio));
        }
        report::DropTemplateBlock();
        report::CloseReportText();
        report::FlushReportText(target);
    }
    if (plotMode || save) BackToObservationOrder(records);
    if (plotMode) {
        DrawCoxSurvivalPlots(target, model, records, strata, subGroupText, ticks, markers);
    } else if (save) {
        std::vector<std::vector<double>> values(3);
        for (const CoxBaselineRecord& r : records) {
            // A negative stratum marks a row without a baseline estimate. It is still pushed, as
            // missing, because skipping it would move every later value up one worksheet row.
            const bool used = r.StratumNumber >= 0;
            values[0].push_back(used ? r.Survival : MissingValue);
            values[1].push_back(used ? r.CumulativeHazard : MissingValue);
            values[2].push_back(used ? r.RiskScore : MissingValue);
        }
        SaveColumns(
            base,
            {QStringLiteral("Survival (baseline)"), QStringLiteral("Hazard (baseline cumulative)"),
             QStringLiteral("Hazard ratio")},
            values);
    }
    services::ClearBusyCursor();
}

// Plots the deviance residuals against time whether or not the user saves. Saving then adds six
// columns, three from the model's own rows and three worked out from the baseline records.
void ComputeCoxResiduals(QWidget* target, const CoxModelState& model) {
    int32_t base = 6;
    const bool save = AskToSave(QStringLiteral("Save residuals to worksheet?"), model.n, base);
    services::SetBusyCursor();
    std::vector<CoxBaselineRecord> records = MakeBaselineRecords(model);
    EstimateCoxBaseline(records);
    std::vector<double> times, deviance;
    for (const CoxBaselineRecord& r : records) {
        // Records without a stratum or a usable survival estimate, including a survival of exactly
        // 0, get no point in the plots. Time and residual are pushed together, so the two vectors
        // stay paired.
        if (r.StratumNumber < 0 || r.Survival == MissingValue || r.Survival == 0) continue;
        const CoxResidual res = CoxResidualsOf(r);
        times.push_back(r.Time);
        deviance.push_back(res.deviance);
    }
    DrawCoxResidualPlots(target, times, deviance);
    if (save) {
        // Needed before the loop below, which pairs records[i] with model.rows[i]; in any other
        // order the columns would mix different observations.
        BackToObservationOrder(records);
        std::vector<std::vector<double>> values(6);
        for (size_t i = 0; i < records.size(); ++i) {
            const CoxObservationRow& row = model.rows[i];
            const bool used = row.stratum >= 0;
            const CoxResidual res = CoxResidualsOf(records[i]);
            values[0].push_back(used ? row.leverage : MissingValue);
            values[1].push_back(used ? row.risk : MissingValue);
            values[2].push_back(used ? row.coxSnell : MissingValue);
            values[3].push_back(res.coxSnell);
            values[4].push_back(res.martingale);
            values[5].push_back(res.deviance);
        }
        // These titles must follow the order of values[0] to values[5], as SaveColumns matches
        // them by position.
        SaveColumns(base,
                    {QStringLiteral("Leverage"), QStringLiteral("Proportionality"),
                     QStringLiteral("Cox-Oakes residual"), QStringLiteral("Cox-Snell residual"),
                     QStringLiteral("Martingale residual"), QStringLiteral("Deviance residual")},
                    values);
    }
    services::ClearBusyCursor();
}

}  // namespace korvane::analyses::cox
