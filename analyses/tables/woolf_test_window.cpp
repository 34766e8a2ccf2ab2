// woolf_test_window.cpp: Woolf's test's report and worksheet command.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/tables/woolf_test_window.h"

#include "analyses/frame/analysis_frame.h"
#include "launch/confidence_options.h"
#include "launch/standard_messages.h"
#include "numeric/numlib_routines.h"
#include "numeric/p_value_text.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/runtime/number_format.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "worksheet/analysis_data.h"
#include "worksheet/fetched_cells.h"
#include "worksheet/selection_checks.h"
#include "worksheet/selection_step.h"
#include "worksheet/worksheet_fetch.h"

namespace korvane::analyses::tables {

namespace {

using report::FillTemplateField;
using report::FormatStatDefault;

// Runs Woolf's test on 2 x 2 tables built from four worksheet columns and fills the report
// template with the results. RunWoolfTestFromWorksheet hands the analysis frame callbacks that ask
// for the confidence level, select the columns, check them and build the tables, and finally
// compute and report; they share its local variables by reference. ReportWoolfTest gets all
// figures from ComputeWoolfTest and then walks the template, where the order of the block and
// field calls has to follow the order of the template. A status of -1 tells the frame's compute
// step that the report failed.
void Fill(const char* name, double x) {
    FillTemplateField(QString::fromLatin1(name), FormatStatDefault(x));
}
void FillP(const char* name, double p) {
    FillTemplateField(QString::fromLatin1(name), numeric::FormatPValue(p));
}
// The confidence is a fraction, so 0.95 is shown as 95.
void FillPc(double confidence) {
    FillTemplateField(QStringLiteral("pc"), report::FormatStat(confidence * 100, 1));
}

void FillText(const char* name, const QString& text) {
    FillTemplateField(QString::fromLatin1(name), text);
}

// Serves the uncorrected and the corrected odds ratio of a table with the same field names, so the
// position reached in the template decides which of the two is being filled. An estimate and its
// two limits are formatted together; ci_from and ci_to are limits of the logarithm, odds_from and
// odds_to those of the odds ratio.
void FillLogOddsRatio(const LogOddsRatio& l, double confidence) {
    const report::IntervalTexts odds =
        report::FormatStatIntervalDefault(l.odds, l.oddsLower, l.oddsUpper);
    const report::IntervalTexts log = report::FormatStatIntervalDefault(l.log, l.lower, l.upper);
    FillText("odds", odds.estimate);
    FillText("log", log.estimate);
    Fill("var", l.variance);
    Fill("se", l.se);
    Fill("weight", l.weight);
    Fill("chi_2", l.chi2);
    Fill("chi", l.chi);
    FillP("chi_p", l.chiP);
    FillPc(confidence);
    FillText("ci_from", log.lower);
    FillText("ci_to", log.upper);
    FillText("odds_from", odds.lower);
    FillText("odds_to", odds.upper);
}

// The suffix x tells the two summaries apart: empty for the uncorrected fields, "x" for the
// corrected ones, so "mean" becomes "meanx". The confidence field pc carries no suffix in either.
void FillSummary(const WoolfSummary& s, double confidence, const QString& x) {
    auto name = [&](const char* n) { return QString::fromLatin1(n) + x; };
    auto f = [&](const char* n, double v) { FillTemplateField(name(n), FormatStatDefault(v)); };
    FillTemplateField(name("tables"), QString::number(s.tables));
    auto text = [&](const char* n, const QString& t) { FillTemplateField(name(n), t); };
    const report::IntervalTexts log = report::FormatStatIntervalDefault(s.mean, s.lower, s.upper);
    const report::IntervalTexts odds =
        report::FormatStatIntervalDefault(s.odds, s.oddsLower, s.oddsUpper);
    text("mean", log.estimate);
    text("odds", odds.estimate);
    f("var", s.variance);
    f("se", s.se);
    FillPc(confidence);
    text("ci_from", log.lower);
    text("ci_to", log.upper);
    text("odds_from", odds.lower);
    text("odds_to", odds.upper);
    f("chi_2", s.chi2);
    f("chi", s.chi);
    FillTemplateField(name("chi_p"), numeric::FormatPValue(s.chiP));
    // The names chi_2 and chi_p are used a second time here, now for the heterogeneity chi-square
    // Q and its P value. The pooled test's figures must be filled before them, or the two tests
    // would change places.
    f("chi_2", s.Q);
    FillTemplateField(name("df"), QString::number(s.df));
    FillTemplateField(name("chi_p"), numeric::FormatPValue(s.qP));
}

}  // namespace

void ReportWoolfTest(const TableSeries2x2& T, int32_t show, double z, double confidence,
                     int32_t& status) {
    // Failure is assumed until the end, so both early returns leave -1 and only a complete report
    // sets 0.
    status = -1;
    const WoolfResult r = ComputeWoolfTest(T, z);
    for (size_t i = 0; i < r.tables.size(); ++i) {
        // With show at 0 the single tables are left out of the report, though they still enter the
        // pooled summaries.
        if (show == 0) continue;
        const WoolfTable& w = r.tables[i];
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("table"), QString::number(i + 1));
        Fill("pc_a", w.pcA);
        Fill("pc_c", w.pcC);
        Fill("pc_t", w.pcT);
        // The block kept or dropped here depends on whether an expected count is below 5. One of
        // the two calls has to be made for each table, so that the block is settled before the
        // fields after it are filled.
        if (w.smallExpected)
            report::EmitTemplateBlock();
        else
            report::DropTemplateBlock();
        Fill("chi_2", w.chi2);
        Fill("chi", w.chi);
        Fill("yates_chi_2", w.yatesChi2);
        Fill("yates_chi", w.yatesChi);
        FillP("yates_chi_p", w.yatesP);
        // Two alternative blocks follow each other in the template. With four positive cells the
        // first is kept and the second dropped, then the uncorrected figures are filled; with a
        // zero cell it is the other way round and there is nothing to fill. The corrected figures
        // follow in both cases.
        if (w.allPositive) {
            report::EmitTemplateBlock();
            report::DropTemplateBlock();
            FillLogOddsRatio(w.raw, confidence);
        } else {
            report::DropTemplateBlock();
            report::EmitTemplateBlock();
        }
        FillLogOddsRatio(w.corrected, confidence);
    }
    if (r.fault == kWoolfEmptyRow) {
        // The computation stops at the first table with an empty row and does not store it, so the
        // number of stored tables is the index of the failing one. If the second of three fails,
        // size() is 1, T[1] is examined and the message says table 2.
        const size_t failed = r.tables.size();
        const numeric::StratumCells& t = T[failed];
        // When both rows are empty, the first is the one named.
        const bool first = !(t.a + t.b > 0);
        launch::ShowInvalidInputError(
            QStringLiteral("Table %1: its %2 row holds no subject; each row of a table needs a "
                           "count above 0.")
                .arg(failed + 1)
                .arg(first ? QStringLiteral("first (experimental)")
                           : QStringLiteral("second (control)")));
        return;
    }
    // Closes the per-table part: the repeating block is dropped after the last table, or without
    // having been used when show is 0.
    report::DropTemplateBlock();
    // The uncorrected summary needs more than one table and four positive cells in each, whereas
    // the corrected one needs only more than one table. A single table therefore gets neither.
    if (r.showUncorrected) {
        report::EmitTemplateBlock();
        FillSummary(r.uncorrected, confidence, QString());
    } else {
        report::DropTemplateBlock();
    }
    if (r.showCorrected) {
        report::EmitTemplateBlock();
        FillSummary(r.corrected, confidence, QStringLiteral("x"));
    } else {
        report::DropTemplateBlock();
    }
    // Only an undefined figure can still be set here, as an empty row returned earlier. A table 0
    // 5 / 0 7 gives one: its first column total is 0, so its chi-square is 0 / 0.
    if (r.fault != 0) {
        launch::ShowCalculationError();
        return;
    }
    status = 0;
}

