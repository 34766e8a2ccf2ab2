// mantel_haenszel_report.h: the Mantel-Haenszel test over typed strata of 2 by 2 tables.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analyses/counts/counts_report.h"

namespace korvane::analyses::counts {

void RunTypedMantelHaenszel(const CountsInput& input, CountsReport& report);  // "mantel.rtf"

}  // namespace korvane::analyses::counts
