// conditional_logistic_window.cpp: the conditional logistic regression's front end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/glm/conditional_logistic_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QStringList>
#include <cmath>

#include "analyses/frame/analysis_frame.h"
#include "analyses/glm/conditional_logistic_computation.h"
#include "launch/categorical_check.h"
#include "launch/confidence_options.h"
#include "launch/option_form.h"
#include "numeric/p_value_text.h"
#include "platform/dialogs/message_box.h"
#include "platform/runtime/input_parsing.h"
#include "platform/runtime/regional_symbols.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/categorical_fetch.h"
#include "worksheet/selection_checks.h"
#include "worksheet/selection_step.h"
#include "worksheet/worksheet_fetch.h"

namespace korvane::analyses::glm {

namespace {

using platform::runtime::MissingValue;
namespace dlg = platform::dialogs;

// Runs the command as callbacks driven by RunAnalysisFrame, with one ClogitRun carrying the state
// between them. The confidence level is asked first, then SelectData copies three worksheet
// selections into the input, AskOptions adds the tolerance and the counts switch, and the fit runs
// straight after the options. FillReport only formats what those steps stored, so it depends on
// their having succeeded. Rows are left out by giving them stratum 0 rather than by removing them,
// which keeps strata, case codes and covariates aligned by row.
const QString kCaption = QStringLiteral("Conditional logistic regression");

// The frame's callbacks hold this by reference, so it has to outlive RunAnalysisFrame.
// strataLabels counts from 1 like the stratum codes, while titles counts from 0 like the covariate
// columns and result.terms.
struct ClogitRun {
    int32_t helpContext = 0;
    double confidence = 0.95;
    double accuracy = 1E-06;
    bool showCounts = false;
    ConditionalLogisticInput input;
    std::vector<QString> strataLabels;  // 1..S
    std::vector<QString> titles;        // the predictors'
    ConditionalLogisticResult result;
};

// The busy cursor goes before the message, so that it does not show while the box waits for an
// answer. Callers still have to return false themselves to stop the run.
void Refuse(const QString& text, int32_t helpContext) {
    services::ClearBusyCursor();
    dlg::ShowCenteredMessage(text, dlg::kExclamation | dlg::kHelpButton, kCaption, std::nullopt,
                             helpContext);
}

// The selections are read through the same shared worksheet data, DataMatrix[0] serving all three
// in turn, so what is needed later is copied into run before the next one is requested. Worksheet
// rows count from 1 and the input's from 0, hence the shift by one in the loops. A false return
// can leave run partly filled.
bool SelectData(ClogitRun& run) {
    worksheet::AnalysisData& d = worksheet::analysisData();
    worksheet::CollapseSelectionToActiveCell();
    if (!worksheet::FetchWorksheetData(
            4, 1, 1, QStringLiteral("select data for STRATUM (MATCH GROUP) indicator"), false))
        return false;
    const worksheet::ColumnRecord& strata = d.ColumnRecords[0];
    const int32_t n = strata.N;
    const int32_t S = strata.CategoryCount;
    ConditionalLogisticInput& in = run.input;
    in.strata = S;
    // One element more than S, so that a stratum code indexes its label directly; a code without a
    // category label keeps an empty text.
    run.strataLabels.assign(size_t(S) + 1, QString());
    int32_t missingCategory = 0;  // empty stratum cells form a category that takes no part
    for (int32_t s = 1; s <= S && size_t(s) < strata.CategoryLabels.size(); ++s) {
        run.strataLabels[size_t(s)] = strata.CategoryLabels[size_t(s)];
        if (strata.CategoryLabels[size_t(s)] == worksheet::kMissingCategoryLabel)
            missingCategory = s;
    }
    in.stratum.assign(size_t(n), 0);
    for (int32_t i = 1; i <= n; ++i) {
        const double v = d.DataMatrix[0][size_t(i)];
        const int32_t s = v == MissingValue ? 0 : int32_t(std::nearbyint(v));
        // With three categories of which the second is the missing one, rows coded 2 become 0
        // while 1 and 3 keep their numbers. Without such a category missingCategory is 0 and the
        // test changes nothing.
        in.stratum[size_t(i) - 1] = s == missingCategory ? 0 : s;
    }

    worksheet::CollapseSelectionToActiveCell();
    if (!worksheet::CheckEqualColumns(
            n, 2, 1, 1, QStringLiteral("select data for CASE {1} or CONTROL {0} INDICATOR"), false))
        return false;
    in.caseCode.assign(size_t(n), 0);
    for (int32_t i = 1; i <= n; ++i) {
        const double v = d.DataMatrix[0][size_t(i)];
        if (v == MissingValue) {
            // caseCode stays at 0 here, which alone would read as a control; it is the stratum of
            // 0 that keeps the row out.
            in.stratum[size_t(i) - 1] = 0;
        } else if (v == 0 || v == 1) {
            in.caseCode[size_t(i) - 1] = int32_t(v);
        } else {
            // The codes are compared exactly, so a 2 or a 0.5 ends the command instead of being
            // rounded as the stratum values are.
            Refuse(
                QStringLiteral("Case-control indicator must be 1 for case or 0 for control only."),
                run.helpContext);
            return false;
        }
    }

    worksheet::CollapseSelectionToActiveCell();
    if (!worksheet::CheckEqualColumns(n, 2, 1, 200, QStringLiteral("select data for PREDICTORS"),
                                      false))
        return false;
    // DataLastColumn counts from 0: a last column of 2 means three predictors.
    const int32_t q = d.Bounds.DataLastColumn + 1;
    bool proceed = true;
    // The check answers through proceed and takes an inclusive column range. It comes before the
    // copy below, so a refusal leaves no covariates in run.
    launch::CheckCategoricalPredictors(d.DataMatrix, d.ColumnRecords, 0, q - 1, n, proceed);
    if (!proceed) {
        services::ClearBusyCursor();
        return false;
    }
    in.covariates.assign(size_t(q), std::vector<double>(size_t(n), 0.0));
    run.titles.clear();
    for (int32_t k = 0; k < q; ++k) {
        run.titles.push_back(d.ColumnRecords[size_t(k)].Title);
        for (int32_t i = 1; i <= n; ++i) {
            const double v = d.DataMatrix[size_t(k)][size_t(i)];
            in.covariates[size_t(k)][size_t(i) - 1] = v;
            // One missing predictor takes the row out for all predictors, so the null and the full
            // model rest on the same rows. The MissingValue itself stays in covariates.
            if (v == MissingValue) in.stratum[size_t(i) - 1] = 0;
        }
    }
    return true;
}

// The option form is shared, so its labels and list are set afresh before the dialog opens. If the
// dialog is not accepted, accuracy and showCounts keep their former values.
bool AskOptions(ClogitRun& run) {
    services::SetBusyCursor();
    launch::OptForm& form = launch::TheOptForm();
    form.Label(0)->setText(QStringLiteral("Accuracy"));
    form.Label(1)->setText(QString());
    QComboBox* list = form.Sel(0);
    list->clear();
    // The chosen text is itself parsed back below, so the entries carry the regional decimal
    // symbol: with a comma, 0.001 is listed as 0,001.
    const QString decimal = platform::runtime::DecimalSymbol();
    for (const char* entry :
         {"0.000000000001", "0.0000000001", "0.00000001", "0.000001", "0.0001", "0.001"})
        list->addItem(QString::fromLatin1(entry).replace(u'.', decimal));
    // Index 3 is 0.000001, the default of ClogitRun. The list ends at 0.001, the largest accuracy
    // the computation takes as given.
    list->setCurrentIndex(3);
    if (!launch::RunOptionsDialog(QStringLiteral("Display case-control counts"), kCaption)) {
        services::ClearBusyCursor();
        return false;
    }
    run.accuracy = platform::runtime::ParseNumberInput(list->currentText());
    run.showCounts = form.Chk(0)->isChecked();
    return true;
}

// Codes 1 to 4 end the command before the report is filled, so only 5 and 6 need a text here; an
// empty one means no warning.
QString FaultText(const ClogitRun& run) {
    if (run.result.fault == kClogitSingular)
        return QStringLiteral("Error: Matrix singularity.") +
               (run.input.covariates.size() > 2 ? QStringLiteral(" Try using fewer predictors.")
                                                : QString());
    if (run.result.fault == kClogitNotConverged)
        return QStringLiteral("Warning: Regression failed to converge.  Try reducing accuracy.");
    return QString();
}

// The fault, and which aliased predictors the fit went on without.
QString WarningText(const ClogitRun& run) {
    QStringList parts;
    if (!run.result.dropped.empty()) {
        QStringList names;
        for (int32_t k : run.result.dropped)
            names << (size_t(k) < run.titles.size() ? run.titles[size_t(k)] : QString());
        parts << QStringLiteral("Note: ") + names.join(QStringLiteral(", ")) +
                     (names.size() == 1 ? QStringLiteral(" was") : QStringLiteral(" were")) +
                     QStringLiteral(
                         " dropped from the model: constant within the matched sets or a "
                         "combination of the other predictors there.");
    }
    const QString fault = FaultText(run);
    if (!fault.isEmpty()) parts << fault;
    // Escaped once, after joining, because the predictor titles come from the worksheet and may
    // hold characters that RTF reads as markup, such as a backslash or a brace.
    return report::RtfEscape(parts.join(u' '));
}

// Field names recur: p is filled once for the whole model and again for each predictor, and lab in
// both predictor tables. Only the place of a call among the block calls tells them apart, so fills
// must stay in this order.
bool FillReport(const ClogitRun& run) {
    using report::FillTemplateField;
    using report::FormatStatDefault;
    const ConditionalLogisticResult& r = run.result;
    if (run.showCounts) {
        report::EmitTemplateBlock();
        for (int32_t s = 1; s <= run.input.strata; ++s) {
            report::RepeatTemplateBlock();
            FillTemplateField(QStringLiteral("st"), report::RtfEscape(run.strataLabels[size_t(s)]));
            FillTemplateField(QStringLiteral("ca"), QString::number(r.cases[size_t(s)]));
            FillTemplateField(QStringLiteral("ct"), QString::number(r.controls[size_t(s)]));
        }
        // Both branches end by dropping the block, so the fields that follow are reached the same
        // way with or without the counts.
        report::DropTemplateBlock();
    } else {
        report::DropTemplateBlock();
    }
    FillTemplateField(QStringLiteral("dv"), FormatStatDefault(r.deviance));
    FillTemplateField(QStringLiteral("warn"), WarningText(run));
    FillTemplateField(QStringLiteral("x2"), FormatStatDefault(r.chiSquare));
    FillTemplateField(QStringLiteral("p"), numeric::FormatPValue(r.p));
    FillTemplateField(QStringLiteral("r2"), FormatStatDefault(r.r2));
    for (size_t k = 0; k < r.terms.size(); ++k) {
        const ConditionalLogisticTerm& t = r.terms[k];
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("lab"), report::RtfEscape(run.titles[k]));
        FillTemplateField(QStringLiteral("b"), FormatStatDefault(t.b));
        FillTemplateField(QStringLiteral("se"), FormatStatDefault(t.se));
        // The flag is tested first, so an aliased predictor keeps its row and gives the reason in
        // the p field.
        if (t.dropped) {
            FillTemplateField(QStringLiteral("z"), FormatStatDefault(MissingValue));
            FillTemplateField(QStringLiteral("p"), QStringLiteral("* dropped (aliased) *"));
        } else if (t.se == 0) {
            // z would be a division by a zero standard error, so the row shows no figure and
            // advises dropping the variable.
            FillTemplateField(QStringLiteral("z"), FormatStatDefault(MissingValue));
            FillTemplateField(QStringLiteral("p"), QStringLiteral("* error: drop this variable *"));
        } else {
            FillTemplateField(QStringLiteral("z"), FormatStatDefault(t.z));
            FillTemplateField(QStringLiteral("p"), numeric::FormatPValue(t.p));
        }
    }
    report::DropTemplateBlock();
    FillTemplateField(QStringLiteral("pc"), report::FormatStat(100 * run.confidence, 2));
    for (size_t k = 0; k < r.terms.size(); ++k) {
        const ConditionalLogisticTerm& t = r.terms[k];
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("lab"), report::RtfEscape(run.titles[k]));
        const report::IntervalTexts odds =
            report::FormatStatIntervalDefault(t.oddsRatio, t.lower, t.upper);
        FillTemplateField(QStringLiteral("or"), odds.estimate);
        FillTemplateField(QStringLiteral("from"), odds.lower);
        FillTemplateField(QStringLiteral("to"), odds.upper);
    }
    report::DropTemplateBlock();
    return true;
}

}  // namespace

void RunConditionalLogisticRegression(int32_t helpContext) {
    ClogitRun run;
    run.helpContext = helpContext;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("clogit.rtf");
    frame.helpContext = helpContext;
    frame.beforeSelection = [&] {
        const double conf = launch::AskConfidenceLevel().value_or(0);
        // No answer becomes 0 through value_or and is refused by the same test; written this way
        // round, it stops a NaN as well.
        if (!(conf > 0)) return false;
        run.confidence = conf;
        return true;
    };
    frame.selection.select = [&](bool) { return SelectData(run); };
    frame.afterSelection = [&] {
        if (!AskOptions(run)) return false;
        run.result = ComputeConditionalLogistic(run.input, run.accuracy, run.confidence);
        // Codes 1 to 4 stop here with a message. Singularity and non-convergence go on to the
        // report, because the library leaves figures for them and WarningText can explain them
        // there.
        if (run.result.fault >= kClogitBadArguments && run.result.fault <= kClogitOverflow) {
            Refuse(QStringLiteral("Fault in calculation."), helpContext);
            return false;
        }
        return true;
    };
    frame.compute = [&] { return FillReport(run); };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::glm