void RunWoolfTestFromWorksheet(int32_t helpContext) {
    double level = 0.95, z = 0;
    TableSeries2x2 T;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("woolf.rtf");
    frame.helpContext = helpContext;
    frame.beforeSelection = [&] {
        // A dialog closed without an answer yields 0, which the next line turns into the default
        // of 0.95.
        level = launch::AskConfidenceLevel().value_or(0);
        if (!(level > 0)) level = 0.95;
        // The limits are two-sided, so half of the remaining probability goes to each tail: a
        // level of 0.95 gives p = 0.975 and z of about 1.96.
        double p = 1 - (1 - level) / 2;
        int32_t fault = 0;
        z = numeric::lib::GAUINV(&p, &fault);
        return true;
    };
    // Four columns in turn; each is copied before the next selection replaces the data.
    std::vector<std::vector<double>> columns;
    std::vector<worksheet::FetchedColumnCells> cells;
    frame.selection.select = [&](bool) {
        const QString prompts[4] = {
            QStringLiteral("Select subgroup SIZES for EXPERIMENTAL group"),
            QStringLiteral("Select numbers of EXPERIMENTAL subjects with DISEASE/OUTCOME"),
            QStringLiteral("Select subgroup SIZES for the CONTROL group"),
            QStringLiteral("Select numbers of CONTROL subjects with DISEASE/OUTCOME")};
        // Emptied at the start so that a repeated selection does not append to the columns of an
        // earlier one.
        columns.clear();
        cells.clear();
        int32_t k = 0;
        for (int n = 0; n < 4; ++n) {
            worksheet::CollapseSelectionToActiveCell();
            // The first column sets the number of strata k, and the other three are checked
            // against it, since row i of all four columns together describes one table.
            const bool ok = n == 0 ? worksheet::FetchWorksheetData(1, 1, 1, prompts[n], false)
                                   : worksheet::CheckEqualColumns(k, 1, 1, 1, prompts[n], false);
            if (!ok) return false;
            const worksheet::AnalysisData& d = worksheet::analysisData();
            if (n == 0) k = d.ColumnRecords[0].N;
            // Kept beside the values so that a refusal can still name the worksheet cell after
            // later selections have replaced the fetched data.
            cells.push_back(worksheet::FetchedCells(0, 1));
            // Fetched values start at index 1, so element 0 is skipped and the copy counts its k
            // values from 0.
            columns.emplace_back(d.DataMatrix[0].begin() + 1, d.DataMatrix[0].begin() + 1 + k);
        }
        return true;
    };
    frame.afterSelection = [&] {
        const size_t k = columns[0].size();
        // Turns the zero-based stratum index into the one-based row that the fetched cells use.
        auto holding = [&](int c, size_t i) {
            return worksheet::FetchedValueHolding(cells[size_t(c)], int32_t(i + 1));
        };
        for (size_t i = 0; i < k; ++i) {
            const double es = columns[0][i], eo = columns[1][i], cs = columns[2][i],
                         co = columns[3][i];
            // Each refusal names the cell and its rule: sizes first, then their outcomes.
            for (int g : {0, 2}) {
                // Columns come in pairs of size and outcome: g = 0 checks columns 0 and 1, g = 2
                // checks columns 2 and 3.
                const double size = columns[size_t(g)][i], outcome = columns[size_t(g + 1)][i];
                const QString group =
                    g == 0 ? QStringLiteral("experimental") : QStringLiteral("control");
                QString reason;
                // A subgroup of no one leaves its table without a row.
                if (!(size > 0))
                    reason = launch::ReasonSentence(
                        holding(g, i), QStringLiteral("a subgroup size must be above 0"));
                else if (outcome < 0)
                    reason = launch::ReasonSentence(
                        holding(g + 1, i),
                        QStringLiteral("a number of %1 subjects with the outcome must be 0 or "
                                       "more")
                            .arg(group));
                else if (size < outcome)
                    reason = launch::ReasonSentence(
                        holding(g + 1, i) + QStringLiteral(" where ") + holding(g, i),
                        QStringLiteral("the %1 subjects with the outcome can be no more than "
                                       "their subgroup's size")
                            .arg(group));
                if (!reason.isEmpty()) {
                    launch::ShowInvalidInputError(reason);
                    return false;
                }
            }
            // Sizes become counts without the outcome. Experimental 5 of 20 and control 10 of 30
            // give the table 5 15 / 10 20, with an odds ratio of 5 * 20 / (15 * 10), about 0.67.
            // Each row adds up to its subgroup size, which is why sizes of 0 were refused above.
            T.push_back({eo, es - eo, co, cs - co});
        }
        return true;
    };
    frame.compute = [&] {
        namespace dialogs = platform::dialogs;
        dialogs::ClearBusyCursor();
        const int32_t answer = dialogs::ShowCenteredMessage(
            QStringLiteral("Do you want to show intermediate calculations?"), 16676,
            QStringLiteral("Woolf"), std::nullopt, helpContext);
        int32_t status = -1;
        // ReportWoolfTest only distinguishes 0 from other values of show, so the 6 simply means
        // that the single tables are wanted.
        ReportWoolfTest(T, answer == dialogs::kResultYes ? 6 : 0, z, level, status);
        return status != -1;
    };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::tables
