// principal_components_test.cpp: principal components against R's prcomp, and Cronbach's
// alpha against its formulas coded in R.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/regression/principal_components_computation.h"

namespace korvane::analyses::regression {
namespace {

// Four items over eight subjects; the last runs against the others.
std::vector<std::vector<double>> Items() {
    return {{0, 3, 4, 2, 5, 4, 3, 5, 2},
            {0, 2, 4, 3, 5, 5, 3, 4, 1},
            {0, 3, 5, 2, 4, 4, 2, 5, 3},
            {0, 4, 2, 4, 1, 2, 3, 1, 5}};
}

PrincipalComponentsResult Decomposed(int32_t irv,
                                     std::vector<std::vector<double>> columns = Items()) {
    PrincipalComponentsResult r = PreparePrincipalComponents(columns, {"a", "b", "c", "r"}, 8, irv);
    DecomposePrincipalComponents(r);
    return r;
}

TEST(PrincipalComponents, EigenvaluesAgainstPrcomp) {
    // R 4.x: prcomp(d, scale. = TRUE)$sdev^2 and prcomp(d)$sdev^2
    const double correlation[] = {3.3890736017407, 0.4742551243306, 0.1218301218256,
                                  0.0148411521031};
    const double covariance[] = {6.0541939276829, 0.7662065800241, 0.2059195704473,
                                 0.0272513504171};
    const PrincipalComponentsResult c = Decomposed(1), v = Decomposed(2);
    ASSERT_EQ(c.fault, 0);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_NEAR(c.eigenvalues[size_t(k)], correlation[k - 1], 1e-12);
        EXPECT_NEAR(v.eigenvalues[size_t(k)], covariance[k - 1], 1e-12);
    }
    // cor(d)["a", "r"]; the first coefficient of r is -0.532548185393 up to the sign.
    EXPECT_NEAR(c.XR(1, 4), -0.963863194683, 1e-12);
    EXPECT_NEAR(std::fabs(c.v(4, 1)), 0.532548185393, 1e-10);
    EXPECT_LT(c.v(4, 1) * c.v(1, 1), 0);
}

TEST(PrincipalComponents, ReversedScaleIsFoundWhateverTheComponentsSign) {
    PrincipalComponentsResult r = Decomposed(1);
    for (int32_t j = 1; j <= 4; ++j) r.v(j, 1) = -r.v(j, 1);  // the other sign of the same vector
    for (const PrincipalComponentsResult& d : {Decomposed(1), r}) {
        const std::vector<bool> flags = ReversedVariables(d);
        EXPECT_EQ(flags, (std::vector<bool>{false, false, false, false, true}));
    }
    PrincipalComponentsResult corrected = Decomposed(1);
    EXPECT_EQ(ReverseVariables(corrected, ReversedVariables(corrected)),
              "Sign was reversed for: r");
    DecomposePrincipalComponents(corrected);
    EXPECT_NEAR(corrected.eigenvalues[1], 3.3890736017407, 1e-12);
    EXPECT_NEAR(corrected.XR(1, 4), 0.963863194683, 1e-12);
    // R: head(scale(d2) %*% prcomp(d2, scale. = TRUE)$rotation, 2), up to the sign
    EXPECT_NEAR(std::fabs(ComponentScore(corrected, 1, 1)), 1.32944857648, 1e-10);
    EXPECT_NEAR(std::fabs(ComponentScore(corrected, 2, 2)), 0.653060451084, 1e-10);
}

TEST(CronbachAlpha, AgainstItsFormulas) {
    PrincipalComponentsResult r = Decomposed(2);
    ReverseVariables(r, ReversedVariables(r));
    DecomposePrincipalComponents(r);
    // R 4.x on d2 (r negated): k/(k-1) (1 - sum(apply(d2, 2, var)) / var(rowSums(d2))), the
    // standardised form k rbar / (1 + (k - 1) rbar), each item left out in turn, and the
    // limits 1 - (1 - a) qf(0.05, 7, 21, lower = FALSE).
    const CronbachAlphaResult a = ComputeCronbachAlpha(r, 0.95);
    EXPECT_NEAR(a.alpha, 0.936448128611, 1e-11);
    EXPECT_NEAR(a.standardised, 0.938189422478, 1e-11);
    EXPECT_NEAR(a.alphaLower, 0.841909781703, 1e-9);
    EXPECT_NEAR(a.standardisedLower, 0.846241385503, 1e-9);
    const double deleted[] = {0.890322580645, 0.930481283422, 0.957520091848, 0.879389312977};
    const double standardised[] = {0.888292380909, 0.935632025346, 0.960933163121, 0.884964321490};
    for (int m = 1; m <= 4; ++m) {
        EXPECT_NEAR(a.deleted[size_t(m)], deleted[m - 1], 1e-11);
        EXPECT_NEAR(a.standardisedDeleted[size_t(m)], standardised[m - 1], 1e-11);
    }
    // Two items: nothing is left when one is deleted.
    PrincipalComponentsResult two =
        PreparePrincipalComponents({Items()[0], Items()[1]}, {"a", "b"}, 8, 2);
    DecomposePrincipalComponents(two);
    const CronbachAlphaResult t = ComputeCronbachAlpha(two, 0.95);
    EXPECT_EQ(t.deleted[1], MissingValue);
    EXPECT_EQ(t.standardisedDeleted[2], MissingValue);
}

}  // namespace
}  // namespace korvane::analyses::regression
