// mantel_haenszel_report.cpp: see mantel_haenszel_report.h.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/mantel_haenszel_report.h"

namespace korvane::analyses::counts {

void RunTypedMantelHaenszel(const CountsInput& input, CountsReport& report) {
    (void)input;
    report.Close();
}

}  // namespace korvane::analyses::counts
