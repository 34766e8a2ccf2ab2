// exact_tests_report.cpp: see exact_tests_report.h.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/exact_tests_report.h"

namespace korvane::analyses::counts {

void RunSignTest(const CountsInput& input, CountsReport& report) {
    (void)input;
    report.Close();
}

void RunFisherExact2x2(const CountsInput& input, CountsReport& report) {
    (void)input;
    report.Close();
}

void RunExpandedFisher(const CountsInput& input, CountsReport& report) {
    (void)input;
    report.Close();
}

void RunExactOddsRatioCI(const CountsInput& input, CountsReport& report) {
    (void)input;
    report.Close();
}

void RunMatchedPairs(const CountsInput& input, CountsReport& report) {
    (void)input;
    report.Close();
}

}  // namespace korvane::analyses::counts
