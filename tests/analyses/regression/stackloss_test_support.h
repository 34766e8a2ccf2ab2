// stackloss_test_support.h: R's stackloss data set as the input of the linear-model tests.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "analyses/regression/linear_model_computation.h"

namespace korvane::analyses::regression::testing {

// R datasets::stackloss: stack.loss, Air.Flow, Water.Temp, Acid.Conc.
inline const double kStackLoss[4][21] = {
    {42, 37, 37, 28, 18, 18, 19, 20, 15, 14, 14, 13, 11, 12, 8, 7, 8, 8, 9, 15, 15},
    {80, 80, 75, 62, 62, 62, 62, 62, 58, 58, 58, 58, 58, 58, 50, 50, 50, 50, 50, 56, 70},
    {27, 27, 25, 24, 22, 23, 24, 24, 23, 18, 18, 17, 18, 19, 18, 18, 19, 19, 20, 20, 20},
    {89, 88, 90, 87, 87, 87, 93, 93, 87, 80, 89, 88, 82, 93, 89, 86, 72, 79, 80, 82, 91}};

// Outcome, unit weights, then the three predictors, in rows 1..21.
inline LinearModelInput StackLossInput(std::vector<QString> titles, bool intercept = true) {
    LinearModelInput in;
    in.columns.assign(5, std::vector<double>(22, 1.0));
    for (size_t r = 0; r < 21; ++r) {
        in.columns[0][r + 1] = kStackLoss[0][r];
        for (size_t c = 1; c < 4; ++c) in.columns[c + 1][r + 1] = kStackLoss[c][r];
    }
    in.titles = std::move(titles);
    in.rowCount = 21;
    in.intercept = intercept;
    return in;
}

// stack.loss on the three predictors with an intercept, fitted.
inline LinearModelFit StackLossFit() {
    int32_t dropped = 0;
    LinearModelFit fit =
        PrepareLinearModelData(StackLossInput({"loss", "loss", "air", "water", "acid"}), dropped);
    FitLinearModel(fit);
    return fit;
}

}  // namespace korvane::analyses::regression::testing
