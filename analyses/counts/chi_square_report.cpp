// chi_square_report.cpp: the chi-square tests of typed tables.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/chi_square_report.h"

#include <algorithm>
#include <cmath>

#include "analyses/counts/chi_square_computation.h"
#include "analyses/counts/clinical_epidemiology_computation.h"
#include "analyses/counts/exact_tests_report.h"
#include "analyses/counts/prospective_risk_report.h"
#include "analyses/tables/rxc_table_window.h"
#include "analyses/tables/woolf_test_window.h"
#include "numeric/exact_conditional.h"
#include "numeric/tail_areas.h"
#include "report/report_numbers.h"

namespace korvane::analyses::counts {

namespace {

// Each chi-square figure of this file gets its P from here, as the upper tail area beyond chi on
// df degrees of freedom; df is a double, so the integer k - 1 and k - 2 convert at the call.
QString ChiP(double chi, double df) { return PText(numeric::ChiSquareTailP(chi, df)); }

// The exact odds-ratio section of a case-control 2 by 2 table; true when the exact
// inference succeeded.
bool OddsRatioSection(double a, double b, double c, double d, double level, double z,
                      CountsReport& report) {
    // A cell of 0 makes a * d or b * c 0 and leaves all three logit figures missing, while the
    // exact inference below is still run. For a = 10, b = 5, c = 4, d = 12 the odds ratio is 120 /
    // 20 = 6, the standard error 0.796, and z = 1.96 gives limits of about 1.26 and 28.5.
    const OddsRatioLogit o = ComputeOddsRatioLogit(a, b, c, d, z);
    const report::IntervalTexts odds = report::FormatStatIntervalDefault(o.odds, o.lower, o.upper);
    report.Fill(QStringLiteral("odds"), odds.estimate);
    report.Fill(QStringLiteral("ci"), StatText(100 * level));
    report.Fill(QStringLiteral("ci_1"), odds.lower);
    report.Fill(QStringLiteral("ci_2"), odds.upper);
    report.SetBusy(true);
    int32_t code = 0;
    const numeric::ExactConditionalOutputs e = ExactOddsRatio(a, b, c, d, level, &code);
    const QString pc = LevelText(level);
    FillExactAndMidP(report, e, QStringLiteral("ci"), pc);
    FinishReport(report);
    // The caller uses this to decide whether Fisher's test still has to be offered.
    return code == 0;
}

}  // namespace

// Puts the answer in input.studyType, which RunTwoByTwoChiSquare reads as 0 for case-control and 1
// for cohort, so the order of the options here must stay in step with the branches there. Without
// an answer it returns false and leaves studyType as it was.
bool AskStudyType(CountsInput& input, CountsReport& report) {
    const std::optional<CountsChoice> choice =
        report.AskOptions(QStringLiteral("^Case-control study|^Cohort study|^Neither"),
                          QStringLiteral("Which type of study produced your data?"), true);
    if (!choice) return false;
    input.studyType = choice->option;
    return true;
}

void RunTwoByTwoChiSquare(const CountsInput& input, CountsReport& report) {
    const double level = input.Level();
    bool zFault = false;
    const double z = NormalQuantile(level, zFault);
    // The inputs are numbered down the columns: 1 and 2 hold a and c, 4 and 5 hold b and d.
    // Exchanging 2 and 4 would transpose the table, and chi-square, phi and the odds ratio would
    // not show it, as ad - bc and ad / bc stay the same; only the margins and expected counts
    // move.
    const double a = input.Number(1), b = input.Number(4), c = input.Number(2), d = input.Number(5);
    // For 10, 5, 4, 12 the margins are 15, 16, 14 and 17, n is 31 and D = 100, so chi = 100^2 * 31
    // / 57120 = 5.43, Yates' figure uses 100 - 15.5 = 84.5 and gives 3.88, and phi is 0.42.
    const TwoByTwoChiSquare t = ComputeTwoByTwoChiSquare(a, b, c, d);
    // Refusal comes before the first field is filled. A single margin of 0 is enough for it, since
    // the product of the margins must be positive.
    if (t.fault != 0 || zFault) return RefuseInput(report);
    FillTableWithMargins(report, {a, b, t.r1, c, d, t.r2, t.c1, t.c2, t.n}, StatText);
    FillTableCells(report, StatText(t.ea), StatText(t.eb), StatText(t.ec), StatText(t.ed));
    report.Fill(QStringLiteral("chi"), StatText(t.chi));
    report.Fill(QStringLiteral("chi_p"), ChiP(t.chi, 1));
    report.Fill(QStringLiteral("yates_chi"), StatText(t.yates));
    report.Fill(QStringLiteral("yates_chi_p"), ChiP(t.yates, 1));
    report.Fill(QStringLiteral("pearson"), StatText(t.contingency));
    report.Fill(QStringLiteral("vs"), StatText(t.phi));
    // The warning names one cause only: with n below 20 it is the number of observations, even
    // when an expected frequency is below 5 too.
    if (t.small) {
        report.Emit();
        report.Fill(QStringLiteral("wrn"), t.n < 20 ? QStringLiteral("Number of observations")
                                                    : QStringLiteral("Expected frequencies"));
    } else {
        report.Drop();
    }
    FinishReport(report);
    // Stays false for a cohort or neither kind of study, when odds.rtf does not load and when the
    // exact inference fails; in each of these cases the code goes on to Fisher's test.
    bool exactSection = false;
    if (input.studyType == 0) {
        if (report.Load(QStringLiteral("odds.rtf")))
            exactSection = OddsRatioSection(a, b, c, d, level, z, report);
    } else if (input.studyType == 1) {
        if (report.Load(QStringLiteral("relrisk.rtf"))) RunProspectiveRisk(input, report);
    }
    if (exactSection) return;
    // A small table goes to Fisher's test without the question, because the || stops before the
    // message is shown.
    const bool fisher =
        t.small ||
        report.Message(QStringLiteral("Do you also want Fisher's exact test on this "
                                      "table?"),
                       kYesNoQuestionHelp, QStringLiteral("2 by 2 Chi-Square")) == kAnswerYes;
    if (fisher && report.Load(QStringLiteral("fisher.rtf"))) RunFisherExact2x2(input, report);
}

// Variant 0 leaves out the trend; variant 2 takes the scores from the third column, and other
// variants use the row numbers 1 to k.
void RunTwoByKChiSquare(const CountsInput& input, CountsReport& report) {
    const int32_t k = input.grid.LastRow();
    std::vector<TwoByKRow> rows;
    for (int32_t i = 1; i <= k; ++i)
        rows.push_back({input.grid.Number(i, 1), input.grid.Number(i, 2),
                        input.variant == 2 ? input.grid.Number(i, 3) : double(i)});
    const TwoByKChiSquare t = ComputeTwoByKChiSquare(rows, input.variant != 0);
    // An empty grid has to be caught first: it has no invalid row, and all_of is true of an empty
    // range, so with variant 2 the user would be told that the scores are equal.
    if (k == 0)
        return RefuseInput(report, QStringLiteral("The table holds no row of counts: type the "
                                                  "counts of two rows or more."));
    // The computation stops at an invalid row before it builds er and ef, so going on would index
    // empty vectors in the loop below.
    if (t.invalidRow != 0)
        return RefuseWithReason(
            report, QStringLiteral("Error: row %1 has no counts; every row of the table needs "
                                   "at least one.")
                        .arg(t.invalidRow));
    // Scores that are all equal leave the trend's variance 0: there is no trend to test.
    if (input.variant == 2 &&
        std::all_of(rows.begin(), rows.end(), [&](const TwoByKRow& r) { return r.x == rows[0].x; }))
        return RefuseWithReason(
            report, QStringLiteral("Error: the scores are all equal, so they give no trend to "
                                   "test; type scores that differ."));
    for (int32_t i = 0; i < k; ++i) {
        const TwoByKRow& row = rows[size_t(i)];
        const double n = row.r + row.f;
        report.Repeat();
        report.Fill(QStringLiteral("obs_succ"), CountText(row.r));
        report.Fill(QStringLiteral("obs_fail"), CountText(row.f));
        report.Fill(QStringLiteral("obs_tot"), CountText(n));
        report.Fill(QStringLiteral("obs_pc"), report::FormatStat(100 * row.r / n, 2));
        report.Fill(QStringLiteral("exp_succ"), StatText(t.er[size_t(i)]));
        report.Fill(QStringLiteral("exp_fail"), StatText(t.ef[size_t(i)]));
    }
    report.Drop();
    report.Fill(QStringLiteral("tot_succ"), CountText(t.S));
    report.Fill(QStringLiteral("tot_fail"), CountText(t.F));
    report.Fill(QStringLiteral("tot_tot"), CountText(t.N));
    report.Fill(QStringLiteral("tot_pc"), report::FormatStat(100 * t.S / t.N, 2));
    if (t.smallExpected != 0) {
        report.Emit();
        report.Fill(QStringLiteral("num"), CountText(t.smallExpected));
        // Each row has two expected frequencies, one for successes and one for failures.
        report.Fill(QStringLiteral("den"), CountText(2 * k));
    } else {
        report.Drop();
    }
    report.Fill(QStringLiteral("chi"), StatText(t.chi));
    // The missing marker is passed on as it is, not square-rooted into an ordinary-looking number.
    report.Fill(QStringLiteral("chi_abs"),
                StatText(t.chi == MissingValue ? MissingValue : std::sqrt(t.chi)));
    report.Fill(QStringLiteral("totdf"), CountText(k - 1));
    report.Fill(QStringLiteral("chi_p"), ChiP(t.chi, k - 1));
    // The trend takes 1 of the k - 1 degrees of freedom and the departure the other k - 2. Rows of
    // 2/18, 4/16 and 6/14 with scores 1 to 3 give chi-square 2.5 and z = 1.58, whose square is
    // also 2.5, so the departure is 0. The name chi_p is filled once for each P, so keep the order
    // of these fills.
    if (input.variant != 0) {
        report.Emit();
        report.Fill(QStringLiteral("chi_lin"), StatText(t.chiTrend));
        report.Fill(QStringLiteral("chi_1df"), StatText(t.z));
        report.Fill(QStringLiteral("chi_p"), ChiP(t.chiTrend, 1));
        report.Fill(QStringLiteral("chi_non"), StatText(t.chiDeparture));
        report.Fill(QStringLiteral("df"), CountText(k - 2));
        report.Fill(QStringLiteral("chi_p"), ChiP(t.chiDeparture, k - 2));
    } else {
        report.Drop();
    }
    FinishReport(report);
    // The report is finished first, with the undefined figures missing, and the error follows. A
    // table without any failures gets here: F = 0 makes chi-square 0/0.
    if (t.arithmeticFault) report.CalculationError();
}

void RunTypedRxCTable(const CountsInput& input, CountsReport& report) {
    const int32_t R = input.grid.LastRow();
    const int32_t C = input.grid.LastColumn();
    double total = 0;
    bool negative = false;
    tables::ContingencyTable table(R, C);
    for (int32_t i = 1; i <= R; ++i)
        for (int32_t j = 1; j <= C; ++j) {
            const double x = input.grid.Number(i, j);
            table.at(i, j) = x;
            total += x;
            negative = negative || x < 0;
        }
    // Tested before the total, as a negative count can hide in a positive sum: 5, -2 and 4 add up
    // to 7.
    if (negative)
        return RefuseInput(report, QStringLiteral("A count of the table is below 0: every count "
                                                  "must be 0 or more."));
    if (!(total > 0))
        return RefuseInput(report, QStringLiteral("The counts of the table add up to 0: it needs "
                                                  "a count above 0."));
    // Empty rows and columns take no part: chi-square, the correlation and the measures of
    // association need two of each with counts, else each is 0/0.
    int32_t rowsWithCounts = 0, columnsWithCounts = 0;
    for (int32_t i = 1; i <= R; ++i) {
        double sum = 0;
        for (int32_t j = 1; j <= C; ++j) sum += table.at(i, j);
        rowsWithCounts += sum > 0;
    }
    for (int32_t j = 1; j <= C; ++j) {
        double sum = 0;
        for (int32_t i = 1; i <= R; ++i) sum += table.at(i, j);
        columnsWithCounts += sum > 0;
    }
    // A 3 by 3 grid with counts in its first column only has a positive total but
    // columnsWithCounts = 1, and is stopped here.
    if (rowsWithCounts < 2 || columnsWithCounts < 2)
        return RefuseWithReason(
            report, QStringLiteral("Error: the table has counts in %1 row(s) and %2 column(s); "
                                   "it needs at least two rows and two columns with counts.")
                        .arg(rowsWithCounts)
                        .arg(columnsWithCounts));
    int16_t cancelled = 0;
    tables::AnalyseRxCTable(table, R, C, cancelled, report.Owner(), -1);
    report.Close();
    // Only a run that leaves cancelled at 0 is flushed; closing the report and ending the busy
    // state happen either way.
    if (cancelled == 0) report.Flush();
    report.SetBusy(false);
}

void RunTypedWoolfTest(const CountsInput& input, CountsReport& report) {
    const int32_t k = input.grid.StrataCount();
    if (k <= 0)
        return RefuseInput(report, QStringLiteral("The form holds no table: type the four counts "
                                                  "of one 2 by 2 table or more."));
    const double level = input.Level();
    bool zFault = false;
    const double z = NormalQuantile(level, zFault);
    tables::TableSeries2x2 series;
    bool negative = false;
    for (int32_t t = 1; t <= k; ++t) {
        // Each table takes two grid rows and the next starts three rows on: table 1 is in rows 2
        // and 3, table 2 in rows 5 and 6.
        const int32_t i = 3 * t - 1;
        numeric::StratumCells s{input.grid.Number(i, 1), input.grid.Number(i, 2),
                                input.grid.Number(i + 1, 1), input.grid.Number(i + 1, 2)};
        negative = negative || s.a < 0 || s.b < 0 || s.c < 0 || s.d < 0;
        series.push_back(s);
    }
    if (negative)
        return RefuseInput(report, QStringLiteral("A count of the tables is below 0: every count "
                                                  "must be 0 or more."));
    if (zFault) return RefuseInput(report);
    // Starts as a failure, so the report is flushed only if ReportWoolfTest sets it to 0.
    int32_t status = -1;
    tables::ReportWoolfTest(series, input.option ? 1 : 0, z, level, status);
    report.Close();
    if (status == 0) report.Flush();
}

}  // namespace korvane::analyses::counts
