// agreement_window.h: the continuous-agreement analysis's front end: the confidence level,
// two or more columns of repeated measurements, the report and its repeatability, agreement
// and Q-Q plots.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::analyses::anova {

// Marks its report section with the menu item's help context, as the handler left it.
void RunContinuousAgreement();

}  // namespace korvane::analyses::anova
