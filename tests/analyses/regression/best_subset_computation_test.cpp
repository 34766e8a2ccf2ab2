// best_subset_computation_test.cpp: the best-subset search on stackloss against every subset
// fitted by R's lm.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/regression/best_subset_computation.h"

#include <gtest/gtest.h>

#include "tests/analyses/regression/stackloss_test_support.h"

namespace korvane::analyses::regression {
namespace {

using testing::StackLossFit;

TEST(BestSubset, CriteriaAgainstEverySubsetOfLm) {
    const LinearModelFit fit = StackLossFit();
    // R 4.x, each subset by lm(): Cp = RSS / s2(full) - n + 2p, summary()$fstatistic and
    // r.squared (the script is quoted in the report of this change).
    struct Case {
        std::vector<int32_t> forced;
        bool byCp;
        std::vector<int32_t> columns;
        double F, r2, cp;
    };
    const Case cases[] = {
        {{1}, true, {1, 2, 3}, 89.6419657528, 0.90876094235, 2.94733190666},
        {{1}, false, {1, 2}, 104.201314794, 0.845780866611, 13.3359333666},
        // Forcing acid: no subset beats the full model, whose Cp is its parameter count.
        {{1, 4}, true, {1, 2, 3, 4}, 59.9022258997, 0.913576904461, 4},
    };
    for (const Case& c : cases) {
        const BestSubset b = FindBestSubset(fit, c.forced, c.byCp, {});
        EXPECT_EQ(b.fault, 0);
        EXPECT_EQ(b.columns, c.columns);
        EXPECT_NEAR(b.F, c.F, 1e-8);
        EXPECT_NEAR(b.rSquared, c.r2, 1e-10);
        EXPECT_NEAR(b.Cp, c.cp, 1e-9);
    }
    // The candidates never touch the model they were drawn from.
    EXPECT_EQ(fit.DesignTitle(4), "acid");
    const LinearModelFit subset = SubsetDesign(fit, {1, 3, 4});
    EXPECT_EQ(subset.DesignTitle(2), "water");
    EXPECT_EQ(subset.DesignTitle(3), "acid");
    EXPECT_EQ(subset.DesignSources, (std::vector<int32_t>{1, 3, 4}));
}

TEST(BestSubset, RefusedAndStoppedSearches) {
    const LinearModelFit fit = StackLossFit();
    EXPECT_EQ(FindBestSubset(fit, {1}, true, [] { return true; }).fault, kSubsetStopped);
    std::vector<double> x, y;
    for (int i = 0; i < 30; ++i) {
        x.push_back(i / 30.0);
        y.push_back(i);
    }
    // 21 terms besides the constant: over two million candidates.
    const LinearModelFit wide = BuildPolynomialDesign(y, x, "y", "x", 21);
    EXPECT_EQ(FindBestSubset(wide, {1}, true, {}).fault, kSubsetTooManyTerms);
}

}  // namespace
}  // namespace korvane::analyses::regression
