// agreement_computation.h: agreement of repeated continuous measurements of the same subjects:
// the intra-class correlation, the within-subject standard deviation, the repeatability
// coefficient and, for two columns, the limits of agreement.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "analyses/anova/one_way_anova_computation.h"

namespace korvane::analyses::anova {

struct AgreementResult {
    int32_t K = 0;  // columns
    int32_t c = 0;  // complete subjects
    // One entry per complete subject, in row order.
    std::vector<double> means, variances, sds, scaled, largest, absoluteSums;
    double meanScaled = 0;  // the mean of the largest differences over the pairs counted
    double sdScaled = 0;
    double withinSd = 0;
    double repeatability = 0;  // sqrt(2) z s_w
    double lower = 0, upper = 0;
    double alpha = 0;
    double icc = 0;  // over every row, its present values
};

// columns[j][i]: subject i's value in column j; MissingValue where there is none.
AgreementResult ComputeAgreement(const std::vector<GroupCells>& columns, double confidence);

// The Q-Q plot's chi-square quantiles on K - 1 df at c points from 0.01 to 0.99.
std::vector<double> AgreementQuantiles(int32_t c, int32_t K);

}  // namespace korvane::analyses::anova
