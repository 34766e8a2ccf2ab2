// meta_report.cpp: report pieces the meta-analyses share.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/meta/meta_report.h"

#include <algorithm>

#include "numeric/i_squared.h"
#include "numeric/numlib_routines.h"
#include "numeric/p_value_text.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/number_format.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"
#include "shell/services/settings.h"

namespace korvane::analyses::meta {

using platform::runtime::MissingValue;

void Fill(const QString& name, const QString& value) { report::FillTemplateField(name, value); }

numeric::ReportNumberFormats Formats() {
    return {[](double x) { return report::FormatStatDefault(x); },
            [](double x, int32_t d) { return report::FormatStat(x, d); }};
}

QString General(double x) { return platform::runtime::FormatGeneral(x); }

QString Stat(double x) {
    return x == MissingValue ? QStringLiteral("*") : report::FormatStatDefault(x);
}

QString NormalTwoSidedPText(double z) {
    if (z == MissingValue) return QStringLiteral("*");
    const double p = 1 - numeric::lib::ALNORM(&z);
    return numeric::FormatPValue(2 * std::min(p, 1 - p));
}

QString StratumNote(const StratumSelection& s, int32_t i, const std::vector<int16_t>& corrected,
                    double metaCC) {
    std::vector<QString> labels;
    for (const QString& l : s.labels) labels.push_back(report::RtfEscape(l));
    return numeric::FormatContinuityCorrectionNote(s.table, i, s.labelsSelected, corrected, labels,
                                                   metaCC);
}

void FillISquared(double q, int32_t m, double conf, double z) {
    double isq = MissingValue, lo = MissingValue, hi = MissingValue;
    numeric::ComputeISquared(q, m, conf, z, shell::Settings().Meta.ExactMethods, isq, lo, hi);
    Fill(QStringLiteral("isq"), report::FormatStat(isq, 1));
    Fill(QStringLiteral("pc"), report::FormatStat(100 * conf, 1));
    Fill(QStringLiteral("llisq"), report::FormatStat(lo, 1));
    Fill(QStringLiteral("ulisq"), report::FormatStat(hi, 1));
}

void DrawFixedAndRandomForestPlots(graphics::StrataForestPlotArgs a,
                                   bool (*draw)(const graphics::StrataForestPlotArgs&),
                                   const PooledForestLine& fixed, const PooledForestLine& random) {
    for (const PooledForestLine* line : {&fixed, &random}) {
        a.weights = line->weights;
        a.pooledEstimate = line->estimate;
        a.pooledLower = line->lower;
        a.pooledUpper = line->upper;
        a.title = line->title;
        draw(a);
    }
}

}  // namespace korvane::analyses::meta
