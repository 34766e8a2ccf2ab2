// categorical_agreement_window.h: agreement of raters who put the same subjects into
// categories: the crosstab of two raters with kappa, weighted kappa, Scott's pi and
// Maxwell's tests. Three menu items reach it (Agreement, Chi-Square Tests > Maxwell, Clinical
// Epidemiology > Kappa & Maxwell).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::tables {

void RunCategoricalAgreement(int32_t helpContext);

}  // namespace korvane::analyses::tables
