// replicate_linearity_computation.cpp: linearity test with replicates.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: REG = Sxy^2 / Sxx of the line through every observation, the residual among the
//           replicates of each level, the total about the mean and the deviation of the level
//           means from the line; F tests of the regression and of the deviation against the
//           replicate mean square.
// Method:   Snedecor and Cochran, Statistical Methods, 8th ed., section 19.5 (test of linearity
//           of regression), with every sum taken about values of the data: Sxx, Syy and Sxy by
//           the shifted two-pass pairs routine, each level's mean against the first
//           observation and its replicates' squares about it; the deviation summed directly as
//           sum n_j (ybar_j - fitted_j)^2, never left as the total less the other rows.
// Accuracy: a common offset in x or y costs no digits: the sums of squares keep about 1E-12
//           relative beside an offset of 1E12 on the tests' data.
// Special cases: a sum of squares, mean square or test whose degrees of freedom or divisor
//           are not positive is MissingValue, never a number left from other data; level means
//           on a line within the rounding of their values leave a deviation of exactly 0.
#include "analyses/glm/replicate_linearity_computation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numeric/shifted_sums.h"
#include "numeric/tail_areas.h"

namespace korvane::analyses::glm {

ReplicateLinearityResult ComputeReplicateLinearity(const std::vector<double>& x,
                                                   const std::vector<std::vector<double>>& y) {
    using platform::runtime::MissingValue;
    ReplicateLinearityResult r;
    const size_t levels = std::min(x.size(), y.size());
    const auto observations = [&](auto&& f) {
        for (size_t j = 0; j < levels; ++j) {
            if (x[j] == MissingValue) continue;
            for (double v : y[j])
                if (v != MissingValue) f(x[j], v);
        }
    };
    const numeric::PairSums all = numeric::ShiftedPairSums(observations);
    const double N = double(all.n);
    // Each level's mean less the first observation's y, its count and its x less the first x.
    std::vector<double> mean, count, level;
    double residual = 0;
    for (size_t j = 0; j < levels; ++j) {
        if (x[j] == MissingValue) continue;
        int64_t n = 0;
        const auto values = numeric::PresentValues(y[j], MissingValue);
        const double m = numeric::ShiftedMean(values, all.shiftY, &n);
        if (n == 0) continue;
        mean.push_back(m);
        count.push_back(double(n));
        level.push_back(x[j] - all.shiftX);
        residual += numeric::ShiftedSquares(values, all.shiftY, m);
    }
    const int32_t k = int32_t(mean.size());
    r.levels = k;
    r.observations = int32_t(N);
    r.deviationDf = k - 2;
    r.residualDf = int32_t(N) - k;
    r.totalDf = int32_t(N) - 1;
    if (N > 0) {
        r.totalSS = all.syy;
        r.residualSS = residual;
        if (all.sxx > 0) {
            const double b = all.sxy / all.sxx;
            r.regressionSS = all.sxy * b;
            // A level mean rounds by a few eps of its shifted values, the fitted value by a few
            // of the slope times the shifted x: within that rounding the means lie on the line.
            double dev = 0, scale = 0;
            for (int32_t j = 0; j < k; ++j) {
                const double u = level[size_t(j)] - all.meanX,
                             e = (mean[size_t(j)] - all.meanY) - b * u;
                dev += count[size_t(j)] * e * e;
                scale = std::max(
                    scale, std::fabs(mean[size_t(j)]) + std::fabs(all.meanY) +
                               std::fabs(b) * (std::fabs(level[size_t(j)]) + std::fabs(all.meanX)));
            }
            const double rounding = 16 * std::numeric_limits<double>::epsilon() * scale;
            r.deviationSS = dev <= N * rounding * rounding ? 0.0 : dev;
        }
    }
    if (r.residualDf > 0) r.residualMS = r.residualSS / r.residualDf;
    if (r.deviationDf > 0 && r.deviationSS != MissingValue)
        r.deviationMS = r.deviationSS / r.deviationDf;
    if (r.residualMS != MissingValue && r.residualMS > 0) {
        if (r.regressionSS != MissingValue) {
            r.regressionF = r.regressionSS / r.residualMS;
            r.regressionP = numeric::FTailP(r.regressionF, 1, r.residualDf);
        }
        if (r.deviationMS != MissingValue) {
            r.deviationF = r.deviationMS / r.residualMS;
            r.deviationP = numeric::FTailP(r.deviationF, r.deviationDf, r.residualDf);
        }
    }
    r.regressionNotSignificant = !(r.regressionP != MissingValue && r.regressionP <= 0.05);
    r.notLinear = r.deviationP != MissingValue && r.deviationP <= 0.05;
    const double figures[] = {r.regressionSS, r.regressionF, r.regressionP, r.deviationSS,
                              r.deviationMS,  r.deviationF,  r.deviationP,  r.residualSS,
                              r.residualMS,   r.totalSS};
    for (double f : figures)
        if (f == MissingValue) r.fault = kLinearityDegenerate;
    return r;
}

}  // namespace korvane::analyses::glm
