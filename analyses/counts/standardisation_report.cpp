// standardisation_report.cpp: the fields of the standardisation templates in template order.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/standardisation_report.h"

#include "numeric/p_value_text.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/number_format.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"

namespace korvane::analyses::counts {

namespace {

using platform::runtime::FormatGeneral;
using platform::runtime::MissingValue;
using report::FillTemplateField;
using report::FormatStat;
using report::FormatStatDefault;

void Field(const char* name, const QString& value) {
    FillTemplateField(QString::fromLatin1(name), value);
}
void Stat(const char* name, double x) { Field(name, FormatStatDefault(x)); }
// A rate or rate limit shown per `m` units; a missing one is not multiplied.
void Rate(const char* name, double x, double m) { Stat(name, x == MissingValue ? x : x * m); }
void Level(double c) { Field("pc", FormatStat(100 * c, 2)); }

}  // namespace

void FillIndirectStandardisationReport(const IndirectResult& r) {
    for (size_t i = 0; i < r.ratePerUnit.size(); ++i) {
        report::RepeatTemplateBlock();
        Stat("group", r.ratePerUnit[i]);
        Field("observed", FormatGeneral(r.time[i]));
        Stat("expected", r.expected[i]);
    }
    report::DropTemplateBlock();
    Field("total", FormatGeneral(r.expectedTotal));
    Stat("ratio", r.ratio);
    Field("smr", FormatStat(r.smrPercent, 0));
    Level(r.confidence);
    Stat("from", r.ratioLower);
    Stat("to", r.ratioUpper);
    Field("from", FormatStat(r.percentLower, 0));
    Stat("to", r.percentUpper);
    const QString n = QString::number(r.wholeObserved);
    Field("qty", n);
    Field("p", numeric::FormatPValue(r.pAtLeast));
    Field("qty", n);
    Field("p", numeric::FormatPValue(r.pAtMost));
}

void FillDirectStandardisationReport(const DirectResult& r,
                                     const std::vector<DirectStratum>& strata,
                                     const std::vector<QString>& labels, double m) {
    Field("units", UnitsText(m));
    for (size_t i = 0; i < strata.size(); ++i) {
        report::RepeatTemplateBlock();
        Stat("idxy", strata[i].events);
        Stat("idxn", strata[i].time);
        Rate("idxr", r.rate[i], m);
        Stat("refn", strata[i].size);
        Stat("refw", r.weight[i]);
    }
    report::DropTemplateBlock();
    Level(r.confidence);
    for (size_t i = 0; i < strata.size(); ++i) {
        report::RepeatTemplateBlock();
        Rate("idxr", r.rate[i], m);
        Rate("from", r.lower[i], m);
        Rate("to", r.upper[i], m);
        Field("label", i < labels.size() ? report::RtfEscape(labels[i]) : QString());
    }
    report::DropTemplateBlock();
    Stat("events", r.events);
    Stat("stde", r.expectedEvents);
    Rate("crude", r.crude, m);
    Rate("stdr", r.standardised, m);
    Rate("ser", r.seBinomial, m);
    Level(r.confidence);
    Rate("from", r.seBinomialLower, m);
    Rate("to", r.seBinomialUpper, m);
    Rate("ser", r.sePoisson, m);
    Level(r.confidence);
    Rate("from", r.sePoissonLower, m);
    Rate("to", r.sePoissonUpper, m);
    Level(r.confidence);
    Rate("from", r.dobsonLower, m);
    Rate("to", r.dobsonUpper, m);
}

void FillStandardisedComparisonReport(const RateComparisonResult& r,
                                      const std::vector<RateComparisonStratum>& strata,
                                      const std::vector<QString>& labels, bool labelsGiven,
                                      double m) {
    auto label = [&](size_t i) {
        return labelsGiven && i < labels.size() ? report::RtfEscape(labels[i]) : QString();
    };
    for (size_t i = 0; i < strata.size(); ++i) {
        report::RepeatTemplateBlock();
        Field("st", QString::number(i + 1));
        Field("a", FormatGeneral(strata[i].a));
        Field("pt1", FormatGeneral(strata[i].t1));
        Field("b", FormatGeneral(strata[i].b));
        Field("pt2", FormatGeneral(strata[i].t2));
        Field("lb", label(i));
    }
    report::DropTemplateBlock();
    const bool poisson = r.model == RateModel::Poisson;
    Level(r.confidence);
    Field("method", poisson ? QStringLiteral("exact Poisson") : QStringLiteral("Koopman"));
    for (size_t i = 0; i <= strata.size(); ++i) {
        const bool all = i == strata.size();
        const RatioWithLimits& q = all ? r.crude : r.strata[i];
        report::RepeatTemplateBlock();
        Field("st", all ? QStringLiteral("All") : QString::number(i + 1));
        Stat("rr", q.estimate);
        Stat("lci", q.lower);
        Stat("uci", q.upper);
        Stat("wt", all ? 1.0 : r.weight[i]);
        Field("lb", !labelsGiven ? QString() : all ? QStringLiteral("All (crude)") : label(i));
    }
    report::DropTemplateBlock();
    Field("model", poisson ? QStringLiteral("Poisson (small rates)") : QStringLiteral("Binomial"));
    Field("units", UnitsText(m));
    Rate("cre", r.r1, m);
    Level(r.confidence);
    Rate("from", r.r1Lower, m);
    Field("to", FormatStatDefault(r.r1Upper == MissingValue ? r.r1Upper : r.r1Upper * m) + r.note1);
    Rate("crne", r.r2, m);
    Level(r.confidence);
    Rate("from", r.r2Lower, m);
    Field("to", FormatStatDefault(r.r2Upper == MissingValue ? r.r2Upper : r.r2Upper * m) + r.note2);
    Rate("sre", r.sr1, m);
    Level(r.confidence);
    Rate("from", r.sr1Lower, m);
    Rate("to", r.sr1Upper, m);
    Rate("srne", r.sr2, m);
    Level(r.confidence);
    Rate("from", r.sr2Lower, m);
    Rate("to", r.sr2Upper, m);
    Stat("srr", r.srr.estimate);
    Level(r.confidence);
    Stat("from", r.srr.lower);
    Stat("to", r.srr.upper);
}

graphics::ForestPlotArgs StandardisedComparisonPlot(const RateComparisonResult& r,
                                                    const std::vector<QString>& labels) {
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
    for (const RatioWithLimits* q : {&r.crude, &r.srr}) {
        a.estimates.push_back(q->estimate);
        a.lowerLimits.push_back(q->lower);
        a.upperLimits.push_back(q->upper);
        a.weights.push_back(MissingValue);
    }
    a.pooling.push_back(1);
    a.pooling.push_back(-1);
    a.title = QStringLiteral("Stratified rate ratio plot (direct standardization)");
    a.axisLabel = QStringLiteral("rate ratio (") + FormatStat(r.confidence * 100, 1) +
                  QStringLiteral("% confidence interval)");
    a.logScale = true;
    return a;
}

}  // namespace korvane::analyses::counts
