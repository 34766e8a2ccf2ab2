// prospective_risk_report.cpp: the prospective (cohort) risk of a typed 2 by 2 table.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/prospective_risk_report.h"

#include "analyses/counts/prospective_risk_computation.h"
#include "launch/input_parsing.h"
#include "report/report_numbers.h"

namespace korvane::analyses::counts {

// Runs the cohort risk analysis from typed cells to finished report. The computation comes first,
// and its fault either refuses the input or closes the report with a warning. A relative risk
// above 1 leads to a question about the exposed share of the population, whose answer feeds the
// attributable risk. The figures are then filled in block by block; the names pc, from and to
// recur in each block, so the order of the Fill calls must be kept.
void RunProspectiveRisk(const CountsInput& input, CountsReport& report) {
    // Inputs 1 and 2 are the exposed group (a, c), inputs 4 and 5 the unexposed (b, d); the middle
    // two are therefore not read in numeric order.
    const double a = input.Number(1), b = input.Number(4), c = input.Number(2), d = input.Number(5);
    const double level = input.Level();
    bool zFault = false;
    const double z = NormalQuantile(level, zFault);
    const ProspectiveRisk r = ComputeProspectiveRisk(a, b, c, d, level, z);
    if (r.fault == kNegativeCount) return RefuseInput(report);
    if (r.fault == kNoRelativeRisk) {
        report.Message(QStringLiteral("Warning: relative risk can not be calculated for these "
                                      "data."),
                       16432, QString());
        report.Close();
        return;
    }
    AttributableRisk par;
    // Unless the question is asked, par keeps its MissingValue defaults, which the test before the
    // last block relies on.
    double pe = MissingValue;
    if (r.rr > 1) {
        // The table's own exposed share is the suggested answer: 40 exposed and 60 unexposed offer
        // 0.4.
        const double pe0 = r.N1 / r.N;
        const QString answer = report.AskValue(
            QStringLiteral("Enter the population proportion exposed to the risk factor"),
            CountText(pe0), QStringLiteral("Risk Analysis (prospective)"));
        // Cancelling abandons the whole report, not just the attributable risk, and has to be
        // tested before the answer is parsed as a number.
        if (answer.compare(QStringLiteral("~~Cancel"), Qt::CaseInsensitive) == 0) {
            report.Close();
            return;
        }
        pe = launch::ParseNumberInput(answer);
        // An empty or unreadable answer, or one outside 0 to 1, falls back to the table's share;
        // 40 typed for 40% is such a case.
        if (answer.trimmed().isEmpty() || pe == MissingValue || pe < 0 || pe > 1) pe = pe0;
        par = ComputeAttributableRisk(a, b, c, d, r.rr, pe, z);
    }
    const QString pc = LevelText(level);
    report.Fill(QStringLiteral("a"), CountText(a));
    report.Fill(QStringLiteral("b"), CountText(b));
    report.Fill(QStringLiteral("c"), CountText(c));
    report.Fill(QStringLiteral("d"), CountText(d));
    const report::IntervalTexts ratioTexts =
        report::FormatStatIntervalDefault(r.rr, r.rrLower, r.rrUpper);
    report.Fill(QStringLiteral("ratio"), ratioTexts.estimate);
    report.Fill(QStringLiteral("pc"), pc);
    report.Fill(QStringLiteral("from"), ratioTexts.lower);
    report.Fill(QStringLiteral("to"), ratioTexts.upper);
    report.Fill(QStringLiteral("pwr"), report::PowerStatement(r.power, 1 - level));
    const report::IntervalTexts difTexts =
        report::FormatStatIntervalDefault(r.difference, r.dLower, r.dUpper);
    report.Fill(QStringLiteral("dif"), difTexts.estimate);
    report.Fill(QStringLiteral("pc"), pc);
    report.Fill(QStringLiteral("from"), difTexts.lower);
    report.Fill(QStringLiteral("to"), difTexts.upper);
    // The last block is either dropped or emitted, and Emit comes before its fields are filled.
    if (par.par == MissingValue) {
        report.Drop();
    } else {
        report.Emit();
        report.Fill(QStringLiteral("pe"), StatText(100 * pe));
        const report::IntervalTexts parTexts =
            report::FormatStatIntervalDefault(100 * par.par, 100 * par.lower, 100 * par.upper);
        report.Fill(QStringLiteral("par"), parTexts.estimate);
        report.Fill(QStringLiteral("pc"), pc);
        report.Fill(QStringLiteral("from"), parTexts.lower);
        report.Fill(QStringLiteral("to"), parTexts.upper);
    }
    FinishReport(report);
}

}  // namespace korvane::analyses::counts
