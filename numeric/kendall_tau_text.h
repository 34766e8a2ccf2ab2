// kendall_tau_text.h: Kendall's tau of two paired series with its P value, as report texts.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "numeric/report_number_formats.h"

namespace korvane::numeric {

// x[0..n-1] and y[0..n-1]; pairs with a MissingValue are dropped. statisticText is "tau = t"
// (no ties) or "tau b = t"; pText the two-sided P (exact without ties, else the normal
// approximation with continuity correction), with " (low power)" under 11 pairs. Both are
// "error" when cancelled, when fewer than two pairs remain or a series is all tied, or when the
// arithmetic fails (then the calculation error is shown).
void ComputeKendallTauText(const std::vector<double>& x, const std::vector<double>& y, int32_t n,
                           QString& statisticText, QString& pText,
                           const ReportNumberFormats& formats);

}  // namespace korvane::numeric
