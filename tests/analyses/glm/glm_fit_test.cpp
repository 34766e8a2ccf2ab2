// Tests of the logistic and Poisson fit drivers.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "analyses/glm/glm_fit_computation.h"

namespace korvane::analyses::glm {
namespace {

TEST(GlmFitTest, InvalidArgumentsAreRejected) {
    GlmFitInput input;
    input.n = 1;
    EXPECT_NE(FitLogisticRegression(input).fault, kGlmFitted);
}

}  // namespace
}  // namespace korvane::analyses::glm
