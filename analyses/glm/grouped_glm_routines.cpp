// grouped_glm_routines.cpp: binds the conditional logistic and grouped linear routines to their
// menu rows.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/glm/grouped_glm_routines.h"

#include "analyses/frame/analysis_frame.h"
#include "analyses/glm/conditional_logistic_window.h"
#include "analyses/glm/grouped_covariance_window.h"
#include "analyses/glm/replicate_linearity_window.h"

namespace korvane::analyses::glm {

void RegisterGroupedGlmRoutines() {
    RegisterAnalysisRoutine(QStringLiteral("RunConditionalLogisticRegression"),
                            RunConditionalLogisticRegression);
    RegisterAnalysisRoutine(QStringLiteral("RunReplicateLinearityRegression"),
                            RunReplicateLinearityRegression);
    RegisterAnalysisRoutine(QStringLiteral("RunGroupedCovarianceAnalysis"),
                            RunGroupedCovarianceAnalysis);
}

}  // namespace korvane::analyses::glm
