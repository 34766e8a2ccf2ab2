// cox_routines.cpp: binds Cox regression to its menu rows.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/cox/cox_routines.h"

#include "analyses/cox/cox_regression_window.h"
#include "analyses/frame/analysis_frame.h"

namespace korvane::analyses::cox {

void RegisterCoxRoutines() {
    RegisterAnalysisRoutine(QStringLiteral("RunCoxRegression"), RunCoxRegression);
}

}  // namespace korvane::analyses::cox
