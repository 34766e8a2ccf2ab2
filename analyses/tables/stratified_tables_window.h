// stratified_tables_window.h: the analyses of a stratified crosstab: pooled odds ratios
// (case-control) and relative risks (cohort) of 2 x 2 strata, and the generalised
// Cochran-Mantel-Haenszel statistics of larger strata. Each appends its own report section
// to the current report.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "analyses/tables/category_lists_computation.h"
#include "analyses/tables/rxc_statistics_computation.h"
#include "graphics/strata_forest_plot.h"
#include "numeric/stratified_tables.h"

namespace korvane::analyses::tables {

// strata: one 2 x 2 table per stratum (rows the first classifier, columns the second);
// labels: the strata's category list. Reports through "mantel.rtf" and "rrmeta.rtf".
void AnalyseStratifiedOddsRatios(const std::vector<ContingencyTable>& strata,
                                 const CategoryList& labels);
void AnalyseStratifiedRelativeRisks(const std::vector<ContingencyTable>& strata,
                                    const CategoryList& labels);
// Strata of r x c tables; asks for the scores and reports through "gencmh.rtf".
void ReportGeneralizedCmh(const std::vector<ContingencyTable>& strata, const QString& rowTitle,
                          const QString& columnTitle, const QString& strataTitle);

// The strata's forest plot before its pooled line: the cells and labels, each stratum's
// estimate and limits (open where flagged), the confidence level and measureName under the
// axis.
graphics::StrataForestPlotArgs StratumForestPlotArgs(const numeric::MetaStratumTable& T,
                                                     const QStringList& labels,
                                                     const numeric::StratumLimitArrays& st,
                                                     double conf, const QString& measureName);
// a's pooled line: the weights of its strata, the pooled estimate with its limits, and the
// plot's title.
void SetPooledForestLine(graphics::StrataForestPlotArgs& a, const std::vector<double>& weights,
                         double estimate, double lower, double upper, const QString& title);

}  // namespace korvane::analyses::tables
