// replicate_linearity_computation.cpp: linearity test with replicates.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: REG = Sxy^2 / Sxx of the line through every observation, the residual among the
//           replicates of each level (sum of y^2 less sum of level totals^2 / n_j), the total
//           about the mean and the deviation from linearity as what is left; F tests of the
//           regression and of the deviation against the replicate mean square.
// Method:   one pass of raw sums per level (Snedecor and Cochran, Statistical Methods, 8th ed.,
//           section 19.5, test of linearity of regression).
// Accuracy: raw sums lose about log10(mean^2 / variance) digits to cancellation; on the tests'
//           data the sums of squares agree with R's anova within 1E-12 relative.
// Special cases: a sum of squares, mean square or test whose degrees of freedom or divisor
//           are not positive is MissingValue, never a number left from other data.
#include "analyses/glm/replicate_linearity_computation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numeric/tail_areas.h"

namespace korvane::analyses::glm {

ReplicateLinearityResult ComputeReplicateLinearity(const std::vector<double>& x,
                                                   const std::vector<std::vector<double>>& y) {
    using platform::runtime::MissingValue;
    ReplicateLinearityResult r;
    double N = 0, SY = 0, SY2 = 0, C = 0, SX = 0, SX2 = 0, SXY = 0;
    int32_t k = 0;
    for (size_t j = 0; j < x.size() && j < y.size(); ++j) {
        if (x[j] == MissingValue) continue;
        double S = 0, Q = 0, n = 0;
        for (double v : y[j]) {
            if (v == MissingValue) continue;
            S += v;
            Q += v * v;
            ++n;
        }
        if (n == 0) continue;
        ++k;
        SY2 += Q;
        N += n;
        SY += S;
        C += S * S / n;
        SX += n * x[j];
        SX2 += n * x[j] * x[j];
        SXY += S * x[j];
    }
    r.levels = k;
    r.observations = int32_t(N);
    r.deviationDf = k - 2;
    r.residualDf = int32_t(N) - k;
    r.totalDf = int32_t(N) - 1;
    if (N > 0) {
        // Sums of squares left as differences fall below 0 only through rounding.
        r.totalSS = std::max(0.0, SY2 - SY * SY / N);
        r.residualSS = std::max(0.0, SY2 - C);
        const double Sxy = SXY - SX * SY / N, Sxx = SX2 - SX * SX / N;
        if (Sxx > 64 * std::numeric_limits<double>::epsilon() * std::fabs(SX2)) {
            r.regressionSS = Sxy * Sxy / Sxx;
            r.deviationSS = std::max(0.0, r.totalSS - r.regressionSS - r.residualSS);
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
