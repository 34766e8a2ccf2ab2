// latin_square_window.cpp: the Latin square analysis's front end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/anova/latin_square_window.h"

#include <QString>
#include <vector>

#include "analyses/anova/anova_report.h"
#include "analyses/anova/latin_square_computation.h"
#include "analyses/frame/analysis_frame.h"
#include "platform/dialogs/message_box.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/selection_checks.h"
#include "worksheet/selection_step.h"
#include "worksheet/value_tabulation.h"
#include "worksheet/worksheet_fetch.h"

namespace korvane::analyses::anova {

namespace {

namespace dlg = platform::dialogs;

// Runs the Latin square analysis from worksheet selection to report, with one LatinInput shared by
// reference between the three callbacks that RunLatinSquare hands to RunAnalysisFrame.
// SelectSquare stores the observations, the three classifiers and their titles; CheckSquare
// computes the table into result and turns a fault code into a message; FillLatinReport writes the
// figures to the template fields. They depend on that order, since each reads what an earlier one
// stored. Selections pass through the shared analysisData, so each column is copied out before the
// next is asked for.
struct LatinInput {
    std::vector<double> observations, columns, rows, treatments;
    QString factors;
    LatinSquareResult result;
};

// Only shows the message, after taking down the busy cursor; the caller must still return false to
// stop the analysis.
void Refuse(const QString& text, int32_t helpContext) {
    services::ClearBusyCursor();
    dlg::ShowCenteredMessage(QStringLiteral("Error: ") + text, dlg::kExclamation | dlg::kHelpButton,
                             QStringLiteral("Latin Square"), std::nullopt, helpContext);
}

// Copies worksheet rows 1..n, skipping element 0 of the column, into a vector that starts at 0. A
// column shorter than n yields a shorter vector instead of a read past its end.
std::vector<double> FirstColumn(int32_t n) {
    const worksheet::AnalysisData& d = worksheet::analysisData();
    std::vector<double> v;
    for (int32_t r = 1; r <= n && !d.DataMatrix.empty() && size_t(r) < d.DataMatrix[0].size(); ++r)
        v.push_back(d.DataMatrix[0][size_t(r)]);
    return v;
}

// One classifier of n codes with p classes; false when cancelled or refused.
bool SelectClassifier(const QString& prompt, const char* classes, int32_t n, int32_t p,
                      std::vector<double>& codes, QString& title, int32_t helpContext) {
    worksheet::CollapseSelectionToActiveCell();
    if (!worksheet::CheckEqualColumns(n, 1, 1, 1, prompt, false)) return false;
    worksheet::TabulateColumnValues();
    const worksheet::ColumnRecord& rec = worksheet::analysisData().ColumnRecords[0];
    // Compares only the number of classes. With 16 observations p is 4, so codes 1, 2, 3, 7 pass
    // here, and ComputeLatinSquare then rejects them because 7 lies outside 1..4.
    if (rec.CategoryCount != p) {
        Refuse(QStringLiteral("there should be %1 %2").arg(p).arg(QString::fromLatin1(classes)),
               helpContext);
        return false;
    }
    codes = FirstColumn(n);
    title = rec.Title;
    return true;
}

bool SelectSquare(LatinInput& in, int32_t helpContext) {
    worksheet::CollapseSelectionToActiveCell();
    if (!worksheet::FetchWorksheetData(1, 1, 1, QStringLiteral("Select OBSERVATIONS"), false))
        return false;
    const int32_t n = worksheet::analysisData().ColumnRecords[0].N;
    const int32_t p = LatinSide(n);
    // 16 observations give p = 4; for 15 the root rounds to 4, but 4 * 4 is not 15, so LatinSide
    // returns 0.
    if (p == 0) {
        Refuse(QStringLiteral("number of observations can not be arranged as a square (i.e. "
                              "integer square root)."),
               helpContext);
        return false;
    }
    in.observations = FirstColumn(n);
    QString a, b, c;
    // The || chain stops at the first classifier cancelled or refused, so the later prompts do not
    // appear.
    if (!SelectClassifier(QStringLiteral("select COLUMN CLASSIFIER: Factor 1"), "column classes.",
                          n, p, in.columns, a, helpContext) ||
        !SelectClassifier(QStringLiteral("select ROW CLASSIFIER: Factor 2"), "row classes.", n, p,
                          in.rows, b, helpContext) ||
        !SelectClassifier(QStringLiteral("select TREATMENT/LATIN/RANDOMISED CLASSIFIER: Factor 3"),
                          "treatment classes.", n, p, in.treatments, c, helpContext))
        return false;
    in.factors = a + QStringLiteral(", ") + b + QStringLiteral(", ") + c + u'.';
    return true;
}

// A layout that is not a Latin square would address cells outside the table.
bool CheckSquare(LatinInput& in, int32_t helpContext) {
    // The classifiers are passed by value, so shifting them, for example 0..3 to 1..4, leaves the
    // codes in the input as they were selected.
    in.result = ComputeLatinSquare(in.observations, in.columns, in.rows, in.treatments);
    switch (in.result.fault) {
        case kLatinBadCodes:
            Refuse(QStringLiteral("the classifier codes must be whole numbers running from 1 to "
                                  "%1 (or from their smallest code on).")
                       .arg(in.result.p),
                   helpContext);
            return false;
        case kLatinCellNotOnce:
            Refuse(QStringLiteral("every row and column pair must hold exactly one observation."),
                   helpContext);
            return false;
        case kLatinTreatmentTwice:
            Refuse(QStringLiteral("every treatment must occur once in each row and each column."),
                   helpContext);
            return false;
        default:
            return true;
    }
}

bool FillLatinReport(const LatinInput& in) {
    const LatinSquareResult& r = in.result;
    // Column titles are free text; a backslash or brace in one would otherwise be read as RTF
    // markup.
    report::FillTemplateField(QStringLiteral("tlist"), report::RtfEscape(in.factors));
    // For p = 4 the degrees of freedom are 3, 3, 3 and 6, adding up to the total of 15. For p = 2
    // the residual has none, so the F and P fields below receive MissingValue.
    FillSourceTable({{"row", r.rowSS, r.df, r.rowMS},
                     {"col", r.columnSS, r.df, r.columnMS},
                     {"treat", r.treatmentSS, r.df, r.treatmentMS},
                     {"res", r.residualSS, r.residualDf, r.residualMS}},
                    "tot", r.totalSS, r.totalDf, "f");
    FillStatAndP("f_row", r.rowF, "p", r.rowP);
    FillStatAndP("f_col", r.columnF, "p", r.columnP);
    FillStatAndP("f_treat", r.treatmentF, "p", r.treatmentP);
    return true;
}

}  // namespace

void RunLatinSquare(int32_t helpContext) {
    LatinInput in;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("latin.rtf");
    frame.helpContext = helpContext;
    frame.busy = BusyPointer::BeforeTemplate;
    // The callbacks hold the input by reference, so it must outlive every call the frame makes to
    // them.
    frame.selection.select = [&](bool) { return SelectSquare(in, helpContext); };
    frame.afterSelection = [&] { return CheckSquare(in, helpContext); };
    frame.compute = [&] { return FillLatinReport(in); };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::anova
