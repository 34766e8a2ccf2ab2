// best_subset_computation_test.cpp: the best-subset search on stackloss against every subset
// fitted by R's lm.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/regression/best_subset_computation.h"

#include <gtest/gtest.h>

namespace korvane::analyses::regression {
namespace {

LinearModelFit StackLoss() {
    // R datasets::stackloss
    const double loss[] = {42, 37, 37, 28, 18, 18, 19, 20, 15, 14, 14,
                           13, 11, 12, 8,  7,  8,  8,  9,  15, 15};
    const double air[] = {80, 80, 75, 62, 62, 62, 62, 62, 58, 58, 58,
                          58, 58, 58, 50, 50, 50, 50, 50, 56, 70};
    const double water[] = {27, 27, 25, 24, 22, 23, 24, 24, 23, 18, 18,
                            17, 18, 19, 18, 18, 19, 19, 20, 20, 20};
    const double acid[] = {89, 88, 90, 87, 87, 87, 93, 93, 87, 80, 89,
                           88, 82, 93, 89, 86, 72, 79, 80, 82, 91};
    LinearModelInput in;
    in.columns.assign(5, std::vector<double>(22, 1.0));
    for (size_t r = 0; r < 21; ++r) {
        in.columns[0][r + 1] = loss[r];
        in.columns[2][r + 1] = air[r];
        in.columns[3][r + 1] = water[r];
        in.columns[4][r + 1] = acid[r];
    }
    in.titles = {"loss", "loss", "air", "water", "acid"};
    in.rowCount = 21;
    int32_t dropped = 0;
    LinearModelFit fit = PrepareLinearModelData(in, dropped);
    FitLinearModel(fit);
    return fit;
}

TEST(BestSubset, CriteriaAgainstEverySubsetOfLm) {
    const LinearModelFit fit = StackLoss();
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
    const LinearModelFit fit = StackLoss();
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
