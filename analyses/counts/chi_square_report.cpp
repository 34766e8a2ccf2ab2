// chi_square_report.cpp: see chi_square_report.h.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/chi_square_report.h"

namespace korvane::analyses::counts {

bool AskStudyType(CountsInput& input, CountsReport& report) {
    (void)input;
    (void)report;
    return true;
}

void RunTwoByTwoChiSquare(const CountsInput& input, CountsReport& report) {
    (void)input;
    report.Close();
}

void RunTwoByKChiSquare(const CountsInput& input, CountsReport& report) {
    (void)input;
    report.Close();
}

void RunTypedRxCTable(const CountsInput& input, CountsReport& report) {
    (void)input;
    report.Close();
}

void RunTypedWoolfTest(const CountsInput& input, CountsReport& report) {
    (void)input;
    report.Close();
}

}  // namespace korvane::analyses::counts
