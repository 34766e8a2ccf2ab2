// counts_routines.cpp: the counts calculator window behind the chi-square, exact-test,
// clinical-epidemiology, proportion and rate launchers: a launcher is bound when the window
// has its section.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/counts_routines.h"

#include "analyses/counts/counts_layout_window.h"
#include "analyses/counts/counts_window.h"
#include "launch/calculator_launchers.h"

namespace korvane::analyses::counts {

void RegisterCountsRoutines() {
    launch::RegisterCalculatorForm(launch::kCountsCalculatorForm, [] { return new CountsWindow; });
    launch::SetCalculatorFamilies(launch::kCountsCalculatorForm, [](const QString& family) {
        return FindCountsSection(family) != nullptr;
    });
}

}  // namespace korvane::analyses::counts
