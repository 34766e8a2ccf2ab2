// cuzick_trend_computation.cpp: Cuzick's trend test (Cuzick, Statistics in Medicine 4
// (1985) 87-90), with the tie-corrected variance.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/nonparametric/cuzick_trend_computation.h"

#include <algorithm>
#include <cmath>

#include "numeric/numlib_routines.h"
#include "numeric/tail_areas.h"
#include "platform/runtime/missing_value.h"

namespace korvane::analyses::nonparametric {

using platform::runtime::MissingValue;

namespace {

// Ranks the pooled values, sums each rank times its group's score into T, and refers T to the
// normal distribution twice, with the plain and the tie-corrected variance. The groups are pooled
// in order, so one running index walks the ranks back group by group. Tails gives missing values
// for a variance that is not above 0, NaN included.
void Tails(double T, double ET, double VT, double& z, double& p1, double& p2) {
    if (!(VT > 0)) {
        z = p1 = p2 = MissingValue;
        return;
    }
    z = (T - ET) / std::sqrt(VT);
    const double p = numeric::NormalTailP(std::abs(z));
    p1 = p;
    p2 = 2 * p;
}

}  // namespace

CuzickTrend ComputeCuzickTrend(const std::vector<std::vector<double>>& groups,
                               const std::vector<double>& scores) {
    CuzickTrend c;
    std::vector<double> pooled;
    for (const auto& g : groups) pooled.insert(pooled.end(), g.begin(), g.end());
    c.N = int32_t(pooled.size());
    if (c.N < 1) {
        c.z = c.p1 = c.p2 = MissingValue;
        return c;
    }
    std::vector<double> ranks(pooled.size());
    const int32_t kind = 1;
    numeric::lib::RANK(pooled.data(), ranks.data(), &c.N, &kind, &c.tieSum);
    const double N = c.N;
    size_t at = 0;
    double sum2 = 0;
    for (size_t i = 0; i < groups.size(); ++i) {
        // A group beyond the end of scores is scored by its position, counted from 1.
        const double l = i < scores.size() ? scores[i] : double(i + 1);
        const double ni = double(groups[i].size());
        for (size_t j = 0; j < groups[i].size(); ++j) c.T += ranks[at++] * l;
        c.EZ += l * ni / N;
        sum2 += l * l * ni / N;
    }
    c.VZ = sum2 - c.EZ * c.EZ;
    c.ET = (N / 2) * (N + 1) * c.EZ;
    c.VT = N * N * (N + 1) / 12 * c.VZ;
    Tails(c.T, c.ET, c.VT, c.z, c.p1, c.p2);
    // One tied pair among four values has a tieSum of 0.5, so the factor is 1 - 6/60 = 0.9.
    c.VTc = c.VT * (1 - 12 * c.tieSum / (N * (N * N - 1)));
    Tails(c.T, c.ET, c.VTc, c.zc, c.p1c, c.p2c);
    return c;
}

}  // namespace korvane::analyses::nonparametric
