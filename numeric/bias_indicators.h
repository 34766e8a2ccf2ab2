// bias_indicators.h: indicators of small-study bias in a meta-analysis: the Begg-Mazumdar rank
// correlation, the Egger regression and the score regression of stratified 2 x 2 tables,
// written into the report fields of the caller's template.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "numeric/p_value_text.h"
#include "numeric/report_number_formats.h"
#include "numeric/stratified_tables.h"

namespace korvane::numeric {

// From the per-stratum estimates and limits (vectors of k). conf <= 0 is set to 0.95. Fills
// "tau", "p2", "a", "pc", "cl", "cu", "p" in that order.
void ReportBiasIndicators(const std::vector<double>& StratumEstimates,
                          const std::vector<double>& StratumLower,
                          const std::vector<double>& StratumUpper, int32_t k, double& conf,
                          bool isRatio, const TemplateFieldWriter& fill,
                          const ReportNumberFormats& formats);

// The standardised score (O - E) / sqrt(V) of each included stratum regressed on sqrt(V), with
// the intercept's interval at conf (Harbord, Egger and Sterne, Stat Med 2006; 25:3443; for odds
// ratios V is the hypergeometric variance n1 n0 m1 m0 / (N^2 (N - 1))). tableType 2: relative
// risks, 3: proportions (cells: count, subjects, pooled proportion, 0), else odds ratios. Fills
// "a", "pc", "cl", "cu", "p".
void ScoreBiasRegression(const MetaStratumTable& table, int32_t k, double conf, int32_t tableType,
                         const TemplateFieldWriter& fill, const ReportNumberFormats& formats);

}  // namespace korvane::numeric
