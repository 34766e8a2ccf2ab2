// t_test_report.cpp: filling the t and z test templates.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/describe/t_test_report.h"

#include "numeric/p_value_text.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"

namespace korvane::analyses::describe {

namespace {

using report::FillTemplateField;
using report::FormatStat;
using report::FormatStatDefault;

// Writes finished test results into the named fields of the report module's current template,
// which has to be in place before these functions are called. Numbers, P values and user text each
// go through their own formatter and end in Fill. Several names, such as error, t, from and to,
// are filled more than once in a report, so the order of the calls decides which line receives
// which value. Optional parts are kept or removed by block calls at their place in that order.
void Fill(const char* name, const QString& value) {
    FillTemplateField(QString::fromLatin1(name), value);
}
void Stat(const char* name, double x) { Fill(name, FormatStatDefault(x)); }
void Whole(const char* name, int32_t n) { Fill(name, QString::number(n)); }
// Titles and labels are free text, so they are escaped; a brace or backslash in them would
// otherwise be read as RTF control syntax.
void Text(const char* name, const QString& text) { Fill(name, report::RtfEscape(text)); }
void Percent(const char* name, double percent) { Fill(name, FormatStat(percent, 2)); }

// The one-sided field is filled before the two-sided one.
void PValues(const char* one, const char* two, const TwoTailP& p) {
    Fill(one, numeric::FormatPValue(p.oneSided));
    Fill(two, numeric::FormatPValue(p.twoSided));
}

// The interval's limits, filled after the estimate taken with them as one unit (the template's
// order).
void Interval(double percent, const report::IntervalTexts& t) {
    Percent("pc", percent);
    Fill("from", t.lower);
    Fill("to", t.upper);
}

void Interval(double percent, double from, double to) {
    const auto [lower, upper] = report::FormatStatLimitsDefault(from, to);
    // The estimate stays empty because this form fills only the limits.
    Interval(percent, report::IntervalTexts{QString(), lower, upper});
}

// The interval of the mean, or of mean - mu0, with what it is of: of the mean itself the sample
// mean is its estimate.
report::IntervalTexts MeanInterval(double mean, double mu0, double from, double to) {
    // Only with mu0 = 0 do the limits surround the mean. A mean of 12 tested against 10 may have
    // limits 0.5 and 3.5, which surround 2, so the mean is then formatted on its own.
    if (mu0 == 0) return report::FormatStatIntervalDefault(mean, from, to);
    const auto [lower, upper] = report::FormatStatLimitsDefault(from, to);
    return {FormatStatDefault(mean), lower, upper};
}

// Differs from Interval by the field between the percentage and the limits that says what the
// interval is of.
void SubjectInterval(double percent, double mu0, const report::IntervalTexts& t) {
    Percent("pc", percent);
    Fill("for", IntervalSubject(mu0));
    Fill("from", t.lower);
    Fill("to", t.upper);
}

// The closing lines of a t test over whole degrees of freedom.
void WholeDfT(int32_t df, double t, const char* one, const char* two, const TwoTailP& p,
              double power, double alpha, const QString& note = QString()) {
    Whole("df", df);
    // A note takes the place of the number, so the reader sees why t is missing.
    Fill("t", note.isEmpty() ? FormatStatDefault(t) : QStringLiteral("* ") + note);
    PValues(one, two, p);
    report::FillPowerField(power, alpha);
}

// The pooled degrees of freedom were an integer before being stored as a double, so the cast loses
// nothing; the Welch ones may be fractional and are printed as a statistic.
void TLine(const TTestLine& line, bool wholeDf, double percent, double alpha, const QString& note) {
    Stat("error", line.se);
    if (wholeDf)
        Whole("df", int32_t(line.df));
    else
        Stat("df", line.df);
    Fill("t", note.isEmpty() ? FormatStatDefault(line.t) : QStringLiteral("* ") + note);
    PValues("p_1", "p_2", line.p);
    Interval(percent, line.from, line.to);
    report::FillPowerField(line.power, alpha);
}

void SampleHead(const TSample& s, const char* title, const char* mean, const char* n) {
    Text(title, s.title);
    Stat(mean, s.mean);
    Whole(n, s.n);
}

// One of the two calls is made either way, so the block is always settled before later fields are
// filled.
void EmitOrDrop(bool keep) {
    if (keep)
        report::EmitTemplateBlock();
    else
        report::DropTemplateBlock();
}

}  // namespace

void FillUnpairedTReport(const TSample& a, const TSample& b, const UnpairedTResult& r) {
    SampleHead(a, "title_0", "mean_0", "n0");
    SampleHead(b, "title_1", "mean_1", "n1");
    const QString note = r.allEqual ? kGroupValuesAllEqualNote : QString();
    // Both lines fill the same field names, so the pooled line must come before the Welch line.
    TLine(r.pooled, true, r.confidencePercent, r.alpha, note);
    TLine(r.welch, false, r.confidencePercent, r.alpha, note);
    Fill("say1", PretestVerdict(r.pretest));
    Fill("say2", PretestAdvice(r.pretest));
}

void FillSingleSampleTReport(const QString& name, int32_t n, double mean, double sd, double mu0,
                             const SingleSampleTResult& r) {
    Text("name", name);
    // The interval is formatted before any of its fields is filled, because the mean's text comes
    // from it and is placed ahead of the limits.
    const report::IntervalTexts interval = MeanInterval(mean, mu0, r.from, r.to);
    Fill("sam_mean", interval.estimate);
    Stat("pop_mean", mu0);
    Whole("size", n);
    Stat("sd", sd);
    SubjectInterval(r.confidencePercent, mu0, interval);
    WholeDfT(r.df, r.t, "p_1", "p_2", r.p, r.power, r.alpha,
             r.allEqual ? kValuesAllEqualNote : QString());
}

void FillPairedTReport(const QString& label, const PairedTResult& r, bool agreement) {
    Text("label", label);
    const report::IntervalTexts interval = report::FormatStatIntervalDefault(r.mean, r.from, r.to);
    Fill("mean", interval.estimate);
    Whole("n", r.k);
    Stat("sd", r.sd);
    Stat("sem", r.se);
    Interval(r.confidencePercent, interval);
    WholeDfT(r.df, r.t, "tail_1", "tail_2", r.p, r.power, r.alpha,
             r.allEqual ? kDifferencesAllEqualNote : QString());
    // The block is settled before its fields are filled, since the agreement limits reuse the
    // names pc, from and to of the mean's interval. Without agreement nothing more is filled.
    EmitOrDrop(agreement);
    if (agreement) Interval(r.confidencePercent, r.lowerAgreement, r.upperAgreement);
}

void FillUnpairedZReport(const TSample& a, const TSample& b, const UnpairedZResult& r) {
    for (const TSample* s : {&a, &b}) {
        // Each pass adds a copy of the sample block and fills it, the first sample first.
        report::RepeatTemplateBlock();
        Text("name", s->title);
        Stat("mean", s->mean);
        Stat("var", s->variance);
        Whole("size", s->n);
    }
    // Removes the block left over after the two repeats, so the fields that follow belong to the
    // test itself.
    report::DropTemplateBlock();
    Stat("error", r.se);
    Interval(r.confidencePercent, r.from, r.to);
    Fill("z",
         r.allEqual ? QStringLiteral("* ") + kGroupValuesAllEqualNote : FormatStatDefault(r.z));
    PValues("p_1", "p_2", r.p);
    EmitOrDrop(r.smallSample);
}

void FillSingleSampleZReport(const TSample& s, double mu0, double sigma,
                             const SingleSampleZResult& r) {
    Text("name", s.title);
    const report::IntervalTexts interval = MeanInterval(s.mean, mu0, r.from, r.to);
    Fill("mean", interval.estimate);
    Stat("pop_mean", mu0);
    Whole("size", s.n);
    Stat("sd", s.sd);
    // Uses the test's own decision, so a sigma of 0 or MissingValue prints as text and not as a
    // number.
    Fill("psd", r.sigmaKnown ? FormatStatDefault(sigma) : QStringLiteral("not known"));
    SubjectInterval(r.confidencePercent, mu0, interval);
    Fill("z", r.allEqual ? QStringLiteral("* ") + kValuesAllEqualNote : FormatStatDefault(r.z));
    PValues("p_1", "p_2", r.p);
    Stat("gmean", r.geometricMean);
    Percent("pc2", r.confidencePercent);
    // The range around the geometric mean has its own field names, apart from the interval filled
    // above.
    const auto [lrr, urr] = report::FormatStatLimitsDefault(r.lowerRange, r.upperRange);
    Fill("lrr", lrr);
    Fill("urr", urr);
    // Keeps the closing block only for a sample of fewer than 30 values.
    EmitOrDrop(r.smallSample);
}

}  // namespace korvane::analyses::describe
