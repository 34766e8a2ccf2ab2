// chi_square_report.h: the chi-square tests of typed tables: 2 by 2 (after its study-type
// question), 2 by k with the trend, r by c and the Woolf test over typed strata.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analyses/counts/counts_report.h"

namespace korvane::analyses::counts {

// The study-type question: "^Case-control study|^Cohort study|^Neither" into studyType.
bool AskStudyType(CountsInput& input, CountsReport& report);

void RunTwoByTwoChiSquare(const CountsInput& input, CountsReport& report);  // "chi2x2.rtf"
// variant: 0 no trend, 1 scores 1 to k, 2 the scores of column 3.
void RunTwoByKChiSquare(const CountsInput& input, CountsReport& report);  // "chi2xc.rtf"
void RunTypedRxCTable(const CountsInput& input, CountsReport& report);    // "chirxc.rtf"
void RunTypedWoolfTest(const CountsInput& input, CountsReport& report);   // "woolf.rtf"

}  // namespace korvane::analyses::counts
