// prospective_risk_report.cpp: see prospective_risk_report.h.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/prospective_risk_report.h"

namespace korvane::analyses::counts {

void RunProspectiveRisk(const CountsInput& input, CountsReport& report) {
    (void)input;
    report.Close();
}

}  // namespace korvane::analyses::counts
