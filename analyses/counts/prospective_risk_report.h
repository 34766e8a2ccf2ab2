// prospective_risk_report.h: the relative risk and risk difference of a typed cohort table.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analyses/counts/counts_report.h"

namespace korvane::analyses::counts {

void RunProspectiveRisk(const CountsInput& input, CountsReport& report);  // "relrisk.rtf"

}  // namespace korvane::analyses::counts
