// design_condition_test.cpp: the conditioning of a linear fit's design and the report's note.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/regression/design_condition.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvane::analyses::regression {
namespace {

// An intercept and two predictor columns over n rows, unweighted.
LinearModelFit Design(const std::vector<double>& x, const std::vector<double>& z) {
    LinearModelFit fit;
    fit.RowCount = int32_t(x.size());
    fit.ParameterCount = 3;
    fit.Design.assign(x.size(), 1.0);
    fit.Design.insert(fit.Design.end(), x.begin(), x.end());
    fit.Design.insert(fit.Design.end(), z.begin(), z.end());
    fit.Weights.assign(x.size(), 1.0);
    return fit;
}

// R 4.2: X <- scale(cbind(x, z), TRUE, FALSE); X <- sweep(X, 2, sqrt(colSums(X^2)), "/");
// d <- svd(X)$d; min(d) / max(d).
TEST(DesignCondition, ReciprocalConditionAndNote) {
    const LinearModelFit plain = Design({1, 3, 2, 5, 4, 6, 8, 7}, {2, 1, 4, 3, 6, 5, 8, 9});
    EXPECT_NEAR(ReciprocalConditionNumber(plain), 0.345183084289333, 1e-12);
    EXPECT_TRUE(LostDigitsNote(plain).isEmpty());

    // z = x + 1e-10 (-1)^i: 1.714194329E-11 (to the digits the perturbation leaves).
    std::vector<double> x, z;
    for (int i = 1; i <= 10; ++i) {
        x.push_back(i);
        z.push_back(i + 1e-10 * (i % 2 == 0 ? 1 : -1));
    }
    const LinearModelFit near = Design(x, z);
    const double rcond = ReciprocalConditionNumber(near);
    EXPECT_NEAR(rcond, 1.714194329e-11, 1e-3 * 1.714194329e-11);
    EXPECT_EQ(LostDigitsNote(near),
              QStringLiteral("The design is ill-conditioned (reciprocal condition number ") +
                  QString::number(rcond, 'e', 2).toUpper() +
                  QStringLiteral("): the estimates may have lost digits."));

    // A VIF above 1e10 alone is enough.
    LinearModelFit inflated = plain;
    inflated.InflationFactors = {1.0, 2e10, 3.0};
    EXPECT_TRUE(LostDigitsNote(inflated).startsWith(
        QStringLiteral("The design is ill-conditioned (largest VIF 2.00E+10)")));
}

}  // namespace
}  // namespace korvane::analyses::regression
