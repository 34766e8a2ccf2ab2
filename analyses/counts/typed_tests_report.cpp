// typed_tests_report.cpp: the fields of the typed tests' templates in template order.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/typed_tests_report.h"

#include <algorithm>

#include "numeric/p_value_text.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/number_format.h"
#include "report/report_numbers.h"
#include "report/report_template.h"

namespace korvane::analyses::counts {

namespace {

using platform::runtime::FormatGeneral;
using platform::runtime::MissingValue;
using report::FormatStat;
using report::FormatStatDefault;

void Field(const char* name, const QString& value) {
    report::FillTemplateField(QString::fromLatin1(name), value);
}
void Stat(const char* name, double x) { Field(name, FormatStatDefault(x)); }
void Plain(const char* name, double x) { Field(name, FormatGeneral(x)); }
void P(const char* name, double p) { Field(name, numeric::FormatPValue(p)); }
void Level(double c) { Field("pc", FormatStat(100 * c, 2)); }
// A percentage of a proportion; a missing one stays missing.
QString Percent(double x) { return FormatStat(x == MissingValue ? x : 100 * x, 2); }
void Block(bool keep) { keep ? report::EmitTemplateBlock() : report::DropTemplateBlock(); }

void FillExactBlock(const numeric::ExactConditionalOutputs& o, double c) {
    Stat("eor", o.Estimate);
    Level(c);
    Stat("llf", o.ExactLower);
    Stat("ulf", o.ExactUpper);
    P("p1f", o.ExactOneSidedP);
    P("p2f", o.ExactTwoSidedP);
    Level(c);
    Stat("llm", o.MidPLower);
    Stat("ulm", o.MidPUpper);
    P("p1m", o.MidPOneSidedP);
    P("p2m", o.MidPTwoSidedP);
}

void FillPar(const AttributableRisk* par, double c) {
    Block(par != nullptr);
    if (!par) return;
    Stat("pe", 100 * par->exposure);
    Stat("par", 100 * par->par);
    Level(c);
    Stat("from", 100 * par->lower);
    Stat("to", 100 * par->upper);
}

void FillNntGroup(const NntGroup& g) {
    for (const bool up : {false, true}) {
        Field("treat", BenefitHarmText(g.estimate, up));
        Field("from", BenefitHarmText(g.first, up));
        Field("to", BenefitHarmText(g.second, up));
    }
}

void FillEventRate(const char* name, const EventRate& e) {
    Field(name, FormatGeneral(e.events) + QStringLiteral("/") + FormatGeneral(e.total) +
                    QStringLiteral(" = ") + FormatStatDefault(e.rate));
    Stat("from", e.lower);
    Field("to", FormatStatDefault(e.upper) + e.note);
}

// A row of the diagnostic table: the value with its exact limits, then the same in per cent.
void FillDiagnosticRow(const char* name, const DiagnosticRow& w, bool change) {
    Stat(name, w.value);
    Stat("from", w.lower);
    Field("to", FormatStatDefault(w.upper) + w.note);
    Field("pc", Percent(w.value));
    Field("from", Percent(w.lower));
    Field("to", Percent(w.upper));
    if (change) Field("change", FormatStat(w.change, 2));
}

}  // namespace

void FillRetrospectiveRiskReport(const RetrospectiveRiskResult& r, const AttributableRisk* par) {
    Plain("a", r.a);
    Plain("b", r.b);
    Plain("c", r.c);
    Plain("d", r.d);
    Stat("odds", r.odds);
    report::FillPowerField(r.power, 1 - r.confidence);
    Block(r.logitShown);
    if (r.logitShown) {
        Stat("ci", 100 * r.confidence);
        Stat("ci_1", r.logitLower);
        Stat("ci_2", r.logitUpper);
    }
    FillExactBlock(r.exact, r.confidence);
    FillPar(par, r.confidence);
}

void FillNumberNeededToTreatReport(const NumberNeededToTreatResult& r) {
    Level(r.confidence);
    FillEventRate("ce", r.control);
    FillEventRate("te", r.treated);
    Stat("rre", r.rr);
    Stat("from", r.rrLower);
    Stat("to", r.rrUpper);
    FillEventRate("cne", r.controlNonEvent);
    FillEventRate("tne", r.treatedNonEvent);
    Stat("rrne", r.rrne);
    Stat("from", r.rrneLower);
    Stat("to", r.rrneUpper);
    Stat("oor", r.oddsRatio);
    Stat("from", r.orLower);
    Stat("to", r.orUpper);
    Stat("rrr", r.rrr);
    Stat("from", r.rrrLower);
    Stat("to", r.rrrUpper);
    Stat("rd", r.arr);
    Stat("from", r.arrLower);
    Stat("to", r.arrUpper);
    FillNntGroup(r.nnt);
    Block(r.baseline);
    if (!r.baseline) return;
    Field("type", r.peerNote);
    Field("brr", FormatStat(100 * r.peer, 2));
    Level(r.confidence);
    for (const NntGroup* g : {&r.fromArr, &r.fromRrr, &r.fromRrne, &r.fromOr}) FillNntGroup(*g);
}

void FillDiagnosticTestReport(const DiagnosticTestResult& r) {
    Plain("a", r.a);
    Plain("b", r.b);
    Plain("ab", r.a + r.b);
    Plain("c", r.c);
    Plain("d", r.d);
    Plain("cd", r.c + r.d);
    Plain("ac", r.a + r.c);
    Plain("bd", r.b + r.d);
    Plain("tot", r.tot);
    Field("pc", FormatStat(100 * r.confidence, 0));
    FillDiagnosticRow("prevalence", r.prevalence, false);
    FillDiagnosticRow("likely", r.ppv, true);
    FillDiagnosticRow("likely", r.npv, true);
    // After a negative test: the complement of the NPV's limits, smaller first.
    const DiagnosticRow& q = r.postNegative;
    const bool missing = q.lower == MissingValue || q.upper == MissingValue;
    const double lo = missing ? MissingValue : std::min(1 - q.lower, 1 - q.upper);
    const double up = missing ? MissingValue : std::max(1 - q.lower, 1 - q.upper);
    Stat("likely", q.value);
    Stat("from", lo);
    Field("to", FormatStatDefault(up) + q.note);
    Field("pc", Percent(q.value));
    Field("from", Percent(lo));
    Field("to", Percent(up));
    Field("change", FormatStat(q.change, 2));
    FillDiagnosticRow("sensitive", r.sensitivity, false);
    FillDiagnosticRow("specific", r.specificity, false);
    Stat("lr", r.lrPositive);
    Stat("from", r.lrPositiveLower);
    Stat("to", r.lrPositiveUpper);
    Stat("lr", r.lrNegative);
    Stat("from", r.lrNegativeLower);
    Stat("to", r.lrNegativeUpper);
    Stat("odr", r.odds);
    Stat("from", r.oddsLower);
    Stat("to", r.oddsUpper);
}

void FillLikelihoodRatiosReport(const LikelihoodRatiosResult& r) {
    Plain("pc", 100 * r.confidence);
    for (size_t i = 0; i < r.levels.size(); ++i) {
        const LikelihoodLevel& l = r.levels[i];
        report::RepeatTemplateBlock();
        Field("result", QString::number(i + 1));
        Plain("+feature", l.positive);
        Plain("-feature", l.negative);
        Stat("likely", l.ratio);
        Stat("from", l.lower);
        Stat("to", l.upper);
    }
    report::DropTemplateBlock();
}

void FillFalseResultReport(const FalseResultProbability& r) {
    Plain("population", r.population);
    Stat("sensitive", r.sensitivity);
    Stat("positive", r.falsePositive);
    Stat("specific", r.specificity);
    Stat("negative", r.falseNegative);
}

void FillSingleProportionReport(const SingleProportionResult& r) {
    Field("n", FormatStat(r.n, 1));
    Field("r", FormatStat(r.r, 1));
    Stat("prop", r.r / r.n);
    Field("ci", FormatStat(100 * r.confidence, 2));
    Stat("lower", r.exactLower);
    Field("upper", FormatStatDefault(r.exactUpper) + r.note);
    Stat("null", r.nullShownAsZero ? 0.0 : r.p0);
    const QString label = r.normal ? QStringLiteral("Normal ") : QStringLiteral("Binomial ");
    Field("ap", label);
    P("p", r.p1);
    Field("ap", label);
    P("p", r.p2);
    Field("ci", FormatStat(100 * r.confidence, 2));
    Stat("lower", r.wilsonLower);
    Stat("upper", r.wilsonUpper);
    const QString midLabel = r.normal ? QStringLiteral("Normal ") : QStringLiteral("Binomial ");
    Field("ap", midLabel);
    P("p", r.midP1);
    Field("ap", midLabel);
    P("p", r.midP2);
}

void FillPairedProportionsReport(const PairedProportionsResult& r) {
    Field("n", FormatStat(r.n, 1));
    Field("r", FormatStat(r.r, 1));
    Field("s", FormatStat(r.s, 1));
    Field("t", FormatStat(r.t, 1));
    Stat("prop_1", r.prop1);
    Stat("prop_2", r.prop2);
    Stat("prop_diff", r.difference);
    if (r.exact) {
        report::EmitTemplateBlock();
        report::DropTemplateBlock();
        P("cum_2", r.twoSided);
        P("cum_1", r.oneSided);
        P("cum_2", r.midTwoSided);
        P("cum_1", r.midOneSided);
    } else {
        report::DropTemplateBlock();
        report::EmitTemplateBlock();
        Stat("z", r.z);
    }
    Field("qcl", QStringLiteral("Score based (Newcombe)"));
    Level(r.confidence);
    Stat("lower", r.lower);
    Stat("upper", r.upper);
}

void FillTwoProportionsReport(const TwoProportionsResult& r) {
    Field("n_1", FormatStat(r.n1, 1));
    Field("r_1", FormatStat(r.r1, 1));
    Stat("prop_1", r.p1);
    Field("n_2", FormatStat(r.n2, 1));
    Field("r_2", FormatStat(r.r2, 1));
    Stat("prop_2", r.p2);
    Stat("prop_diff", r.difference);
    Field("ci", FormatStat(100 * r.confidence, 1));
    Stat("from", r.lower);
    Stat("to", r.upper);
    Block(r.midP != MissingValue);
    if (r.midP != MissingValue) P("mp", r.midP);
    Stat("se", r.se);
    Stat("z", r.z);
    if (r.z == MissingValue) {
        report::DropTemplateBlock();
    } else {
        report::RepeatTemplateBlock();
        report::DropTemplateBlock();
        numeric::WriteNormalPValueFields(r.z, [](const QString& name, const QString& value) {
            report::FillTemplateField(name, value);
        });
    }
}

void FillPoissonRateReport(const PoissonRateInterval& r) {
    Stat("events", r.events);
    Stat("time", r.time);
    Stat("rate", r.rate);
    Level(r.confidence);
    Stat("from", r.lower);
    Stat("to", r.upper);
}

void FillTwoRatesReport(const TwoRatesResult& r) {
    Plain("a", r.a);
    Plain("b", r.b);
    Plain("m", r.m);
    Plain("pt1", r.pt1);
    Plain("pt2", r.pt2);
    Plain("pt", r.pt);
    Stat("ir1", r.ir1);
    Stat("ir2", r.ir2);
    Stat("ird", r.ird);
    Level(r.confidence);
    Stat("from", r.diffLower);
    Stat("to", r.diffUpper);
    Stat("xmh", r.chi2);
    P("p", r.p);
    Field("irr", r.irr == MissingValue ? QStringLiteral("infinity") : FormatStatDefault(r.irr));
    Level(r.confidence);
    Stat("from", r.irrLower);
    Field("to",
          r.irrUpper == MissingValue ? QStringLiteral("infinity") : FormatStatDefault(r.irrUpper));
    Block(r.exactRun);
    if (r.exactRun) FillExactBlock(r.exact, r.confidence);
}

}  // namespace korvane::analyses::counts
