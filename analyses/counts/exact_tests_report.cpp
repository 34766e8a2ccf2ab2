// exact_tests_report.cpp: the exact tests of typed counts.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/exact_tests_report.h"

#include <cmath>

#include "analyses/counts/clinical_epidemiology_computation.h"
#include "analyses/counts/counts_input_checks.h"
#include "analyses/counts/exact_tests_computation.h"
#include "analyses/tables/fisher_exact_computation.h"
#include "analyses/tables/fisher_exact_report.h"
#include "numeric/exact_conditional.h"
#include "numeric/numeric_utilities.h"
#include "numeric/p_value_text.h"
#include "numeric/proportion_intervals.h"
#include "numeric/tail_areas.h"
#include "report/report_numbers.h"

namespace korvane::analyses::counts {

namespace {

// Turns typed counts into the texts of five reports. Four of the runs follow one path: read the
// boxes of CountsInput, refuse what cannot be computed, call a computation that knows nothing of
// the report, fill the named fields and end in FinishReport. RunFisherExact2x2 instead hands its
// counts to the tables' own Fisher report. A 2 by 2 table is read from boxes 1 and 4 (first row)
// and 2 and 5 (second row). Emit, Drop and Repeat work through the template's optional parts in
// sequence, so their order among the Fill calls has to match the template.
int32_t Whole(double x) { return int32_t(std::nearbyint(x)); }

// Passes nine values row by row, each row followed by its total and the column totals last. These
// are the cells after ArrangeTable, so they can stand in other places than the typed ones.
void FillArranged(CountsReport& report, const ArrangedTable& t) {
    FillTableWithMargins(report,
                         {double(t.a), double(t.b), double(t.r1), double(t.c), double(t.d),
                          double(t.r2), double(t.c1), double(t.c2), double(t.n)},
                         CountText);
}

// The first empty margin of a typed 2 by 2 table (a, b over c, d in boxes 1, 4 over 2, 5),
// named by its two boxes; empty when every margin holds a count.
QString EmptyMarginReason(const QString& section, int32_t index, double a, double b, double c,
                          double d) {
    struct Margin {
        double sum;
        int32_t first, second;
        const char* kind;
    };
    // Rows are tried before columns and the first hit wins. With a = 0, b = 0, c = 3, d = 5 the
    // first sum is 0, so boxes 1 and 4 are named as an empty row.
    const Margin margins[] = {{a + b, 1, 4, "row"},
                              {c + d, 2, 5, "row"},
                              {a + c, 1, 2, "column"},
                              {b + d, 4, 5, "column"}};
    // The sentence opens with the text of CountsBoxName, and the final replace() overwrites its
    // first character with a capital T. A change in how box names begin therefore changes this
    // message.
    for (const Margin& m : margins)
        if (m.sum < 1)
            return QStringLiteral(
                       "%1 and %2 add up to %3: each row and column of the table needs "
                       "a count of 1 or more (this %4 is empty).")
                .arg(CountsBoxName(section, index, m.first),
                     CountsBoxName(section, index, m.second), CountText(m.sum),
                     QString::fromLatin1(m.kind))
                .replace(0, 1, QStringLiteral("T"));
    // The null string is the sign of success that RunFisherExact2x2 tests with isEmpty().
    return {};
}

}  // namespace

void RunSignTest(const CountsInput& input, CountsReport& report) {
    // From here on s.n and s.k are used, not the typed numbers: the computation may have exchanged
    // them so that n >= k.
    const SignTest s = ComputeSignTest(input.Number(0), input.Number(1));
    // A fault covers n not positive, which also keeps the division s.k / s.n below from a zero
    // divisor.
    if (s.fault != 0) return RefuseInput(report);
    const double level = input.Level();
    report.Fill(QStringLiteral("sample"), CountText(s.n));
    report.Fill(QStringLiteral("sample_1"), CountText(s.k));
    // When one half to the power n underflows there are no exact probabilities to show; 0.5 to the
    // power 1100, for one, is below the smallest double. Either branch makes one Emit and one
    // Drop, in opposite order, so the normal approximation that follows lands in the same place.
    if (s.exact) {
        report.Emit();
        report.Fill(QStringLiteral("prob_2"), StatText(s.p2));
        report.Fill(QStringLiteral("prob_1"), StatText(s.p1));
        report.Drop();
    } else {
        report.Drop();
        report.Emit();
    }
    report.Fill(QStringLiteral("z"), StatText(s.z));
    report.Fill(QStringLiteral("p_2"), numeric::NormalTwoSidedPText(s.z));
    report.Fill(QStringLiteral("p_1"), numeric::NormalOneSidedPText(s.z));
    report.Fill(QStringLiteral("ci"), LevelText(level));
    double lower = MissingValue, upper = MissingValue;
    QString note;
    // Lower, upper and note are all outputs; the note is attached to the upper limit's text below.
    numeric::ExactBinomialCI(s.k, s.n, lower, upper, level, note);
    const report::IntervalTexts prop = report::FormatStatIntervalDefault(s.k / s.n, lower, upper);
    report.Fill(QStringLiteral("lower"), prop.lower);
    report.Fill(QStringLiteral("prop"), prop.estimate);
    report.Fill(QStringLiteral("upper"), prop.upper + note);
    FinishReport(report);
}

void RunFisherExact2x2(const CountsInput& input, CountsReport& report) {
    // Under the default rounding mode nearbyint takes ties to the even number, so 2.5 becomes 2
    // and 3.5 becomes 4. The checks below see the rounded counts.
    int32_t a = Whole(input.Number(1)), b = Whole(input.Number(4)), c = Whole(input.Number(2)),
            d = Whole(input.Number(5));
    if (a < 0 || b < 0 || c < 0 || d < 0) return RefuseInput(report);
    const QString empty = EmptyMarginReason(QStringLiteral("Exact"), 1, a, b, c, d);
    if (!empty.isEmpty()) return RefuseInput(report, empty);
    // The called report is not given this CountsReport, so there are no fields to fill here: this
    // one is only closed, and flushed when the status is still 0.
    int32_t status = 0;
    tables::ReportFisherExactTest(a, b, c, d, status);
    report.Close();
    if (status == 0) report.Flush();
}

void RunExpandedFisher(const CountsInput& input, CountsReport& report) {
    const int32_t a = input.Long(1), b = input.Long(4), c = input.Long(2), d = input.Long(5);
    if (a < 0 || b < 0 || c < 0 || d < 0) return RefuseInput(report);
    FillTableCells(report, CountText(a), CountText(b), CountText(c), CountText(d));
    // Making the first-row total the smallest margin keeps the distribution short. Typed rows 8, 2
    // and 1, 5 have margins 10, 6, 9 and 7, so r1 becomes 6 and x runs from 0 to 6.
    const ArrangedTable t = ArrangeTable(a, b, c, d);
    // The test looks at the arranged margins, but the reason is built from the typed counts, so
    // that the boxes it names are those on the form.
    if (t.r1 < 1 || t.r2 < 1 || t.c1 < 1 || t.c2 < 1)
        return RefuseInput(report, EmptyMarginReason(QStringLiteral("Exact"), 2, a, b, c, d));
    FillArranged(report, t);
    const FisherDistribution f = ComputeFisherDistribution(t);
    report.Fill(QStringLiteral("exp_a"), CountText(f.expected));
    // Without a layout P, L and U must not be read. The P values come from ComputeFisherExactP
    // instead, which yields no mid-P, and the two Drops stand against the Emit and Drop of the
    // other branch.
    if (!f.laidOut) {
        double one = MissingValue, two = MissingValue;
        int32_t fault = 0;
        tables::ComputeFisherExactP(t.a, t.b, t.c, t.d, one, two, fault);
        report.Drop();
        report.Drop();
        report.Fill(QStringLiteral("tail_1"), QString());
        const QString err = QStringLiteral("err");
        report.Fill(QStringLiteral("p_1"), fault != 0 ? err : StatText(one));
        // Doubling can pass 1, hence the cap: a one-sided P of 0.6 prints as 1, not 1.2.
        report.Fill(QStringLiteral("p_1d"), fault != 0 ? err : StatText(std::min(1.0, 2 * one)));
        report.Fill(QStringLiteral("p_2"), fault != 0 ? err : StatText(two));
        report.Fill(QStringLiteral("mid_p"), QStringLiteral("not calculated"));
        report.Fill(QStringLiteral("mid_p_2"), QStringLiteral("not calculated"));
    } else {
        report.Emit();
        // The upper bound is included: the vectors hold r1 + 1 entries, one for each possible
        // count x in the first cell.
        for (int32_t x = 0; x <= t.r1; ++x) {
            const size_t i = size_t(x);
            report.Repeat();
            report.Fill(QStringLiteral("a"), CountText(x));
            // The digits rule of the P lines below: 15 fixed decimals left one significant
            // digit of a probability of 1e-15.
            report.Fill(QStringLiteral("lower"), StatText(f.L[i]));
            report.Fill(QStringLiteral("ind_p"), StatText(f.P[i]));
            report.Fill(QStringLiteral("upper"), StatText(f.U[i]));
        }
        report.Drop();
        report.Fill(QStringLiteral("tail_1"),
                    f.upperTail ? QStringLiteral("(upper tail)") : QStringLiteral("(lower tail)"));
        report.Fill(QStringLiteral("p_1"), StatText(f.oneSided));
        report.Fill(QStringLiteral("p_1d"), StatText(std::min(1.0, 2 * f.oneSided)));
        report.Fill(QStringLiteral("p_2"), StatText(f.twoSided));
        report.Fill(QStringLiteral("mid_p"), StatText(f.midP));
        report.Fill(QStringLiteral("mid_p_2"), StatText(numeric::MinOfTwoDoubles(2 * f.midP, 1)));
    }
    FinishReport(report);
}

void RunExactOddsRatioCI(const CountsInput& input, CountsReport& report) {
    const double level = input.Level();
    const double a = input.Number(1), b = input.Number(4), c = input.Number(2), d = input.Number(5);
    if (a < 0 || b < 0 || c < 0 || d < 0) return RefuseInput(report);
    FillTableCells(report, CountText(a), CountText(b), CountText(c), CountText(d));
    // The busy state is released by hand at the end, so a return added in between would have to
    // release it too.
    report.SetBusy(true);
    const numeric::ExactConditionalOutputs e = ExactOddsRatio(a, b, c, d, level);
    // This is the plain cross-product ratio, separate from the conditional estimate in e. Counts
    // 10, 5 over 2, 8 give 80 / 10 = 8; a zero b or c would divide by zero, so the infinity code
    // is passed instead.
    const double odds = b * c > 0 ? a * d / (b * c) : report::InfinityCode;
    report.Fill(QStringLiteral("odds"), StatText(odds));
    const QString pc = LevelText(level);
    FillExactEstimateAndMidP(report, e, pc);
    FinishReport(report);
    report.SetBusy(false);
}

void RunMatchedPairs(const CountsInput& input, CountsReport& report) {
    const double e = input.Number(1), f = input.Number(4), g = input.Number(2), h = input.Number(5);
    const double level = input.Level();
    FillTableCells(report, CountText(std::nearbyint(e)), CountText(std::nearbyint(f)),
                   CountText(std::nearbyint(g)), CountText(std::nearbyint(h)));
    // The computation gets the counts as typed; only the printed cells are rounded.
    const MatchedPairs m = ComputeMatchedPairs(e, f, g, h, level);
    // Both sections lay the table out alike, so either names its boxes.
    if (m.fault != 0 && f == 0 && g == 0)
        return RefuseWithReason(
            report,
            QStringLiteral("Error: the table has no discordant pairs: %1 and %2 are both 0.")
                .arg(CountsBoxName(QStringLiteral("Exact"), 4, 4),
                     CountsBoxName(QStringLiteral("Exact"), 4, 2)));
    if (m.fault != 0) return RefuseInput(report);
    report.Fill(QStringLiteral("chi"), StatText(m.chi));
    report.Fill(QStringLiteral("chi_p"), PText(numeric::ChiSquareTailP(m.chi, 1)));
    report.Fill(QStringLiteral("yates_chi"), StatText(m.corrected));
    report.Fill(QStringLiteral("yates_chi_p"), PText(numeric::ChiSquareTailP(m.corrected, 1)));
    // With g = 0 the ratio f / g is unbounded and m.odds is missing, so the word infinity replaces
    // the formatted text. With f = 6 and g = 2 the ratio is 3 and is printed as formatted.
    const report::IntervalTexts odds = report::FormatStatIntervalDefault(
        m.odds, m.lower, m.upperUnbounded ? MissingValue : m.upper);
    report.Fill(QStringLiteral("risk"),
                m.odds == MissingValue ? QStringLiteral("infinity") : odds.estimate);
    report.Fill(QStringLiteral("pc"), CountText(100 * level));
    report.Fill(QStringLiteral("from"), odds.lower);
    report.Fill(QStringLiteral("to"), m.upperUnbounded ? QStringLiteral("infinity") : odds.upper);
    report.Fill(QStringLiteral("f"), StatText(m.F));
    report.Fill(QStringLiteral("tail_2"), PText(m.twoSided));
    // The 0.05 is fixed and does not follow the typed level: at a level of 0.99 a P of 0.03 still
    // emits this part.
    if (m.twoSided < 0.05)
        report.Emit();
    else
        report.Drop();
    FinishReport(report);
}

}  // namespace korvane::analyses::counts
