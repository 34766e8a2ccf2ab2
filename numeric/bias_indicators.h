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

// From the per-stratum estimates, limits and standard errors (vectors of k). The standard error
// is that of the estimate, of its logarithm for a ratio measure, as the analysis holds it: the one
// its limits were built from, or StandardErrorsFromLimits of limits built without one. Ranking the
// analysis's own figures keeps tied variances tied, which variances recomputed from limits
// rounded about different estimates do not. conf <= 0 is set to 0.95. A stratum counts when its
// estimate and limits are neither MissingValue nor InfinityCode, for a ratio all above 0, and
// its standard error is above 0. Fills "tau", "p2", "a", "pc", "cl", "cu", "p" in that order.
void ReportBiasIndicators(const std::vector<double>& StratumEstimates,
                          const std::vector<double>& StratumLower,
                          const std::vector<double>& StratumUpper,
                          const std::vector<double>& StratumStandardErrors, int32_t k, double& conf,
                          bool isRatio, const TemplateFieldWriter& fill,
                          const ReportNumberFormats& formats);

// The standard errors of limits at conf (<= 0: 0.95) that were built without one (exact limits):
// half the interval's width over the normal deviate, on the log scale for ratios. MissingValue
// where a limit is MissingValue or InfinityCode or, for ratios, not above 0.
std::vector<double> StandardErrorsFromLimits(const std::vector<double>& lower,
                                             const std::vector<double>& upper, double conf,
                                             bool isRatio);

// The standardised score (O - E) / sqrt(V) of each included stratum regressed on sqrt(V), with
// the intercept's interval at conf (Harbord, Egger and Sterne, Stat Med 2006; 25:3443; for odds
// ratios V is the hypergeometric variance n1 n0 m1 m0 / (N^2 (N - 1))). tableType 2: relative
// risks, 3: proportions (cells: count, subjects, pooled proportion, 0), else odds ratios. Fills
// "a", "pc", "cl", "cu", "p".
void ScoreBiasRegression(const MetaStratumTable& table, int32_t k, double conf, int32_t tableType,
                         const TemplateFieldWriter& fill, const ReportNumberFormats& formats);

}  // namespace korvane::numeric
