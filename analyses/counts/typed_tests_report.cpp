// typed_tests_report.cpp: the fields of the typed tests' templates in template order.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/typed_tests_report.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "analyses/counts/counts_input_checks.h"
#include "analyses/counts/standardisation_computation.h"
#include "analyses/counts/standardisation_report.h"
#include "analyses/tables/kappa_computation.h"
#include "numeric/numlib_routines.h"
#include "numeric/p_value_text.h"
#include "numeric/tail_areas.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/number_format.h"
#include "report/report_numbers.h"

namespace korvane::analyses::counts {

namespace {

using platform::runtime::FormatGeneral;
using platform::runtime::MissingValue;
using report::FormatStat;
using report::FormatStatDefault;

using fields::EstimateFromTo;
using fields::Field;
using fields::FromTo;
using fields::Level;
using fields::P;
using fields::Plain;
using fields::Stat;
// A percentage of a proportion; a missing one stays missing.
double Hundred(double x) { return x == MissingValue ? x : 100 * x; }

// A figure in per cent at 2 decimals with its limits, as one unit.
void PercentFromTo(CountsReport& o, double value, double lower, double upper) {
    // Hundred leaves MissingValue as it is, so a missing limit is still recognised as missing by
    // the formatter; multiplying it by 100 would turn it into an ordinary number. A proportion of
    // 0.25 goes in as 25.
    const report::IntervalTexts t =
        report::FormatStatInterval(Hundred(value), Hundred(lower), Hundred(upper), 2);
    Field(o, "pc", t.estimate);
    Field(o, "from", t.lower);
    Field(o, "to", t.upper);
}
// One call settles one optional block of the template, kept or removed. Callers make the call for
// an absent block too, because blocks are met in template order and a skipped call would let the
// next one act on the wrong block.
void Block(CountsReport& o, bool keep) { keep ? o.Emit() : o.Drop(); }

// A null par removes the attributable risk block and fills nothing, so no field of it is left
// waiting. Otherwise the exposure, the estimate and its limits are turned from proportions into
// per cent here.
void FillPar(CountsReport& o, const AttributableRisk* par, double c) {
    Block(o, par != nullptr);
    if (!par) return;
    Stat(o, "pe", 100 * par->exposure);
    const report::IntervalTexts t =
        report::FormatStatIntervalDefault(100 * par->par, 100 * par->lower, 100 * par->upper);
    Field(o, "par", t.estimate);
    Level(o, c);
    Field(o, "from", t.lower);
    Field(o, "to", t.upper);
}

// Writes six fields, in two passes of treat, from and to: the first with up false, the second with
// up true. The template has to hold the two triples in that order, since both use the same field
// names.
void FillNntGroup(CountsReport& o, const NntGroup& g) {
    for (const bool up : {false, true}) {
        Field(o, "treat", x_ben_harm(g.estimate, up));
        Field(o, "from", x_ben_harm(g.first, up));
        Field(o, "to", x_ben_harm(g.second, up));
    }
}

// Writes the fraction and its value as one text, for example 15 events of 100 as "15/100 = 0.15",
// and then the limits. The rate is formatted together with its limits, but just the estimate text
// is taken from that; the limits are written separately by FromTo with the note.
void FillEventRate(CountsReport& o, const char* name, const EventRate& e) {
    Field(o, name,
          FormatGeneral(e.events) + QStringLiteral("/") + FormatGeneral(e.total) +
              QStringLiteral(" = ") +
              report::FormatStatIntervalDefault(e.rate, e.lower, e.upper).estimate);
    FromTo(o, e.lower, e.upper, e.note);
}

// A row of the diagnostic table: the value with its exact limits, then the same in per cent.
void FillDiagnosticRow(CountsReport& o, const char* name, const DiagnosticRow& w, bool change) {
    EstimateFromTo(o, name, w.value, w.lower, w.upper, w.note);
    PercentFromTo(o, w.value, w.lower, w.upper);
    // The change field is written for the predictive value rows alone. The flag has to agree with
    // the template row, because a fill without a matching field would break the template order.
    if (change) Field(o, "change", FormatStat(w.change, 2));
}

}  // namespace

// The calls follow the order of the fields in the template, so moving one changes which place a
// repeated name fills. Two parts are optional: the logit limits, governed by logitShown, and the
// attributable risk, governed by par.
void FillRetrospectiveRiskReport(const RetrospectiveRiskResult& r, const AttributableRisk* par,
                                 CountsReport& o) {
    Plain(o, "a", r.a);
    Plain(o, "b", r.b);
    Plain(o, "c", r.c);
    Plain(o, "d", r.d);
    // The odds ratio and its logit limits as one unit, as the chi-square window prints them.
    const report::IntervalTexts odds =
        r.logitShown ? report::FormatStatIntervalDefault(r.odds, r.logitLower, r.logitUpper)
                     : report::IntervalTexts{StatText(r.odds), QString(), QString()};
    // Without logit limits the odds ratio is formatted on its own by StatText and the two limit
    // texts stay empty; they are not used then, as the block below is dropped.
    Field(o, "odds", odds.estimate);
    // The power statement takes the significance level, not the confidence: 0.95 is passed on as
    // 0.05.
    o.Fill(QStringLiteral("pwr"), report::PowerStatement(r.power, 1 - r.confidence));
    Block(o, r.logitShown);
    if (r.logitShown) {
        Stat(o, "ci", 100 * r.confidence);
        Field(o, "ci_1", odds.lower);
        Field(o, "ci_2", odds.upper);
    }
    FillExactEstimateAndMidP(o, r.exact, LevelText(r.confidence));
    FillPar(o, par, r.confidence);
}

// The first part is filled for any accepted result. The second, which applies the effect measures
// to a baseline rate, depends on r.baseline and ends the report.
void FillNumberNeededToTreatReport(const NumberNeededToTreatResult& r, CountsReport& o) {
    Level(o, r.confidence);
    FillEventRate(o, "ce", r.control);
    FillEventRate(o, "te", r.treated);
    EstimateFromTo(o, "rre", r.rr, r.rrLower, r.rrUpper);
    FillEventRate(o, "cne", r.controlNonEvent);
    FillEventRate(o, "tne", r.treatedNonEvent);
    EstimateFromTo(o, "rrne", r.rrne, r.rrneLower, r.rrneUpper);
    EstimateFromTo(o, "oor", r.oddsRatio, r.orLower, r.orUpper);
    EstimateFromTo(o, "rrr", r.rrr, r.rrrLower, r.rrrUpper);
    EstimateFromTo(o, "rd", r.arr, r.arrLower, r.arrUpper);
    FillNntGroup(o, r.nnt);
    // Without a baseline rate the closing block is dropped and the function returns, since the
    // type, brr and four treatment groups below all belong to that block.
    Block(o, r.baseline);
    if (!r.baseline) return;
    Field(o, "type", r.peerNote);
    Field(o, "brr", FormatStat(100 * r.peer, 2));
    Level(o, r.confidence);
    // The group order is fixed: risk difference, relative risk reduction, non-event relative risk,
    // odds ratio. Each group fills the same six field names, so position alone tells the 24 values
    // apart.
    for (const NntGroup* g : {&r.fromArr, &r.fromRrr, &r.fromRrne, &r.fromOr}) FillNntGroup(o, *g);
}

// The row and column totals are summed here from the four cells, while the grand total comes from
// the result. The name "likely" is filled three times, for the positive predictive value, the
// negative one and the post-negative-test row, so these must stay in this order.
void FillDiagnosticTestReport(const DiagnosticTestResult& r, CountsReport& o) {
    Plain(o, "a", r.a);
    Plain(o, "b", r.b);
    Plain(o, "ab", r.a + r.b);
    Plain(o, "c", r.c);
    Plain(o, "d", r.d);
    Plain(o, "cd", r.c + r.d);
    Plain(o, "ac", r.a + r.c);
    Plain(o, "bd", r.b + r.d);
    Plain(o, "tot", r.tot);
    Field(o, "pc", FormatStat(100 * r.confidence, 0));
    FillDiagnosticRow(o, "prevalence", r.prevalence, false);
    FillDiagnosticRow(o, "likely", r.ppv, true);
    FillDiagnosticRow(o, "likely", r.npv, true);
    // After a negative test: the complement of the NPV's limits, smaller first.
    const DiagnosticRow& q = r.postNegative;
    // The complement is taken only when both limits are present; 1 - MissingValue would give an
    // ordinary looking number that would be printed as a limit.
    const bool missing = q.lower == MissingValue || q.upper == MissingValue;
    // Taking a complement reverses the limits, hence the min and max. Limits of 0.90 and 0.98
    // become 0.10 and 0.02, and are written as 0.02 to 0.10.
    const double lo = missing ? MissingValue : std::min(1 - q.lower, 1 - q.upper);
    const double up = missing ? MissingValue : std::max(1 - q.lower, 1 - q.upper);
    // This row is written out by hand instead of through FillDiagnosticRow because that function
    // would print the stored limits, not the complements. The value itself is used as stored.
    EstimateFromTo(o, "likely", q.value, lo, up, q.note);
    PercentFromTo(o, q.value, lo, up);
    Field(o, "change", FormatStat(q.change, 2));
    FillDiagnosticRow(o, "sensitive", r.sensitivity, false);
    FillDiagnosticRow(o, "specific", r.specificity, false);
    EstimateFromTo(o, "lr", r.lrPositive, r.lrPositiveLower, r.lrPositiveUpper);
    EstimateFromTo(o, "lr", r.lrNegative, r.lrNegativeLower, r.lrNegativeUpper);
    EstimateFromTo(o, "odr", r.odds, r.oddsLower, r.oddsUpper);
}

// Each level gets one Repeat before its fields, and one Drop after the loop removes the pattern
// row that remains. With no levels the Drop is still made, so the pattern does not stay in the
// report.
void FillLikelihoodRatiosReport(const LikelihoodRatiosResult& r, CountsReport& o) {
    Plain(o, "pc", 100 * r.confidence);
    for (size_t i = 0; i < r.levels.size(); ++i) {
        const LikelihoodLevel& l = r.levels[i];
        o.Repeat();
        // Levels are numbered from 1 in the report although the vector is indexed from 0.
        Field(o, "result", QString::number(i + 1));
        Plain(o, "+feature", l.positive);
        Plain(o, "-feature", l.negative);
        EstimateFromTo(o, "likely", l.ratio, l.lower, l.upper);
    }
    o.Drop();
}

void FillFalseResultReport(const FalseResultProbability& r, CountsReport& o) {
    Plain(o, "population", r.population);
    Stat(o, "sensitive", r.sensitivity);
    Stat(o, "positive", r.falsePositive);
    Stat(o, "specific", r.specificity);
    Stat(o, "negative", r.falseNegative);
}

void FillSingleProportionReport(const SingleProportionResult& r, CountsReport& o) {
    Field(o, "n", FormatStat(r.n, 1));
    Field(o, "r", FormatStat(r.r, 1));
    // One text of the proportion told apart from the exact and the Wilson limits.
    const report::IntervalsTexts texts = report::FormatStatIntervalsDefault(
        r.r / r.n, {{r.exactLower, r.exactUpper}, {r.wilsonLower, r.wilsonUpper}});
    // The limits come back in the order they were passed, so index 0 is the exact interval and
    // index 1 the Wilson one. Swapping the pairs in the call above would exchange the two
    // intervals in the report without an error.
    const report::IntervalTexts exact{texts.estimate, texts.limits[0].first,
                                      texts.limits[0].second};
    const auto& wilson = texts.limits[1];
    Field(o, "prop", exact.estimate);
    Field(o, "ci", FormatStat(100 * r.confidence, 2));
    Field(o, "lower", exact.lower);
    // The note is attached to the upper limit's text because it has no field of its own.
    Field(o, "upper", exact.upper + r.note);
    Stat(o, "null", r.nullShownAsZero ? 0.0 : r.p0);
    // The label names the method behind the P values and ends in a space, as the P value follows
    // it. It is filled before each of the four P values: p1 and p2, then, after the Wilson limits,
    // the two mid-P values.
    const QString label = r.normal ? QStringLiteral("Normal ") : QStringLiteral("Binomial ");
    Field(o, "ap", label);
    P(o, "p", r.p1);
    Field(o, "ap", label);
    P(o, "p", r.p2);
    Field(o, "ci", FormatStat(100 * r.confidence, 2));
    Field(o, "lower", wilson.first);
    Field(o, "upper", wilson.second);
    const QString midLabel = r.normal ? QStringLiteral("Normal ") : QStringLiteral("Binomial ");
    Field(o, "ap", midLabel);
    P(o, "p", r.midP1);
    Field(o, "ap", midLabel);
    P(o, "p", r.midP2);
}

// The difference and its limits are formatted together at the start, but the limits are written
// last, after the test, where the template has them.
void FillPairedProportionsReport(const PairedProportionsResult& r, CountsReport& o) {
    Field(o, "n", FormatStat(r.n, 1));
    Field(o, "r", FormatStat(r.r, 1));
    Field(o, "s", FormatStat(r.s, 1));
    Field(o, "t", FormatStat(r.t, 1));
    Stat(o, "prop_1", r.prop1);
    Stat(o, "prop_2", r.prop2);
    const report::IntervalTexts difference =
        report::FormatStatIntervalDefault(r.difference, r.lower, r.upper);
    Field(o, "prop_diff", difference.estimate);
    // The template carries two alternative blocks, the exact P values first and the z statistic
    // second. Both are settled in either case, one kept and one dropped. In the exact branch both
    // calls come before the fills, which are two-sided then one-sided, first plain and then mid-P.
    if (r.exact) {
        o.Emit();
        o.Drop();
        P(o, "cum_2", r.twoSided);
        P(o, "cum_1", r.oneSided);
        P(o, "cum_2", r.midTwoSided);
        P(o, "cum_1", r.midOneSided);
    } else {
        o.Drop();
        o.Emit();
        Stat(o, "z", r.z);
    }
    Field(o, "qcl", QStringLiteral("Score based (Newcombe)"));
    Level(o, r.confidence);
    Field(o, "lower", difference.lower);
    Field(o, "upper", difference.upper);
}

void FillTwoProportionsReport(const TwoProportionsResult& r, CountsReport& o) {
    Field(o, "n_1", FormatStat(r.n1, 1));
    Field(o, "r_1", FormatStat(r.r1, 1));
    Stat(o, "prop_1", r.p1);
    Field(o, "n_2", FormatStat(r.n2, 1));
    Field(o, "r_2", FormatStat(r.r2, 1));
    Stat(o, "prop_2", r.p2);
    const report::IntervalTexts difference =
        report::FormatStatIntervalDefault(r.difference, r.lower, r.upper);
    Field(o, "prop_diff", difference.estimate);
    Field(o, "ci", FormatStat(100 * r.confidence, 1));
    Field(o, "from", difference.lower);
    Field(o, "to", difference.upper);
    // The mid-P block is kept or dropped by the same test that decides whether its field is
    // filled; the two conditions must stay equal.
    Block(o, r.midP != MissingValue);
    if (r.midP != MissingValue) P(o, "mp", r.midP);
    Stat(o, "se", r.se);
    Stat(o, "z", r.z);
    // A missing z has no P values, so its pattern is simply dropped. Otherwise Repeat makes one
    // copy and Drop removes the pattern, leaving a single set of fields for the routine below to
    // fill.
    if (r.z == MissingValue) {
        o.Drop();
    } else {
        o.Repeat();
        o.Drop();
        // The routine chooses the field names and texts itself and hands them back through the
        // callback, which passes them to the same report.
        numeric::WriteNormalPValueFields(
            r.z, [&o](const QString& name, const QString& value) { o.Fill(name, value); });
    }
}

void FillPoissonRateReport(const PoissonRateInterval& r, CountsReport& o) {
    Stat(o, "events", r.events);
    Stat(o, "time", r.time);
    const report::IntervalTexts rate = report::FormatStatIntervalDefault(r.rate, r.lower, r.upper);
    Field(o, "rate", rate.estimate);
    Level(o, r.confidence);
    Field(o, "from", rate.lower);
    Field(o, "to", rate.upper);
}

void FillTwoRatesReport(const TwoRatesResult& r, CountsReport& o) {
    Plain(o, "a", r.a);
    Plain(o, "b", r.b);
    Plain(o, "m", r.m);
    Plain(o, "pt1", r.pt1);
    Plain(o, "pt2", r.pt2);
    Plain(o, "pt", r.pt);
    Stat(o, "ir1", r.ir1);
    Stat(o, "ir2", r.ir2);
    const report::IntervalTexts ird =
        report::FormatStatIntervalDefault(r.ird, r.diffLower, r.diffUpper);
    Field(o, "ird", ird.estimate);
    Level(o, r.confidence);
    Field(o, "from", ird.lower);
    Field(o, "to", ird.upper);
    Stat(o, "xmh", r.chi2);
    P(o, "p", r.p);
    const report::IntervalTexts irr =
        report::FormatStatIntervalDefault(r.irr, r.irrLower, r.irrUpper);
    // A missing ratio is printed as "infinity" instead of the missing value text. The upper limit
    // is treated the same way below, on its own test, so a finite ratio can still have an infinite
    // upper limit. The lower limit has no such case.
    Field(o, "irr", r.irr == MissingValue ? QStringLiteral("infinity") : irr.estimate);
    Level(o, r.confidence);
    Field(o, "from", irr.lower);
    Field(o, "to", r.irrUpper == MissingValue ? QStringLiteral("infinity") : irr.upper);
    // The exact block depends on whether the exact calculation was run, not on whether it
    // succeeded; Rate_Compare_Two reports a failure before this is called.
    Block(o, r.exactRun);
    if (r.exactRun) FillExactEstimateAndMidP(o, r.exact, LevelText(r.confidence));
}

namespace {

// A cancelled question is recognised by this marker text, compared without regard to case. Any
// other answer, an empty one included, counts as an answer.
bool Cancelled(const QString& answer) {
    return answer.compare(QStringLiteral("~~Cancel"), Qt::CaseInsensitive) == 0;
}

// A result with a fault is refused; any other fills the template, closed and flushed.
template <class Result>
void ReportOrRefuse(const Result& r, void (*fill)(const Result&, CountsReport&),
                    CountsReport& report) {
    // The fault test comes before the first fill, so refused input leaves the template untouched.
    // Result types need a numeric fault member, with 0 meaning accepted, to be used here.
    if (r.fault != 0) return RefuseInput(report);
    fill(r, report);
    FinishReport(report);
}

}  // namespace

// Does not use ReportOrRefuse because a question may have to be asked between the calculation and
// the report. The boxes are read in the order 1, 4, 2, 5, as in RunDiagnosticTest2x2 and
// Rate_Compare_Two; changing it would exchange cells of the table.
void RunRetrospectiveRisk(const CountsInput& input, CountsReport& report) {
    const RetrospectiveRiskResult r = ComputeRetrospectiveRisk(
        input.Number(1), input.Number(4), input.Number(2), input.Number(5), input.Level());
    if (r.fault != 0) return RefuseInput(report);
    // The busy state is switched off before the question, so it is not shown while the user is
    // answering, and on again for filling the report.
    report.SetBusy(false);
    AttributableRisk par;
    if (r.askExposure) {
        const QString answer = report.AskValue(
            QStringLiteral("Enter the population proportion exposed to the risk factor"),
            FormatGeneral(r.exposureOffered), QStringLiteral("Risk Analysis (retrospective)"));
        // Cancelling closes the report without filling or finishing it. The busy state is already
        // off at this point, so it needs no reset.
        if (Cancelled(answer)) {
            report.Close();
            return;
        }
        // The offered exposure is passed along with the answer, giving ExposureFromAnswer both the
        // typed text and the default that was shown.
        par = RetrospectiveAttributableRisk(r, ExposureFromAnswer(answer, r.exposureOffered));
    }
    report.SetBusy(true);
    // The pointer is null when the question was not asked, and FillPar then drops the block.
    // Otherwise it points to the local par, which lives until the end of this function.
    FillRetrospectiveRiskReport(r, r.askExposure ? &par : nullptr, report);
    FinishReport(report);
    report.SetBusy(false);
}

void RunNumberNeededToTreat(const CountsInput& input, CountsReport& report) {
    // Box 6 is handed over as stored, not through Number as the first four are, so the calculation
    // decides how to read it.
    ReportOrRefuse(ComputeNumberNeededToTreat(input.Number(0), input.Number(1), input.Number(2),
                                              input.Number(3), input.values[6], input.Level()),
                   FillNumberNeededToTreatReport, report);
}

void RunDiagnosticTest2x2(const CountsInput& input, CountsReport& report) {
    ReportOrRefuse(ComputeDiagnosticTest(input.Number(1), input.Number(4), input.Number(2),
                                         input.Number(5), input.Level()),
                   FillDiagnosticTestReport, report);
}

void RunLikelihoodRatios(const CountsInput& input, CountsReport& report) {
    std::vector<double> positive, negative;
    // Grid rows and columns count from 1: column 1 holds the counts with the feature, column 2
    // those without. Both vectors grow together and so have equal length; a grid with no rows
    // gives two empty ones.
    for (int32_t i = 1; i <= input.grid.LastRow(); ++i) {
        positive.push_back(input.grid.Number(i, 1));
        negative.push_back(input.grid.Number(i, 2));
    }
    ReportOrRefuse(ComputeLikelihoodRatios(positive, negative, input.Level()),
                   FillLikelihoodRatiosReport, report);
}

void RunFalseResultProbability(const CountsInput& input, CountsReport& report) {
    const FalseResultProbability r =
        ComputeFalseResultProbability(input.Number(0), input.Number(1), input.Number(2));
    // A faultBox of 0 or more names the box at fault, and the refusal then says what that box must
    // hold: box 2 a number of 1 or more, the others a probability. A negative value goes on to the
    // general fault test below.
    if (r.faultBox >= 0) {
        const QString must = r.faultBox == 2
                                 ? QStringLiteral("must hold a number of 1 or more")
                                 : QStringLiteral("must hold a probability above 0 and below 1");
        return RefuseWithReason(
            report, QStringLiteral("Error: %1 %2.")
                        .arg(CountsBoxName(QStringLiteral("Misc"), 6, r.faultBox), must));
    }
    ReportOrRefuse(r, FillFalseResultReport, report);
}

// Reads a square table, asks for the weighting, then writes unweighted kappa, the weights,
// weighted kappa, Scott's pi, the limits for a two by two table and finally the Maxwell tests.
// Names such as "po", "pe", "pc" and "p" recur in these parts, so the order of the fills decides
// where a value lands.
void RunKappaAndMaxwell(const CountsInput& input, CountsReport& report) {
    using namespace analyses::tables;
    const double c0 = input.Level();
    // The two-sided confidence becomes the upper point of the normal distribution: 0.95 gives p =
    // 0.975 and a z of about 1.96. The variable is not const because GAUINV takes its address.
    double p = c0 + (1 - c0) / 2;
    int32_t zFault = 0;
    const double z = numeric::lib::GAUINV(&p, &zFault);
    // Agreement needs a square table, so the larger of the two extents is used for both
    // directions. A grid of 3 rows and 2 columns is read as 3 by 3.
    const int32_t k = std::max(input.grid.LastRow(), input.grid.LastColumn());
    AgreementTable T(size_t(k), std::vector<double>(size_t(k), 0.0));
    for (int32_t i = 1; i <= k; ++i)
        for (int32_t j = 1; j <= k; ++j) T[size_t(i - 1)][size_t(j - 1)] = input.grid.Number(i, j);
    // An empty table is refused before the weights are asked.
    double n = 0;
    for (const std::vector<double>& row : T)
        for (double x : row) n += x;
    // Written as !(n > 0) so that a total that is not a number is refused along with zero and
    // negative ones.
    if (k == 0 || !(n > 0))
        return RefuseInput(report, QStringLiteral("The table holds no counts: agreement needs a "
                                                  "count above 0."));
    // The same texts serve as the choices in the question and as the method printed in the report,
    // so index 0 must stay linear and index 1 quadratic.
    const QString methods[2] = {QStringLiteral("1-abs(i-j)/(1-k)"),
                                QString::fromUtf8("1-[(i-j)/(1-k)]\u00b2")};
    // Cancelling the weights question keeps linear weights; the analysis still runs.
    const std::optional<CountsChoice> choice =
        report.AskOptions(QStringLiteral("^") + methods[0] + QStringLiteral("|^") + methods[1],
                          QStringLiteral("Select method for weighted kappa"), true);
    const bool quadratic = choice && choice->option == 1;
    AgreementTable W(size_t(k), std::vector<double>(size_t(k), 0.0));
    for (int32_t i = 0; i < k; ++i)
        for (int32_t j = 0; j < k; ++j) {
            // The weight falls with the distance from the diagonal, where it is 1. With k = 3,
            // neighbouring categories have |f| = 0.5, giving 0.5 linear or 0.75 quadratic, and
            // opposite corners have |f| = 1, giving 0. The printed formula divides by 1-k instead,
            // which changes only the sign and so not the weight.
            const double f = double(i - j) / double(k - 1);
            W[size_t(i)][size_t(j)] = quadratic ? 1 - f * f : 1 - std::fabs(f);
        }
    const KappaStatistics s = k > 0 ? ComputeKappaStatistics(T, W, z) : KappaStatistics{};
    if (k == 0 || s.status != 0) {
        // An empty table is reported as invalid input and another failure as a calculation error.
        // Either way the report is closed before a field is filled.
        if (k == 0 || s.fault == kKappaEmptyTable)
            report.InvalidInput();
        else
            report.CalculationError();
        report.Close();
        return;
    }
    // Writes z = kappa / se and its P value, for the unweighted and later the weighted kappa. A
    // zero or missing standard error makes both missing, which avoids dividing by zero or by the
    // missing marker.
    auto test = [&](double kappa, double se) {
        const bool none = se == 0 || se == MissingValue;
        double zk = none ? MissingValue : kappa / se;
        Stat(report, "z", zk);
        P(report, "p", none ? MissingValue : numeric::NormalTailP(zk));
    };
    Field(report, "po", FormatStat(100 * s.Po, 2));
    Field(report, "pe", FormatStat(100 * s.Pe, 2));
    // The binary limits exist for a two by two table alone and take whole counts: both agree, the
    // two disagreement cells added, both agree on the other category. Cells 20, 5, 10 and 15 are
    // passed as 20, 15 and 15.
    const BinaryKappaLimits b =
        k == 2 ? ComputeBinaryKappaLimits(int32_t(std::nearbyint(T[0][0])),
                                          int32_t(std::nearbyint(T[0][1] + T[1][0])),
                                          int32_t(std::nearbyint(T[1][1])), z)
               : BinaryKappaLimits{};
    // One text of kappa told apart from its limits and from the binary limits printed below.
    const bool binaryLimits = k == 2 && b.status == 0;
    // Two pairs of limits are passed even when the binary ones do not apply; they are then
    // missing. That keeps limits[1] present for the binary block further down.
    const report::IntervalsTexts kappaTexts = report::FormatStatIntervalsDefault(
        s.kappa, {{s.lower, s.upper},
                  {binaryLimits ? b.lower : MissingValue, binaryLimits ? b.upper : MissingValue}});
    const report::IntervalTexts kappa{kappaTexts.estimate, kappaTexts.limits[0].first,
                                      kappaTexts.limits[0].second};
    Field(report, "kappa", kappa.estimate);
    Stat(report, "se", s.se);
    Stat(report, "pc", 100 * c0);
    Field(report, "from", kappa.lower);
    Field(report, "to", kappa.upper);
    test(s.kappa, s.se);
    Field(report, "method", methods[quadratic ? 1 : 0]);
    // Nested patterns: a Repeat per row, a Repeat per cell inside it, a Drop closing the cells of
    // that row, and one last Drop after the loop for the row pattern. For k = 3 this makes 3 rows
    // of 3 weights.
    for (int32_t i = 0; i < k; ++i) {
        report.Repeat();
        for (int32_t j = 0; j < k; ++j) {
            report.Repeat();
            Field(report, "tot", FormatStat(W[size_t(i)][size_t(j)], numeric::DecimalPlacesP()));
        }
        report.Drop();
    }
    report.Drop();
    Field(report, "po", FormatStat(100 * s.Pow, 2));
    Field(report, "pe", FormatStat(100 * s.Pew, 2));
    const report::IntervalTexts weighted =
        report::FormatStatIntervalDefault(s.weighted, s.lowerWeighted, s.upperWeighted);
    Field(report, "kappa", weighted.estimate);
    Stat(report, "se", s.seWeighted);
    Field(report, "pc", FormatStat(100 * c0, 1));
    Field(report, "from", weighted.lower);
    Field(report, "to", weighted.upper);
    test(s.weighted, s.seWeighted);
    Field(report, "po", FormatStat(100 * s.Po, 2));
    Field(report, "spe", FormatStat(100 * s.Ps, 2));
    Stat(report, "spi", s.scottPi);
    // The condition is the one held in binaryLimits, so the texts taken from limits[1] come from
    // real limits whenever this block is kept.
    if (k == 2 && b.status == 0) {
        report.Emit();
        Field(report, "pc", FormatStat(100 * c0, 1));
        const auto& binary = kappaTexts.limits[1];
        Field(report, "lwr", binary.first);
        Field(report, "upr", binary.second);
    } else {
        report.Drop();
    }
    const MaxwellChiSquares m = ComputeMaxwellChiSquares(T);
    const bool marginal = m.marginal != MissingValue;
    Stat(report, "x2", m.marginal);
    // When the marginal statistic is missing, its degrees of freedom and P value are shown as
    // missing too, and the tail area is not computed from the marker. Otherwise the degrees of
    // freedom are k - 1.
    Field(report, "df", marginal ? QString::number(k - 1) : FormatStatDefault(MissingValue));
    Field(report, "p",
          marginal ? numeric::FormatPValue(numeric::ChiSquareTailP(m.marginal, k - 1))
                   : FormatStatDefault(MissingValue));
    Stat(report, "x2m", m.symmetry);
    Field(report, "df", QString::number(m.symmetryDf));
    P(report, "p", numeric::ChiSquareTailP(m.symmetry, m.symmetryDf));
    FinishReport(report);
}

void RunSingleProportion(const CountsInput& input, CountsReport& report) {
    ReportOrRefuse(
        ComputeSingleProportion(input.Number(0), input.Number(1), input.Number(2), input.Level()),
        FillSingleProportionReport, report);
}

void RunPairedProportions(const CountsInput& input, CountsReport& report) {
    ReportOrRefuse(ComputePairedProportions(input.Number(0), input.Number(1), input.Number(2),
                                            input.Number(3), input.Level()),
                   FillPairedProportionsReport, report);
}

void RunTwoIndependentProportions(const CountsInput& input, CountsReport& report) {
    ReportOrRefuse(ComputeTwoProportions(input.Number(0), input.Number(1), input.Number(2),
                                         input.Number(3), input.Level()),
                   FillTwoProportionsReport, report);
}

void RunPoissonRateInterval(const CountsInput& input, CountsReport& report) {
    const PoissonRateInterval r =
        ComputePoissonRateInterval(input.Number(0), input.Number(1), input.Level());
    // A time at risk not above 0 is refused, never taken as another.
    if (r.timeReplaced) return RefuseInput(report);
    // Refusal here rests on timeReplaced and not on a fault code, so this report is filled and
    // finished directly instead of through ReportOrRefuse.
    FillPoissonRateReport(r, report);
    FinishReport(report);
}

void Rate_Compare_Two(const CountsInput& input, CountsReport& report) {
    const TwoRatesResult r = CompareTwoRates(input.Number(1), input.Number(4), input.Number(2),
                                             input.Number(5), input.Level(), input.option);
    if (r.fault != 0) return RefuseInput(report);
    // A failed exact calculation does not stop the report: the error is shown, and the template is
    // still filled, the exact block included.
    if (r.exactRun && r.exactCode != 0) report.CalculationError();
    FillTwoRatesReport(r, report);
    FinishReport(report);
}

void RunTypedIndirectStandardization(const CountsInput& input, CountsReport& report) {
    // The observed deaths are checked before anything is calculated, so that an empty or
    // non-numeric box gets its own message; the report is then closed unfilled.
    if (!input.IsNumeric(6)) {
        report.Message(
            QStringLiteral("Enter a value for observed deaths in study population or sample"),
            16432, QStringLiteral("Indirect standardization of rates and SMR"));
        report.Close();
        return;
    }
    const double units = TimesMultiplier(input.multiplier);
    std::vector<double> rates, times;
    // Column 1 holds the reference rates and column 2 the person-times, one stratum per row, so
    // both vectors have the same length. The multiplier goes to the calculation as units.
    for (int32_t i = 1; i <= input.grid.LastRow(); ++i) {
        rates.push_back(input.grid.Number(i, 1));
        times.push_back(input.grid.Number(i, 2));
    }
    const IndirectResult r =
        ComputeIndirectStandardisation(rates, times, units, input.Number(6), input.Level());
    // The boxes are checked one by one before: what is left is their sum.
    if (r.fault != 0 && !(r.expectedTotal > 0) &&
        std::all_of(times.begin(), times.end(), [](double t) { return t >= 0; }))
        return RefuseInput(report, NoExpectedEventReason());
    // Reached without a fault, or with one that the test above does not explain, such as a
    // negative time; that one gets the general refusal.
    ReportOrRefuse(r, FillIndirectStandardisationReport, report);
}

void RunTypedDirectStandardization(const CountsInput& input, CountsReport& report) {
    double m = TimesMultiplier(input.multiplier);
    // A multiplier that is zero, negative or not a number falls back to 1, so the rates are then
    // printed unscaled.
    if (!(m > 0)) m = 1;
    std::vector<DirectStratum> strata;
    for (int32_t i = 1; i <= input.grid.LastRow(); ++i)
        strata.push_back(
            {input.grid.Number(i, 1), input.grid.Number(i, 2), input.grid.Number(i, 3)});
    // The multiplier is not part of this calculation; it goes to the report step alone, so it
    // changes how rates are printed and not how they are computed.
    const DirectResult r = ComputeDirectStandardisation(strata, input.Level());
    if (r.fault == kStandardisationEventsExceedTime) {
        report.Message(QStringLiteral("Warning: the events of stratum %1 exceed its person-time.")
                           .arg(r.faultStratum),
                       16432, QStringLiteral("Korvane Standardization"));
        report.Close();
        return;
    }
    // A faultStratum of 0 means the fault belongs to no single stratum. Together with a reference
    // total not above 0 it gets its own reason. This test must precede the next one, which refuses
    // whatever fault is left with the general message.
    if (r.fault == kStandardisationInvalidInput && r.faultStratum == 0 && !(r.size > 0))
        return RefuseInput(report, NoReferencePopulationReason());
    if (r.fault != 0) return RefuseInput(report);
    FillDirectStandardisationReport(r, strata, {}, m, report);
    FinishReport(report);
}

}  // namespace korvane::analyses::counts
