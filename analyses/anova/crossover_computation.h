// crossover_computation.h: the two-treatment, two-period crossover trial: period means of
// both groups, the paired comparison, the treatment and period effects and the comparison of
// subject totals, each a t test.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace korvane::analyses::anova {

// One group's columns; baseline empty when the group has none. Group 1 has the drug in
// period 1, group 2 the placebo.
struct CrossoverGroup {
    std::vector<double> drug, placebo, baseline;
};

struct CrossoverTest {
    double difference = 0, se = 0, t = 0, P = 0;
    int32_t df = 0;
};

struct CrossoverResult {
    int32_t k1 = 0, k2 = 0;  // complete pairs
    double group1Period1 = 0, group1Period2 = 0, group1Difference = 0;
    double group2Period1 = 0, group2Period2 = 0, group2Difference = 0;
    CrossoverTest paired, treatment, period, totals;
    double effect = 0, lower = 0, upper = 0;  // half the treatment difference, its limits
};

// confidence: a fraction in (0, 1).
CrossoverResult ComputeCrossover(const CrossoverGroup& group1, const CrossoverGroup& group2,
                                 double confidence);

}  // namespace korvane::analyses::anova
