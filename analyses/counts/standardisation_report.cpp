// standardisation_report.cpp: the fields of the standardisation templates in template order.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/standardisation_report.h"

#include "numeric/p_value_text.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/number_format.h"
#include "report/report_numbers.h"
#include "report/rtf_escape.h"

namespace korvane::analyses::counts {

// Turns the computed standardisation results into the named fields of three report templates and
// into the arguments of a forest plot. Each Fill function writes its fields in template order,
// with Repeat before each table row and Drop after the last one, so the order of the calls is part
// of the result. Rates arrive per single unit of person-time and are multiplied by m here, through
// the small helpers; ratios, counts and person-times are written unscaled. The two reason texts
// serve callers that refuse an input before a report is filled.
QString NoExpectedEventReason() {
    return QStringLiteral(
        "The rates times the person-times add up to no expected event: at least one group needs "
        "a rate and a person-time above 0.");
}

QString NoReferencePopulationReason() {
    return QStringLiteral(
        "The reference group sizes add up to 0: the standardised rate needs a reference "
        "population of 1 or more.");
}

namespace {

using platform::runtime::FormatGeneral;
using platform::runtime::MissingValue;
using report::FormatStat;
using report::FormatStatDefault;

using fields::Field;
using fields::Level;
using fields::Stat;
// A rate or rate limit shown per `m` units; a missing one is not multiplied.
QString RateText(double x, double m) { return FormatStatDefault(x == MissingValue ? x : x * m); }
// A rate of 0.0025 with m = 1000 reaches the formatter as 2.5.
void Rate(CountsReport& o, const char* name, double x, double m) { Field(o, name, RateText(x, m)); }

// The missing marker is recognised by equality, so multiplying it by m would make it look like a
// real rate to later tests.
double PerUnits(double x, double m) { return x == MissingValue ? x : x * m; }

// A rate in field name, the level, and its limits shown per `m` units, as one unit; the note
// after the upper limit.
void RateInterval(CountsReport& o, const char* name, double c, double x, double lower, double upper,
                  double m, const QString& note = QString()) {
    // The three values are scaled first and then formatted in one call, so their texts are made
    // from the figures the reader sees, not from the per-unit ones.
    const report::IntervalTexts t =
        report::FormatStatIntervalDefault(PerUnits(x, m), PerUnits(lower, m), PerUnits(upper, m));
    Field(o, name, t.estimate);
    Level(o, c);
    // The names "from" and "to" recur for each interval of a report; only the order of the calls
    // ties a pair to its estimate.
    Field(o, "from", t.lower);
    Field(o, "to", t.upper + note);
}

// The level with a pair of limits of estimate shown per `m` units, told apart from it.
void Limits(CountsReport& o, double c, double estimate, double lower, double upper, double m) {
    // The estimate takes part in the formatting but its text is not written: the direct report
    // writes the standardised rate once and then calls this for three pairs of limits.
    const report::IntervalTexts t = report::FormatStatIntervalDefault(
        PerUnits(estimate, m), PerUnits(lower, m), PerUnits(upper, m));
    Level(o, c);
    Field(o, "from", t.lower);
    Field(o, "to", t.upper);
}

}  // namespace

// The loop is bounded by ratePerUnit alone, so time and expected must be at least as long.
void FillIndirectStandardisationReport(const IndirectResult& r, CountsReport& o) {
    for (size_t i = 0; i < r.ratePerUnit.size(); ++i) {
        o.Repeat();
        Stat(o, "group", r.ratePerUnit[i]);
        // The field named "observed" takes the person-time of the group; the count of observed
        // events comes out further down as "qty".
        Field(o, "observed", FormatGeneral(r.time[i]));
        Stat(o, "expected", r.expected[i]);
    }
    o.Drop();
    Stat(o, "total", r.expectedTotal);
    // Ratio and percentage are formatted as two separate intervals. An observed 50 over an
    // expected 40 gives 1.25 here and 125 below.
    const report::IntervalTexts ratio =
        report::FormatStatIntervalDefault(r.ratio, r.ratioLower, r.ratioUpper);
    const report::IntervalTexts percent =
        report::FormatStatIntervalDefault(r.smrPercent, r.percentLower, r.percentUpper);
    Field(o, "ratio", ratio.estimate);
    Field(o, "smr", percent.estimate);
    Level(o, r.confidence);
    Field(o, "from", ratio.lower);
    Field(o, "to", ratio.upper);
    // This second pair belongs to the percentage. Its names match the pair above, so swapping the
    // two would exchange the limits without an error.
    Field(o, "from", percent.lower);
    Field(o, "to", percent.upper);
    // The count is written twice because each probability is stated for it: first P(X >= N), then
    // P(X <= N).
    const QString n = QString::number(r.wholeObserved);
    Field(o, "qty", n);
    Field(o, "p", numeric::FormatPValue(r.pAtLeast));
    Field(o, "qty", n);
    Field(o, "p", numeric::FormatPValue(r.pAtMost));
}

// The result must come from these same strata, since its vectors are read with their index; labels
// may be shorter or empty.
void FillDirectStandardisationReport(const DirectResult& r,
                                     const std::vector<DirectStratum>& strata,
                                     const std::vector<QString>& labels, double m,
                                     CountsReport& o) {
    Field(o, "units", UnitsText(m));
    for (size_t i = 0; i < strata.size(); ++i) {
        o.Repeat();
        Stat(o, "idxy", strata[i].events);
        Stat(o, "idxn", strata[i].time);
        Rate(o, "idxr", r.rate[i], m);
        Stat(o, "refn", strata[i].size);
        Stat(o, "refw", r.weight[i]);
    }
    o.Drop();
    Level(o, r.confidence);
    // A second table over the same strata, now with limits and labels. The Drop and the level
    // above come between the two tables, so the loops cannot be merged.
    for (size_t i = 0; i < strata.size(); ++i) {
        o.Repeat();
        const report::IntervalTexts t = report::FormatStatIntervalDefault(
            PerUnits(r.rate[i], m), PerUnits(r.lower[i], m), PerUnits(r.upper[i], m));
        Field(o, "idxr", t.estimate);
        Field(o, "from", t.lower);
        Field(o, "to", t.upper);
        // A stratum without a label of its own is named by its number, as an empty label cell
        // is, so the column under its heading is never blank.
        const QString label = i < labels.size() ? labels[i] : QString();
        Field(o, "label",
              label.isEmpty() ? QStringLiteral("stratum %1").arg(i + 1) : report::RtfEscape(label));
    }
    o.Drop();
    Stat(o, "events", r.events);
    Stat(o, "stde", r.expectedEvents);
    Rate(o, "crude", r.crude, m);
    Rate(o, "stdr", r.standardised, m);
    // The binomial standard error and limits come first, then the Poisson ones under the same
    // field names; the Dobson limits follow with no standard error before them.
    Rate(o, "ser", r.seBinomial, m);
    Limits(o, r.confidence, r.standardised, r.seBinomialLower, r.seBinomialUpper, m);
    Rate(o, "ser", r.sePoisson, m);
    Limits(o, r.confidence, r.standardised, r.sePoissonLower, r.sePoissonUpper, m);
    Limits(o, r.confidence, r.standardised, r.dobsonLower, r.dobsonUpper, m);
}

void FillStandardisedComparisonReport(const RateComparisonResult& r,
                                      const std::vector<RateComparisonStratum>& strata,
                                      const std::vector<QString>& labels, bool labelsGiven,
                                      double m, CountsReport& o) {
    // The worksheet route puts default names in labels for the plot even when none were selected;
    // labelsGiven keeps those out of the table.
    auto label = [&](size_t i) {
        return labelsGiven && i < labels.size() ? report::RtfEscape(labels[i]) : QString();
    };
    for (size_t i = 0; i < strata.size(); ++i) {
        o.Repeat();
        Field(o, "st", QString::number(i + 1));
        Field(o, "a", FormatGeneral(strata[i].a));
        Field(o, "pt1", FormatGeneral(strata[i].t1));
        Field(o, "b", FormatGeneral(strata[i].b));
        Field(o, "pt2", FormatGeneral(strata[i].t2));
        Field(o, "lb", label(i));
    }
    o.Drop();
    const bool poisson = r.model == RateModel::Poisson;
    Level(o, r.confidence);
    Field(o, "method", poisson ? QStringLiteral("exact Poisson") : QStringLiteral("Koopman"));
    // One pass more than there are strata: with 3 strata, i = 3 is the crude row. Index 3 lies
    // outside r.strata and r.weight, so "all" is tested before either is read.
    for (size_t i = 0; i <= strata.size(); ++i) {
        const bool all = i == strata.size();
        const RatioWithLimits& q = all ? r.crude : r.strata[i];
        o.Repeat();
        Field(o, "st", all ? QStringLiteral("All") : QString::number(i + 1));
        const report::IntervalTexts t =
            report::FormatStatIntervalDefault(q.estimate, q.lower, q.upper);
        Field(o, "rr", t.estimate);
        Field(o, "lci", t.lower);
        Field(o, "uci", t.upper);
        Stat(o, "wt", all ? 1.0 : r.weight[i]);
        Field(o, "lb", !labelsGiven ? QString() : all ? QStringLiteral("All (crude)") : label(i));
    }
    o.Drop();
    Field(o, "model",
          poisson ? QStringLiteral("Poisson (small rates)") : QStringLiteral("Binomial"));
    Field(o, "units", UnitsText(m));
    RateInterval(o, "cre", r.confidence, r.r1, r.r1Lower, r.r1Upper, m, r.note1);
    RateInterval(o, "crne", r.confidence, r.r2, r.r2Lower, r.r2Upper, m, r.note2);
    RateInterval(o, "sre", r.confidence, r.sr1, r.sr1Lower, r.sr1Upper, m);
    RateInterval(o, "srne", r.confidence, r.sr2, r.sr2Lower, r.sr2Upper, m);
    // The multiplier cancels in a ratio of two rates, so 1 is passed: 0.002 over 0.001 is 2 per
    // any number of units.
    RateInterval(o, "srr", r.confidence, r.srr.estimate, r.srr.lower, r.srr.upper, 1);
}

graphics::ForestPlotArgs StandardisedComparisonPlot(const RateComparisonResult& r,
                                                    const std::vector<QString>& labels) {
    // Labels, estimates, limits, weights and pooling are parallel lists, and each must end with n
    // + 2 entries.
    graphics::ForestPlotArgs a;
    const size_t n = r.strata.size();
    for (size_t i = 0; i < n; ++i) {
        a.labels << (i < labels.size() ? labels[i] : QStringLiteral("stratum %1").arg(i + 1));
        a.estimates.push_back(r.strata[i].estimate);
        a.lowerLimits.push_back(r.strata[i].lower);
        a.upperLimits.push_back(r.strata[i].upper);
        a.weights.push_back(r.weight[i]);
        a.pooling.push_back(0);
    }
    a.labels << QStringLiteral("All (crude)") << QStringLiteral("Standardized");
    // The crude ratio comes before the standardised one, matching the two labels just added and
    // the two pooling values below.
    for (const RatioWithLimits* q : {&r.crude, &r.srr}) {
        a.estimates.push_back(q->estimate);
        a.lowerLimits.push_back(q->lower);
        a.upperLimits.push_back(q->upper);
        a.weights.push_back(MissingValue);
    }
    a.pooling.push_back(1);
    a.pooling.push_back(-1);
    a.title = QStringLiteral("Stratified rate ratio plot (direct standardization)");
    // The confidence is held as a fraction, so 0.95 becomes 95 in the label.
    a.axisLabel = QStringLiteral("rate ratio (") + FormatStat(r.confidence * 100, 1) +
                  QStringLiteral("% confidence interval)");
    // On a log axis ratios of 0.5 and 2 lie equally far from 1.
    a.logScale = true;
    return a;
}

}  // namespace korvane::analyses::counts
