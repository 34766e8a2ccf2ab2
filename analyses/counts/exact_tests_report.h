// exact_tests_report.h: the exact tests of typed counts: the sign test, Fisher's and the
// expanded Fisher-Irwin test, the exact limits of the odds ratio and the matched pairs.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analyses/counts/counts_report.h"

namespace korvane::analyses::counts {

void RunSignTest(const CountsInput& input, CountsReport& report);          // "sign.rtf"
void RunFisherExact2x2(const CountsInput& input, CountsReport& report);    // "fisher.rtf"
void RunExpandedFisher(const CountsInput& input, CountsReport& report);    // "fisherx.rtf"
void RunExactOddsRatioCI(const CountsInput& input, CountsReport& report);  // "orci.rtf"
void RunMatchedPairs(const CountsInput& input, CountsReport& report);      // "mcnamar.rtf"

}  // namespace korvane::analyses::counts
