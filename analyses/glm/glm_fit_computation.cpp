// glm_fit_computation.cpp: the logistic and Poisson fit drivers.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/glm/glm_fit_computation.h"

namespace korvane::analyses::glm {

GlmFitResult FitLogisticRegression(const GlmFitInput& /*input*/) { return GlmFitResult{}; }

GlmFitResult FitPoissonRegression(const GlmFitInput& /*input*/) { return GlmFitResult{}; }

}  // namespace korvane::analyses::glm
