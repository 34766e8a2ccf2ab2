// glm_routines.cpp: binds the logistic and Poisson regression commands to their menu rows.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/glm/glm_routines.h"

#include "analyses/frame/analysis_frame.h"
#include "analyses/glm/glm_launch_window.h"

namespace korvane::analyses::glm {

void RegisterGlmRoutines() {
    RegisterAnalysisRoutine(QStringLiteral("LaunchLogisticRegression"), LaunchLogisticRegression);
    RegisterAnalysisRoutine(QStringLiteral("LaunchPoissonRegression"), LaunchPoissonRegression);
}

}  // namespace korvane::analyses::glm
