// proportion_tests_computation_test.cpp: single, paired and two independent proportions against
// R.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/proportion_tests_computation.h"

#include <gtest/gtest.h>

#include <array>

#include "analyses/tables/fisher_exact_computation.h"
#include "platform/runtime/missing_value.h"

namespace korvane::analyses::counts {
namespace {

using platform::runtime::MissingValue;

TEST(SingleProportion, AgainstR) {
    // R 4.x: binom.test(7, 20, 0.5) P 0.263175964355469, CI 0.153909204784541 0.592188534532828;
    // pbinom(7, 20, 0.5) 0.131587982177734; mid-P pbinom(6, 20, .5) + dbinom(7, 20, .5)/2
    // 0.0946235656738281; prop.test(7, 20, correct = FALSE) 0.181191824101082 0.567145723314764.
    const SingleProportionResult s = ComputeSingleProportion(7, 20, 0.5, 0.95);  // exchanged
    ASSERT_EQ(s.fault, 0);
    EXPECT_EQ(s.n, 20);
    EXPECT_EQ(s.r, 7);
    EXPECT_NEAR(s.exactLower, 0.153909204784541, 1e-9);
    EXPECT_NEAR(s.exactUpper, 0.592188534532828, 1e-9);
    EXPECT_NEAR(s.p1, 0.131587982177734, 1e-12);
    EXPECT_NEAR(s.p2, 0.263175964355469, 1e-12);
    EXPECT_NEAR(s.midP1, 0.0946235656738281, 1e-12);
    EXPECT_NEAR(s.midP2, 2 * 0.0946235656738281, 1e-12);
    EXPECT_NEAR(s.wilsonLower, 0.181191824101082, 1e-12);
    EXPECT_NEAR(s.wilsonUpper, 0.567145723314764, 1e-12);
    EXPECT_TRUE(s.note.isEmpty());

    const SingleProportionResult zero = ComputeSingleProportion(10, 0, 0, 0.95);
    EXPECT_TRUE(zero.nullShownAsZero);
    EXPECT_EQ(zero.exactLower, 0);
    EXPECT_EQ(zero.note, QStringLiteral(" [97.5% one-sided CI]"));
    EXPECT_TRUE(ComputeSingleProportion(2000000, 1000000, 0.5, 0.95).normal);
    // Refused: no total, a negative count, a fractional count equal to its total.
    for (const auto& [n, r] : {std::pair{0.0, 0.0}, {10.0, -1.0}, {2.5, 2.5}})
        EXPECT_EQ(ComputeSingleProportion(n, r, 0.5, 0.95).fault, kProportionInvalidInput);
}

TEST(PairedProportions, AgainstR) {
    // R 4.x: binom.test(3, 12)$p.value 0.14599609375; pbinom(3, 12, .5) 0.072998046875; mid-P
    // pbinom(2, 12, .5) + dbinom(3, 12, .5)/2 0.046142578125.
    for (const auto& [s, t] : {std::pair{3.0, 9.0}, {9.0, 3.0}}) {
        const PairedProportionsResult p = ComputePairedProportions(50, 20, s, t, 0.95);
        ASSERT_EQ(p.fault, 0);
        EXPECT_TRUE(p.exact);
        EXPECT_NEAR(p.twoSided, 0.14599609375, 1e-14);
        EXPECT_NEAR(p.oneSided, 0.072998046875, 1e-14);
        EXPECT_NEAR(p.midOneSided, 0.046142578125, 1e-14);
        EXPECT_NEAR(p.midTwoSided, 0.09228515625, 1e-14);
        EXPECT_NE(p.lower, MissingValue);
    }
    const PairedProportionsResult none = ComputePairedProportions(10, 2, 0, 0, 0.95);
    EXPECT_EQ(none.twoSided, 1);
    EXPECT_EQ(none.midOneSided, 0.5);
    EXPECT_EQ(none.midTwoSided, 1);
    EXPECT_TRUE(ComputePairedProportions(2000, 0, 537, 537, 0.95).exact);        // m = 1074
    EXPECT_FALSE(ComputePairedProportions(2000, 0, 537, 538, 0.95).exact);       // m = 1075
    EXPECT_EQ(ComputePairedProportions(10, 8, 3, 3, 0.95).lower, MissingValue);  // r + s + t > N
    EXPECT_EQ(ComputePairedProportions(10, 2, -1, 3, 0.95).fault, kProportionInvalidInput);
}

TEST(TwoProportions, AgainstR) {
    // R 4.x: prop.test(c(15, 8), c(40, 45), correct = FALSE): X-squared^0.5 2.04287503240049; the
    // doubled one-sided mid-P, on the side of the top-left cell from its expectation,
    // 2 * (phyper(a - 1, n1, n2, m) + dhyper(a, n1, n2, m) / 2) for a lower tail (phyper(a, ...,
    // lower.tail = FALSE) for an upper one): 0.0466139852875334, and for 2 8 / 7 3:
    // 0.0376280066682543.
    const TwoProportionsResult p = ComputeTwoProportions(40, 15, 45, 8, 0.95);
    ASSERT_EQ(p.fault, 0);
    EXPECT_NEAR(p.z, 2.04287503240049, 1e-12);
    EXPECT_NEAR(p.midP, 0.0466139852875334, 1e-12);
    // The 2 by 2 window's doubled mid-P for the same tables (R as above): 7/117 vs 10/118
    // 0.475835637979114, 13/2176 vs 5/3354 0.00584686965916037, 5/56 vs 0/29 0.116452418953672.
    const struct {
        double n1, r1, n2, r2, midP;
    } tables[] = {{117, 7, 118, 10, 0.475835637979114},
                  {2176, 13, 3354, 5, 0.00584686965916037},
                  {56, 5, 29, 0, 0.116452418953672}};
    for (const auto& t : tables) {
        const TwoProportionsResult q = ComputeTwoProportions(t.n1, t.r1, t.n2, t.r2, 0.95);
        EXPECT_NEAR(q.midP, t.midP, 1e-12 * t.midP) << t.r1 << "/" << t.n1;
        const tables::FisherExactResult f = tables::ComputeFisherExactTest(
            int32_t(t.r1), int32_t(t.n1 - t.r1), int32_t(t.r2), int32_t(t.n2 - t.r2));
        EXPECT_EQ(q.midP, f.midPdoubled) << t.r1 << "/" << t.n1;
    }
    // The four orientations give one value.
    for (auto [a, b, c, d] :
         {std::array<int32_t, 4>{2, 8, 7, 3}, {3, 7, 8, 2}, {7, 3, 2, 8}, {8, 2, 3, 7}})
        EXPECT_NEAR(Prop_MidPFisher2(a, b, c, d), 0.0376280066682543, 1e-12);
    const TwoProportionsResult none = ComputeTwoProportions(10, 0, 10, 0, 0.95);
    EXPECT_EQ(none.se, MissingValue);
    EXPECT_EQ(none.midP, MissingValue);
    EXPECT_EQ(ComputeTwoProportions(10, 2, 0, 0, 0.95).fault, kProportionInvalidInput);
}

}  // namespace
}  // namespace korvane::analyses::counts
